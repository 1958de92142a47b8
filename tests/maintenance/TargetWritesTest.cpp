// What the maintenance window writes into the board: outputs, total
// control and the clock, each read back as the board then holds it; and the
// firmware version a link reads.
#include <gtest/gtest.h>

#include "LinkedTarget.h"

namespace {

using namespace maintenance;
namespace TS = TargetState;

using Linked = testsupport::LinkedTarget;

TEST(TargetOutputs, WriteCarriesTheChoicesAndTheReadBackShowsThem)
{
    Linked rig;
    TargetControls &c = rig.st.maint.Target;
    c.chkUS.fill(false);
    c.chkUS[2] = true;  // output 3 "Chiudi"
    c.opbSTATOChiudi[2] = true;
    c.chkUS[4] = true;  // output 5 "Apri"
    c.opbSTATOChiudi[4] = false;
    c.chkUS[1] = true;  // output 2 "Apri" (the board has it closed)
    ASSERT_TRUE(rig.runTarget(Cmd::SwitchOutputs));
    const QByteArray w = rig.lastWrite();
    ASSERT_EQ(w.size(), 27);
    EXPECT_EQ(w.mid(6, 9), QByteArray("WOTst\x00\x08\x08\x00", 9));
    EXPECT_EQ(w.mid(15, 8), QByteArray::fromHex("8000ff8000808080"));
    EXPECT_EQ(rig.record("OTst"), QByteArray::fromHex("0000ff0000000000"));
    EXPECT_EQ(rig.board.status().find("OTst")->data, QByteArray::fromHex("0000ff0000000000"));
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, QStringLiteral("Richiesta stato uscite: OK!"));
    EXPECT_EQ(rig.targetUi.resets.last(), 3);
}

// The read-back of a refused write gets no reply: the write's failure heads
// that command's text, and the next command's text has no trace of it.
TEST(TargetOutputs, AFailedWriteWithoutReadBackLeavesNoTraceInTheNextCommand)
{
    for (const char *code : {"OTst", "TIME"}) {
        SCOPED_TRACE(code);
        testsupport::BoardRig rig;
        ASSERT_TRUE(rig.start({QStringLiteral("--fault"), QStringLiteral("refuse-write=%1").arg(QLatin1String(code))}));
        rig.openTarget();
        ASSERT_TRUE(rig.runTarget(Cmd::Link));
        const bool outputs = QByteArray(code) == "OTst";
        // The board hears the write and nothing after it: the read-back gets no reply.
        int heard = 0;
        rig.port.onWrite = [&rig, &heard](const QByteArray &b) {
            if (heard++ == 0)
                rig.board.receive(b);
        };
        cmdread_Click(rig.st, outputs ? Cmd::SwitchOutputs : Cmd::SetClock);
        ASSERT_TRUE(rig.runUntil([&] { return rig.st.maint.StatoTarget == TS::Listening; }, 1200));
        EXPECT_EQ(heard, 5) << "the write, then the read-back four times";
        const QString failed = outputs ? QStringLiteral("Comando di attivazione uscite fallito!")
                                       : QStringLiteral("Impostazione di data e ora fallita!");
        const QString readText = outputs ? QStringLiteral("Richiesta stato uscite") : QStringLiteral("Richiesta Time");
        EXPECT_EQ(rig.st.maint.TestoStatoTarget, failed + QStringLiteral("\r\n") + readText + QStringLiteral(": Time Out!"));
        EXPECT_TRUE(rig.st.maint.ScritturaFallita.isEmpty());

        rig.port.onWrite = [&rig](const QByteArray &b) { rig.board.receive(b); };
        ASSERT_TRUE(rig.runTarget(Cmd::Plants));
        EXPECT_EQ(rig.st.maint.TestoStatoTarget, QStringLiteral("Richiesta stato impianti: OK!"));
        EXPECT_EQ(rig.st.shell.lablWarning, QStringLiteral("Richiesta stato impianti: OK!"));
    }
}

