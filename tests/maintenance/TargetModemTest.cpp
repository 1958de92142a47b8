// The modem test and the GSM survey against the simulated board's modem in
// the same process: the AT lines that go out, the scan window's codes and
// log, retries and time-outs, the field-strength poll.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "maintenance/SurveyParser.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/TargetModem.h"

namespace {

using namespace maintenance;
namespace TS = TargetState;

// What the scan window would have been told.
struct ScanRecorder : testsupport::RecordingTargetUi {
    // The values these tests see: 1 when a survey begins, 2 as its report grows, 0 when it is
    // complete, 3 when a command has failed or timed out, 4 for an SMS sent and 5 for one refused.
    QList<int> codes;        // EndWaitScan
    QByteArray log;          // Text2's appended text
    QList<long> csqTicks;    // when "AT+CSQ" was logged
    int ready = 0;
    int done = 0;
    // Borrowed from the test and null until set. It must point at a live tick counter before
    // "AT+CSQ" is logged, because scanLog reads through it without a check.
    const long *ticks = nullptr;
    void EndWaitScan(int code) override { codes << code; }
    void scanModemReady() override { ++ready; }
    // The comparison is with the whole piece of text, so a poll is timed only when the engine logs
    // its command line by itself. An answer that merely contains "AT+CSQ" adds no entry.
    void scanLog(const QByteArray &t) override
    {
        log += t;
        if (t == "AT+CSQ\r\n")
            csqTicks << *ticks;
    }
    void scanCommandDone() override { ++done; }
};

// The maintenance window and the scan window open; the board started from
// periph-sim's arguments (every tick hands over what it has sent).
struct ModemRig : testsupport::BoardRig {
    ScanRecorder scan;
    // EXPECT_TRUE and not ASSERT_TRUE, since a fatal assertion returns from the function and a
    // constructor cannot use it. The tick pointer is set before the recorder is plugged in, so no
    // log call can find it null.
    explicit ModemRig(const QStringList &args = {})
    {
        EXPECT_TRUE(start(args));
        scan.ticks = &ticks;
        testsupport::plugTargetWindow(st, pump, scan);
        st.shell.FormAperti.SCAN = true;
    }
    // Counts what reached the modem, not what was written to the port: a line the board kept for
    // itself is not in this list. The match is on the whole command without its line end.
    int sent(const QByteArray &command) const { return int(board.modem().commands().count(command)); }
    // Looks at the last code only, so the 1 and 2 of a running survey do not end the wait. The
    // state is checked too, because a code may be reported before the engine has left its request.
    // The empty test must come first, as last() needs an element.
    bool ended(int code, int maxTicks)
    {
        return runUntil([&] { return !scan.codes.isEmpty() && scan.codes.last() == code && !TS::IsRequest(st.maint.StatoTarget); },
                        maxTicks);
    }
    // "rx" is the board's side of the log, so these are the handshakes the board received, in
    // order, repeats included.
    QList<char> handshakeLetters() const
    {
        QList<char> l;
        for (const auto &e : log)
            if (e.dir == QLatin1String("rx") && e.note.startsWith(QLatin1String("handshake")))
                l << e.letter;
        return l;
    }
    // The modem test: "AT" answered (or the handshake), the modem ready.
    void modemReady()
    {
        // The mode is set before the click that starts the test, and it stays set afterwards for
        // the SMS, free commands and field-strength poll that the tests run next.
        st.maint.ModemTestMode = true;
        cmdread_Click(st, Cmd::ModemTest);
        // Waits for both conditions, so the caller can start a command at once from idle. A failed
        // assertion here leaves only this helper; the calling test still runs on.
        ASSERT_TRUE(runUntil([&] { return st.maint.ModemReady && st.maint.StatoTarget == TS::Listening; }, 1000));
    }
};

// Gives each option its own "--modem" switch: {"transparent", "sms-refused"} becomes four
// arguments, "--modem", "transparent", "--modem", "sms-refused".
QStringList modem(std::initializer_list<const char *> options)
{
    QStringList a;
    for (const char *o : options)
        a << QStringLiteral("--modem") << QString::fromLatin1(o);
    return a;
}

// A modem that is already on the line answers "AT" itself, so the survey command follows directly
// and no handshake is needed.
TEST(ModemSurvey, TransparentModemReportsItsCells)
{
    ModemRig rig(modem({"transparent"}));
    cmdread_Click(rig.st, Cmd::ModemSurvey);
    ASSERT_TRUE(rig.ended(0, 1000));
    EXPECT_EQ(rig.st.maint.StatoTarget, TS::Listening);
    EXPECT_EQ(rig.board.modem().commands(), (QList<QByteArray>{"AT", "AT#CSURV"}));
    EXPECT_TRUE(rig.handshakeLetters().isEmpty());
    // Begun, grown as the cells came, ended.
    ASSERT_GE(rig.scan.codes.size(), 3);
    EXPECT_EQ(rig.scan.codes.first(), 1);
    // With the first code 1 and the last 0, this proves that all those between are 2. For example
    // 1, 2, 2, 0 has four entries and two of them are 2.
    EXPECT_EQ(rig.scan.codes.count(2), rig.scan.codes.size() - 2);
    EXPECT_EQ(rig.st.maint.TestoStatoTarget,
              QStringLiteral("SCANSIONE CELLE COMPLETATA.\r\nPERIFERICA IN MODALITA' TRASPARENTE"));
    EXPECT_FALSE(rig.st.shell.AttesaInCorso);
    // A finished survey must leave no received text behind, or it would be read as part of the
    // next command's answer.
    EXPECT_TRUE(rig.st.shell.BufferRx.isEmpty());

    const QByteArray &report = rig.st.maint.ScanText;
    EXPECT_TRUE(report.contains("Network survey started"));
    EXPECT_TRUE(report.contains("Network survey ended"));
    for (const QByteArray &line : simboard::Modem::surveyLines())
        EXPECT_TRUE(report.contains(line)) << line.constData();
    ScanCellTable cells;
    // Fatal if the count is wrong, because the lines below index the table up to cells[5].
    ASSERT_EQ(ParseSurvey(report, DefaultOperators(), cells), 6);
    EXPECT_EQ(cells[0].Operatore, QByteArray("Tim"));
    EXPECT_EQ(cells[1].Operatore, QByteArray("Vodafone"));
    EXPECT_EQ(cells[2].Operatore, QByteArray("Wind"));
    // An operator is not always shown by name: this cell keeps its digits and the next one has a
    // dash.
    EXPECT_EQ(cells[3].Operatore, QByteArray("2221"));
    EXPECT_EQ(cells[4].Operatore, QByteArray("-"));
    // The blank at the end belongs to the parsed value, and the comparison is exact.
    EXPECT_EQ(cells[5].CellId, QByteArray("1A2C "));
}

// Without the "transparent" option the engine's "AT" goes unanswered by a modem. The engine then
// makes the link handshake, '@' and after it '#', and the survey goes out once the line has been
// passed on.
TEST(ModemSurvey, SilentModemIsSwitchedByTheHandshake)
{
    ModemRig rig;
    cmdread_Click(rig.st, Cmd::ModemSurvey);
    ASSERT_TRUE(rig.ended(0, 2000));
    // "AT" reached the board itself, which is not transparent yet.
    EXPECT_TRUE(rig.board.textLines().contains("AT"));
    EXPECT_EQ(rig.handshakeLetters(), (QList<char>{'@', '#'}));
    // The list starts at the survey command, since the earlier "AT" was taken by the board and not
    // by its modem.
    EXPECT_EQ(rig.board.modem().commands(), (QList<QByteArray>{"AT#CSURV"}));
    EXPECT_TRUE(rig.st.maint.ScanText.contains("Network survey ended"));
}

struct RefusalCase {
    const char *name;
    QStringList args;
    int sends;      // "AT#CSURV" lines sent
    int lastCode;
};

class SurveyRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SurveyRefused, SendsAgainUntilTheSendsAreUsedUp)
{
    // The number of sends depends on how the survey was started, directly or through the
    // handshake, so each case carries its own count along with the code that ends it.
    const RefusalCase &c = GetParam();
    ModemRig rig(c.args);
    cmdread_Click(rig.st, Cmd::ModemSurvey);
    ASSERT_TRUE(rig.ended(c.lastCode, 3000));
    EXPECT_EQ(rig.sent("AT#CSURV"), c.sends);
    EXPECT_EQ(rig.st.maint.StatoTarget, TS::Listening);
    EXPECT_FALSE(rig.st.shell.AttesaInCorso);
}

