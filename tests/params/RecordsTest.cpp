#include <gtest/gtest.h>

#include "params/CodecsCald.h"
#include "RecordsTestUtil.h"

using rt::Bytes;

namespace {

// A set with non-default values in every group, chosen to survive a round
// trip (ports of five digits, numbers of two characters or more).
void Typical(ParGPRS &p)
{
    p.TELc = {"0212345678", "+393331234567", QByteArray(24, '7'), "112", "", "0612345", "55"};
    for (size_t i = 0; i < 7; ++i)
        p.TELcLen[i] = uint8_t(p.TELc[i].size());
    p.TELFDati = {true, false, true, false, false, false, false};
    p.TELFSms = {false, true, true, false, true, false, false};
    p.TELFFonia = {true, true, false, true, false, false, false};
    p.TELFFax = {false, false, false, false, true, false, false};
    p.PeriphCode = 123456;
    p.CodiceNETC = 4321;
    p.ASTO = 45; p.RPTO = 100; p.DTTO = {300, 0x8000 + 360 * 3, 200};
    p.SYNT = {60, 120, 240, 2880}; p.CLTR = 10; p.CLDL = 60; p.LFTO = 24;
    p.INTP = {0, 1, 2, 3, 4, 5, 3, 3}; p.INTPImpianto = {5, 6, 0, 0}; p.INTPAn = {3, 3, 3, 3};
    p.INLO = {0, 15, 33, 100}; p.INHI = {100, 85, 67, 1}; p.INHY = 7;
    p.INFL = {100, 2500, 300, 400, 500, 600, 700, 800, 200, 200, 200, 200};
    p.ISDL = {2, 10, 600, 1200}; p.INDL = {0, 1, 65000, 3, 4, 5, 6, 7, 0, 0, 0, 0};
    p.ACDL = 60; p.OUTM = {true, false, true, false, false, true, false, true};
    p.OUTT = {200, 25000, 500, 1000, 1500, 2000, 2500, 3000}; p.OUSY = {3, 0, 8, 1, 0, 0, 0, 0};
    for (int pl = 0; pl < 4; ++pl) {
        p.Fasce[pl][pl][0] = {8, 0, 12, 30};
        p.Fasce[pl][6][3] = {23, 0, 24, 0};
        p.Ferie[pl][0] = {1, 8, 31, 8};
        p.Ferie[pl][1] = {20, 12, 6, 1};
        p.Festivi[pl][pl] = {25, 12};
        p.RipetiFerie[pl] = pl != 2;
    }
    p.PINN = "1234"; p.GPap = "internet.example"; p.GPapLen = uint8_t(p.GPap.size());
    p.GPip = {"192.168.1.10", "server.example.com"};
    p.Porta = {"10001", "10002", "10003", "10004"};
    p.GPRS = true; p.SMSn = 250; p.SMSt = 0;
    p.ControlloTotale = {true, false, true, false}; p.CNTO = {14, 60, 7};
    p.INPL = {true, false, true, true};  // plants 3, 4 have no input: kept as they are
    p.PERC = 4000;
    p.TPsm = false; p.BTsm = true; p.ACsm = false; p.BTdl = 240;
    p.FWnt = {'G', 'L', 0x40, 7}; p.DPdl = 400; p.GPls = false; p.GPao = true; p.JAMM = true;
    p.MNPL = 127; p.DCMN = 254; p.CBST = 14;
    p.GPfw = {"10.0.0.1", "10.0.0.2"}; p.GPfm = {"255.255.255.0", "255.255.0.0"};
    p.GPdn = {true, false}; p.LSpr = false; p.GPcn = 10; p.IPlf = 2;
    p.TCPH = "192.168.0.50"; p.TCPD = "8.8.8.8"; p.TCPG = "192.168.0.1"; p.TCPM = "255.255.255.0";
    p.MLip = "smtp.example.com"; p.MLto = {"a@example.com", "b@example.com"};
    p.MLfr = "board@example.com"; p.MLmd = 2; p.MLus = "user"; p.MLpw = "secret";
    p.WRKmLan = true; p.WRKmGsm = true; p.WRKmRiavvio = false;
    p.ALsm = {true, false, true, true}; p.TCbt = 3600;
}

// Data lengths of entries 0..26 for the Typical set on 3.10 firmware.
int NumbersSpan(const ParGPRS &p)
{
    int telc = 7;
    for (const auto &t : p.TELc)
        telc += t.size() >= 2 ? int(t.size()) : 0;
    const int lens[27] = {telc, 7, 4, 2, 1, 1, 1, 2, 6, 8, 1, 1, 2, 12, 4, 4, 1, 12, 8, 24, 2, 1, 1, 8, 8, 8, 1};
    int sum = 0;
    for (int l : lens)
        sum += 8 + l;
    return sum;
}

void BlobRestoresEveryField(const char *version)
{
    AppState st;
    rt::Load(st, version);
    Typical(st.par.ParamSet);
    params::BuildParamBlob(st);
    EXPECT_FALSE(st.rec.ArchiveMode);
    const QByteArray blob = st.rec.ParamText;
    ASSERT_EQ(blob.size(), st.rec.ArchiveLen);
    ASSERT_EQ(blob, rt::Blob(st));

    // The records in table order; CALD right after entry 26: one header
    // (Len 141) and four blocks, 572 bytes.
    const int cald = NumbersSpan(st.par.ParamSet);
    ASSERT_LT(cald + 572, blob.size());
    EXPECT_EQ(blob.mid(cald, 8), Bytes({'C', 'A', 'L', 'D', 0, 1, 0x8D, 0x00}));
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(blob.mid(cald + 8 + 141 * p, 141),
                  QByteArray(reinterpret_cast<const char *>(params::CalendarBlockOf(st.par.ParamSet, p).data()), 141));
    int pos = 0;
    int next = 0;
    for (int i = 0; i < 78 && pos + 8 <= blob.size(); ++i) {
        if (blob.mid(pos, 4) != st.par.ParamTable[i].codeBytes())
            continue;  // this entry builds no record
        next = i;
        const int len = uint8_t(blob[pos + 6]) + 256 * uint8_t(blob[pos + 7]);
        pos += i == ParIdx::CALD ? 572 : 8 + len;
    }
    EXPECT_EQ(pos, blob.size()) << "records back to back, nothing after the last";
    // INOP, SPsw and CMRo are built for a LAN board only.
    EXPECT_EQ(next, st.par.ParamSet.PerifericaLAN ? 77 : 74) << "the last entry's record closes the blob";

    // Every Modified flag is clear again after the build.
    for (int i = 0; i < 78; ++i)
        EXPECT_FALSE(st.par.ParamTable[i].Modified) << i;

    // Walked into the window of a fresh load, it gives back the set that was
    // encoded: the change check finds nothing but YRLP (always marked).
    AppState back;
    rt::Load(back);
    ASSERT_TRUE(rt::WalkBlob(back, blob));
    back.par.ParamSetRead = st.par.ParamSet;
    params::ControllaVariati(back.par, true);
    for (int i = 0; i < 78; ++i)
        EXPECT_EQ(back.par.ParamTable[i].Modified, i == ParIdx::YRLP) << "entry " << i << " "
                                                                       << back.par.ParamTable[i].codeBytes().constData();
    EXPECT_EQ(back.par.ParamSet.VersioneFw, st.par.ParamSet.VersioneFw);
    EXPECT_EQ(back.par.ParamSet.PerifericaLAN, st.par.ParamSet.PerifericaLAN);
    for (int i = 0; i < 75; ++i)
        EXPECT_TRUE(back.rec.ParamReadOk[i]) << i;
}

TEST(Blob, LanBoardRoundTrip) { BlobRestoresEveryField("3L05"); }
TEST(Blob, GsmBoardRoundTrip) { BlobRestoresEveryField("4I22"); }

TEST(Blob, TextIsOneCharacterPerByte)
{
    AppState st;
    rt::Load(st, "4I22");
    params::BuildParamBlob(st);
    const QByteArray text = st.rec.ParamText;
    AppState other;
    ASSERT_TRUE(params::BlobFromParamText(other, text));
    EXPECT_EQ(rt::Blob(other), text);
    EXPECT_FALSE(params::BlobFromParamText(other, QByteArray(3075, 'x')));
}

TEST(Walker, ArchiveModeEncodesPendingEntriesAndClearsModified)
{
    AppState st;
    rt::Load(st);  // every entry but TIME pending
    st.par.ParamTable[ParIdx::ASTO].Modified = true;
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::ASTO).left(4), "ASTO");
    EXPECT_FALSE(st.par.ParamTable[ParIdx::ASTO].Modified);
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::CLTR).left(4), "CLTR");
    EXPECT_FALSE(st.par.ParamTable[ParIdx::CLTR].Modified);
}

