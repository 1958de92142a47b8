// Codecs of entries 55..77: round trips through the archive record and the
// walker, exact bytes, the forcing rules of the LAN, e-mail and board
// entries, and malformed records.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QDate>

#include "params/CodecSettings.h"
#include "params/Codecs.h"
#include "params/CodecsLan.h"
#include "params/ParamTable.h"
#include "params/Records.h"
#include "AppState.h"

#include "CodecTestUtil.h"

namespace {

using namespace rt;

// Pairs each entry with setters that put sample values into a ParGPRS; RunRoundTrips takes the
// list. IPlf, INOP, SPsw and CMRo are left out: the first is forced to 0 when written, so a set
// value would not come back, and the other three have no decoder. The WRKm setters keep
// PerifericaLAN false because a LAN board has its flags overridden.
std::vector<RoundTrip> LanRoundTrips()
{
    using T2 = std::array<QByteArray, 2>;
    // Takes a pointer to member, so one lambda serves every single-text field. The setters capture
    // it by value, since they outlive this call. The samples are an empty text, one of 40
    // characters, which is the longest accepted, and an ordinary address.
    auto texts = [](QByteArray ParGPRS::*f) {
        return std::vector<Setter>{[=](ParGPRS &p) { p.*f = ""; }, [=](ParGPRS &p) { p.*f = Chars(40); },
                                   [=](ParGPRS &p) { p.*f = "192.168.100.200"; }};
    };
    // The same for fields of two texts. The largest sample needs 40 + 1 + 40 + 1 = 82 data bytes,
    // well under the 255 a record can carry, so nothing is cut and the texts can be compared
    // whole.
    auto pair = [](T2 ParGPRS::*f) {
        return std::vector<Setter>{[=](ParGPRS &p) { p.*f = T2{"", ""}; },
                                   [=](ParGPRS &p) { p.*f = T2{Chars(40), Chars(40, 'A')}; },
                                   [=](ParGPRS &p) { p.*f = T2{Chars(30), Chars(10, 'K')}; },
                                   [=](ParGPRS &p) { p.*f = T2{"255.255.255.0", ""}; }};
    };
    return {
        {ParIdx::GPfw, pair(&ParGPRS::GPfw)},
        {ParIdx::GPfm, pair(&ParGPRS::GPfm)},
        {ParIdx::GPdn, {[](ParGPRS &p) { p.GPdn = {true, false}; }, [](ParGPRS &p) { p.GPdn = {false, true}; },
                        [](ParGPRS &p) { p.GPdn = {true, true}; }, [](ParGPRS &p) { p.GPdn = {false, false}; }}},
        {ParIdx::LSpr, {[](ParGPRS &p) { p.LSpr = true; }, [](ParGPRS &p) { p.LSpr = false; }}},
        {ParIdx::GPpr, {[](ParGPRS &p) { p.Porta[1] = "01000"; p.Porta[3] = "02000"; },
                        [](ParGPRS &p) { p.Porta[1] = "65535"; p.Porta[3] = "00000"; },
                        [](ParGPRS &p) { p.Porta[1] = "00000"; p.Porta[3] = "65535"; }}},
        {ParIdx::GPcn, {[](ParGPRS &p) { p.GPcn = 1; }, [](ParGPRS &p) { p.GPcn = 10; },
                        [](ParGPRS &p) { p.GPcn = 0; }, [](ParGPRS &p) { p.GPcn = 255; }}},
        {ParIdx::TCPH, texts(&ParGPRS::TCPH)},
        {ParIdx::TCPD, texts(&ParGPRS::TCPD)},
        {ParIdx::TCPG, texts(&ParGPRS::TCPG)},
        {ParIdx::TCPM, texts(&ParGPRS::TCPM)},
        {ParIdx::MLip, texts(&ParGPRS::MLip)},
        {ParIdx::MLto, pair(&ParGPRS::MLto)},
        // An empty sender is replaced before sending (see the forcing tests).
        {ParIdx::MLfr, {[](ParGPRS &p) { p.MLfr = Chars(40); }, [](ParGPRS &p) { p.MLfr = "a@b.it"; }}},
        {ParIdx::MLmd, {[](ParGPRS &p) { p.MLmd = 0; }, [](ParGPRS &p) { p.MLmd = 1; },
                        [](ParGPRS &p) { p.MLmd = 2; }}},
        {ParIdx::MLus, texts(&ParGPRS::MLus)},
        {ParIdx::MLpw, texts(&ParGPRS::MLpw)},
        {ParIdx::WRKm,
         {[](ParGPRS &p) { p.PerifericaLAN = false; p.WRKmLan = true; p.WRKmGsm = false; p.WRKmRiavvio = true; },
          [](ParGPRS &p) { p.PerifericaLAN = false; p.WRKmLan = false; p.WRKmGsm = true; p.WRKmRiavvio = false; },
          [](ParGPRS &p) { p.PerifericaLAN = false; p.WRKmLan = true; p.WRKmGsm = true; p.WRKmRiavvio = true; },
          [](ParGPRS &p) { p.PerifericaLAN = false; p.WRKmLan = false; p.WRKmGsm = false; p.WRKmRiavvio = false; }}},
        {ParIdx::ALsm, {[](ParGPRS &p) { p.ALsm = {true, false, true, false}; },
                        [](ParGPRS &p) { p.ALsm = {false, true, false, true}; },
                        [](ParGPRS &p) { p.ALsm = {true, true, true, true}; },
                        [](ParGPRS &p) { p.ALsm = {}; }}},
        {ParIdx::TCbt, {[](ParGPRS &p) { p.TCbt = 0; }, [](ParGPRS &p) { p.TCbt = 15; },
                        [](ParGPRS &p) { p.TCbt = 3600; }, [](ParGPRS &p) { p.TCbt = 65535; }}},
    };
}

// The sender parts and the board password come from the settings; tests use
// an in-memory copy so the user's store is never touched.
class CodecsLanTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Starting from the defaults leaves the board password as it is, while the two sender
        // parts get fixed values from which the expected addresses below are built.
        CodecSettingValues v = params::CodecSettings::Defaults();
        v.DefaultSenderLocalPart = "centrale@";
        v.DefaultSenderDomainSuffix = ".impianti.test";
        params::CodecSettings::SetOverride(&v);
    }
    void TearDown() override { params::CodecSettings::SetOverride(nullptr); }
    // Changes the password alone: the current values are read first so that the sender parts set
    // in SetUp survive. Store reaches the in-memory values because the fixture has an override
    // active.
    void setPassword(const QByteArray &pw)
    {
        CodecSettingValues v = params::CodecSettings::Current();
        v.LanBoardPassword = pw;
        params::CodecSettings::Store(v);
    }
};