// Nine refusals outlast both limits, so the 2 and the 6 are the engine's own. With one refusal the
// first send is refused and the second taken, which makes two sends and code 0. With a silent
// board no survey line goes out, so the count is 0.
INSTANTIATE_TEST_SUITE_P(
    Modem, SurveyRefused,
    ::testing::Values(RefusalCase{"DirectStartHasTwoSends", modem({"transparent", "refuse-survey=9"}), 2, 3},
                      RefusalCase{"HandshakeStartHasSix", modem({"refuse-survey=9"}), 6, 3},
                      RefusalCase{"SecondSendTaken", modem({"transparent", "refuse-survey=1"}), 2, 0},
                      // Neither the modem nor the board answers: the handshake's final time-out.
                      RefusalCase{"SilentBoard", {QStringLiteral("--fault"), QStringLiteral("silence")}, 0, 3}),
    [](const auto &tp) { return std::string(tp.param.name); });

// The simulated modem sends its cells but no closing line. The survey must then end as a failure,
// with code 3 and never 0, while the cells already collected stay readable.
TEST(ModemSurvey, ReportCutOffByItsTimeOutIsNotComplete)
{
    ModemRig rig(modem({"transparent", "survey-no-end"}));
    cmdread_Click(rig.st, Cmd::ModemSurvey);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TS::SurveyEnded; }, 1000));
    const long begun = rig.ticks;
    ASSERT_TRUE(rig.ended(3, 4100));
    // The wait is 4000 ticks. One tick less is accepted because the count here starts after the
    // step that loaded the wait, and the limit of 4100 above leaves room for the end to be
    // reported.
    EXPECT_GE(rig.ticks - begun, 3999);
    EXPECT_FALSE(rig.scan.codes.contains(0));
    EXPECT_EQ(rig.st.maint.StatoTarget, TS::Listening);
    EXPECT_FALSE(rig.st.shell.AttesaInCorso);
    EXPECT_FALSE(rig.st.maint.TestoStatoTarget.contains(QStringLiteral("COMPLETATA")));
    // What came is still there for the log.
    ScanCellTable cells;
    EXPECT_EQ(ParseSurvey(rig.st.maint.ScanText, DefaultOperators(), cells), 6);
    EXPECT_FALSE(rig.st.maint.ScanText.contains("ended"));
}