TEST(TargetControl, TotalControlWrittenThenReadBack)
{
    Linked rig;
    TargetControls &c = rig.st.maint.Target;
    c.chkI = {false, true, true, true};
    c.opbCONTROLTotale = {false, true, false, false};
    ASSERT_TRUE(rig.runTarget(Cmd::SetControl));
    const QByteArray w = rig.lastWrite();
    ASSERT_EQ(w.size(), 23);
    EXPECT_EQ(w.mid(7, 12), QByteArray("TOTc\x00\x04\x04\x00", 8) + QByteArray::fromHex("80540000"));
    ASSERT_TRUE(rig.runTarget(Cmd::ReadControl));
    // Plant 1 untouched (total from the start), plant 2 now total.
    EXPECT_EQ(rig.record("TOTc"), QByteArray::fromHex("ffff0000"));
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, QStringLiteral("Richiesta stato impianti in totale: OK!"));
}

TEST(TargetClock, SetFromThePcClockThenReadBack)
{
    Linked rig;
    const QDateTime pc(QDate(2026, 12, 13), QTime(16, 5, 3));  // a Sunday
    rig.st.link.Clock = [pc] { return pc; };
    ASSERT_TRUE(rig.runTarget(Cmd::SetClock));
    const QByteArray w = rig.lastWrite();
    ASSERT_EQ(w.size(), 26);
    EXPECT_EQ(w.mid(7, 15), QByteArray("TIME\x00\x01\x07\x00", 8) + QByteArray::fromHex("10050300 0d0c1a"));
    EXPECT_EQ(rig.st.link.PcDateTime, QStringLiteral("13/12/2026 16:05:03"));
    EXPECT_LE(std::abs(rig.board.boardTime().secsTo(pc)), 2);
    EXPECT_TRUE(rig.st.maint.Target.lablTargetTime.startsWith(QStringLiteral("Dom 13/12/2026 16.5.")))
        << rig.st.maint.Target.lablTargetTime.toStdString();
    EXPECT_EQ(rig.targetUi.resets.last(), 6);
    // The next request of the window waits 8 ticks.
    EXPECT_EQ(rig.st.maint.ContaAttesaTarget2, 8);
}