TEST(Walker, ShortInputExaminesNothing)
{
    AppState st;
    rt::Load(st);
    EXPECT_FALSE(params::ReadParamRecords(st, 14, true));
    EXPECT_FALSE(rt::WalkBlob(st, QByteArray()));
    EXPECT_FALSE(rt::WalkBlob(st, QByteArray(1, 'T')));
    EXPECT_FALSE(rt::WalkBlob(st, QByteArray("ASTO\0\x01\x01", 7)));
}

TEST(Walker, UnknownCode)
{
    AppState st;
    rt::Load(st);
    const QByteArray asto = rt::Record("ASTO", 0, 1, Bytes({40}));
    const QByteArray cltr = rt::Record("CLTR", 0, 1, Bytes({9}));
    EXPECT_FALSE(rt::WalkBlob(st, rt::Record("ZZZZ", 0, 1, Bytes({1})) + asto));
    EXPECT_NE(st.par.ParamSet.ASTO, 40);
    EXPECT_FALSE(rt::WalkBlob(st, rt::Record("astO", 0, 1, Bytes({40}))) ) << "codes are case-sensitive";
    EXPECT_TRUE(rt::WalkBlob(st, asto + rt::Record("ZZZZ", 0, 1, Bytes({1})) + cltr));
    EXPECT_EQ(st.par.ParamSet.ASTO, 40);
    EXPECT_NE(st.par.ParamSet.CLTR, 9) << "nothing after the unknown record";
}