TEST(ModemSurvey, LongReportIsKeptWhole)
{
    // Far more than the receive text holds: the report is collected as it comes.
    testsupport::BoardRig rig;
    ScanRecorder scan;
    // Stays at 0: no field strength is polled here, and the variable only gives the recorder a
    // valid pointer.
    long ticks = 0;
    scan.ticks = &ticks;
    testsupport::plugTargetWindow(rig.st, rig.pump, scan);
    rig.st.shell.FormAperti.SCAN = true;
    // The test starts in the middle of a survey by setting the state itself, so no modem has to be
    // started or asked.
    rig.st.maint.StatoTarget = TS::SurveyRunning;
    rig.feed("Network survey started ...\r\n");
    InputOutput(rig.st);
    ASSERT_EQ(rig.st.maint.StatoTarget, TS::SurveyEnded);
    const QByteArray cell = simboard::Modem::surveyLines().first();
    for (int i = 0; i < 300; ++i)
        rig.feed(cell);
    // Makes sure the test means something: the cells together must exceed the receive limit, or a
    // report kept only in BufferRx would pass as well.
    EXPECT_GT(300 * cell.size(), ShellState::BufferRxMax);
    // The closing line and the result "0" CR come together, and the survey must end on them even
    // after this much text.
    rig.feed("\r\nNetwork survey ended\r\n0\r");
    ASSERT_EQ(rig.st.maint.StatoTarget, TS::Listening);
    ASSERT_EQ(scan.codes.last(), 0);
    EXPECT_TRUE(rig.st.maint.ScanText.startsWith("Network survey started"));
    ScanCellTable cells;
    // The same line was fed 300 times and gives 300 rows, so the parser does not merge equal
    // cells.
    EXPECT_EQ(ParseSurvey(rig.st.maint.ScanText, DefaultOperators(), cells), 300);
}

struct EarlyErrorCase {
    const char *name;
    QByteArray rx;
    int16_t next;
};

