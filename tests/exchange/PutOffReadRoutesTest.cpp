// The read a busy board put off (six single "K" before READ), through the
// main window against the simulated board: what the person does in the
// 5 s it waits, and what the board and the editor hold after PROGRAM.
// The read says in the status that it will start; it waits while the
// calendar or the archive window is open over the editor; it is dropped by
// the person's own READ and by an edit made after the click; a window
// closed while a run holds the commands gives back only what the run allows.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "CaseNames.h"
#include "MainBoardRig.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"
#include "controls/QxButton.h"
#include "editor/FormFASCE.h"
#include "editor/pages/GeneralPage.h"
#include "params/ExchangeStates.h"
#include "params/ParamCommands.h"

using testsupport::MainBoardRig;

namespace {

namespace S = params::ExState;

const QString kBusy = QStringLiteral("LETTURA RIMANDATA: PERIFERICA OCCUPATA");
const QString kArmed = kBusy + QStringLiteral("\r\nLa lettura partirà tra 5 secondi...");
const QString kWaitCalendar = kBusy + QStringLiteral("\r\nLa lettura partirà alla chiusura del calendario.");
const QString kWaitArchive = kBusy + QStringLiteral("\r\nLa lettura partirà alla chiusura dell'archivio.");
const QString kDropped = QStringLiteral("LETTURA RIMANDATA ANNULLATA: PARAMETRI MODIFICATI\r\n"
                                        "Premere <Leggi parametri> per leggere la periferica.");
const QByteArray kNewApn = QByteArrayLiteral("apn.nuovo.example");

FormFASCE *OpenCalendar(MainBoardRig &m)
{
    m.clickTab(6);
    auto *button = m.w->findChild<qxButtons_H *>(QStringLiteral("cmdFASCE"));
    EXPECT_NE(button, nullptr);
    if (!button)
        return nullptr;
    MainBoardRig::click(button);
    return m.main->findChild<FormFASCE *>();
}

// The person clicks into the APN box of tab 1, types a new one over it and,
// when `leave`, goes on to the next field with Tab.
void TypeApn(MainBoardRig &m, bool leave)
{
    m.clickTab(1);
    QLineEdit *apn = m.w->generalPage()->tbAPN;
    QTest::mouseClick(apn, Qt::LeftButton, Qt::NoModifier, apn->rect().center());
    QTest::keyClick(apn, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(apn, QString::fromLatin1(kNewApn));
    if (leave)
        QTest::keyClick(apn, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

// The board sends its six single "K", each in a receive event of its own;
// then READ is clicked and put off.
bool ReadPutOff(MainBoardRig &m)
{
    m.rig.board.sendBusy();
    if (!m.rig.runUntil([&] { return m.rig.st.shell.SequenzaK.size() == 6; }, 40)) {
        ADD_FAILURE() << "the board's six \"K\" did not come";
        return false;
    }
    MainBoardRig::click(m.w->cmdREAD);
    EXPECT_EQ(m.rig.st.ex.ExchangeState, S::Idle);
    EXPECT_EQ(m.label(), kArmed);
    return m.rig.st.ex.ExchangeState == S::Idle;
}

// A read ended and its archive question answered "No".
bool ReadEnded(MainBoardRig &m)
{
    if (!m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdPROG->isEnabled(); }, 3000) || !m.rig.st.ex.EsitoOk)
        return false;
    if (m.rig.st.arc.Panel.WarnQuestion == archive::kWarnSaveRead)
        MainBoardRig::click(m.w->cmdResponse[2]);
    return m.rig.st.arc.Panel.WarnQuestion == archive::kWarnNone;
}

enum class Meanwhile {
    Calendar,      // the calendar opened, closed once the read is due
    Archive,       // the archive window opened, closed once the read is due
    OwnRead,       // READ again once the board is no longer busy; an edit after that read
    EditLeft,      // a new APN typed and left with Tab
    EditInField,   // a new APN typed, the field not left yet
    Program,       // PROGRAM at once, no edit
    Fine,          // "Fine", and the window opened again
};

struct Row {
    const char *name;
    Meanwhile meanwhile;
    bool readBefore;  // a whole read before the board got busy
};

class PutOffRead : public ::testing::TestWithParam<Row> {};

TEST_P(PutOffRead, BoardAndEditorHoldWhatThePersonChose)
{
    const Row &row = GetParam();
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    const testsupport::QuietMessageBoxes quiet;
    if (row.readBefore) {
        ASSERT_TRUE(m.read() && ReadEnded(m)) << m.label().toStdString();
    }
    const testsupport::BoardRecords before = testsupport::RecordsOf(m.rig.board.memory());
    const ParGPRS setBefore = m.rig.st.par.ParamSet;
    const int handshakes = m.rig.countHandshakesSent();

    ASSERT_TRUE(ReadPutOff(m));
    const long armedAt = m.rig.ticks;
    auto tickPastDue = [&] {
        while (m.rig.ticks < armedAt + 110)
            m.rig.tick();
    };
    bool edited = false;

    switch (row.meanwhile) {
    case Meanwhile::Calendar: {
        FormFASCE *cal = OpenCalendar(m);
        ASSERT_NE(cal, nullptr);
        tickPastDue();
        // Due, and waiting: nothing sent, the status says for what.
        EXPECT_EQ(m.rig.st.ex.ExchangeState, S::Idle);
        EXPECT_EQ(m.rig.countHandshakesSent(), handshakes);
        EXPECT_EQ(m.label(), kWaitCalendar);
        EXPECT_EQ(m.rig.st.par.ParamSet.Fasce, setBefore.Fasce);
        MainBoardRig::click(cal->qxButtons_close);
        ASSERT_FALSE(m.rig.st.shell.FormAperti.FASCE);
        m.rig.tick();
        EXPECT_EQ(m.rig.countHandshakesSent(), handshakes + 1) << "the read starts once the calendar is closed";
        EXPECT_FALSE(m.w->qxButtons_close->isEnabled());
        EXPECT_FALSE(m.w->qxRdWrFile->isEnabled());
        ASSERT_TRUE(ReadEnded(m)) << m.label().toStdString();
        break;
    }
    case Meanwhile::Archive: {
        FormDBMSH *a = m.openArchive();
        ASSERT_NE(a, nullptr);
        tickPastDue();
        EXPECT_EQ(m.rig.st.ex.ExchangeState, S::Idle);
        EXPECT_EQ(m.rig.countHandshakesSent(), handshakes);
        EXPECT_EQ(m.label(), kWaitArchive);
        MainBoardRig::click(a->Command1);
        ASSERT_FALSE(m.rig.st.shell.FormAperti.DBMSH);
        m.rig.tick();
        EXPECT_EQ(m.rig.countHandshakesSent(), handshakes + 1) << "the read starts once the archive is closed";
        EXPECT_FALSE(m.w->qxButtons_close->isEnabled());
        EXPECT_FALSE(m.w->qxRdWrFile->isEnabled());
        ASSERT_TRUE(ReadEnded(m)) << m.label().toStdString();
        break;
    }
    case Meanwhile::OwnRead:
    {
        ASSERT_TRUE(m.read() && ReadEnded(m)) << m.label().toStdString();
        const int ownRead = m.rig.countHandshakesSent();
        ASSERT_LT(m.rig.ticks, armedAt + 100) << "the person's read must end before the put-off one is due";
        TypeApn(m, true);
        edited = true;
        tickPastDue();
        EXPECT_EQ(m.rig.countHandshakesSent(), ownRead) << "no read after the person's own";
        break;
    }
    case Meanwhile::EditLeft:
        TypeApn(m, true);
        edited = true;
        tickPastDue();
        EXPECT_EQ(m.rig.countHandshakesSent(), handshakes);
        EXPECT_EQ(m.label(), kDropped);
        break;
    case Meanwhile::Program:
        ASSERT_TRUE(m.program()) << m.label().toStdString();
        ASSERT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
        tickPastDue();
        EXPECT_EQ(m.rig.countHandshakesSent(), handshakes);
        EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
        break;
    case Meanwhile::Fine:
        MainBoardRig::click(m.w->qxButtons_close);
        ASSERT_FALSE(m.rig.st.shell.FormAperti.ProgGPRS);
        m.rig.tick();
        m.rig.tick();
        ASSERT_TRUE(m.openProgrammazione());
        tickPastDue();
        EXPECT_EQ(m.rig.countHandshakesSent(), handshakes) << "a read put off in the window closed";
        EXPECT_EQ(m.rig.st.ex.ExchangeState, S::Idle);
        EXPECT_EQ(m.rig.st.shell.ContaRilettura, 0);
        return;  // nothing read in this opening: nothing to program
    case Meanwhile::EditInField:
        TypeApn(m, false);
        tickPastDue();
        EXPECT_EQ(m.rig.countHandshakesSent(), handshakes);
        EXPECT_EQ(m.label(), kDropped);
        EXPECT_EQ(m.w->generalPage()->tbAPN->text(), QString::fromLatin1(kNewApn));
        QTest::keyClick(m.w->generalPage()->tbAPN, Qt::Key_Tab);
        QCoreApplication::processEvents();
        edited = true;
        break;
    }
    EXPECT_EQ(m.rig.st.ex.ExchangeState, S::Idle);
    EXPECT_EQ(m.rig.st.shell.ContaRilettura, 0) << "nothing left to come due";

    // PROGRAM: the board keeps its calendar, and holds the person's edit.
    ASSERT_TRUE(m.program()) << m.label().toStdString();
    ASSERT_TRUE(m.rig.st.ex.EsitoOk) << m.label().toStdString();
    const testsupport::BoardRecords after = testsupport::RecordsOf(m.rig.board.memory());
    EXPECT_EQ(after.value("CALD").toHex(' ').toStdString(), before.value("CALD").toHex(' ').toStdString());
    const QList<QByteArray> apn = testsupport::TextsOf(m.rig.board.memory(), "GPap");
    ASSERT_FALSE(apn.isEmpty());
    if (edited) {
        EXPECT_EQ(apn.first(), kNewApn);
        EXPECT_EQ(m.rig.st.par.ParamSet.GPap, kNewApn);
        EXPECT_EQ(m.w->generalPage()->tbAPN->text(), QString::fromLatin1(kNewApn));
    } else {
        EXPECT_EQ(after.value("GPap"), before.value("GPap"));
    }
    // The calendar shows the board's bands (plant 1, Monday: 08:00-12:30).
    const auto &monday = m.rig.st.par.ParamSet.Fasce[0][1][0];
    EXPECT_EQ(monday[0], 8);
    EXPECT_EQ(monday[2], 12);
    EXPECT_EQ(monday[3], 30);
}

const Row kRows[] = {
    {"CalendarOpen", Meanwhile::Calendar, false},
    {"CalendarOpenAfterARead", Meanwhile::Calendar, true},
    {"ArchiveWindowOpen", Meanwhile::Archive, false},
    {"PersonsOwnRead", Meanwhile::OwnRead, false},
    {"EditLeftAfterIt", Meanwhile::EditLeft, true},
    {"EditStillInItsField", Meanwhile::EditInField, true},
    {"ProgramAfterIt", Meanwhile::Program, true},
    {"FineAndOpenedAgain", Meanwhile::Fine, true},
};

INSTANTIATE_TEST_SUITE_P(Meanwhile, PutOffRead, ::testing::ValuesIn(kRows), testsupport::CaseName());

// A window over the editor closed while a run holds the commands gives back
// only what the run allows: "Fine" and "Apri Archivio" come back with the
// run's end, and "Fine" then closes the window.
struct WindowRow {
    const char *name;
    bool calendar;  // else the archive window
};

class WindowClosedMidRun : public ::testing::TestWithParam<WindowRow> {};

TEST_P(WindowClosedMidRun, GivesBackOnlyWhatTheRunAllows)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    const testsupport::QuietMessageBoxes quiet;
    FormFASCE *cal = nullptr;
    FormDBMSH *a = nullptr;
    if (GetParam().calendar) {
        ASSERT_NE(cal = OpenCalendar(m), nullptr);
    } else {
        ASSERT_NE(a = m.openArchive(), nullptr);
    }
    // A read under the window, as the engine starts one.
    params::StartRead(m.rig.st);
    // The calendars read already, the rest still to come.
    const auto &monday = m.rig.st.par.ParamSet.Fasce[0][1][0];
    ASSERT_TRUE(m.rig.runUntil([&] { return monday[0] == 8 && S::IsRunState(m.rig.st.ex.ExchangeState); }, 600));
    MainBoardRig::click(cal ? cal->qxButtons_close : a->Command1);
    EXPECT_FALSE(m.w->qxButtons_close->isEnabled());
    EXPECT_FALSE(m.w->qxRdWrFile->isEnabled());
    ASSERT_TRUE(ReadEnded(m)) << m.label().toStdString();
    // The calendar closed under the read kept the board's bands (08:00-12:30).
    EXPECT_EQ(monday[0], 8);
    EXPECT_EQ(monday[2], 12);
    EXPECT_EQ(monday[3], 30);
    EXPECT_EQ(m.rig.st.par.ParamSet.Fasce, m.rig.st.par.ParamSetRead.Fasce);
    EXPECT_EQ(m.rig.st.par.ParamSet.Ferie, m.rig.st.par.ParamSetRead.Ferie);
    EXPECT_TRUE(m.w->qxRdWrFile->isEnabled());
    ASSERT_TRUE(m.w->qxButtons_close->isEnabled());
    MainBoardRig::click(m.w->qxButtons_close);
    EXPECT_FALSE(m.rig.st.shell.FormAperti.ProgGPRS);
}

const WindowRow kWindows[] = {{"Calendar", true}, {"ArchiveWindow", false}};

INSTANTIATE_TEST_SUITE_P(Windows, WindowClosedMidRun, ::testing::ValuesIn(kWindows), testsupport::CaseName());

}  // namespace

