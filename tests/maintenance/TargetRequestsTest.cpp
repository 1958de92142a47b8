// Every command of the maintenance window against the simulated board in
// the same process: what goes out, how long each reply is on the wire, the
// text the command ends with and what it keeps for the window.
#include <gtest/gtest.h>

#include "LinkedTarget.h"

namespace {

using namespace maintenance;
namespace TS = TargetState;

using Linked = testsupport::LinkedTarget;

// Starts from an opened target without a link, because linking itself is under test here; the
// other tests in the file start from LinkedTarget. One run of the Link command covers both the
// handshake and the version read that follows it.
TEST(TargetLink, AdoptsTheBoardAndReadsItsVersion)
{
    testsupport::BoardRig rig;
    rig.openTarget();
    AppState &st = rig.st;
    // Fixes the state before the click: with the code box at six zeros, the 123456 expected
    // further down can only have come from the board.
    EXPECT_EQ(st.shell.lablWarning, QStringLiteral("CONNESSIONE PRELIMINARE PER IL TEST\r\nClick su <LINK>"));
    EXPECT_EQ(st.maint.Target.tbMyCode, QStringLiteral("000000"));

    ASSERT_TRUE(rig.runTarget(Cmd::Link));
    // Exact counts, since a repeated handshake or version request could still end in the same
    // text.
    EXPECT_EQ(rig.countHandshakesSent(), 1);
    EXPECT_EQ(rig.received('R', "VERS"), 1);
    EXPECT_TRUE(st.shell.LinkUp);
    EXPECT_EQ(st.maint.TestoStatoTarget, QStringLiteral("Lettura versione fw: OK!"));
    EXPECT_EQ(st.shell.lablWarning, st.maint.TestoStatoTarget);
    // The reported code goes into the working set and the read-back set alike, and the window's
    // box is rewritten from it.
    EXPECT_EQ(st.par.ParamSet.PeriphCode, 123456u);
    EXPECT_EQ(st.par.ParamSetRead.PeriphCode, 123456u);
    EXPECT_EQ(st.maint.Target.tbMyCode, QStringLiteral("123456"));
    EXPECT_EQ(st.maint.Target.tbOmissis, QStringLiteral("4C3B2A19"));
    // The board's Ident differs from the box's all-zero one; the code report wins.
    EXPECT_EQ(st.maint.Target.lablWarn,
              QStringLiteral("IL CODICE DELLA PERIFERICA RICEVUTA E' DIVERSO DA QUELLO\r\n"
                             "IMPOSTATO: PER IL TEST SI CONSIDERA IL NUOVO CODICE!"));
    // Version 3.10 passes the 3.10 threshold but not the 4.20 one, which is why the restart
    // command is still withheld below.
    EXPECT_EQ(st.par.ParamSet.VersioneFw, QByteArray("3.10"));
    EXPECT_TRUE(st.par.ParamSet.AbilitaFw310);
    EXPECT_FALSE(st.par.AbilitaFw420);
    EXPECT_TRUE(st.maint.Target.cmdread15Visible);
    // Every command of 0..12 now offered; the restart only from 4.20 on.
    for (int i = 0; i <= 12; ++i)
        EXPECT_TRUE(st.maint.Target.cmdread[i]) << i;
    EXPECT_FALSE(st.maint.Target.cmdread[Cmd::Restart]);
    EXPECT_FALSE(st.shell.AttesaInCorso);
    EXPECT_EQ(rig.beeper.count, 0);
}

// One expected run of a command. The lists are compared whole, so order and repeats count: an
// extra resend or a missing reply fails the row even when the final text is right.
struct CommandCase {
    int index;
    QStringList requests;      // letter + code of each frame the board received
    QList<int> replyLengths;   // wire length of each frame the board sent
    QString text;              // TestoStatoTarget at the end
    QStringList kept;          // status records kept for the window
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandCase; without it a failing row is printed as raw bytes.
void PrintTo(const CommandCase &c, std::ostream *os) { *os << "command " << c.index; }

class TargetCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(TargetCommands, EndWellWithTheirTextAndKeepTheirRecords)
{
    const CommandCase &c = GetParam();
    Linked rig;
    // Drops whatever was recorded before the click, so that the comparison below sees this
    // command's records alone.
    rig.st.maint.StatusRecords.clear();
    ASSERT_TRUE(rig.runTarget(c.index));
    EXPECT_EQ(rig.requested(), c.requests);
    EXPECT_EQ(rig.replyLengths(), c.replyLengths);
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, c.text);
    EXPECT_EQ(rig.st.shell.lablWarning, c.text);
    QStringList kept;
    for (const QByteArray &code : rig.st.maint.StatusRecords.keys())
        kept << QString::fromLatin1(code);
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(rig.beeper.count, 0);
    EXPECT_FALSE(rig.st.shell.AttesaInCorso);
    EXPECT_TRUE(rig.st.maint.Target.cmdread[Cmd::Link]);
    // General waits for 140 or more bytes, yet afterwards the expected length has to be back at
    // 2000; a leftover value would carry over into the next wait.
    EXPECT_EQ(rig.st.ex.ExpectedRxLen, 2000);
}

// Rows can name the codes in the order they are requested, while the comparison needs them in the
// ascending order of the record keys. Takes a copy so that it can be used inside an initializer.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// SwitchOutputs and SetClock write first, get a 15-byte answer, and then read back, so their text
// and record come from the read. SetControl ends on the write and keeps nothing. General gets
// eleven records out of a single 144-byte reply to INst, where Inputs needs five requests for five
// records.
INSTANTIATE_TEST_SUITE_P(
    EveryRequest, TargetCommands,
    ::testing::Values(
        CommandCase{Cmd::Inputs, {"RINst", "RBTst", "RACst", "RSNst", "RTPst"}, {32, 25, 25, 25, 25},
                    "Richiesta stato tamper: OK!", sorted({"INst", "BTst", "ACst", "SNst", "TPst"})},
        CommandCase{Cmd::Analog, {"RANlv", "RANst"}, {28, 28}, "Richiesta stato soglie analogiche: OK!",
                    {"ANlv", "ANst"}},
        CommandCase{Cmd::Outputs, {"ROTst"}, {32}, "Richiesta stato uscite: OK!", {"OTst"}},
        CommandCase{Cmd::Diagnostics, {"RALst"}, {28}, "Richiesta DIAGNOSTICA: OK!", {"ALst"}},
        CommandCase{Cmd::SwitchOutputs, {"WOTst", "ROTst"}, {15, 32}, "Richiesta stato uscite: OK!", {"OTst"}},
        CommandCase{Cmd::Plants, {"RSYst"}, {28}, "Richiesta stato impianti: OK!", {"SYst"}},
        CommandCase{Cmd::SetClock, {"WTIME", "RTIME"}, {15, 31}, "Richiesta Time: OK!", {"TIME"}},
        CommandCase{Cmd::SetControl, {"WTOTc"}, {15}, "Trasmissione stato impianti: OK!", {}},
        CommandCase{Cmd::ReadControl, {"RTOTc"}, {28}, "Richiesta stato impianti in totale: OK!", {"TOTc"}},
        CommandCase{Cmd::General, {"RINst"}, {144}, "LETTURA STATO GENERALE COMPLETATA",
                    sorted({"INst", "BTst", "ACst", "SNst", "TPst", "SYst", "ANlv", "ANst", "TOTc", "OTst",
                            "ALst"})},
        CommandCase{Cmd::Events, {"REVNT", "REVNT"}, {824, 824}, "LETTURA EVENTI COMPLETATA", {}},
        CommandCase{Cmd::Restart, {"XBOOT"}, {15},
                    "Comando di BOOT: OK!\r\nCHIUDERE LA CONNESSIONE IN CORSO ED ATTENDERE\r\n"
                    "LA TRASMISSIONE DI RIAVVIO DELLA PERIFERICA",
                    {}}),
                         [](const ::testing::TestParamInfo<CommandCase> &i) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs the names to be unique, so two rows must not share a command
                             // index.
                             return "Button" + std::to_string(i.param.index);
                         });

