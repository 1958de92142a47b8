// PROGRAM pressed while the question after a read (save or overwrite) waits
// for its answer: refused by one of its own checks, the question stays as it
// was and "Sì" still stores the set as read; a run that starts closes it and,
// when it does not end well, the set as read is offered again.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "CaseNames.h"
#include "MainBoardRig.h"
#include "archive/ParamArchiving.h"
#include "editor/pages/GeneralPage.h"

using testsupport::MainBoardRig;

namespace {

const QString kOverwrite = QStringLiteral("SOVRASCRIVERE");

void Retype(MainBoardRig &m, QLineEdit *box, const QString &text)
{
    m.clickTab(1);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

struct Row {
    const char *name;
    std::function<void(MainBoardRig &)> meanwhile;  // what the person does under the question
    const char *refusal;                            // the status text's first line; null: the run goes and fails
};

const Row kRows[] = {
    {"PortClosed",
     [](MainBoardRig &m) {
         m.rig.port.close();
         m.rig.port.onComm(Pump::EventDeviceGone);
     },
     "PORTA SERIALE CHIUSA!"},
    {"ServerAddressWrong", [](MainBoardRig &m) { Retype(m, m.w->generalPage()->tbDNS[0], QStringLiteral("1.2.3.999")); },
     "ATTENZIONE: uno o più indirizzi IP di destinazione sono errati!"},
    {"NoVector",
     [](MainBoardRig &m) {
         m.clickTab(1);
         for (QCheckBox *b : m.w->generalPage()->chkInterfacce)
             if (b->isChecked() && b->isEnabled())
                 MainBoardRig::click(b);
     },
     "ATTENZIONE: MODEM GSM-GPRS E LAN SONO DISABILITATI!"},
    {"ApnEmptied", [](MainBoardRig &m) { Retype(m, m.w->generalPage()->tbAPN, {}); },
     "ATTENZIONE: PARAMETRI GPRS INCONGRUENTI!"},
    {"RoutesEmptied",
     [](MainBoardRig &m) {
         Retype(m, m.w->generalPage()->tbDNS[0], {});
         Retype(m, m.w->generalPage()->tbDNS[1], {});
     },
     "ATTENZIONE: PERCORSI DI RETE INCONGRUENTI O INCOMPLETI!"},
    // The cable moved to another board: the run goes and is not acknowledged.
    {"RunFailsOnAnotherBoard",
     [](MainBoardRig &m) {
         ASSERT_TRUE(m.rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                                  QStringLiteral("4242"), QStringLiteral("--ident"), QStringLiteral("0BADCAFE")}));
     },
     nullptr},
};

struct Case {
    std::string name;
    Row row;
    bool overwrite;  // the board's row is already stored: the overwrite question
};

std::vector<Case> Cases()
{
    std::vector<Case> out;
    for (const Row &r : kRows)
        for (bool o : {false, true})
            out.push_back({std::string(r.name) + (o ? "_Overwrite" : "_Save"), r, o});
    return out;
}

class ProgramUnderQuestion : public ::testing::TestWithParam<Case> {};

TEST_P(ProgramUnderQuestion, TheSetAsReadIsStillOffered)
{
    const Case &c = GetParam();
    MainBoardRig m;
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    if (c.overwrite) {
        ASSERT_TRUE(m.read()) << m.label().toStdString();
        MainBoardRig::click(m.w->cmdResponse[0]);  // "Sì": the row stored
    }
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    const QString question = m.w->labelWarn->text();
    EXPECT_EQ(question.contains(kOverwrite), c.overwrite) << question.toStdString();
    const QString code = m.w->txtCodeLista->text();
    const QString ident = m.w->txtIDLista->text();
    const QByteArray asRead = m.rig.st.rec.ParamText;
    const int mark = m.rig.boardLog().size();

    c.row.meanwhile(m);
    if (::testing::Test::HasFatalFailure())
        return;
    MainBoardRig::click(m.w->cmdPROG);
    if (c.row.refusal) {
        EXPECT_TRUE(m.label().startsWith(QString::fromUtf8(c.row.refusal))) << m.label().toStdString();
        EXPECT_TRUE(m.rig.writesReceived(mark).isEmpty());
    } else {
        EXPECT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone) << "the run closes it as it starts";
        ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 6000));
        EXPECT_FALSE(m.label().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << m.label().toStdString();
    }
    // The question as it was, on screen.
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    EXPECT_TRUE(m.w->frameWARN->isVisible());
    EXPECT_EQ(m.w->labelWarn->text(), question);
    ASSERT_TRUE(m.w->cmdResponse[0]->isVisible());

    // "Sì" stores the set as read under the board read.
    MainBoardRig::click(m.w->cmdResponse[0]);
    QByteArray now;
    ASSERT_TRUE(m.storedRow(code, ident, now));
    EXPECT_EQ(now, asRead);
    EXPECT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ProgramUnderQuestion, ::testing::ValuesIn(Cases()), testsupport::CaseName{});

}  // namespace