TEST(Walker, RecordRunningPastTheBufferIsRefused)
{
    AppState st;
    rt::Load(st);
    const ParGPRS before = st.par.ParamSet;
    // Len says 1, no data byte follows.
    EXPECT_FALSE(rt::WalkBlob(st, QByteArray("ASTO\0\x01\x01\0", 8)));
    // TELc whose Len runs 10 bytes past the end.
    EXPECT_FALSE(rt::WalkBlob(st, rt::Record("TELc", 0, 7, QByteArray(10, '\0'), 20)));
    // The same in a reply: the record's Len runs into the frame's end.
    EXPECT_FALSE(rt::WalkReply(st, rt::Record("INDL", 0, 12, QByteArray(20, '\1'), 24)));
    EXPECT_EQ(st.par.ParamSet, before);
    // A byte of RxBuf beyond the walked length is not valid data, even when
    // the buffer holds a copy of it.
    const QByteArray asto = rt::Record("ASTO", 0, 1, Bytes({40}));
    std::memcpy(st.link.RxBuf.data(), asto.constData(), size_t(asto.size()));
    std::memcpy(st.rec.ArchiveBlob.data(), asto.constData(), size_t(asto.size()));
    EXPECT_FALSE(params::ReadParamRecords(st, 8, false));
    EXPECT_TRUE(params::ReadParamRecords(st, 9, false));
}

TEST(Walker, TextWithoutClosingZeroIsRefused)
{
    AppState st;
    rt::Load(st);
    const ParGPRS before = st.par.ParamSet;
    EXPECT_FALSE(rt::WalkBlob(st, rt::Record("TELc", 0, 7, "1234567")));
    // Six numbers closed, the seventh runs to the end of the record; the byte
    // after the record is a 0 but is no part of it.
    EXPECT_FALSE(rt::WalkBlob(st, rt::Record("TELc", 0, 7, QByteArray("\0\0\0\0\0\0" "99", 8))
                                      + QByteArray(4, '\0')));
    EXPECT_EQ(st.par.ParamSet, before);
}

