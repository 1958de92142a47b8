// Reads against a board that misbehaves (the faults periph-sim --fault
// names), and the read put off by six single "K".
#include <gtest/gtest.h>

#include <functional>

#include "BoardRig.h"
#include "params/ExchangeStates.h"
#include "Memory.h"
#include "link/Send.h"
#include "params/LinkOps.h"
#include "params/ParamCommands.h"

using testsupport::BoardRig;

namespace {

const QString CRLF = QStringLiteral("\r\n");

int requestsOf(const BoardRig &rig, const QString &code)
{
    int n = 0;
    for (const auto &o : rig.boardLog())
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx")
            && o.value(QStringLiteral("letter")).toString() == QLatin1String("R")
            && o.value(QStringLiteral("code")).toString() == code)
            ++n;
    return n;
}

struct ReadFault {
    const char *name;
    QStringList faults;
    bool readOk;               // outcome flag of the last reply
    QString finalText;         // last text of the status label
    std::function<void(const BoardRig &)> check;
};

class ReadWithFault : public ::testing::TestWithParam<ReadFault> {};

TEST_P(ReadWithFault, EndsWithItsTextAndTheCommandsBack)
{
    const ReadFault c = GetParam();
    BoardRig rig;
    QStringList args{QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")};
    for (const QString &f : c.faults)
        args << QStringLiteral("--fault") << f;
    ASSERT_TRUE(rig.start(args));
    ASSERT_TRUE(rig.fullRead(5000)) << "state " << rig.st.ex.ExchangeState;

    EXPECT_EQ(rig.st.ex.EsitoOk, c.readOk);
    EXPECT_EQ(rig.labels.last(), c.finalText);
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_TRUE(rig.st.ex.Cmd.cmdREAD);
    EXPECT_FALSE(rig.st.shell.AttesaInCorso);
    EXPECT_EQ(rig.beeper.count, 3);
    if (c.check)
        c.check(rig);
}

const QString kLinkFailed = QStringLiteral("LETTURA E PROGRAMMAZIONE IMPOSSIBILI!");
const QString kReadOk =
    QStringLiteral("LETTURA ESEGUITA. APPARATO IMPOSTATO PER COLLEGARSI IN RETE (GPRS-LAN) CON PROTOCOLLO ID3.");

INSTANTIATE_TEST_SUITE_P(
    Faults, ReadWithFault,
    ::testing::Values(
        ReadFault{"SilentBoard", {"silence"}, false, QStringLiteral("COLLEGAMENTO FALLITO!") + CRLF + kLinkFailed,
                  [](const BoardRig &r) {
                      EXPECT_EQ(r.countHandshakesSent(), 10);
                      EXPECT_FALSE(r.st.shell.LinkUp);
                      EXPECT_FALSE(r.st.ex.Cmd.cmdPROG && !r.st.ex.ArchiveView && r.st.shell.LinkUp);
                  }},
        // The replies themselves are good (only their Ident is empty).
        ReadFault{"ZeroIdent", {"zero-ident"}, true, QStringLiteral("PROBLEMI SUL MODEM GSM-GPRS.") + CRLF + kLinkFailed,
                  [](const BoardRig &r) {
                      EXPECT_EQ(r.countHandshakesSent(), 10);
                      EXPECT_EQ(requestsOf(r, QStringLiteral("VERS")), 0);
                  }},
        ReadFault{"ZeroIdentTwice", {"zero-ident=2"}, true, kReadOk,
                  [](const BoardRig &r) { EXPECT_EQ(r.countHandshakesSent(), 3); }},
        ReadFault{"BadCrcOnVersion", {"bad-crc-once"}, true, kReadOk,
                  [](const BoardRig &r) { EXPECT_EQ(requestsOf(r, QStringLiteral("VERS")), 2); }},
        // A damaged block reply is asked for again over the same link.
        ReadFault{"BadCrcOnBlock", {"bad-crc-once=2"}, true, kReadOk,
                  [](const BoardRig &r) {
                      EXPECT_EQ(requestsOf(r, QStringLiteral("TELc")), 2);
                      EXPECT_EQ(r.countHandshakesSent(), 1);
                      EXPECT_EQ(r.st.par.ParamSetRead, r.st.par.ParamSet);
                  }},
        ReadFault{"MissingBlock", {"missing-block=2"}, false, QStringLiteral("LETTURA FALLITA!"),
                  [](const BoardRig &r) {
                      EXPECT_EQ(requestsOf(r, QStringLiteral("CALD")), 3);
                      EXPECT_TRUE(r.labels.contains(QStringLiteral("LETTURA PARAMETRI FALLITA!")));
                      EXPECT_FALSE(r.st.shell.LinkUp);
                      EXPECT_TRUE(r.st.ex.ArchiveView);
                  }},
        // A record left out: not a success, and PROGRAM stays refused.
        ReadFault{"MissingRecord", {"missing-record=GPap"}, true,
                  QStringLiteral("LETTURA INCOMPLETA!") + CRLF
                      + QStringLiteral("ATTENZIONE: PROBLEMI IN RISPOSTA DAL TARGET CON INDICE N. 30 !"),
                  [](const BoardRig &r) {
                      EXPECT_TRUE(r.st.ex.ReadIncomplete);
                      EXPECT_TRUE(r.st.ex.ArchiveView);
                      EXPECT_EQ(r.ui.archiveQuestions, 0);
                      // The pages still show what the board did send.
                      EXPECT_EQ(r.ui.refreshes, 1);
                  }},
        ReadFault{"BoardGoneMidRead", {"close-after=3"}, false, QStringLiteral("LETTURA FALLITA!"),
                  [](const BoardRig &r) { EXPECT_FALSE(r.st.shell.LinkUp); }}),
    [](const ::testing::TestParamInfo<ReadFault> &i) { return std::string(i.param.name); });

// After a read with an entry missing, PROGRAM is refused: the as-read copy is
// not the board's.
TEST(ReadIncomplete, ProgramIsRefused)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--fault"),
                           QStringLiteral("missing-record=GPap")}));
    ASSERT_TRUE(rig.fullRead());
    const int mark = rig.boardLog().size();
    EXPECT_FALSE(params::cmdPROG_Click(rig.st));
    EXPECT_TRUE(rig.st.shell.warning().startsWith(QStringLiteral("PER POTER INVIARE NUOVI PARAMETRI")));
    for (int i = 0; i < 20; ++i)
        rig.tick();
    EXPECT_TRUE(rig.writesReceived(mark).isEmpty());
}

