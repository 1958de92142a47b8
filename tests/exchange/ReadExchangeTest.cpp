// Full reads against the simulated board.
#include <gtest/gtest.h>

#include <algorithm>

#include <QJsonDocument>

#include "BoardRig.h"
#include "params/ExchangeStates.h"
#include "Memory.h"
#include "params/ParGPRS.h"
#include "params/ParamTable.h"
#include "params/Records.h"

using testsupport::BoardRig;

namespace {

// QString equality is exact, so the two-line status texts expected below need this same CR LF pair
// between their lines.
const QString CRLF = QStringLiteral("\r\n");

// The parameter set that the board's memory decodes to, by the tool's own
// walker over the board's records with the read's rules (a stored set that
// is loaded takes the calendar's days and months out of range as stored).
ParGPRS decodeBoardMemory(const simboard::Memory &mem, const ParGPRS &identityFrom)
{
    AppState e;
    params::LoadExchangeState(e);
    const QByteArray blob = mem.toBlob();
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot stand
    // in a function that returns one. A failed decode is therefore recorded and the function still
    // returns a set.
    EXPECT_TRUE(params::BlobFromParamText(e, blob));
    e.rec.ArchiveLen = int(blob.size());
    // The walker is given only a length, so the records have to be in the receive buffer, as they
    // are after a real reply, before it is called.
    std::copy_n(e.rec.ArchiveBlob.begin(), e.rec.ArchiveLen, e.link.RxBuf.begin());
    EXPECT_TRUE(params::ReadParamRecords(e, e.rec.ArchiveLen, false));
    ParGPRS p = e.par.ParamSet;
    // What no record carries: the identity of the link.
    p.IdentBytes = identityFrom.IdentBytes;
    // Both fields come from the set under test, so the later comparison can never fail on them. A
    // field added here is no longer checked by it.
    p.ModoGsm = identityFrom.ModoGsm;
    return p;
}

// Encodes a set in a fresh state, so nothing left over from the rig can get into the bytes.
// BuildParamBlob leaves its result in ParamText.
QByteArray blobOf(const ParGPRS &p)
{
    AppState e;
    params::LoadExchangeState(e);
    e.par.ParamSet = p;
    params::BuildParamBlob(e);
    return e.rec.ParamText;
}

// The profile text starts the rig and looks up the ProfileInfo, while id picks the memory for the
// expected set. Both must mean the same board, or the comparison is made against the wrong memory.
struct ProfileCase {
    const char *profile;
    simboard::Profile id;
    const char *finalText;
};
// gtest finds this by argument-dependent lookup and prints the profile name instead of the raw
// bytes of the struct.
void PrintTo(const ProfileCase &c, std::ostream *os) { *os << c.profile; }

class FullRead : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(FullRead, SetEqualsBoardMemoryAndLabelsInOrder)
{
    const ProfileCase c = GetParam();
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QString::fromLatin1(c.profile)}));
    ASSERT_TRUE(rig.fullRead());
    // On a bad outcome the board's log goes into the test output, one failure per entry, each cut
    // to 300 bytes.
    if (!rig.st.ex.EsitoOk)
        for (const auto &o : rig.boardLog())
            ADD_FAILURE() << QJsonDocument(o).toJson(QJsonDocument::Compact).left(300).toStdString();

    EXPECT_TRUE(rig.st.ex.EsitoOk);
    EXPECT_FALSE(rig.st.ex.ReadIncomplete) << "missing entry " << rig.st.ex.MissingIndex;
    EXPECT_FALSE(rig.st.ex.ArchiveView);
    EXPECT_TRUE(rig.st.shell.LinkUp);
    EXPECT_EQ(rig.st.par.ParamSetRead, rig.st.par.ParamSet);

    simboard::ProfileInfo info;
    ASSERT_TRUE(simboard::profileByName(QString::fromLatin1(c.profile), info));
    EXPECT_EQ(rig.st.par.ParamSet.PeriphCode, info.code);
    EXPECT_EQ(rig.st.ex.txtIDLista, info.identHex);
    const ParGPRS expected = decodeBoardMemory(simboard::profileMemory(c.id), rig.st.par.ParamSet);
    // The hex form shows which bytes differ when this fails; the comparison after it uses the
    // set's own equality.
    EXPECT_EQ(blobOf(rig.st.par.ParamSet).toHex(' '), blobOf(expected).toHex(' '));
    EXPECT_TRUE(rig.st.par.ParamSet == expected);

    // The whole list is compared, so a repeated, extra or misplaced label fails as well as a wrong
    // text.
    const QStringList want = {
        QStringLiteral("SINCRONISMO INIZIALE IN CORSO") + CRLF + QStringLiteral("...attendere..."),
        QStringLiteral("SCAMBIO DI SINCRONIZZAZIONE") + CRLF + QStringLiteral("...attendere..."),
        QStringLiteral("LETTURA VERSIONE PERIFERICA..."),
        QStringLiteral("LETTURA PARAMETRI IN CORSO") + CRLF + QStringLiteral("...attendere..."),
        QStringLiteral("LETTURA TERMINATA"),
        QString::fromUtf8(c.finalText),
    };
    EXPECT_EQ(rig.labels, want);
    EXPECT_EQ(rig.beeper.count, 3);
    EXPECT_EQ(rig.countHandshakesSent(), 1);
    // A read leaves the commands enabled and asks to keep an ID3 set.
    EXPECT_TRUE(rig.st.ex.Cmd.cmdREAD);
    EXPECT_TRUE(rig.st.ex.Cmd.cmdPROG);
    EXPECT_EQ(rig.ui.archiveQuestions, rig.st.par.ParamSet.Protocollo == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, FullRead,
    ::testing::Values(
        ProfileCase{"GSM 3.0x", simboard::Profile::Gsm30x,
                    "LETTURA ESEGUITA. APPARATO IMPOSTATO PER COLLEGARSI IN RETE (GPRS-LAN) CON PROTOCOLLO ID3."},
        ProfileCase{"GPRS 3.10", simboard::Profile::Gprs310,
                    "LETTURA ESEGUITA. APPARATO IMPOSTATO PER COLLEGARSI IN RETE (GPRS-LAN) CON PROTOCOLLO ID3."},
        ProfileCase{"LAN", simboard::Profile::Lan,
                    "LETTURA ESEGUITA.  APPARATO IMPOSTATO PER COLLEGARSI VIA LAN Tcp/Ip IN MODALITA' ID3."},
        ProfileCase{"GSM-ID2", simboard::Profile::GsmId2,
                    "LETTURA ESEGUITA.  ATTENZIONE: l'apparato è impostato con il protocollo GSM-ID2.\r\n"
                    "Per programmarlo con questo protocollo utilizzare <NORVGSM.EXE>"}),
    [](const ::testing::TestParamInfo<ProfileCase> &i) {
        // gtest accepts only letters, digits and underscores in these names, and they must stay
        // unique: "GSM 3.0x" becomes "GSM30x" and "GSM-ID2" becomes "GSMID2".
        QString n = QString::fromLatin1(i.param.profile);
        n.remove(QLatin1Char(' ')).remove(QLatin1Char('.')).remove(QLatin1Char('-'));
        return n.toStdString();
    });

// Firmware 4.10 answers the block reads only after a pause: 180 ticks from
// the version reply, started from the idle state.
TEST(ReadFirmware410, BlockReadWaits180Ticks)
{
    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gprs310);
    simboard::Record *r = mem.find("VERS");
    ASSERT_NE(r, nullptr);
    // The length 5 takes in the terminating zero after the four characters; the version checked at
    // the end has only those four.
    r->data = QByteArray("4.10", 5);
    BoardRig rig;
    ASSERT_TRUE(rig.startWithMemory(QStringLiteral("GPRS 3.10"), mem));
    params::cmdread_Click(rig.st);
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.shell.BlockDelayTicks > 0; }, 500));
    // The state is Idle during the pause too, so Idle alone does not mean that the read has ended.
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    const long start = rig.ticks;
    // The limit of 400 lies well above 180, so a pause somewhat too long fails on the exact count
    // below and shows its real length.
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == params::ExState::BlockReply1; }, 400));
    EXPECT_EQ(rig.ticks - start, 180);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 500));
    EXPECT_TRUE(rig.st.ex.EsitoOk);
    EXPECT_EQ(rig.st.par.ParamSet.VersioneFw, QByteArray("4.10"));
}

}  // namespace