TEST(Walker, BlobOf3074Bytes)
{
    AppState st;
    rt::Load(st);
    EXPECT_FALSE(rt::WalkBlob(st, QByteArray(3074, '\xFF')));
    // Good records, then one whose data byte is the blob's 3074th byte:
    // beyond the bytes a walk can take (the receive buffer holds 3073), so
    // refused after the good ones.
    QByteArray blob;
    for (int i = 0; i < 335; ++i)
        blob += rt::Record("ASTO", 0, 1, Bytes({41}));
    for (int i = 0; i < 5; ++i)
        blob += rt::Record("RPTO", 0, 1, Bytes({70, 0}));
    blob += rt::Record("ASTO", 0, 1, Bytes({99}));
    ASSERT_EQ(blob.size(), 3074);
    EXPECT_FALSE(rt::WalkBlob(st, blob));
    EXPECT_EQ(st.par.ParamSet.ASTO, 41);
    EXPECT_EQ(st.par.ParamSet.RPTO, 70);
    // A full-size blob of a good record padded with zeros ends at the padding.
    const QByteArray asto = rt::Record("ASTO", 0, 1, Bytes({42}));
    EXPECT_TRUE(rt::WalkBlob(st, asto + QByteArray(3074 - asto.size(), '\0')));
    EXPECT_EQ(st.par.ParamSet.ASTO, 42);
}

TEST(Walker, StoredVersionDoesNotOverrideTheConnectedBoard)
{
    AppState src;
    rt::Load(src, "3L05");
    src.par.ParamSet.FWnt = {'G', 'L', 0x40, 1};
    const QByteArray vers = rt::ArchiveRecord(src, ParIdx::VERS);
    const QByteArray fwnt = rt::ArchiveRecord(src, ParIdx::FWnt);
    const QByteArray asto = rt::Record("ASTO", 0, 1, Bytes({42}));
    ASSERT_EQ(vers.left(4), "VERS");

    AppState st;
    rt::Load(st, "4I22");
    st.ex.ArchiveView = false;  // a completed read is on show
    const ParGPRS before = st.par.ParamSet;
    ASSERT_TRUE(rt::WalkBlob(st, asto + vers + fwnt + asto));
    EXPECT_EQ(st.par.ParamSet.VersioneFw, before.VersioneFw);
    EXPECT_EQ(st.par.ParamSet.FWnt, before.FWnt);
    EXPECT_FALSE(st.par.ParamSet.PerifericaLAN);
    EXPECT_TRUE(st.rec.ParamReadOk[ParIdx::VERS]);
    EXPECT_TRUE(st.rec.ParamReadOk[ParIdx::FWnt]);

    st.ex.ArchiveView = true;  // nothing read yet: the stored version counts
    ASSERT_TRUE(rt::WalkBlob(st, asto + vers + fwnt));
    EXPECT_EQ(st.par.ParamSet.VersioneFw, "3L05");
    EXPECT_TRUE(st.par.ParamSet.PerifericaLAN) << "flags derived at once";
    EXPECT_EQ(st.par.ParamSet.FWnt, src.par.ParamSet.FWnt);
}

TEST(Walker, CheckVariLooksAtFirstAndLenOnly)
{
    AppState st;
    const QByteArray r = rt::Record("INLO", 8, 99, Bytes({1, 2, 3, 4}));
    std::memcpy(st.link.RxBuf.data(), r.constData(), size_t(r.size()));
    st.link.RxLen = int(r.size());
    EXPECT_TRUE(params::CheckVari(st, 8, 4, 4, true, 8));
    EXPECT_TRUE(params::CheckVari(st, 8, 4, 5, false, 8));
    EXPECT_FALSE(params::CheckVari(st, 8, 4, 5, true, 8));
    EXPECT_FALSE(params::CheckVari(st, 0, 4, 4, true, 8));
    EXPECT_FALSE(params::CheckVari(st, 8, 4, 3, false, 8));
    st.link.RxLen = 11;  // data cut short
    EXPECT_FALSE(params::CheckVari(st, 8, 4, 4, true, 8));
    EXPECT_FALSE(params::CheckVari(st, 8, 4, 4, true, 3)) << "header before the buffer";
}

}  // namespace