TEST_F(CodecsLanTest, EveryCodeWalksBackIntoTheFieldsItCarries)
{
    RunRoundTrips(LanRoundTrips());
}

TEST_F(CodecsLanTest, EntriesFollowTheTableOrder)
{
    const auto lan = CodecsLan();
    // The helper gets the first index and the number of entries, 55 + 23 - 1 = 77 being the last.
    // A fatal failure inside it would only leave the helper, so the macro is needed to stop this
    // test before the loop.
    ASSERT_NO_FATAL_FAILURE(ExpectTableOrder(lan, 55, 23));
    // Entries before INOP must have a decoder and those from INOP on must have none, so moving an
    // entry across that border fails here.
    for (int i = 0; i < int(lan.size()); ++i)
        EXPECT_EQ(lan[i].decode == nullptr, 55 + i >= ParIdx::INOP) << i;
}

// ---- exact bytes -----------------------------------------------------------

TEST_F(CodecsLanTest, FirewallTextsAreSentWholeAndReadBackWhole)
{
    CodecHarness h;
    h.set().GPfw = {"", ""};
    // The Hdr arguments after the code are First, the number of items and Len. An empty text still
    // costs its closing 0, so two of them give Len 2.
    EXPECT_EQ(h.encode(ParIdx::GPfw), Hdr("GPfw", 0, 2, 2) + Bytes({0, 0}));

    h.set().GPfw = {Chars(30), Chars(10, 'K')};
    const QByteArray rec = h.encode(ParIdx::GPfw);
    // Len counts both texts and their zeros: 30 + 1 + 10 + 1 = 42.
    EXPECT_EQ(rec, Hdr("GPfw", 0, 2, 42) + Chars(30) + Bytes({0}) + Chars(10, 'K') + Bytes({0}));
    // Other values go in before the walk, so that the comparison cannot pass on what was left from
    // encoding.
    h.set().GPfw = {"x", "y"};
    ASSERT_TRUE(h.walk(rec));
    EXPECT_EQ(h.set().GPfw, (std::array<QByteArray, 2>{Chars(30), Chars(10, 'K')}));

    // A mask record from a board with longer texts still keeps 40 of each.
    const int ofs = h.putRecord(Hdr("GPfm", 0, 2, 92), Chars(45) + Bytes({0}) + Chars(45, 'B') + Bytes({0}));
    // Len 92 is 45 + 1 + 45 + 1. This decoder shortens each text to 40 and accepts the record,
    // whereas ReadTCPD refuses a text of 41 characters, as the malformed records below show.
    ASSERT_TRUE(params::ReadGPfm(h.st, true, ofs));
    EXPECT_EQ(h.set().GPfm, (std::array<QByteArray, 2>{Chars(40), Chars(40, 'B')}));
}

