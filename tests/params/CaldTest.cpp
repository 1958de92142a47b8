#include <gtest/gtest.h>

#include "params/CodecsCald.h"
#include "RecordsTestUtil.h"

using rt::Bytes;

namespace {

using Band = std::array<uint8_t, 4>;

// Plant p with a distinct calendar: bands, vacations, holidays, repeat flag.
void FillPlant(ParGPRS &s, int p)
{
    for (int d = 0; d < 7; ++d)
        s.Fasce[p][d][0] = {uint8_t(d + p), uint8_t(5 * d), uint8_t(12 + p), 30};
    s.Fasce[p][0][1] = {23, 0, 24, 0};     // up to 24:00
    s.Fasce[p][1][3] = {0, 0, 23, 59};
    s.Ferie[p][0] = {1, 1, 31, 12};
    s.Ferie[p][1] = {uint8_t(10 + p), 8, uint8_t(20 + p), 8};
    for (int h = 0; h < 10; ++h)
        s.Festivi[p][h] = {uint8_t(h + 1 + p), uint8_t(h % 12 + 1)};
    s.RipetiFerie[p] = p % 2 == 0;
}

CalendarBlock BlockOf(std::initializer_list<std::pair<int, int>> bytes, uint8_t fill = 0xFF)
{
    CalendarBlock b;
    b.fill(fill);
    b[0] = 0x09;
    for (auto [i, v] : bytes)
        b[size_t(i)] = uint8_t(v);
    return b;
}

QByteArray AsBytes(const CalendarBlock &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), int(b.size()));
}