class SurveyEarlyError : public ::testing::TestWithParam<EarlyErrorCase> {};

// An error result after the start line sends the survey back to its start, but only while little
// has been received. In a longer text, or before the start line, it is passed over and the report
// goes on.
TEST_P(SurveyEarlyError, RestartsOnlyInAShortText)
{
    testsupport::BoardRig rig;
    rig.openTarget();
    rig.st.shell.FormAperti.SCAN = true;
    rig.st.maint.StatoTarget = TS::SurveyRunning;
    // The text is put straight into the receive buffer, so the flag for new data has to be raised
    // by hand before the step is run.
    rig.st.shell.BufferRx = GetParam().rx;
    rig.st.shell.NuoviDatiRx = true;
    InputOutput(rig.st);
    EXPECT_EQ(rig.st.maint.StatoTarget, GetParam().next);
    if (GetParam().next == TS::SurveyStart) {
        // A restart waits 40 ticks on the second counter and begins with an empty buffer, so the
        // old error cannot be matched again.
        EXPECT_EQ(rig.st.maint.ContaAttesaTarget2, 40);
        EXPECT_TRUE(rig.st.shell.BufferRx.isEmpty());
    } else {
        // Otherwise the long wait for the end of the report is loaded, and what has come so far is
        // already kept as the report's beginning.
        EXPECT_EQ(rig.st.maint.ContaAttesaTarget, 4000);
        EXPECT_EQ(rig.st.maint.ScanText, GetParam().rx);
    }
}

// The first text has 26 bytes and restarts. The second has 51 and does not, though it also ends in
// "4" CR. The third has the same 26 bytes as the first, but its error stands before the start line
// and does not count.
INSTANTIATE_TEST_SUITE_P(
    Modem, SurveyEarlyError,
    ::testing::Values(EarlyErrorCase{"ErrorAfterStart", "Network survey started\r\n4\r", TS::SurveyStart},
                      EarlyErrorCase{"ErrorInLongText", "Network survey started ...\r\narfcn: 1 rxLev: -90\r\n4\r",
                                     TS::SurveyEnded},
                      EarlyErrorCase{"ErrorBeforeStart", "4\rNetwork survey started\r\n", TS::SurveyEnded}),
    [](const auto &tp) { return std::string(tp.param.name); });

struct ResultCodeCase {
    const char *name;
    QByteArray rx;
    int16_t state;
    int16_t next;
    QList<int> codes;
};

class ModemResultCode : public ::testing::TestWithParam<ResultCodeCase> {};

// "0" CR and "4" CR count only as replies of their own, not as the tail of a
// report line or of an information text.
TEST_P(ModemResultCode, MatchesOnlyAWholeReply)
{
    const ResultCodeCase &c = GetParam();
    testsupport::BoardRig rig;
    ScanRecorder scan;
    long ticks = 0;
    scan.ticks = &ticks;
    testsupport::plugTargetWindow(rig.st, rig.pump, scan);
    rig.st.shell.FormAperti.SCAN = true;
    rig.st.maint.StatoTarget = c.state;
    // Gives the state a wait that is still running, so a text that matches nothing leaves the
    // state as it is and is not mistaken for a time-out.
    rig.st.maint.ContaAttesaTarget = 100;
    rig.st.shell.BufferRx = c.rx;
    rig.st.shell.NuoviDatiRx = true;
    InputOutput(rig.st);
    EXPECT_EQ(rig.st.maint.StatoTarget, c.next);
    EXPECT_EQ(scan.codes, c.codes);
}