namespace {

const QString kWaitAnswer = kBusy + QStringLiteral("\r\nLa lettura partirà dopo la risposta alla domanda.");

// The board read, its archive question left unanswered.
void ReadWithQuestionUp(MainBoardRig &m)
{
    MainBoardRig::click(m.w->cmdREAD);
    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 3000));
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
}

// The default board in a new window, its read put off by the busy board.
struct Armed {
    MainBoardRig m;
    testsupport::QuietMessageBoxes quiet;
    int handshakes = 0;
    long armedAt = 0;
    bool arm()
    {
        if (!m.open(QStringLiteral("GPRS 3.10")))
            return false;
        handshakes = m.rig.countHandshakesSent();
        if (!ReadPutOff(m))
            return false;
        armedAt = m.rig.ticks;
        return true;
    }
};

// The archive window's refusal sends the person to the question: the read
// put off meanwhile waits for the answer, and says so, instead of closing
// the question at the next tick.
TEST(PutOffReadUnderQuestion, WaitsForTheAnswerTheArchiveSentThePersonTo)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    const testsupport::QuietMessageBoxes quiet;
    ReadWithQuestionUp(m);
    if (::testing::Test::HasFatalFailure())
        return;
    const int handshakes = m.rig.countHandshakesSent();
    ASSERT_TRUE(ReadPutOff(m));
    const long armedAt = m.rig.ticks;
    FormDBMSH *a = m.openArchive();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m.label(), kWaitArchive) << "told at once, not blanked";
    MainBoardRig::click(a->cmdSavePar);
    EXPECT_TRUE(a->labelWarn->text().contains(QStringLiteral("RISPONDERE PRIMA"))) << a->labelWarn->text().toStdString();
    MainBoardRig::click(a->Command1);
    ASSERT_FALSE(m.rig.st.shell.FormAperti.DBMSH);
    while (m.rig.ticks < armedAt + 200)
        m.rig.tick();
    EXPECT_EQ(m.rig.countHandshakesSent(), handshakes) << "no read under the question";
    EXPECT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    EXPECT_TRUE(m.w->frameWARN->isVisible());
    EXPECT_EQ(m.label(), kWaitAnswer);
    MainBoardRig::click(m.w->cmdResponse[2]);  // "No"
    m.rig.tick();
    EXPECT_EQ(m.rig.countHandshakesSent(), handshakes + 1) << "the read starts once the question is answered";
    ASSERT_TRUE(ReadEnded(m)) << m.label().toStdString();
}

