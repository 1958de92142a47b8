// While a read or a programming run is under way the pages of the parameter
// window take no edit, and the title bar's close box (a close as the window
// manager or the work area sends it) is refused until the run has ended;
// then both work again. The run is stepped tick by tick.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

#include "MainBoardRig.h"
#include "editor/pages/GeneralPage.h"
#include "link/Cp1252.h"
#include "params/ExchangeStates.h"

using testsupport::MainBoardRig;

namespace {

namespace S = params::ExState;

// A close of the window as the window manager asks for it: true when accepted.
bool closeAsked(QWidget *w)
{
    QCloseEvent e;
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// A person clicks into the server field and types.
void typeInto(QLineEdit *field, const QString &text)
{
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, field->rect().center());
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, text);
    QCoreApplication::processEvents();
}

TEST(RunHoldsPages, PagesTakeNoKeyAndTheCloseBoxIsRefusedUntilProgrammingEnds)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    auto *g = m.w->generalPage();
    QLineEdit *server = g->tbDNS[0];
    const QString shown = server->text();
    const QByteArray stored = m.rig.st.par.ParamSet.GPip[0];
    ASSERT_TRUE(server->isEnabled());
    auto *frame = qobject_cast<QMdiSubWindow *>(m.w->parentWidget());
    ASSERT_NE(frame, nullptr);

    MainBoardRig::click(m.w->cmdPROG);
    ASSERT_TRUE(S::IsWriteState(m.rig.st.ex.ExchangeState)) << m.label().toStdString();
    // Some entries on, the run still going.
    const int firstWrite = m.rig.received('W');
    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.received('W') > firstWrite; }, 400));
    ASSERT_TRUE(S::IsWriteState(m.rig.st.ex.ExchangeState));

    typeInto(server, QStringLiteral("x"));
    EXPECT_FALSE(server->isEnabled());
    EXPECT_EQ(server->text(), shown);
    EXPECT_EQ(m.rig.st.par.ParamSet.GPip[0], stored);
    EXPECT_FALSE(closeAsked(m.w));
    EXPECT_FALSE(frame->close());
    EXPECT_FALSE(m.w->qxButtons_close->isEnabled());
    MainBoardRig::click(m.w->qxButtons_close);
    EXPECT_TRUE(m.rig.st.shell.FormAperti.ProgGPRS);
    EXPECT_EQ(m.w->tbsPROG->currentIndex(), 0);

    // The run goes on to its end, as if nothing had been asked.
    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 6000));
    EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_EQ(m.rig.st.par.ParamSet.GPip[0], stored);

    // Over: the page takes keys again and the close box closes the window.
    ASSERT_TRUE(server->isEnabled());
    EXPECT_TRUE(m.w->qxButtons_close->isEnabled());
    typeInto(server, QStringLiteral("x"));
    EXPECT_EQ(server->text(), shown + QStringLiteral("x"));
    EXPECT_TRUE(closeAsked(m.w));
    EXPECT_FALSE(m.rig.st.shell.FormAperti.ProgGPRS);
}

TEST(RunHoldsPages, ARunningReadHoldsThePagesAndTheCloseBoxToo)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    const testsupport::QuietMessageBoxes quiet;
    auto *g = m.w->generalPage();
    QLineEdit *apn = g->tbAPN;
    ASSERT_TRUE(apn->isEnabled());

    MainBoardRig::click(m.w->cmdREAD);
    ASSERT_EQ(m.rig.st.ex.ExchangeState, S::HandshakeSend);
    EXPECT_FALSE(apn->isEnabled());
    EXPECT_FALSE(closeAsked(m.w));
    // Into the block reads.
    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.st.ex.ExchangeState >= S::BlockRequest1; }, 600));
    EXPECT_FALSE(apn->isEnabled());
    const QString before = apn->text();
    typeInto(apn, QStringLiteral("z"));
    EXPECT_EQ(apn->text(), before);
    EXPECT_FALSE(closeAsked(m.w));

    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdPROG->isEnabled(); }, 3000));
    EXPECT_TRUE(apn->isEnabled());
    EXPECT_EQ(apn->text(), Cp1252::toText(m.rig.st.par.ParamSet.GPap));
    EXPECT_TRUE(closeAsked(m.w));
    EXPECT_FALSE(m.rig.st.shell.FormAperti.ProgGPRS);
}

}  // namespace
