// Read, then program, against the simulated board: what reaches the board is
// checked in the board's own log.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "params/ExchangeStates.h"
#include "params/ParamTable.h"

using testsupport::BoardRig;

namespace {

const QString CRLF = QStringLiteral("\r\n");

struct NoEditCase {
    const char *profile;
    QStringList always;  // what every run sends, in table order
};
void PrintTo(const NoEditCase &c, std::ostream *os) { *os << c.profile; }

class ProgramNoEdit : public ::testing::TestWithParam<NoEditCase> {};

TEST_P(ProgramNoEdit, OnlyTheAlwaysSentEntriesReachTheBoard)
{
    const NoEditCase c = GetParam();
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QString::fromLatin1(c.profile)}));
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.st.ex.EsitoOk);
    const int mark = rig.boardLog().size();
    rig.labels.clear();

    ASSERT_TRUE(rig.program());
    EXPECT_EQ(rig.writesReceived(mark), c.always);
    EXPECT_EQ(rig.labels.value(0), QStringLiteral("PROGRAMMAZIONE APPARATO IN CORSO") + CRLF + QStringLiteral("...attendere..."));
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_EQ(rig.st.par.ParamSetRead, rig.st.par.ParamSet);
    // The closing line names the board that was programmed.
    const QStringList lines = rig.boardTextLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("OVER ") + rig.st.ex.tbMyCode + QLatin1Char(' ') + rig.st.ex.tbOmissis
                                    + QStringLiteral(" 000")))
        << lines[0].toStdString();
    EXPECT_EQ(rig.ui.savedSets, 1);
    for (int i = 0; i < ParIdx::Count; ++i)
        EXPECT_FALSE(rig.st.par.ParamTable[i].Modified) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ProgramNoEdit,
    // YRLP: marked by every change check; TIME and ISSW: written in every run;
    // SYNT: forced from firmware 3.10 when the GSM period is set; JAMM/ALsm:
    // cleared by the diagnostic alignment for vectors that cannot carry them
    // (these boards have LAN, resp. the modem, off); INOP, SPsw, CMRo: LAN only.
    ::testing::Values(
        NoEditCase{"GSM 3.0x", {"YRLP", "TIME", "ISSW", "JAMM"}},
        NoEditCase{"GPRS 3.10", {"SYNT", "YRLP", "TIME", "ISSW", "JAMM", "ALsm"}},
        NoEditCase{"LAN", {"SYNT", "YRLP", "TIME", "ISSW", "JAMM", "ALsm", "INOP", "SPsw", "CMRo"}}),
    [](const ::testing::TestParamInfo<NoEditCase> &i) {
        QString n = QString::fromLatin1(i.param.profile);
        n.remove(QLatin1Char(' ')).remove(QLatin1Char('.'));
        return n.toStdString();
    });

// One edit of a number, a text and the calendar: exactly those entries (and the
// always-sent one) go out, CALD as four frames, all committed; a second read
// finds them on the board.
TEST(ProgramEdit, NumberTextAndCalendarReachTheBoardAndAreCommitted)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.st.ex.EsitoOk);
    const int mark = rig.boardLog().size();

    auto &p = rig.st.par.ParamSet;
    p.CLTR = uint8_t(p.CLTR == 5 ? 6 : 5);
    p.GPap = "internet.example";
    p.Fasce[2][3][1] = {7, 30, 12, 45};
    const ParGPRS edited = p;

    ASSERT_TRUE(rig.program());
    EXPECT_EQ(rig.writesReceived(mark),
              (QStringList{"SYNT", "CLTR", "YRLP", "CALD", "CALD", "CALD", "CALD", "GPap", "TIME", "ISSW", "JAMM",
                           "ALsm"}));
    // One calendar per frame, plants 1..4, each 141 bytes.
    QList<int> plants;
    for (const QByteArray &f : rig.writeFrames(mark))
        if (f.mid(7, 4) == "CALD") {
            plants << uint8_t(f[11]);
            EXPECT_EQ(uint8_t(f[13]) | uint8_t(f[14]) << 8, 141);
        }
    EXPECT_EQ(plants, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_EQ(rig.st.par.ParamSetRead.CLTR, edited.CLTR);
    EXPECT_EQ(rig.st.par.ParamSetRead.GPap, edited.GPap);
    EXPECT_EQ(rig.st.par.ParamSetRead.Fasce, edited.Fasce);
    EXPECT_EQ(rig.st.rec.CalendarNo, 0);

    // What the board now holds.
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.st.ex.EsitoOk);
    EXPECT_EQ(rig.st.par.ParamSet.CLTR, edited.CLTR);
    EXPECT_EQ(rig.st.par.ParamSet.GPap, edited.GPap);
    EXPECT_EQ(rig.st.par.ParamSet.Fasce, edited.Fasce);
}

// PROGRAM needs a link made by a completed handshake.
TEST(ProgramRefusal, WithoutLinkIsRefusedAndSendsNothing)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    // Before any read: the set shown is not the board's.
    EXPECT_FALSE(params::cmdPROG_Click(rig.st));
    EXPECT_EQ(rig.st.shell.warning(),
              QStringLiteral("PER POTER INVIARE NUOVI PARAMETRI OCCORRE PRIMA COLLEGARSI") + CRLF
                  + QStringLiteral("CON LA PERIFERICA ED ESEGUIRE UNA LETTURA COMPLETA. "));
    ASSERT_TRUE(rig.fullRead());
    // The board restarted: the link's keys are gone.
    params::cmdBOOT_Click(rig.st);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == params::ExState::Idle; }, 300));
    EXPECT_FALSE(rig.st.shell.LinkUp);
    const int mark = rig.boardLog().size();
    EXPECT_FALSE(params::cmdPROG_Click(rig.st));
    EXPECT_EQ(rig.st.shell.warning(), QStringLiteral("NESSUN COLLEGAMENTO ATTIVO CON LA PERIFERICA!") + CRLF
                                          + QStringLiteral("Eseguire una nuova lettura completa prima della programmazione."));
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    for (int i = 0; i < 20; ++i)
        rig.tick();
    EXPECT_TRUE(rig.writesReceived(mark).isEmpty());
}

}  // namespace