TEST(TargetClock, TextOfTheBoardClockMarksValuesOutOfRange)
{
    struct Case {
        std::array<uint8_t, 7> t;  // hour, minute, second, weekday, day, month, year
        const char *text;
    };
    const Case cases[] = {
        {{16, 5, 3, 0, 14, 12, 26}, "Dom 14/12/2026 16.5.3 "},
        {{23, 59, 59, 6, 31, 12, 99}, "Sab 31/12/2099 23.59.59 "},
        {{0, 0, 0, 1, 1, 1, 5}, "Lun 1/1/2005 0.0.0 "},
        {{1, 2, 3, 4, 5, 6, 10}, "Gio 5/6/2010 1.2.3 "},
        {{24, 60, 60, 7, 32, 13, 100}, "??? \?\?/\?\?/\?\?\?\? ?.?.?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TargetTimeText(c.t.data()), QString::fromLatin1(c.text));
}

// The version the link reads decides what the window offers.
TEST(TargetVersion, VersionTextsDecideTheBoardKind)
{
    struct Case {
        const char *vers;
        bool id3, fw3, fw310, lan, fw420, id2, diagnostics;
    };
    const Case cases[] = {
        {"4.20", true, true, true, false, true, false, true},
        {"4.19", true, true, true, false, false, false, true},
        {"3.09", true, true, false, false, false, false, false},
        {"2.1a", false, false, false, false, false, true, false},
        {"2.15", true, false, false, false, false, false, false},
        {"3L05", true, true, true, true, true, false, false},
    };
    for (const Case &c : cases) {
        testsupport::BoardRig rig;
        rig.openTarget();
        struct Up : testsupport::RecordingTargetUi {
            QString vers, label;
            void upLoadVersion(const QString &v, const QString &l) override
            {
                vers = v;
                label = l;
            }
        } ui;
        rig.st.maint.ui = &ui;
        cmdread_Click(rig.st, Cmd::Link);
        rig.deliver();  // the handshake reply
        ASSERT_EQ(rig.st.maint.StatoTarget, TS::ReadVERS);
        // With the upload window open only the tick steps the engine.
        rig.st.shell.FormAperti.UpLoad = true;
        rig.tick();
        rig.board.takeAll();
        const QByteArray body = QByteArray("VERS\x00\x01\x05\x00", 8) + QByteArray(c.vers) + QByteArray(2, '\0');
        rig.feed(rig.boardFrame('R', body));
        EXPECT_EQ(rig.st.maint.StatoTarget, TS::ReplyVERS);
        rig.tick();
        ASSERT_EQ(rig.st.maint.StatoTarget, TS::Listening) << c.vers;
        const ParGPRS &ps = rig.st.par.ParamSet;
        EXPECT_EQ(ps.VersioneFw, QByteArray(c.vers));
        EXPECT_EQ(ps.AbilitaID3, c.id3) << c.vers;
        EXPECT_EQ(ps.AbilitaFw3, c.fw3) << c.vers;
        EXPECT_EQ(ps.AbilitaFw310, c.fw310) << c.vers;
        EXPECT_EQ(ps.PerifericaLAN, c.lan) << c.vers;
        EXPECT_EQ(rig.st.par.AbilitaFw420, c.fw420) << c.vers;
        EXPECT_EQ(rig.st.par.PerifericaID2, c.id2) << c.vers;
        EXPECT_EQ(rig.st.maint.Target.cmdread15Visible, c.diagnostics) << c.vers;
        // The LAN mark grants the restart but offers no button below 4.20.
        EXPECT_EQ(rig.st.maint.Target.cmdread[Cmd::Restart], c.fw420 && !c.lan) << c.vers;
        EXPECT_EQ(ui.label, QStringLiteral("Lettura versione completata!\r\nE' possibile selezionare il FILE"));
        if (c.lan) {
            EXPECT_EQ(ui.vers, QStringLiteral("SCHEDA  SOLO ETHERNET versione 3L05"));
        }
    }
}

TEST(TargetVersion, FourTwentyOffersTheRestartAfterEveryCommand)
{
    Linked rig;
    rig.st.par.AbilitaFw420 = true;
    rig.st.maint.CmdAbilitato[Cmd::Restart] = true;
    RestoreCmdIO(rig.st);
    ASSERT_TRUE(rig.st.maint.Target.cmdread[Cmd::Restart]);
    ASSERT_TRUE(rig.runTarget(Cmd::Outputs));
    EXPECT_TRUE(rig.st.maint.Target.cmdread[Cmd::Restart]);
    rig.st.par.AbilitaFw420 = false;
    ASSERT_TRUE(rig.runTarget(Cmd::Outputs));
    EXPECT_FALSE(rig.st.maint.Target.cmdread[Cmd::Restart]);
}

TEST(TargetRestart, BoardRestartsAndTheNextCommandWaitsForItsLink)
{
    Linked rig;
    ASSERT_TRUE(rig.runTarget(Cmd::Restart));
    EXPECT_TRUE(rig.board.restarting());
    EXPECT_EQ(rig.received('X', "BOOT"), 1);
    // The board reboots with the link's keys gone: the link is over. The
    // next command links first, the board hearing nothing until it is up,
    // and then gets its answer.
    EXPECT_FALSE(rig.st.shell.LinkUp);
    rig.log.clear();
    ASSERT_TRUE(rig.runTarget(Cmd::Outputs, 800));
    const QStringList asked = rig.requested();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first(), QStringLiteral("@")) << asked.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(asked.mid(asked.lastIndexOf(QStringLiteral("@"))),
              (QStringList{QStringLiteral("@"), QStringLiteral("RVERS"), QStringLiteral("ROTst")}))
        << asked.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(rig.st.maint.TestoStatoTarget, QStringLiteral("Richiesta stato uscite: OK!"));
    EXPECT_TRUE(rig.st.shell.LinkUp);
}

}  // namespace