// A record carries at most 255 data bytes: two texts that together pass it
// are cut, the first at 126 characters and the second at 127, each with its 0.
TEST_F(CodecsLanTest, TwoTextsTooLongForOneRecordAreCutTo126And127)
{
    using T2 = std::array<QByteArray, 2>;
    // A pointer to member picks the field, so the same checks run over four entries that share the
    // two-text layout.
    const struct {
        int N;
        T2 ParGPRS::*texts;
    } cases[] = {
        {ParIdx::GPip, &ParGPRS::GPip},  // server names
        {ParIdx::GPfw, &ParGPRS::GPfw},
        {ParIdx::GPfm, &ParGPRS::GPfm},
        {ParIdx::MLto, &ParGPRS::MLto},  // e-mail recipients
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(CodecFor(c.N)->code);
        CodecHarness h;
        h.set().AbilitaID3 = true;  // both server names travel under ID3
        // Whole, these would need 200 + 1 + 200 + 1 = 402 data bytes. The two texts use different
        // characters, so a cut at the wrong place or a swap shows up.
        h.set().*c.texts = T2{Chars(200), Chars(200, 'A')};
        const QByteArray rec = h.encode(c.N);
        ASSERT_GE(rec.size(), 8);
        // Len is stored low byte first in bytes 6 and 7 of the 8-byte header. The casts matter:
        // where char is signed, the low byte 0xFF would otherwise be read as -1 and spoil the sum.
        const int len = uint8_t(rec[6]) | uint8_t(rec[7]) << 8;
        EXPECT_EQ(len, 255);
        EXPECT_EQ(rec.size(), 8 + len);
        // Splitting at each 0 leaves an empty piece after the last one, hence three pieces for two
        // texts. The total is 126 + 1 + 127 + 1 = 255.
        const QList<QByteArray> texts = rec.mid(8).split('\0');
        ASSERT_EQ(texts.size(), 3) << "two texts, each closed by its 0";
        EXPECT_EQ(texts[0], Chars(126));
        EXPECT_EQ(texts[1], Chars(127, 'A'));
        EXPECT_TRUE(texts[2].isEmpty());
    }
}