TEST(Cald, BlockBytes)
{
    ParGPRS s;
    s.RipetiFerie[0] = true;
    s.Fasce[0][0][0] = {8, 0, 12, 30};    // 480, 750
    s.Fasce[0][0][1] = {0, 0, 0, 0};      // not used
    s.Fasce[0][0][2] = {18, 0, 8, 0};     // ends before it starts: not used
    s.Fasce[0][0][3] = {10, 0, 10, 0};    // empty: not used
    s.Fasce[0][6][3] = {23, 0, 24, 0};    // 1380, 1440
    s.Ferie[0][0] = {255, 255, 255, 255};
    s.Ferie[0][1] = {1, 8, 31, 8};
    s.Festivi[0][9] = {25, 12};
    const CalendarBlock b = params::CalendarBlockOf(s, 0);
    EXPECT_EQ(b[0], 0xAA);
    EXPECT_EQ(AsBytes(b).mid(1, 16), Bytes({0xE0, 0x01, 0xEE, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(AsBytes(b).mid(1 + 16 * 6 + 12, 4), Bytes({0x64, 0x05, 0xA0, 0x05}));
    EXPECT_EQ(AsBytes(b).mid(113, 8), Bytes({255, 255, 255, 255, 1, 8, 31, 8}));
    EXPECT_EQ(AsBytes(b).mid(139, 2), Bytes({25, 12}));
    EXPECT_EQ(params::CalendarBlockOf(s, 1)[0], 0x09);
}

TEST(Cald, RecordOfOnePlantAsWritten)
{
    AppState st;
    rt::Load(st);
    FillPlant(st.par.ParamSet, 2);
    st.rec.CalendarNo = 2;
    // In archive mode plants 1..3 append only their block; the request holds the record.
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::CALD), AsBytes(params::CalendarBlockOf(st.par.ParamSet, 2)));
    const QByteArray rec(reinterpret_cast<const char *>(st.link.TxBuf.data() + 7), 8 + 141);
    EXPECT_EQ(rec.left(8), Bytes({'C', 'A', 'L', 'D', 2, 1, 0x8D, 0x00}));
    EXPECT_EQ(rec.mid(8), AsBytes(params::CalendarBlockOf(st.par.ParamSet, 2)));
}

TEST(Cald, EncoderKeepsTheEntryMarkedForTheNextPlant)
{
    AppState st;
    rt::Load(st);
    for (auto &e : st.par.ParamTable)
        e.Pending = false;
    bool sent = false;
    st.par.CaldVariato() = true;
    for (int p = 0; p < 4; ++p) {
        st.rec.CalendarNo = int16_t(p);
        params::WriteParam(st, 400 + ParIdx::CALD, sent);
        EXPECT_TRUE(sent);
        EXPECT_EQ(st.par.CaldVariato(), p < 3) << "plant " << p;
    }
    EXPECT_EQ(st.rec.labelCALEND, "4-VERO");
    params::WriteParam(st, 400 + ParIdx::CALD, sent);
    EXPECT_FALSE(sent);
    EXPECT_EQ(st.rec.labelCALEND, "5-FALSO");
}

TEST(Cald, CommitCopiesThePlantInCalendarNo)
{
    AppState st;
    rt::Load(st);
    FillPlant(st.par.ParamSet, 1);
    FillPlant(st.par.ParamSet, 3);
    st.rec.CalendarNo = 1;
    bool sent = false;
    params::WriteParam(st, 500 + ParIdx::CALD, sent);
    EXPECT_EQ(st.par.ParamSetRead.Fasce[1], st.par.ParamSet.Fasce[1]);
    EXPECT_EQ(st.par.ParamSetRead.Ferie[1], st.par.ParamSet.Ferie[1]);
    EXPECT_EQ(st.par.ParamSetRead.Festivi[1], st.par.ParamSet.Festivi[1]);
    EXPECT_EQ(st.par.ParamSetRead.RipetiFerie[1], st.par.ParamSet.RipetiFerie[1]);
    EXPECT_NE(st.par.ParamSetRead.Fasce[3], st.par.ParamSet.Fasce[3]);
}

// The four blocks as a read brings them: one record, Len 564.
TEST(Cald, FourPlantReplyRoundTrip)
{
    AppState st;
    rt::Load(st);
    ParGPRS src = st.par.ParamSet;
    for (int p = 0; p < 4; ++p)
        FillPlant(src, p);
    QByteArray data;
    for (int p = 0; p < 4; ++p)
        data += AsBytes(params::CalendarBlockOf(src, p));
    ASSERT_TRUE(rt::WalkReply(st, rt::Record("CALD", 0, 4, data)));
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(st.par.ParamSet.Fasce[p], src.Fasce[p]);
        EXPECT_EQ(st.par.ParamSet.Ferie[p], src.Ferie[p]);
        EXPECT_EQ(st.par.ParamSet.Festivi[p], src.Festivi[p]);
        EXPECT_EQ(st.par.ParamSet.RipetiFerie[p], src.RipetiFerie[p]);
    }
    EXPECT_FALSE(st.par.ParamTable[ParIdx::CALD].Pending);
    EXPECT_TRUE(st.rec.ParamReadOk[ParIdx::CALD]);
    EXPECT_EQ(st.rec.labelCALEND, "3-FALSO");
}

TEST(Cald, DecodingOfUnusedAndOutOfRangeBytes)
{
    AppState st;
    rt::Load(st);
    auto &s = st.par.ParamSet;
    s.Fasce[0][0][0] = {1, 2, 3, 4};
    s.Ferie[0][0] = {5, 6, 7, 8};
    s.Ferie[0][1] = {5, 6, 7, 8};
    s.Festivi[0][0] = {9, 10};
    s.Festivi[0][1] = {9, 10};
    s.RipetiFerie[0] = true;
    // Band 0 unused (0xFFFF), band 1 from 24:00 to 24:59, band 2 at 25:00;
    // vacation 0 all 0xFF, vacation 1 with day 32 and month 13; holiday 0
    // day 0, holiday 1 month 12.
    const CalendarBlock b = BlockOf({{0, 0x55}, {5, 0xA0}, {6, 0x05}, {7, 0xDB}, {8, 0x05},
                                     {9, 0xDC}, {10, 0x05}, {11, 0xDC}, {12, 0x05},
                                     {117, 32}, {118, 13}, {119, 31}, {120, 12},
                                     {121, 0}, {122, 0}, {123, 0xFF}, {124, 12}});
    QByteArray data = AsBytes(b);
    for (int p = 1; p < 4; ++p)
        data += AsBytes(BlockOf({}));
    ASSERT_TRUE(rt::WalkReply(st, rt::Record("CALD", 0, 4, data)));
    EXPECT_EQ(s.Fasce[0][0][0], (Band{0, 0, 0, 0}));
    EXPECT_EQ(s.Fasce[0][0][1], (Band{24, 0, 24, 59}));
    EXPECT_EQ(s.Fasce[0][0][2], (Band{0, 0, 0, 0}));
    // A day or month out of range is the board's "not valid": nothing of
    // the set held before is kept.
    EXPECT_EQ(s.Ferie[0][0], (Band{255, 255, 255, 255}));
    EXPECT_EQ(s.Ferie[0][1], (Band{255, 255, 31, 12}));
    EXPECT_EQ(s.Festivi[0][0], (std::array<uint8_t, 2>{255, 255}));
    EXPECT_EQ(s.Festivi[0][1], (std::array<uint8_t, 2>{255, 12}));
    EXPECT_FALSE(s.RipetiFerie[0]) << "anything but 0xAA clears it";
}

