// The simulated board's modem: its own reading of command lines and of the
// SMS text, its answers and its options.
#include <gtest/gtest.h>

#include "Arguments.h"
#include "Modem.h"

using namespace simboard;

namespace {

constexpr qint64 kLater = 60'000'000;  // everything the modem has to say is due by then

struct Exchange {
    const char *name;
    QByteArray in;
    QByteArray out;           // echo and answers
    QList<QByteArray> commands;
};

// Holds no state: each exchange makes its own Modem, so nothing carries over from one to the next.
class ModemAnswers : public ::testing::TestWithParam<Exchange> {};

TEST_P(ModemAnswers, EchoesAndAnswers)
{
    Modem m(ModemOptions{true});
    const Exchange &c = GetParam();
    EXPECT_EQ(m.receive(c.in, 0), c.in.size());
    EXPECT_EQ(m.takeDue(kLater), c.out);
    EXPECT_EQ(m.commands(), c.commands);
    // -1 means that nothing is left to say, so the output compared above is complete.
    EXPECT_EQ(m.nextWakeUs(), -1);
}

// All input arrives at time 0, so the echo of every line comes before the first answer, as with
// the two commands in OtherCommandsTaken. Answers are numeric: 0 for OK, 4 for an error. The LF
// after a CR is echoed but starts no command. The last argument turns each name into part of the
// test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Lines, ModemAnswers,
    ::testing::Values(Exchange{"Ok", "AT\r\n", "AT\r\n0\r", {"AT"}},
                      Exchange{"AnyCase", "at+csq\r", "at+csq\r+CSQ: 17,0\r\n0\r", {"at+csq"}},
                      Exchange{"NotACommand", "HELLO\r", "HELLO\r4\r", {"HELLO"}},
                      Exchange{"OtherCommandsTaken", "ATE1\rAT+CREG?\r", "ATE1\rAT+CREG?\r0\r0\r", {"ATE1", "AT+CREG?"}},
                      Exchange{"EmptyLinesIgnored", "\r\n\r\n", "\r\n\r\n", {}},
                      Exchange{"BadNumberRefused", "AT+CMGS=33a\r\n", "AT+CMGS=33a\r\n4\r", {"AT+CMGS=33a"}},
                      Exchange{"SmsCancelled", "AT+CMGS=333\r\nciao\x1b", "AT+CMGS=333\r\nciao\x1b\r\n> 0\r",
                               {"AT+CMGS=333"}}),
    [](const auto &tp) { return std::string(tp.param.name); });

