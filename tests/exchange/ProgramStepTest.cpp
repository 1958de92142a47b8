// The programming exchange and the closing line step by step over an
// in-process board: acknowledgements in pieces, the failed run's line, and
// the closing line when the port has gone.
#include <gtest/gtest.h>

#include <algorithm>

#include "BoardRig.h"
#include "params/ExchangeStates.h"
#include "params/ParamTable.h"

using testsupport::BoardRig;

namespace {

bool fullRead(BoardRig &rig)
{
    params::cmdread_Click(rig.st);
    return rig.runUntil([&] { return rig.idle(); }, 400) && rig.st.ex.EsitoOk;
}

bool awaitingAck(const BoardRig &rig)
{
    return rig.st.ex.ExchangeState >= params::ExState::WriteAck && rig.st.ex.ExchangeState <= params::ExState::WriteLast;
}

// An acknowledgement that arrives in two pieces is examined with the pieces
// joined; the entry is committed and the run goes on with the next entry.
TEST(ProgramStep, AcknowledgementInTwoPieces)
{
    BoardRig rig;
    ASSERT_TRUE(fullRead(rig));
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    for (int i = 0; i < 200 && !awaitingAck(rig); ++i)
        rig.tick();
    ASSERT_TRUE(awaitingAck(rig));
    const int s = rig.st.ex.ExchangeState;
    const QByteArray ack = rig.board.takeAll();
    ASSERT_EQ(ack.size(), 15);

    rig.feed(ack.left(6));
    EXPECT_EQ(rig.st.ex.ExchangeState, s);
    rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, s);
    rig.feed(ack.mid(6));
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::NextAfter(s));
    EXPECT_EQ(rig.st.shell.RetryCount, 3);
    EXPECT_EQ(rig.received('W'), 1);

    ASSERT_TRUE(rig.runUntil([&] { return rig.idle() && rig.st.ex.Cmd.cmdREAD; }, 600));
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    ASSERT_EQ(rig.board.textLines().size(), 1);
    EXPECT_TRUE(rig.board.textLines()[0].startsWith("OVER "));
}

// A read put off by six single "K" comes due while a programming run holds
// the commands: it does not start, and the run goes on to its end.
TEST(ProgramStep, PutOffReadDoesNotCutIntoARun)
{
    BoardRig rig;
    ASSERT_TRUE(fullRead(rig));
    rig.st.shell.SequenzaK = "KKKKKK";
    params::cmdread_Click(rig.st);
    ASSERT_EQ(rig.st.shell.ContaRilettura, 100);
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    for (int i = 0; i < 100; ++i)
        rig.tick();  // the board's acknowledgement is held back meanwhile
    EXPECT_EQ(rig.st.shell.ContaRilettura, 0);
    EXPECT_GE(rig.st.ex.ExchangeState, params::ExState::WriteRequest);
    EXPECT_EQ(rig.received('@'), 1);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle() && rig.st.ex.Cmd.cmdREAD; }, 1000));
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_EQ(rig.received('@'), 1);
}

// A run that reaches its end with a bad verdict on the last reply: the failure
// text, then "ERRO P " + code + Ident + " 000" CR LF, 3 ticks of pause, idle.
TEST(ProgramStep, RunEndingWithABadVerdictSendsTheErroLine)
{
    BoardRig rig;
    ASSERT_TRUE(fullRead(rig));
    rig.st.ex.EsitoOk = false;
    rig.st.ex.ProgDone = true;
    rig.st.ex.KeepTimerOnda = true;
    params::EnableTimerOnda(rig.st, true);
    rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::ClosingLineFailed);
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE FALLITA! CONTROLLARE LA CONNESSIONE!"));
    rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::ClosingPause);
    ASSERT_EQ(rig.board.textLines().size(), 1);
    EXPECT_EQ(rig.board.textLines()[0], "ERRO P " + rig.st.ex.tbMyCode.toLatin1() + ' '
                                            + rig.st.ex.tbOmissis.toLatin1() + " 000");
    EXPECT_EQ(rig.st.ex.tbMyCode.size(), 6);
    rig.tick();
    rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::ClosingPause);
    rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_TRUE(rig.st.ex.Cmd.cmdREAD);
    EXPECT_EQ(rig.ui.savedSets, 0);
}

