// The board's memory and the tool's codecs were written apart from the same
// record layouts. Decoding the board's records and encoding the result again
// must give the board's bytes back, record by record: a field read from the
// wrong offset, a wrong yes/no coding or a wrong unit shows up here even
// where the tool's own round trip is consistent with itself.
#include <gtest/gtest.h>

#include <QSet>

#include "Memory.h"
#include "params/CheckVariati.h"
#include "params/ParamCommands.h"
#include "params/ParamTable.h"
#include "params/Records.h"
#include "AppState.h"

namespace {

struct RecordBytes {
    QByteArray code;
    QByteArray bytes;
};

// Splits a blob into its records (CALD steps 572 bytes).
QList<RecordBytes> splitBlob(const QByteArray &blob)
{
    QList<RecordBytes> out;
    int pos = 0;
    while (pos + 8 <= blob.size()) {
        const QByteArray code = blob.mid(pos, 4);
        const int len = uint8_t(blob[pos + 6]) | (uint8_t(blob[pos + 7]) << 8);
        const int step = code == "CALD" ? 572 : 8 + len;
        out.append({code, blob.mid(pos, step)});
        pos += step;
    }
    return out;
}

struct CrossCase {
    simboard::Profile profile;
    const char *name;
};

class CodecCrossCheck : public ::testing::TestWithParam<CrossCase> {};

TEST_P(CodecCrossCheck, DecodedBoardRecordsEncodeToTheSameBytes)
{
    const CrossCase c = GetParam();
    simboard::ProfileInfo info;
    ASSERT_TRUE(simboard::profileByName(QString::fromLatin1(c.name), info));
    const QDate today = QDate::currentDate();
    const simboard::Memory mem = simboard::profileMemory(c.profile, today);

    // As the read does it: the version first, then the records of the replies.
    AppState st;
    params::LoadExchangeState(st);
    st.par.ParamSet.VersioneFw = info.version;
    params::DecodificaVersione(st.par);
    st.ex.ArchiveView = true;  // VERS and FWnt are taken from these records too
    ASSERT_TRUE(params::BlobFromParamText(st, mem.toBlob()));
    ASSERT_TRUE(params::WalkArchiveBlob(st));

    // The same set encoded by the tool.
    st.rec.ParamText.clear();
    params::BuildParamBlob(st);
    const QList<RecordBytes> ours = splitBlob(st.rec.ParamText);

    // Records whose value the encoder recomputes on its own when it builds
    // them, and VERS, whose archive form ends in "0" where the board sends 0.
    QSet<QByteArray> recomputed = {"TIME", "YRLP", "VERS"};
    // A board set to ID2 gets its input polarities cleared whenever they are encoded.
    if (st.par.ParamSet.Protocollo == 1)
        recomputed.insert("INPL");
    int compared = 0;
    for (const simboard::Record &r : mem.records) {
        if (recomputed.contains(r.code))
            continue;
        const auto it = std::find_if(ours.begin(), ours.end(), [&](const RecordBytes &o) { return o.code == r.code; });
        ASSERT_NE(it, ours.end()) << r.code.constData() << " not encoded";
        QByteArray board = r.bytes();
        QByteArray tool = it->bytes;
        if (r.code == "CALD") {
            // The archive form says Len 141 over four calendars; compare the
            // data. A vacation or holiday byte out of its range ("not valid")
            // is not taken by the reader, so only valid ones must match.
            board = board.mid(8);
            tool = tool.mid(8);
            ASSERT_EQ(board.size(), 564);
            ASSERT_EQ(tool.size(), 564);
            for (int b = 0; b < 564; ++b) {
                const int at = b % 141;
                const int v = uint8_t(board[b]);
                if (at < 113)
                    continue;
                const bool dayByte = at < 121 ? (at - 113) % 2 == 0 : (at - 121) % 2 == 0;
                const bool valid = dayByte ? (v >= 1 && v <= 31) : (v >= 1 && v <= 12);
                if (!valid)
                    tool[b] = board[b];
            }
        }
        EXPECT_EQ(tool.toHex(' ').toStdString(), board.toHex(' ').toStdString()) << r.code.constData();
        ++compared;
    }
    EXPECT_EQ(compared + recomputed.size(), mem.records.size());
}

INSTANTIATE_TEST_SUITE_P(Profiles, CodecCrossCheck,
                         ::testing::Values(CrossCase{simboard::Profile::GsmId2, "GSM-ID2"},
                                           CrossCase{simboard::Profile::Gsm30x, "GSM 3.0x"},
                                           CrossCase{simboard::Profile::Gprs310, "GPRS 3.10"},
                                           CrossCase{simboard::Profile::Lan, "LAN"}),
                         [](const auto &i) {
                             QString n = QString::fromLatin1(i.param.name);
                             n.remove(QLatin1Char(' ')).remove(QLatin1Char('.')).remove(QLatin1Char('-'));
                             return n.toStdString();
                         });

}  // namespace
