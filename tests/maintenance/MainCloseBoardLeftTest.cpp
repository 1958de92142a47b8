// The main window's close box while the board is left in a state it does
// not leave by itself: waiting in its upload mode (it accepted the upload's
// connection), or passing the line to its modem (the modem test). The
// program asks, naming that state and what brings the board back; "Sì"
// closes it, "No" leaves everything as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <ostream>

#include "UpLoadRig.h"
#include "maintenance/MaintStates.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/MsgBox.h"

namespace {

using testsupport::UpLoadRig;
namespace Cmd = maintenance::Cmd;

// The board's state at the close box; the last, with the maintenance
// window already closed by its "Fine" (the board is not reset by that).
enum class LeftIn { UpLoadConnectedWait, ModemTestTransparent, ModemTestMaintenanceClosed };

struct LeftCase {
    const char *name;
    LeftIn left;
    bool yes;                // the answer: "Sì", else "No"
    QStringList namedWords;  // what the question must say
};

// While it lives, a question box waits for its answer, and the person
// clicks `answer` on it.
struct Answering {
    int before = MsgBox::delayOverrideForTests();
    Answering(UpLoadRig &r, QMessageBox::StandardButton answer)
    {
        MsgBox::setDelayOverrideForTests(-1);
        MsgBox::setObserverForTests([&r, answer](const MsgBox::Shown &s) {
            r.boxes << s;
            QTimer::singleShot(0, [answer] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (box && box->button(answer))
                    QTest::mouseClick(box->button(answer), Qt::LeftButton);
            });
        });
    }
    ~Answering()
    {
        MsgBox::setDelayOverrideForTests(before);
        MsgBox::setObserverForTests(nullptr);
    }
};

class MainCloseBoardLeft : public ::testing::TestWithParam<LeftCase> {};

TEST_P(MainCloseBoardLeft, AsksNamingTheStateAndWhatToDo)
{
    const LeftCase &c = GetParam();
    UpLoadRig r;
    maintenance::ui::FormScan *scan = nullptr;
    switch (c.left) {
    case LeftIn::UpLoadConnectedWait:
        ASSERT_TRUE(r.openWithFile());
        ASSERT_TRUE(r.connect());
        break;
    case LeftIn::ModemTestTransparent:
    case LeftIn::ModemTestMaintenanceClosed:
        ASSERT_TRUE(r.openTarget());
        ASSERT_TRUE(r.command(Cmd::Link));
        r.press(Cmd::Scan);
        scan = r.scanWindow();
        ASSERT_NE(scan, nullptr);
        UpLoadRig::click(scan->cmdTRANSPARENT);
        ASSERT_TRUE(r.run([&] { return r.st().maint.ModemReady && r.engineIdle(); }, 2000)) << r.label().toStdString();
        ASSERT_EQ(scan->label1->text(), QStringLiteral("MODEM DISPONIBILE IN MODALITA' TEST"));
        if (c.left == LeftIn::ModemTestMaintenanceClosed) {
            UpLoadRig::click(r.target->qxButtons_close);
            UpLoadRig::settle();
            r.run([] { return false; }, 4);
            ASSERT_FALSE(r.st().shell.FormAperti.Target);
            scan = nullptr;
        }
        break;
    }
    QPointer<maintenance::ui::FormScan> scanLeft(scan);
    bool closed = false;
    {
        Answering answering(r, c.yes ? QMessageBox::Yes : QMessageBox::No);
        closed = r.main->close();
    }
    ASSERT_EQ(r.boxes.size(), 1);
    EXPECT_EQ(r.boxes[0].icon, QMessageBox::Question);
    for (const QString &w : c.namedWords)
        EXPECT_TRUE(r.boxes[0].text.contains(w)) << w.toStdString() << " in " << r.boxes[0].text.toStdString();
    EXPECT_TRUE(r.boxes[0].text.endsWith(QStringLiteral("Chiudere comunque il programma?")));

    EXPECT_EQ(closed, c.yes);
    EXPECT_EQ(r.main->isVisible(), !c.yes);
    EXPECT_EQ(r.rig.port.isOpen(), !c.yes);
    UpLoadRig::settle();
    if (c.yes)
        return;
    // "No": everything as it was, the board's state still known.
    if (c.left == LeftIn::ModemTestMaintenanceClosed) {
        EXPECT_TRUE(r.label().contains(QStringLiteral("PULSANTE DI RESET DELLA PERIFERICA"))) << r.label().toStdString();
        return;
    }
    ASSERT_TRUE(r.target);
    if (c.left == LeftIn::UpLoadConnectedWait) {
        ASSERT_TRUE(r.up);
        EXPECT_TRUE(r.connected());
    } else {
        ASSERT_TRUE(scanLeft);
        EXPECT_TRUE(r.st().maint.ModemReady);
        EXPECT_EQ(scanLeft->label1->text(), QStringLiteral("MODEM DISPONIBILE IN MODALITA' TEST"));
    }
}

const QStringList kUpLoadWords{QStringLiteral("IN ATTESA DI UP LOAD"), QStringLiteral("RESETTARLA"),
                               QStringLiteral("<Modo HW>")};
const QStringList kModemWords{QStringLiteral("<TRASPARENTE>"), QStringLiteral("TEST MODEM"),
                              QStringLiteral("PULSANTE DI RESET DELLA PERIFERICA")};

INSTANTIATE_TEST_SUITE_P(
    BothStatesEachAnswer, MainCloseBoardLeft,
    ::testing::Values(LeftCase{"UpLoadConnectedWaitYes", LeftIn::UpLoadConnectedWait, true, kUpLoadWords},
                      LeftCase{"UpLoadConnectedWaitNo", LeftIn::UpLoadConnectedWait, false, kUpLoadWords},
                      LeftCase{"ModemTestTransparentYes", LeftIn::ModemTestTransparent, true, kModemWords},
                      LeftCase{"ModemTestTransparentNo", LeftIn::ModemTestTransparent, false, kModemWords},
                      LeftCase{"ModemTestMaintenanceClosedYes", LeftIn::ModemTestMaintenanceClosed, true, kModemWords},
                      LeftCase{"ModemTestMaintenanceClosedNo", LeftIn::ModemTestMaintenanceClosed, false, kModemWords}),
    testsupport::CaseName());

}  // namespace