// The status says what the put-off read will do at every step: the archive
// window opened and closed before it is due, and a second READ with the
// board busy again while the first countdown runs.
TEST(PutOffReadTexts, SayWhatWillHappenAtEveryStep)
{
    Armed s;
    ASSERT_TRUE(s.arm());
    MainBoardRig &m = s.m;
    FormDBMSH *a = m.openArchive();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m.label(), kWaitArchive);
    while (m.rig.ticks < s.armedAt + 20)
        m.rig.tick();
    MainBoardRig::click(a->Command1);
    ASSERT_FALSE(m.rig.st.shell.FormAperti.DBMSH);
    EXPECT_EQ(m.label(), kBusy + QStringLiteral("\r\nLa lettura partirà tra 4 secondi..."));

    // Busy again with 1 s left: READ says the time that is left.
    while (m.rig.ticks < s.armedAt + 80)
        m.rig.tick();
    m.rig.board.sendBusy();
    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.st.shell.SequenzaK.size() == 6; }, 10));
    MainBoardRig::click(m.w->cmdREAD);
    EXPECT_EQ(m.label(), kBusy + QStringLiteral("\r\nLa lettura partirà tra 1 secondo..."));
    while (m.rig.ticks < s.armedAt + 99)
        m.rig.tick();
    EXPECT_EQ(m.rig.countHandshakesSent(), s.handshakes);
    m.rig.tick();
    m.rig.tick();
    EXPECT_EQ(m.rig.countHandshakesSent(), s.handshakes + 1) << "the read starts when the countdown said";
    ASSERT_TRUE(ReadEnded(m)) << m.label().toStdString();
}