// Yes is sent as 0xFF and no as 0x00, one byte per flag, except in ALsm, where the flags share
// bits. Numbers of two bytes go low byte first: 900 is 0x0384 and travels as 84 03.
TEST_F(CodecsLanTest, YesNoAndNumberCodings)
{
    CodecHarness h;
    h.set().GPdn = {true, false};
    EXPECT_EQ(h.encode(ParIdx::GPdn), Hdr("GPdn", 0, 2, 2) + Bytes({0xFF, 0x00}));
    h.set().LSpr = true;
    EXPECT_EQ(h.encode(ParIdx::LSpr), Hdr("LSpr", 0, 1, 1) + Bytes({0xFF}));
    h.set().LSpr = false;
    EXPECT_EQ(h.encode(ParIdx::LSpr), Hdr("LSpr", 0, 1, 1) + Bytes({0x00}));
    h.set().ALsm = {true, false, true, false};
    // Flag i is bit i of the first byte, so flags 0 and 2 give 1 + 4 = 5. The other three bytes
    // are sent as 0 and still count in Len.
    EXPECT_EQ(h.encode(ParIdx::ALsm), Hdr("ALsm", 0, 1, 4) + Bytes({0x05, 0, 0, 0}));
    h.set().TCbt = 900;
    EXPECT_EQ(h.encode(ParIdx::TCbt), Hdr("TCbt", 0, 1, 2) + Bytes({0x84, 0x03}));
    h.set().MLto = {"a@b.it", ""};
    EXPECT_EQ(h.encode(ParIdx::MLto), Hdr("MLto", 0, 2, 8) + QByteArray("a@b.it", 6) + Bytes({0, 0}));
    h.set().TCPH = "10.0.0.2";
    EXPECT_EQ(h.encode(ParIdx::TCPH), Hdr("TCPH", 0, 1, 9) + QByteArray("10.0.0.2", 8) + Bytes({0}));

    // Any byte but 0 reads as yes for GPdn and LSpr.
    int ofs = h.putRecord(Hdr("GPdn", 0, 2, 2), Bytes({0x01, 0x00}));
    ASSERT_TRUE(params::ReadGPdn(h.st, true, ofs));
    EXPECT_EQ(h.set().GPdn, (std::array<bool, 2>{true, false}));
    // 0xFA has bits 1 and 3 set and bits 0 and 2 clear. Its upper four bits and the three bytes
    // after it are set too, and the decoder must ignore them.
    ofs = h.putRecord(Hdr("ALsm", 0, 1, 4), Bytes({0xFA, 0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(params::ReadALsm(h.st, true, ofs));
    EXPECT_EQ(h.set().ALsm, (std::array<bool, 4>{false, true, false, true}));
}

TEST_F(CodecsLanTest, ListenPortsTravelAsFiveCharacterFields)
{
    CodecHarness h;
    // GPpr carries only Porta[1] and Porta[3]. The letters in the other two places must come
    // through both walks untouched.
    h.set().Porta = {"a", "1000", "b", "2000"};
    // On the line: five-character fields (PortField); stored: the texts.
    const QByteArray rec = h.encode(ParIdx::GPpr);
    // A port of four digits is not padded: 4 + 1 + 4 + 1 gives Len 10. The board's record below
    // has five digits each and Len 12, and the decoder takes both.
    EXPECT_EQ(rec, Hdr("GPpr", 0, 2, 10) + QByteArray("1000", 4) + Bytes({0}) + QByteArray("2000", 4) + Bytes({0}));
    h.set().Porta = {"a", "", "b", ""};
    ASSERT_TRUE(h.walk(rec));
    EXPECT_EQ(h.set().Porta, (std::array<QByteArray, 4>{"a", "1000", "b", "2000"}));
    // The board's fields keep their leading zeros.
    const QByteArray board = Hdr("GPpr", 0, 2, 12) + QByteArray("01000", 5) + Bytes({0}) + QByteArray("02000", 5) + Bytes({0});
    ASSERT_TRUE(h.walk(board));
    EXPECT_EQ(h.set().Porta, (std::array<QByteArray, 4>{"a", "01000", "b", "02000"}));
}

// ---- forcing rules ---------------------------------------------------------

TEST_F(CodecsLanTest, IplfAlwaysTravelsAsZero)
{
    // With Modified and Pending both cleared, nothing marks the entry for sending, so a send here
    // can only come from the forcing rule. The rule also changes the edited field itself and not
    // just the bytes on the line.
    CodecHarness h;
    h.set().IPlf = 3;
    h.st.par.ParamTable[ParIdx::IPlf].Modified = false;
    h.st.par.ParamTable[ParIdx::IPlf].Pending = false;
    bool sent = false;
    // WriteParam takes the step and the entry in one number: 400 + N is the sending step, and
    // after 500 + N the value that was sent is found in ParamSetRead.
    params::WriteParam(h.st, 400 + ParIdx::IPlf, sent);
    EXPECT_TRUE(sent);
    EXPECT_EQ(h.set().IPlf, 0);
    // The first write has already zeroed the field, so it is set to 3 again to show that encoding
    // forces it too.
    h.set().IPlf = 3;
    EXPECT_EQ(h.encode(ParIdx::IPlf), Hdr("IPlf", 0, 1, 1) + Bytes({0}));
    h.st.par.ParamSetRead.IPlf = 3;
    params::WriteParam(h.st, 500 + ParIdx::IPlf, sent);
    EXPECT_EQ(h.st.par.ParamSetRead.IPlf, 0);

    // A received interval is stored as it comes.
    const int ofs = h.putRecord(Hdr("IPlf", 0, 1, 1), Bytes({5}));
    ASSERT_TRUE(params::ReadIPlf(h.st, true, ofs));
    EXPECT_EQ(h.set().IPlf, 5);
}

TEST_F(CodecsLanTest, EmptySenderGetsTheDefaultAddressAndIsSentAtOnce)
{
    CodecHarness h;
    // The two codes differ on purpose: the address must be built from the one read from the board,
    // 123, and not from the edited 456.
    h.st.par.ParamSetRead.PeriphCode = 123;
    h.set().PeriphCode = 456;  // the edited code is not the one used
    h.set().MLfr = "";
    h.st.par.ParamTable[ParIdx::MLfr].Modified = false;
    h.st.par.ParamTable[ParIdx::MLfr].Pending = false;
    bool sent = false;
    params::WriteParam(h.st, 400 + ParIdx::MLfr, sent);
    EXPECT_TRUE(sent);
    // Local part, code and suffix are simply joined: "centrale@" + "123" + ".impianti.test" makes
    // 26 characters, and with the closing 0 the record below has Len 27.
    EXPECT_EQ(h.set().MLfr, "centrale@123.impianti.test");
    params::WriteParam(h.st, 500 + ParIdx::MLfr, sent);
    EXPECT_EQ(h.st.par.ParamSetRead.MLfr, "centrale@123.impianti.test");

    h.set().MLfr = "";
    EXPECT_EQ(h.encode(ParIdx::MLfr),
              Hdr("MLfr", 0, 1, 27) + QByteArray("centrale@123.impianti.test") + Bytes({0}));
    // A sender that was entered is sent unchanged.
    h.set().MLfr = "me@here.it";
    EXPECT_EQ(h.encode(ParIdx::MLfr), Hdr("MLfr", 0, 1, 11) + QByteArray("me@here.it") + Bytes({0}));
}

// For a LAN board the encoder turns WRKmLan on and WRKmGsm off in the edited set, leaves
// WRKmRiavvio alone, and sends the entry even when it is not marked.
TEST_F(CodecsLanTest, LanBoardAlwaysWorksOverTheLan)
{
    CodecHarness h;
    h.set().PerifericaLAN = true;
    h.set().WRKmLan = false;
    h.set().WRKmGsm = true;
    h.set().WRKmRiavvio = true;
    h.st.par.ParamTable[ParIdx::WRKm].Modified = false;
    h.st.par.ParamTable[ParIdx::WRKm].Pending = false;
    bool sent = false;
    params::WriteParam(h.st, 400 + ParIdx::WRKm, sent);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(h.set().WRKmLan);
    EXPECT_FALSE(h.set().WRKmGsm);
    EXPECT_TRUE(h.set().WRKmRiavvio);
    // Bit 0 is WRKmLan, bit 1 WRKmGsm and bit 2 WRKmRiavvio, so LAN with restart is 1 + 4 = 5. GSM
    // alone, in the second half, is 2.
    EXPECT_EQ(h.encode(ParIdx::WRKm), Hdr("WRKm", 0, 1, 1) + Bytes({0x05}));

    // Another board keeps its flags.
    CodecHarness g;
    g.set().PerifericaLAN = false;
    g.set().WRKmLan = false;
    g.set().WRKmGsm = true;
    EXPECT_EQ(g.encode(ParIdx::WRKm), Hdr("WRKm", 0, 1, 1) + Bytes({0x02}));
    EXPECT_TRUE(g.set().WRKmGsm);
}

TEST_F(CodecsLanTest, LanBoardRecordsAreWrittenEveryRunOnlyToLanBoards)
{
    CodecHarness h;
    h.set().PerifericaLAN = true;
    // The third Hdr argument counts items, not bytes: INOP has 8 items in 32 bytes, SPsw 8 in 8
    // bytes, and CMRo a single item of 4 bytes.
    EXPECT_EQ(h.encode(ParIdx::INOP), Hdr("INOP", 0, 8, 32) + QByteArray(32, '\0'));
    EXPECT_EQ(h.encode(ParIdx::SPsw), Hdr("SPsw", 0, 8, 8) + QByteArray("73925184"));
    EXPECT_EQ(h.encode(ParIdx::CMRo), Hdr("CMRo", 0, 1, 4) + QByteArray(4, '\0'));
    for (int N : {int(ParIdx::INOP), int(ParIdx::SPsw), int(ParIdx::CMRo)}) {
        // Cleared marks show that these entries go out on every run and do not wait for a change.
        h.st.par.ParamTable[N].Modified = false;
        h.st.par.ParamTable[N].Pending = false;
        bool sent = false;
        params::WriteParam(h.st, 400 + N, sent);
        EXPECT_TRUE(sent) << N;
        // These entries have no field to copy back, so the 500 step must leave ParamSetRead
        // exactly as it was.
        const ParGPRS before = h.st.par.ParamSetRead;
        params::WriteParam(h.st, 500 + N, sent);
        EXPECT_TRUE(h.st.par.ParamSetRead == before);
    }

    CodecHarness g;
    g.set().PerifericaLAN = false;
    // For a board that is not a LAN board the encoder yields no bytes at all, not even a header,
    // and leaves the entry unmarked.
    for (int N : {int(ParIdx::INOP), int(ParIdx::SPsw), int(ParIdx::CMRo)}) {
        EXPECT_TRUE(g.encode(N).isEmpty()) << N;
        EXPECT_FALSE(g.st.par.ParamTable[N].Modified);
    }
}

TEST_F(CodecsLanTest, PasswordFieldRightAlignsTheBoardPassword)
{
    struct Case {
        QByteArray password, field;
    };
    // The field is always 8 characters, filled with '0' on the left: "abc" gets five zeros in
    // front. A password of 9 characters is not cut to fit but replaced by eight zeros.
    const Case cases[] = {
        {"73925184", "73925184"}, {"abc", "00000abc"}, {"", "00000000"},
        {"123456789", "00000000"}, {"1", "00000001"},
    };
    for (const Case &c : cases) {
        setPassword(c.password);
        CodecHarness h;
        h.set().PerifericaLAN = true;
        EXPECT_EQ(h.encode(ParIdx::SPsw), Hdr("SPsw", 0, 8, 8) + c.field) << c.password.constData();
    }
}

// ---- decoders on received records -----------------------------------------

TEST_F(CodecsLanTest, OutOfRangeValuesAreRepairedAndMarked)
{
    CodecHarness h;
    h.set().Porta = {"a", "b", "c", "d"};
    // The literal is split because "\0" directly followed by "02" would be read as the single
    // octal escape \002. The explicit size of 12 is needed as well, since QByteArray would
    // otherwise stop at the first 0.
    int ofs = h.putRecord(Hdr("GPpr", 0, 2, 12), QByteArray("70000\0" "02000\0", 12));
    ASSERT_TRUE(params::ReadGPpr(h.st, true, ofs));
    // 70000 is above 65535, so that port is emptied while its neighbour keeps its value.
    EXPECT_EQ(h.set().Porta, (std::array<QByteArray, 4>{"a", "", "c", "02000"}));
    EXPECT_TRUE(h.st.par.ParamTable[ParIdx::GPpr].Modified);
    // A repaired record still counts as received: the decoder returns true and clears Pending, and
    // Modified asks for the corrected value to be programmed.
    EXPECT_FALSE(h.st.par.ParamTable[ParIdx::GPpr].Pending);

    h.st.par.ParamTable[ParIdx::MLmd].Modified = false;
    // The field starts at 2, a valid mode, so the 0 expected below must come from repairing the
    // received 3 and not from an untouched field.
    h.set().MLmd = 2;
    ofs = h.putRecord(Hdr("MLmd", 0, 1, 1), Bytes({3}));
    ASSERT_TRUE(params::ReadMLmd(h.st, true, ofs));
    EXPECT_EQ(h.set().MLmd, 0);
    EXPECT_TRUE(h.st.par.ParamTable[ParIdx::MLmd].Modified);
}

// A listen port is a number 0..65535: the ends are kept, one past either end
// is emptied and GPpr marked for programming, each port on its own.
TEST_F(CodecsLanTest, ListenPortsAtTheEndsOfTheirRange)
{
    // "-0001" is also five characters long, so it fits the field like the others and is rejected
    // for its value, not its shape.
    struct Case {
        QByteArray port1, port3;   // as received, five characters each
        QByteArray kept1, kept3;
        bool repaired;
    } cases[] = {
        {"65535", "65535", "65535", "65535", false},
        {"00000", "00000", "00000", "00000", false},
        {"65536", "00001", "", "00001", true},
        {"00001", "65536", "00001", "", true},
        {"65536", "65536", "", "", true},
        {"-0001", "65535", "", "65535", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.port1 + " " + c.port3).constData());
        CodecHarness h;
        h.set().Porta = {"a", "b", "c", "d"};
        // Modified must start false, or the cases where nothing is repaired could not tell a mark
        // set by the decoder from an old one.
        h.st.par.ParamTable[ParIdx::GPpr].Modified = false;
        const int ofs = h.putRecord(Hdr("GPpr", 0, 2, 12), c.port1 + Bytes({0}) + c.port3 + Bytes({0}));
        ASSERT_TRUE(params::ReadGPpr(h.st, true, ofs));
        EXPECT_EQ(h.set().Porta, (std::array<QByteArray, 4>{"a", c.kept1, "c", c.kept3}));
        EXPECT_EQ(h.st.par.ParamTable[ParIdx::GPpr].Modified, c.repaired);
        EXPECT_FALSE(h.st.par.ParamTable[ParIdx::GPpr].Pending);
    }
}

TEST_F(CodecsLanTest, GoIsTestedByTheDecodersThatTestIt)
{
    using Read = bool (*)(AppState &, bool, int);
    // decodesAnyway is true for decoders that ignore their second argument and false for those
    // that return false when it is false, changing nothing and leaving Pending set.
    struct Case {
        Read read;
        QByteArray header, data;
        bool decodesAnyway;
    };
    // In the rows that decode anyway, the data must differ from what a new harness holds, because
    // the loop expects the set to change. A new row needs such a value and a record that is valid
    // in full.
    const Case cases[] = {
        {params::ReadGPfw, Hdr("GPfw", 0, 2, 2), Bytes({'w', 0}), false},
        {params::ReadGPfm, Hdr("GPfm", 0, 2, 2), Bytes({'m', 0}), false},
        {params::ReadGPdn, Hdr("GPdn", 0, 2, 2), Bytes({0xFF, 0xFF}), false},
        {params::ReadLSpr, Hdr("LSpr", 0, 1, 1), Bytes({0x00}), false},
        {params::ReadGPpr, Hdr("GPpr", 0, 2, 12), QByteArray("00001\0" "00002\0", 12), false},
        {params::ReadGPcn, Hdr("GPcn", 0, 1, 1), Bytes({9}), false},
        {params::ReadIPlf, Hdr("IPlf", 0, 1, 1), Bytes({9}), false},
        {params::ReadTCbt, Hdr("TCbt", 0, 1, 2), Bytes({1, 1}), false},
        {params::ReadTCPH, Hdr("TCPH", 0, 1, 2), Bytes({'h', 0}), true},
        {params::ReadTCPD, Hdr("TCPD", 0, 1, 2), Bytes({'d', 0}), true},
        {params::ReadTCPG, Hdr("TCPG", 0, 1, 2), Bytes({'g', 0}), true},
        {params::ReadTCPM, Hdr("TCPM", 0, 1, 2), Bytes({'m', 0}), true},
        {params::ReadMLip, Hdr("MLip", 0, 1, 2), Bytes({'i', 0}), true},
        {params::ReadMLto, Hdr("MLto", 0, 2, 4), Bytes({'a', 0, 'b', 0}), true},
        {params::ReadMLfr, Hdr("MLfr", 0, 1, 2), Bytes({'f', 0}), true},
        {params::ReadMLmd, Hdr("MLmd", 0, 1, 1), Bytes({1}), true},
        {params::ReadMLus, Hdr("MLus", 0, 1, 2), Bytes({'u', 0}), true},
        {params::ReadMLpw, Hdr("MLpw", 0, 1, 2), Bytes({'p', 0}), true},
        {params::ReadWRKm, Hdr("WRKm", 0, 1, 1), Bytes({7}), true},
        {params::ReadALsm, Hdr("ALsm", 0, 1, 4), Bytes({15, 0, 0, 0}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header.left(4).constData());
        CodecHarness h;
        const int idx = FindParam(h.st.par, c.header.left(4).constData());
        // A negative result means the code is not in the table; the test stops here because the
        // index is used on ParamTable below.
        ASSERT_GE(idx, 0);
        const int ofs = h.putRecord(c.header, c.data);
        // The copy is taken after the record is put in place, so any difference found later is the
        // decoder's doing.
        const ParGPRS before = h.set();
        EXPECT_EQ(c.read(h.st, false, ofs), c.decodesAnyway);
        EXPECT_EQ(h.set() == before, !c.decodesAnyway) << Diff(h.set(), before);
        EXPECT_EQ(h.st.par.ParamTable[idx].Pending, !c.decodesAnyway);
        // Each record is a good one: with go it decodes.
        EXPECT_TRUE(c.read(h.st, true, ofs));
        EXPECT_FALSE(h.st.par.ParamTable[idx].Pending);
    }
}

// ---- malformed records -----------------------------------------------------

TEST_F(CodecsLanTest, RecordsThatDoNotFitAreRefusedAndChangeNothing)
{
    // rxLen is the number of bytes counted as received, and -1 leaves that to the harness. In the
    // rows that give it, it is 7 more than the 8 header bytes and the data: 7 + 8 + 9 = 24 for the
    // first row, whose Len of 12 would need 27.
    struct Case {
        const char *what;
        bool (*read)(AppState &, bool, int);
        QByteArray header, data;
        int rxLen;
    };
    // Rows with -1 arrive complete but break a rule of their own decoder: a missing closing 0, a
    // text above 40 characters, a First other than 0, or a Len the entry does not allow. For GPpr,
    // Len 10 and 12 are good and 13 is not.
    const Case cases[] = {
        {"Len past the received bytes", params::ReadTCPH, Hdr("TCPH", 0, 1, 12), QByteArray("10.0.0.1\0", 9), 24},
        {"Len past the received bytes", params::ReadGPfw, Hdr("GPfw", 0, 2, 40), QByteArray("a\0b\0", 4), 19},
        {"Len past the received bytes", params::ReadTCbt, Hdr("TCbt", 0, 1, 2), Bytes({1}), 16},
        {"text with no closing 0", params::ReadTCPH, Hdr("TCPH", 0, 1, 3), QByteArray("abc"), -1},
        {"text with no closing 0", params::ReadMLpw, Hdr("MLpw", 0, 1, 41), Chars(41), -1},
        {"second text with no closing 0", params::ReadMLto, Hdr("MLto", 0, 2, 4), QByteArray("a\0bc", 4), -1},
        {"second text with no closing 0", params::ReadGPfm, Hdr("GPfm", 0, 2, 5), QByteArray("m\0abc", 5), -1},
        {"text longer than its maximum", params::ReadTCPD, Hdr("TCPD", 0, 1, 42), Chars(41) + Bytes({0}), -1},
        {"listen ports with First 1", params::ReadGPpr, Hdr("GPpr", 1, 2, 12), QByteArray("01000\0" "02000\0", 12), -1},
        {"listen ports with Len 13", params::ReadGPpr, Hdr("GPpr", 0, 2, 13), QByteArray("01000\0" "02000\0\0", 13), -1},
        {"listen port with no closing 0", params::ReadGPpr, Hdr("GPpr", 0, 2, 12), QByteArray("010000200000", 12), -1},
        {"listen ports with no port", params::ReadGPpr, Hdr("GPpr", 0, 2, 0), QByteArray(), -1},
        {"ALsm of Len 3", params::ReadALsm, Hdr("ALsm", 0, 1, 3), Bytes({5, 0, 0}), -1},
        {"First not 0", params::ReadWRKm, Hdr("WRKm", 2, 1, 1), Bytes({1}), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " " << c.header.left(4).constData());
        CodecHarness h;
        // Known values in both fields reveal a decoder that writes as it goes. In the ReadMLto row
        // the first text is good and only the second lacks its 0, yet "keep" must survive, so all
        // checks have to come before the first write.
        h.set().Porta = {"11111", "22222", "33333", "44444"};
        h.set().MLto = {"keep", "keep2"};
        const int idx = FindParam(h.st.par, c.header.left(4).constData());
        ASSERT_GE(idx, 0);
        const int ofs = h.putRecord(c.header, c.data, c.rxLen);
        const ParGPRS before = h.set();
        const bool modifiedBefore = h.st.par.ParamTable[idx].Modified;
        EXPECT_FALSE(c.read(h.st, true, ofs));
        EXPECT_TRUE(h.set() == before) << Diff(h.set(), before);
        // Refusal differs from repair: Pending stays set, as if the record had not come, and
        // Modified keeps whatever value it had, so bad data does not cause anything to be
        // programmed.
        EXPECT_TRUE(h.st.par.ParamTable[idx].Pending);
        EXPECT_EQ(h.st.par.ParamTable[idx].Modified, modifiedBefore);
    }
}

}  // namespace