TEST(Modem, SmsTextRunsToCtrlZ)
{
    Modem m(ModemOptions{true});
    m.receive("AT+CMGS=3331234567\r\n", 0);
    EXPECT_EQ(m.takeDue(100'000), QByteArray("AT+CMGS=3331234567\r\n\r\n> "));
    m.receive("Prova\r\nseconda riga\r\n\x1a", 100'000);
    // The stored text keeps its line breaks but not the Ctrl-Z that ended it.
    EXPECT_EQ(m.smsSent(), (QList<QByteArray>{"Prova\r\nseconda riga\r\n"}));
    // The confirmation comes later than the echo.
    EXPECT_EQ(m.takeDue(100'000), QByteArray("Prova\r\nseconda riga\r\n\x1a"));
    EXPECT_EQ(m.takeDue(kLater), QByteArray("\r\n+CMGS: 17\r\n\r\n0\r"));
    // Back to commands.
    m.receive("AT\r", kLater);
    EXPECT_EQ(m.takeDue(kLater + 100'000), QByteArray("AT\r0\r"));
}

TEST(Modem, WithAnswersFramesLeavesAFrameToTheBoard)
{
    ModemOptions o;
    o.transparent = true;
    o.answersFrames = true;
    Modem m(o);
    const QByteArray frame = QByteArray("AT\r") + char(0x16) + "frame";
    // 3 is the length of "AT" and its CR. The modem stops before the 0x16 and reports how much it
    // took, so the caller can pass the rest on.
    EXPECT_EQ(m.receive(frame, 0), 3);
    EXPECT_EQ(m.commands(), (QList<QByteArray>{"AT"}));
}

// Transparent as the board is: every byte of the line is the modem's, a
// frame's too; the 10 minutes run from the start, and again from a survey's end.
TEST(Modem, TakesEveryByteAndStaysTransparentForItsTenMinutes)
{
    Modem m(ModemOptions{true});
    const QByteArray frame = QByteArray("AT\r") + char(0x16) + "frame";
    EXPECT_EQ(m.receive(frame, 0), frame.size());
    EXPECT_TRUE(m.transparent(Modem::kTransparentUs - 1));
    EXPECT_FALSE(m.transparent(Modem::kTransparentUs));
    // The leading CR ends the line that the frame's bytes left open. Without it the survey command
    // would be read as the tail of that line.
    m.receive("\rAT#CSURV\r", 0);
    const QByteArray report = m.takeDue(kLater);
    ASSERT_TRUE(report.endsWith("\r\nNetwork survey ended\r\n0\r")) << report.toStdString();
    // Counted from the start, the window would have closed 5 seconds before this. The check after
    // it bounds the other side: the survey ended within the first minute.
    EXPECT_TRUE(m.transparent(Modem::kTransparentUs + 5'000'000)) << "counted again from the survey's end";
    EXPECT_FALSE(m.transparent(Modem::kTransparentUs + kLater));
    // Closes the window at once, even for time 0, which lay inside it before.
    m.endTransparent();
    EXPECT_FALSE(m.transparent(0));
}

TEST(Modem, SurveyReportsOverTime)
{
    ModemOptions o;
    o.transparent = true;
    // With 1 here, the first survey is answered with 4 and the second one runs.
    o.refuseSurvey = 1;
    Modem m(o);
    m.receive("AT#CSURV\r\n", 0);
    EXPECT_EQ(m.takeDue(kLater), QByteArray("AT#CSURV\r\n4\r"));
    m.receive("AT#CSURV\r\n", kLater);
    // Each call hands out just what has fallen due since the last: the echo by 100 ms, the start
    // line by 400 ms, the report after that. This is why the rest begins directly with the first
    // survey line.
    EXPECT_EQ(m.takeDue(kLater + 100'000), QByteArray("AT#CSURV\r\n"));
    EXPECT_EQ(m.takeDue(kLater + 400'000), QByteArray("Network survey started ...\r\n"));
    QByteArray rest = m.takeDue(2 * kLater);
    EXPECT_TRUE(rest.startsWith(Modem::surveyLines().first()));
    EXPECT_TRUE(rest.endsWith("\r\nNetwork survey ended\r\n0\r"));
}

TEST(Modem, OptionsFromTheCommandLine)
{
    // The namespace is needed although it is already in use: inside a test body, plain Setup would
    // find a member that GoogleTest's Test class declares to catch misspellings of SetUp.
    simboard::Setup s;
    QString error;
    ASSERT_TRUE(parseArguments({"--modem", "transparent", "--modem", "refuse-survey=3", "--modem", "sms-refused",
                                "--modem", "survey-no-end"},
                               s, error))
        << error.toStdString();
    EXPECT_TRUE(s.options.modem.transparent);
    EXPECT_EQ(s.options.modem.refuseSurvey, 3);
    EXPECT_TRUE(s.options.modem.smsRefused);
    EXPECT_TRUE(s.options.modem.surveyNoEnd);
    // One case for each way to fail: an unknown word, a value that is not a number, and a value
    // given to an option that takes none.
    for (const char *bad : {"loud", "refuse-survey=x", "transparent=1"}) {
        simboard::Setup t;
        EXPECT_FALSE(parseArguments({"--modem", bad}, t, error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

}  // namespace