TEST(Cald, HeaderCheckNamesThePlant)
{
    AppState st;
    rt::Load(st);
    const QByteArray rec = rt::Record("CALD", 2, 1, AsBytes(BlockOf({})));
    std::memcpy(st.link.RxBuf.data(), rec.constData(), size_t(rec.size()));
    st.link.RxLen = int(rec.size());
    int16_t p = 1;
    EXPECT_FALSE(params::ReadCALD(st, p, true, 8, true));
    p = 2;
    EXPECT_TRUE(params::ReadCALD(st, p, true, 8, true));
    EXPECT_FALSE(params::ReadCALD(st, p, false, 8, true)) << "go false";
    // Shorter than one block: refused even though Len is "at most 141".
    const QByteArray shortRec = rt::Record("CALD", 2, 1, AsBytes(BlockOf({})).left(100));
    std::memcpy(st.link.RxBuf.data(), shortRec.constData(), size_t(shortRec.size()));
    st.link.RxLen = 400;  // bytes after the record are no part of it
    EXPECT_FALSE(params::ReadCALD(st, p, true, 8, true));
    // A block that does not lie inside the valid bytes.
    st.link.RxLen = 8 + 140;
    EXPECT_FALSE(params::ReadCALD(st, p, true, 8, false));
}

// The mend: a CALD record that does not hold its four plants is refused as a
// whole, and not even plant 1 is taken from it.
TEST(Cald, ShortRecordRefused)
{
    AppState st;
    rt::Load(st);
    ParGPRS filled = st.par.ParamSet;
    FillPlant(filled, 0);
    const QByteArray one = AsBytes(params::CalendarBlockOf(filled, 0));
    const ParGPRS before = st.par.ParamSet;

    // A reply with one block only (Len 141), followed by its end byte and CRC.
    EXPECT_FALSE(rt::WalkReply(st, rt::Record("CALD", 0, 1, one)));
    EXPECT_EQ(st.par.ParamSet, before);
    EXPECT_FALSE(st.rec.ParamReadOk[ParIdx::CALD]);

    // A reply that claims four blocks but ends early.
    EXPECT_FALSE(rt::WalkReply(st, rt::Record("CALD", 0, 4, one + one, 564)));
    EXPECT_EQ(st.par.ParamSet, before);

    // A blob whose CALD header is followed by fewer than four blocks.
    EXPECT_FALSE(rt::WalkBlob(st, rt::Record("CALD", 0, 1, one + one + one, 141)));
    EXPECT_EQ(st.par.ParamSet, before);
    EXPECT_FALSE(rt::WalkBlob(st, rt::Record("CALD", 0, 1, one, 141)));
    EXPECT_EQ(st.par.ParamSet, before);
}

// Both forms of the CALD record step to the record 572 bytes after its code.
TEST(Cald, BothFormsReachTheNextRecord)
{
    for (int len : {141, 564}) {
        SCOPED_TRACE(len);
        AppState st;
        rt::Load(st);
        QByteArray four;
        for (int p = 0; p < 4; ++p)
            four += AsBytes(BlockOf({}));
        const QByteArray blob = rt::Record("CALD", 0, 1, four, len) + rt::Record("ASTO", 0, 1, Bytes({44}));
        ASSERT_TRUE(rt::WalkBlob(st, blob));
        EXPECT_EQ(st.par.ParamSet.ASTO, 44);
    }
}

}  // namespace