// The port closed when the closing line is due: no line, no archive copy,
// the exchange idle with the commands back, and the status says what was
// skipped under the run's outcome.
TEST(ProgramStep, ClosingLineWithThePortClosed)
{
    BoardRig rig;
    ASSERT_TRUE(fullRead(rig));
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == params::ExState::ClosingLineOk; }, 600));
    rig.port.close();
    rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_TRUE(rig.st.ex.ReadDone);
    EXPECT_TRUE(rig.board.textLines().isEmpty());
    EXPECT_EQ(rig.ui.savedSets, 0);
    EXPECT_TRUE(rig.st.ex.Cmd.cmdREAD);
    EXPECT_FALSE(rig.st.shell.ReadBusy);
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!\r\n"
                                                "PORTA SERIALE CHIUSA: RIGA DI CHIUSURA NON INVIATA, "
                                                "PARAMETRI NON ARCHIVIATI."));

    // The port back, a restart: the read outcome left pending by the failed
    // step is not reported over it, and the commands stay off until it ends.
    rig.port.open();
    const int beeps = rig.beeper.count;
    params::cmdBOOT_Click(rig.st);
    rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::RestartReply);
    EXPECT_EQ(rig.labels.last(), QStringLiteral("INVIO COMANDO DI RESET\r\n...attendere..."));
    EXPECT_FALSE(rig.st.ex.Cmd.cmdREAD);
    EXPECT_FALSE(rig.st.ex.Cmd.cmdPROG);
    EXPECT_EQ(rig.beeper.count, beeps);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == params::ExState::Idle; }, 50));
    EXPECT_TRUE(rig.labels.last().startsWith(QStringLiteral("FINE CONNESSIONE:")));
}

// Three entries edited far apart (below CALD, CALD itself, near the end of
// the table), stepped tick by tick: every write goes out in table order, only
// after the previous one was acknowledged, and the entries that send nothing
// cost no ticks: the run takes one tick per write plus a small constant,
// whatever the table's length.
class ProgramFarApart : public ::testing::TestWithParam<const char *> {};

TEST_P(ProgramFarApart, TakesATickPerWriteWhateverTheTableLength)
{
    BoardRig rig{QString::fromLatin1(GetParam())};
    ASSERT_TRUE(fullRead(rig));
    auto &p = rig.st.par.ParamSet;
    p.CLTR = uint8_t(p.CLTR == 5 ? 6 : 5);
    p.Fasce[1][2][0] = {6, 15, 9, 45};
    p.MLto[0] = "tecnico@example.it";
    const int mark = rig.log.size();
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));

    int ticks = 0;
    while (params::ExState::IsWriteState(rig.st.ex.ExchangeState) && ticks < 400) {
        rig.tick();
        ++ticks;
        const int before = rig.received('W');
        const QByteArray answer = rig.board.takeAll();
        if (answer.isEmpty())
            continue;
        // What the board answered belongs to the one write it has just had.
        EXPECT_TRUE(awaitingAck(rig)) << "state " << rig.st.ex.ExchangeState;
        rig.feed(answer);
        EXPECT_EQ(rig.received('W'), before);
    }
    ASSERT_FALSE(params::ExState::IsWriteState(rig.st.ex.ExchangeState));
    if (rig.st.ex.ProgDone)
        rig.tick();  // the last entry's acknowledgement ended the run: the outcome timer reports it
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));

    // The board's log: each write, then its acknowledgement, in table order.
    QList<QByteArray> writes;
    QByteArray order;
    for (int i = mark; i < rig.log.size(); ++i) {
        const auto &e = rig.log[i];
        if (e.dir == QLatin1String("rx") && e.letter == 'W') {
            writes << e.code;
            order += 'W';
        } else if (e.dir == QLatin1String("tx") && e.plain.size() > 6 && e.plain[6] == '+') {
            order += '+';
        }
    }
    ASSERT_GE(writes.size(), 7);
    EXPECT_EQ(order, QByteArray(writes.size(), 'W').replace("W", "W+"));
    int last = -1;
    for (const QByteArray &code : writes) {
        const int at = FindParam(rig.st.par, code.constData());
        EXPECT_GE(at, last) << code.constData() << " out of table order";
        last = at;
    }
    EXPECT_EQ(writes.count("CLTR"), 1);
    EXPECT_EQ(writes.count("CALD"), 4);
    EXPECT_EQ(writes.count("MLto"), 1);
    EXPECT_LE(ticks, writes.size() + 3) << "table of " << rig.st.par.NumParam << " entries";
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProgramFarApart, ::testing::Values("GPRS 3.10", "LAN"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             std::string n = i.param;
                             n.erase(std::remove_if(n.begin(), n.end(), [](char c) { return c == ' ' || c == '.'; }),
                                     n.end());
                             return n;
                         });

}  // namespace