// A plain TEST may share the name of the parameterized suite, as that one is registered with the
// prefix EveryRequest/.
TEST(TargetCommands, InputsChainPausesEightTicksBetweenReads)
{
    Linked rig;
    // Clicks without running to the end, so that the chain can be stopped once the second read is
    // due but not yet sent.
    cmdread_Click(rig.st, Cmd::Inputs);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TS::ReadBTst; }, 100));
    EXPECT_EQ(rig.st.maint.ContaAttesaTarget2, 8);
    // The guard holds the request back, without even the step end.
    rig.st.shell.lablWarning.clear();
    InputOutput(rig.st);
    EXPECT_TRUE(rig.st.shell.lablWarning.isEmpty());
    EXPECT_EQ(rig.received('R', "BTst"), 0);
    for (int i = 0; i < 8; ++i)
        rig.tick();
    // Nothing had reached the board before the loop; eight ticks use up the count of 8 and the
    // request has gone out.
    EXPECT_EQ(rig.received('R', "BTst"), 1);
}

TEST(TargetEvents, BothBlocksLandInEventRawAndParamText)
{
    Linked rig;
    rig.st.shell.FormAperti.Eventi = true;
    ASSERT_TRUE(rig.runTarget(Cmd::Events));
    const QByteArray board = simboard::eventMemory();
    // Two replies of 824 bytes fill 1600 bytes here, 800 from each block, so 24 bytes of each
    // reply are not event data.
    const QByteArray raw(reinterpret_cast<const char *>(rig.st.events.EventRaw.data()), 1600);
    EXPECT_EQ(raw, board);
    EXPECT_EQ(rig.st.rec.ParamText, board);
    // The board holds six events; the rest of its slots are empty.
    EXPECT_EQ(rig.st.events.EventCount, 6);
    EXPECT_EQ(rig.targetUi.eventiCodes, QList<int>{6});
    // The block number has to be back at 0 after the second block, not left pointing at it.
    EXPECT_EQ(rig.st.maint.BloccoEventi, 0);
    // The second block asks from event 100; both carry the longest reply 1006.
    QList<QByteArray> plains;
    // The log is written from the board's side: "rx" entries are the requests it received, not the
    // replies the window got.
    for (const auto &e : rig.log)
        if (e.dir == QLatin1String("rx"))
            plains << e.plain;
    ASSERT_EQ(plains.size(), 2);
    // The length 8 is given explicitly because the zero start byte would otherwise end the string
    // after EVNT. The last two bytes are low byte first: EE 03 is 0x03EE, or 1006. Only the start
    // differs between the requests, 0x00 and then 0x64, which is 100.
    EXPECT_EQ(plains[0].mid(7, 8), QByteArray("EVNT\x00\x64\xEE\x03", 8));
    EXPECT_EQ(plains[1].mid(7, 8), QByteArray("EVNT\x64\x64\xEE\x03", 8));
}