struct LossRow {
    const char *name;
    bool calendar;  // the calendar open over the editor, closed after the loss
};

class PutOffReadLoss : public ::testing::TestWithParam<LossRow> {};

// The adapter pulled while the read waits: it is dropped, nothing is tried
// on the port gone, and the loss's text with its way back stays.
TEST_P(PutOffReadLoss, DropsTheReadAndKeepsTheLossText)
{
    Armed s;
    ASSERT_TRUE(s.arm());
    MainBoardRig &m = s.m;
    FormFASCE *cal = GetParam().calendar ? OpenCalendar(m) : nullptr;
    m.rig.port.close();
    m.rig.board.takeAll();
    m.rig.port.onComm(Pump::EventDeviceGone);
    EXPECT_EQ(m.label(), Pump::deviceGoneText());
    while (m.rig.ticks < s.armedAt + 200)
        m.rig.tick();
    if (cal) {
        MainBoardRig::click(cal->qxButtons_close);
        ASSERT_FALSE(m.rig.st.shell.FormAperti.FASCE);
        for (int i = 0; i < 5; ++i)
            m.rig.tick();
    }
    EXPECT_EQ(m.rig.countHandshakesSent(), s.handshakes) << "nothing tried";
    EXPECT_EQ(m.rig.st.shell.ContaRilettura, 0);
    EXPECT_FALSE(m.rig.st.ex.PutOff.Armed);
    EXPECT_EQ(m.label(), Pump::deviceGoneText());
}

const LossRow kLosses[] = {{"EditorShown", false}, {"CalendarOpen", true}};

INSTANTIATE_TEST_SUITE_P(Losses, PutOffReadLoss, ::testing::ValuesIn(kLosses), testsupport::CaseName());

}  // namespace