// The pairs differ in what stands before the digit. "-84" CR ends in "4" CR and "+CMGS: 10" CR
// holds "0" CR, yet neither is a result, while the same two bytes at the start of a line are. The
// first case moves on all the same, because of its start line.
INSTANTIATE_TEST_SUITE_P(
    Modem, ModemResultCode,
    ::testing::Values(
        ResultCodeCase{"LevelEndingInFourIsNoRefusal",
                       "AT#CSURV\r\nNetwork survey started ...\r\narfcn: 600 bsic: 12 rxLev: -84\r", TS::SurveyStarted,
                       TS::SurveyRunning, {}},
        ResultCodeCase{"RefusalOnItsOwnLine", "AT#CSURV\r\n4\r", TS::SurveyStarted, TS::SurveyStart, {}},
        ResultCodeCase{"MessageNumberEndingInZeroIsNoConfirmation", "Prova\r\n\x1a\r\n+CMGS: 10\r\n", TS::SmsResult,
                       TS::SmsResult, {}},
        ResultCodeCase{"ConfirmationAfterTheNumber", "+CMGS: 10\r\n\r\n0\r", TS::SmsResult, TS::Listening, {4}},
        ResultCodeCase{"LevelEndingInZeroIsNoAnswer", "AT\r\n+CSQ: 17,0\r\n", TS::ModemReplyTest, TS::ModemReplyTest,
                       {}},
        ResultCodeCase{"AnswerToTheCheck", "AT\r\n0\r", TS::ModemReplySurvey, TS::SurveyStart, {}}),
    [](const auto &tp) { return std::string(tp.param.name); });

TEST(ModemTest, ReadyThroughTheHandshake)
{
    ModemRig rig;
    rig.modemReady();
    EXPECT_EQ(rig.handshakeLetters(), (QList<char>{'@', '#'}));
    EXPECT_EQ(rig.scan.ready, 1);
    EXPECT_FALSE(rig.st.shell.AttesaInCorso);
}

struct BadHandshakeCase {
    const char *name;
    const char *fault;
    int cmd;
    QList<char> letters;  // handshakes the board received
    int lastCode;
};

class ModemBadHandshake : public ::testing::TestWithParam<BadHandshakeCase> {};

// Bad handshake replies are sent again within the same count as missing
// ones, and then the scan window hears of the failure.
TEST_P(ModemBadHandshake, ResendsStopAtTheirLimit)
{
    const BadHandshakeCase &c = GetParam();
    ModemRig rig({QStringLiteral("--fault"), QString::fromLatin1(c.fault)});
    if (c.cmd == Cmd::ModemTest)
        rig.st.maint.ModemTestMode = true;
    cmdread_Click(rig.st, c.cmd);
    ASSERT_TRUE(rig.ended(c.lastCode, 3000));
    // Runs on well past the reported end, so that a handshake sent too late would show up as an
    // extra letter below.
    for (int i = 0; i < 300; ++i)
        rig.tick();
    EXPECT_EQ(rig.handshakeLetters(), c.letters);
    EXPECT_EQ(rig.st.maint.StatoTarget, TS::Listening);
    EXPECT_FALSE(rig.st.shell.AttesaInCorso);
}

// When every reply is bad, four '@' go out and then code 3 is reported. When only the first is
// bad, the second '@' succeeds, '#' follows and the survey runs to its code 0.
INSTANTIATE_TEST_SUITE_P(
    Modem, ModemBadHandshake,
    ::testing::Values(BadHandshakeCase{"EveryReplyBad", "bad-handshakes", Cmd::ModemTest, {'@', '@', '@', '@'}, 3},
                      BadHandshakeCase{"SurveyAfterOneBadReply", "bad-handshakes=1", Cmd::ModemSurvey,
                                       {'@', '@', '#'}, 0}),
    [](const auto &tp) { return std::string(tp.param.name); });

struct SmsCase {
    const char *name;
    QStringList args;
    int code;
    QList<QByteArray> sms;
    const char *text;  // TestoStatoTarget after: emptied only by the result step
};

class ModemSms : public ::testing::TestWithParam<SmsCase> {};

TEST_P(ModemSms, SentOrRefused)
{
    const SmsCase &c = GetParam();
    ModemRig rig(c.args);
    rig.modemReady();
    EXPECT_EQ(rig.scan.ready, 1);
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, QStringLiteral("...TEST IN CORSO..."));
    StartSms(rig.st, "3331234567", "Prova modem");
    ASSERT_TRUE(rig.ended(c.code, 400));
    // Exactly one in both cases: a refused message is reported and not sent again.
    EXPECT_EQ(rig.sent("AT+CMGS=3331234567"), 1);
    EXPECT_EQ(rig.board.modem().smsSent(), c.sms);
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, QString::fromLatin1(c.text));
    EXPECT_TRUE(rig.st.shell.BufferRx.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Modem, ModemSms,
    ::testing::Values(SmsCase{"Sent", modem({"transparent"}), 4, {"Prova modem\r\n"}, ""},
                      SmsCase{"Refused", modem({"transparent", "sms-refused"}), 5, {}, "Inoltro SMS"}),
    [](const auto &tp) { return std::string(tp.param.name); });