// A record the board holds in a form its decoder refuses: the read fails, the
// as-read copy is not touched, and PROGRAM stays refused.
TEST(ReadUndecodable, FailsAndKeepsTheAsReadCopy)
{
    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gprs310);
    simboard::Record *r = mem.find("TXNr");
    ASSERT_NE(r, nullptr);
    r->data = QByteArray(2, '\x03');  // one byte expected
    BoardRig rig;
    ASSERT_TRUE(rig.startWithMemory(QStringLiteral("GPRS 3.10"), mem));
    ParGPRS before = rig.st.par.ParamSetRead;
    ASSERT_TRUE(rig.fullRead());
    // The handshake gives the as-read copy the board's identity, nothing else.
    before.PeriphCode = rig.st.par.ParamSetRead.PeriphCode;
    before.PeriphAddr = rig.st.par.ParamSetRead.PeriphAddr;
    before.ModoGsm = rig.st.par.ParamSetRead.ModoGsm;
    EXPECT_FALSE(rig.st.ex.EsitoOk);
    EXPECT_TRUE(rig.labels.contains(QStringLiteral("LETTURA PARAMETRI FALLITA!")));
    EXPECT_EQ(rig.labels.last(), QStringLiteral("LETTURA FALLITA!"));
    // The first block was asked for once: no resend after a refused record.
    EXPECT_EQ(requestsOf(rig, QStringLiteral("TELc")), 1);
    EXPECT_TRUE(rig.st.par.ParamSetRead == before);
    EXPECT_TRUE(rig.st.ex.ArchiveView);
    EXPECT_FALSE(params::cmdPROG_Click(rig.st));
}

// A link that failed leaves its watchdog to a window that may be closed
// meanwhile (the watchdog counts only while the window is open): the next
// read still gives its handshake the whole wait for the reply, so a board
// that answers within it is linked by that one handshake.
TEST(ReadAfterAFailedLink, HandshakeWaitsItsWholeTime)
{
    BoardRig rig;
    params::cmdread_Click(rig.st);
    for (int i = 0; i < 1000 && !rig.idle(); ++i) {
        rig.board.takeAll();  // the board's answers never reach the tool
        rig.tick();
    }
    ASSERT_EQ(rig.labels.last(), QStringLiteral("COLLEGAMENTO FALLITO!\r\nLETTURA E PROGRAMMAZIONE IMPOSSIBILI!"));
    // The window closed and opened again.
    rig.st.shell.FormAperti.ProgGPRS = false;
    for (int i = 0; i < 5; ++i)
        rig.tick();
    testsupport::plugParameterWindow(rig.st, rig.pump, rig.port, rig.beeper, rig.ui, rig.labels);

    const int handshakes = rig.countHandshakesSent();
    params::cmdread_Click(rig.st);
    for (int i = 0; i < 10; ++i)
        rig.tick();  // the board's reply is held back for half a second
    EXPECT_EQ(rig.countHandshakesSent(), handshakes + 1);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 600));
    EXPECT_TRUE(rig.st.ex.EsitoOk);
    EXPECT_EQ(rig.countHandshakesSent(), handshakes + 1);
}

TEST(SixSingleK, PutTheReadOffBy100Ticks)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    // Six receive events of one "K" each.
    for (int i = 0; i < 6; ++i)
        rig.feed(QByteArrayLiteral("K"));
    ASSERT_EQ(rig.st.shell.SequenzaK, QByteArray("KKKKKK"));
    params::ClearRx(rig.st);

    params::cmdread_Click(rig.st);
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_EQ(rig.st.shell.ContaRilettura, 100);
    EXPECT_TRUE(rig.st.shell.SequenzaK.isEmpty());
    for (int i = 0; i < 99; ++i)
        rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_EQ(rig.countHandshakesSent(), 0);
    rig.tick();  // the 100th: the put-off read starts, its first handshake goes out
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::HandshakeReply);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 3000));
    EXPECT_TRUE(rig.st.ex.EsitoOk);
    EXPECT_EQ(rig.labels.last(), kReadOk);
}

}  // namespace