TEST(TargetPlants, PlantStatesTakenFromTheSYstRecord)
{
    Linked rig;
    ASSERT_TRUE(rig.runTarget(Cmd::Plants));
    // The same four bytes as at offset 15 of the decoded frame, checked below, taken over in
    // order.
    EXPECT_EQ(rig.st.maint.StatoImpianti, (std::array<uint8_t, 4>{3, 0, 0, 0}));
    EXPECT_EQ(rig.targetUi.resets, QList<int>{4});
    ASSERT_EQ(rig.targetUi.replies.size(), 1);
    // The reply is handed over with the state that was waiting for it; a spontaneous message
    // arrives with Listening instead.
    EXPECT_EQ(rig.targetUi.replies[0].State, TS::ReplySYst);
    EXPECT_EQ(rig.targetUi.replies[0].Frame.mid(15, 4), QByteArray::fromHex("03000000"));
}

// The flag is cleared after linking, since reading version 3.10 sets it. The simulated board still
// sends its 144 bytes, so the wait for 140 meets a reply four bytes longer.
TEST(TargetGeneral, WaitsForFourBytesLessBeforeFirmware310)
{
    Linked rig;
    rig.st.par.ParamSet.AbilitaFw310 = false;
    cmdread_Click(rig.st, Cmd::General);
    EXPECT_EQ(rig.st.ex.ExpectedRxLen, 140);
    EXPECT_EQ(rig.targetUi.resets, QList<int>{255});
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TS::Listening; }, 200));
    // A reply longer than waited for is taken whole.
    EXPECT_EQ(rig.st.maint.LenRicevuta, 144);
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, QStringLiteral("LETTURA STATO GENERALE COMPLETATA"));
}

}  // namespace
