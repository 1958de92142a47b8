// What keeps a run honest: a read that missed a record gives nothing to
// program from, and every entry has its three sends of its own.
#include <gtest/gtest.h>

#include <QSet>

#include "BoardRig.h"
#include "ParamSetDiff.h"
#include "Memory.h"
#include "params/ExchangeStates.h"
#include "params/ParamTable.h"

using testsupport::BoardRig;
namespace ExState = params::ExState;

namespace {

bool fullRead(BoardRig &rig)
{
    params::cmdread_Click(rig.st);
    return rig.runUntil([&] { return rig.idle(); }, 400) && rig.st.ex.EsitoOk;
}

// A second read whose third block leaves GPap out: the outcome says so,
// PROGRAM is refused and the as-read copy stays that of the first read.
TEST(ProgramGuard, IncompleteSecondReadGivesNothingToProgram)
{
    BoardRig rig;
    ASSERT_TRUE(fullRead(rig));
    const ParGPRS firstRead = rig.st.par.ParamSetRead;

    params::cmdread_Click(rig.st);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == ExState::BlockReplyRest; }, 400));
    rig.board.takeAll();  // the board's whole reply is replaced by one without GPap
    QByteArray body;
    const int last = rig.st.par.ParamSet.PerifericaLAN ? 74 : rig.st.par.NumParam - 1;
    for (int i = ParIdx::PINN; i <= last; ++i) {
        const ParamDescr &d = rig.st.par.ParamTable[i];
        const QByteArray code(d.Code.data(), 4);
        simboard::Record r;
        if (i == ParIdx::GPap || !rig.board.memory().recordFor(code, d.First, d.Count, r))
            continue;
        body.append(r.bytes());
    }
    body.append('\0');
    rig.feed(rig.boardFrame('R', body));
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 400));

    EXPECT_EQ(rig.received('R', "PINN"), 2) << "one block-3 request in each read";
    EXPECT_TRUE(rig.labels.last().startsWith(QStringLiteral("LETTURA INCOMPLETA!"))) << rig.labels.last().toStdString();
    EXPECT_TRUE(rig.labels.last().contains(QStringLiteral("INDICE N. %1 !").arg(int(ParIdx::GPap))));
    EXPECT_TRUE(rig.st.par.ParamSetRead == firstRead) << testsupport::DifferingFields(rig.st.par.ParamSetRead, firstRead).join(" ").toStdString();

    const int writesBefore = rig.received('W');
    EXPECT_FALSE(params::cmdPROG_Click(rig.st));
    for (int i = 0; i < 50; ++i)
        rig.tick();
    EXPECT_EQ(rig.received('W'), writesBefore);
    EXPECT_EQ(rig.st.ex.ExchangeState, ExState::Idle);
    EXPECT_TRUE(rig.st.par.ParamSetRead == firstRead);
}

// Each entry loses its first acknowledgement and is acknowledged after one
// resend: a good acknowledgement gives the next entry its three sends back,
// so the whole run goes through.
TEST(ProgramGuard, EveryEntryHasItsOwnThreeSends)
{
    BoardRig rig;
    ASSERT_TRUE(fullRead(rig));
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    QSet<QByteArray> lostOnce;
    auto lastWriteCode = [&rig] {
        for (int k = int(rig.log.size()) - 1; k >= 0; --k)
            if (rig.log[k].dir == QLatin1String("rx") && rig.log[k].letter == 'W')
                return rig.log[k].code;
        return QByteArray();
    };
    for (int i = 0; i < 3000 && !(rig.idle() && rig.st.ex.Cmd.cmdREAD); ++i) {
        const QByteArray answer = rig.board.takeAll();
        if (!answer.isEmpty()) {
            const QByteArray code = lastWriteCode();
            if (!lostOnce.contains(code))
                lostOnce.insert(code);  // this acknowledgement never arrives
            else
                rig.feed(answer);
        }
        rig.tick();
    }
    ASSERT_TRUE(rig.idle());
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_EQ(lostOnce.size(), 6);
    for (const QByteArray &code : lostOnce)
        EXPECT_EQ(rig.received('W', code), 2) << code.toStdString();
    EXPECT_EQ(rig.boardTextLines().size(), 1);
}

}  // namespace