TEST(ModemTest, FreeCommandAnswerShownAfterTheWholeWait)
{
    ModemRig rig(modem({"transparent"}));
    rig.modemReady();
    SendScanCommand(rig.st, "AT+GMR\r\n");
    EXPECT_EQ(rig.st.maint.StatoTarget, TS::ModemCommandReply);
    // The simulated modem may have answered long before, but nothing is shown until the 30-tick
    // wait is over: nothing after 29 ticks, everything on the next one.
    for (int i = 0; i < 29; ++i)
        rig.tick();
    EXPECT_TRUE(rig.scan.log.isEmpty());
    EXPECT_EQ(rig.scan.done, 0);
    rig.tick();
    EXPECT_EQ(rig.st.maint.StatoTarget, TS::Listening);
    // Echo and result, after what the modem check left in the received text.
    EXPECT_EQ(rig.scan.log, QByteArray("AT\r\n0\rAT+GMR\r\n0\r"));
    EXPECT_EQ(rig.scan.done, 1);
    EXPECT_TRUE(rig.st.maint.TestoStatoTarget.isEmpty());

    SendScanCommand(rig.st, "AT#MONI\r\n");
    ASSERT_TRUE(rig.runUntil([&] { return rig.scan.done == 2; }, 40));
    EXPECT_TRUE(rig.scan.log.contains("AT#MONI\r\n#MONI: "));
}

TEST(ModemTest, FieldStrengthPolledEveryThirtyTicks)
{
    ModemRig rig(modem({"transparent"}));
    rig.modemReady();
    StartCsqPoll(rig.st);
    const long start = rig.ticks;
    // Enough for six polls and no more: with gaps of 40, 30, 30, 30 and 30 the sixth goes out 160
    // ticks after the first, and a seventh would need 190.
    for (int i = 0; i < 165; ++i)
        rig.tick();
    QList<long> gaps;
    for (int i = 1; i < rig.scan.csqTicks.size(); ++i)
        gaps << rig.scan.csqTicks[i] - rig.scan.csqTicks[i - 1];
    ASSERT_FALSE(rig.scan.csqTicks.isEmpty());
    EXPECT_LE(rig.scan.csqTicks.first() - start, 1);  // the first at once
    EXPECT_EQ(gaps, (QList<long>{40, 30, 30, 30, 30}));
    EXPECT_EQ(rig.sent("AT+CSQ"), 6);
    EXPECT_TRUE(rig.scan.log.contains("+CSQ: 17,0"));

    StopCsqPoll(rig.st);
    // More than three polling periods, so a poll that had not stopped would be seen.
    for (int i = 0; i < 100; ++i)
        rig.tick();
    EXPECT_EQ(rig.sent("AT+CSQ"), 6);
}

TEST(ModemTest, NoFieldStrengthWithoutAReadyModem)
{
    // After a survey: test mode, but the modem never answered a modem test.
    ModemRig rig(modem({"transparent"}));
    rig.st.maint.ModemTestMode = true;
    rig.st.maint.ModemReady = false;
    StartCsqPoll(rig.st);
    // Over three polling periods without a send shows that the poll is held back and not merely
    // late.
    for (int i = 0; i < 101; ++i)
        rig.tick();
    EXPECT_EQ(rig.sent("AT+CSQ"), 0);
    EXPECT_TRUE(rig.scan.log.isEmpty());
    EXPECT_EQ(rig.st.maint.StatoTarget, TS::Listening);
}

TEST(ModemTest, AFreeCommandToASilentModemSaysNoAnswerCame)
{
    ModemRig rig(modem({"transparent"}));
    rig.modemReady();
    // The modem check leaves its echo and result in the buffer. Left there, they would be shown as
    // this command's answer and the missing one would not be noticed.
    rig.st.shell.BufferRx.clear();
    rig.port.onWrite = nullptr;  // the modem hears nothing more
    SendScanCommand(rig.st, "AT#MONI\r\n");
    ASSERT_TRUE(rig.runUntil([&] { return rig.scan.done == 1; }, 40));
    EXPECT_EQ(rig.scan.log, QByteArray("NESSUNA RISPOSTA DAL MODEM!\r\n"));
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, QStringLiteral("NESSUNA RISPOSTA DAL MODEM!"));
    EXPECT_EQ(rig.st.shell.lablWarning, QStringLiteral("NESSUNA RISPOSTA DAL MODEM!"));
}

// While the board passes the line to its modem, what the modem says at idle
// is its own: whatever its length, no frame is taken from it and nothing is
// sent into the modem.
TEST(ModemTest, IdleModemTextIsNeverTakenForABoardFrame)
{
    for (int len : {23, 79, 91, 39, 6}) {
        SCOPED_TRACE(len);
        ModemRig rig(modem({"transparent"}));
        rig.modemReady();
        // Emptied so that the buffer can be compared below with exactly the text fed in.
        rig.st.shell.BufferRx.clear();
        const int writes = int(rig.port.writes.size());
        QByteArray text = "\r\n+CREG: 1\r\n";
        // Repeats the 12-byte line often enough and cuts it to length: for 23 bytes, 23 / 12 + 1 =
        // 2 copies make 24, cut to 23. For 6 the quotient is 0 and one copy is cut in half.
        text = text.repeated(len / text.size() + 1).left(len);
        rig.feed(text);
        for (int i = 0; i < 20; ++i)
            rig.tick();
        EXPECT_EQ(int(rig.port.writes.size()), writes) << "no handshake into the modem";
        EXPECT_EQ(rig.st.maint.StatoTarget, TS::Listening);
        EXPECT_EQ(rig.st.shell.BufferRx, text) << "left for the next command's answer";
        // The modem test goes on: the next command shows it with its answer.
        SendScanCommand(rig.st, "AT\r\n");
        // The idle text comes first in the log, so nothing said between two commands is lost.
        ASSERT_TRUE(rig.runUntil([&] { return rig.scan.done == 1; }, 40));
        EXPECT_TRUE(rig.scan.log.startsWith(text));
    }
}

// The scan window closed and the board's 10 transparent minutes over: the
// same lengths are board frames as before.
TEST(ModemTest, ASyncAtIdleAfterTheTransparentMinutesStartsALink)
{
    ModemRig rig(modem({"transparent"}));
    rig.modemReady();
    // Both steps are taken here: the scan window is marked closed, and 11 minutes, counted in
    // microseconds, pass the 10 for which the board stays transparent.
    rig.st.shell.FormAperti.SCAN = false;
    rig.passTime(11 * 60'000'000LL);
    rig.st.shell.BufferRx.clear();
    // The content is arbitrary; at idle the length alone makes these 23 bytes count as a sync from
    // the board.
    rig.feed(QByteArray(23, 'x'));
    rig.tick();
    // Either state will do, since the handshake may be still to be sent or already sent and
    // waiting for its reply.
    EXPECT_TRUE(rig.st.maint.StatoTarget == TS::HandshakeSend || rig.st.maint.StatoTarget == TS::HandshakeReply);
}

// A modem that does not answer "AT" in the modem test: after 70 ticks (50
// before a survey) the engine falls back to the link handshake.
TEST(ModemTest, TheModemCheckWaitsSeventyTicksBeforeTheHandshake)
{
    for (const int command : {Cmd::ModemTest, Cmd::ModemSurvey}) {
        SCOPED_TRACE(command);
        ModemRig rig;
        QList<long> at;
        // Replaces the rig's own hook, so it must still hand the bytes to the board after noting
        // the tick of the write.
        rig.port.onWrite = [&rig, &at](const QByteArray &b) {
            at << rig.ticks;
            rig.board.receive(b);
        };
        cmdread_Click(rig.st, command);
        // Fatal, because the times are read by position: at[0] must be the "AT" and at[1] the
        // handshake that follows it.
        ASSERT_EQ(rig.port.writes.size(), 1);
        ASSERT_EQ(rig.port.writes[0], QByteArray("AT\r\n"));
        ASSERT_TRUE(rig.runUntil([&] { return rig.port.writes.size() >= 2; }, 200));
        EXPECT_EQ(rig.port.writes[1].size(), 19) << "the handshake";
        EXPECT_EQ(at[1] - at[0], command == Cmd::ModemTest ? 70 : 50);
    }
}

}  // namespace
