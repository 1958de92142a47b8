/*
 * Checks how parameters 0 to 26 are converted between the working set (ParamSet) and the records
 * exchanged with the board. The encoding side fills the set, takes a record from rt::ArchiveRecord
 * and compares its bytes; the decoding side feeds a record to rt::WalkBlob or rt::WalkReply and
 * looks at the fields. Programming goes through params::WriteParam: step 400 + N decides whether a
 * request is built and may correct the set, and step 500 + N copies the sent fields into
 * ParamSetRead, the copy of what the board holds. The commit takes its values from the working
 * set, so it belongs after the build that corrected them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "link/Conversions.h"
#include "params/CodecsNumbers.h"
#include "RecordsTestUtil.h"

using rt::Bytes;

namespace {

// Values no case uses, so a field a decoder forgot to write shows.
void Noise(ParGPRS &p)
{
    for (auto &t : p.TELc) t = "noise";
    // Matches the five characters of "noise", so text and length agree before the decoder runs.
    p.TELcLen.fill(5);
    p.TELFDati.fill(true); p.TELFSms.fill(true); p.TELFFonia.fill(true); p.TELFFax.fill(true);
    p.PeriphCode = 777; p.CodiceNETC = 777; p.PeriphAddr = 17; p.TXNr = 77; p.ASTO = 77; p.RPTO = 77;
    p.DTTO.fill(777); p.SYNT.fill(777); p.CLTR = 77; p.CLDL = 77; p.LFTO = 77;
    p.INTP.fill(6); p.INTPAn.fill(7); p.INTPImpianto.fill(77);
    p.INLO.fill(77); p.INHI.fill(77); p.INHY = 77;
    p.INFL.fill(777); p.ISDL.fill(777); p.INDL.fill(777); p.ACDL = 77;
    // YRLP is left alone, and so are settings such as Protocollo, PerifericaLAN and AbilitaFw310.
    // The records depend on these, so a row's choice must still stand when its record is decoded.
    p.BTLO = 77; p.BTFL = 77; p.OUTM.fill(false); p.OUTT.fill(777); p.OUSY.fill(77);
}

// One row of the round trip table. The same N may appear in several rows, because each row runs on
// a freshly loaded state.
struct Case {
    const char *name;
    // Selects both the codec (CodecFor) and the ParamTable entry, so it must be the index of the
    // record that the two functions below deal with.
    int N;
    std::function<void(AppState &)> set;    // the values to program
    // Sees the set after Noise and the decode, so it can also state which fields a read must leave
    // alone.
    std::function<void(const ParGPRS &)> check;  // what a read must give back
};

// 24 characters is the longest number a decoder keeps; TelcLongNumberIsCutAt24 covers what lies
// beyond.
const QByteArray k24(24, '9');

// Rows stand in the order of the record index, 0 to 25. YRLP, the last record, has a test of its
// own because its value follows the clock and not the set.
std::vector<Case> Cases()
{
    return {
        {"TELc edges", 0,
         [](AppState &st) {
             auto &p = st.par.ParamSet;
             // Covers an empty number, one of a single character, the full 24 characters, and
             // characters other than digits.
             p.TELc = {"", "1", k24, "0123456", "+39 02 1234", "", QByteArray(24, 'A')};
             p.TELcLen = {0, 1, 24, 7, 11, 0, 24};
         },
         [](const ParGPRS &p) {
             // The one-character number "1" comes back empty: the encoder sends it as an empty
             // number, so its length is 0 as well.
             const std::array<QByteArray, 7> t{"", "", k24, "0123456", "+39 02 1234", "", QByteArray(24, 'A')};
             EXPECT_EQ(p.TELc, t);
             EXPECT_EQ(p.TELcLen, (std::array<uint8_t, 7>{0, 0, 24, 7, 11, 0, 24}));
         }},
        {"TELc all empty", 0,
         [](AppState &st) { st.par.ParamSet.TELc = {}; st.par.ParamSet.TELcLen = {}; },
         [](const ParGPRS &p) {
             // Noise left text in all seven numbers, so this passes only if the decoder writes the
             // empty ones too.
             EXPECT_EQ(p.TELc, (std::array<QByteArray, 7>{}));
             EXPECT_EQ(p.TELcLen, (std::array<uint8_t, 7>{}));
         }},
        {"TELF", 1,
         [](AppState &st) {
             auto &p = st.par.ParamSet;
             // Numbers 1 to 4 have one flag each and number 5 has all four. With the bits 1, 2, 4
             // and 8 for data, SMS, voice and fax, the bytes are 1, 2, 4, 8 and 15.
             p.TELFDati = {true, false, false, false, true, true, true};
             p.TELFSms = {false, true, false, false, true, true, true};
             p.TELFFonia = {false, false, true, false, true, true, true};
             p.TELFFax = {false, false, false, true, true, true, true};
         },
         [](const ParGPRS &p) {
             // Numbers 6 and 7 keep what they had (noise: true).
             EXPECT_EQ(p.TELFDati, (std::array<bool, 7>{true, false, false, false, true, true, true}));
             EXPECT_EQ(p.TELFSms, (std::array<bool, 7>{false, true, false, false, true, true, true}));
             EXPECT_EQ(p.TELFFonia, (std::array<bool, 7>{false, false, true, false, true, true, true}));
             EXPECT_EQ(p.TELFFax, (std::array<bool, 7>{false, false, false, true, true, true, true}));
         }},
        {"PCD3 999999", 2, [](AppState &st) { st.par.ParamSet.PeriphCode = 999999; },
         [](const ParGPRS &p) { EXPECT_EQ(p.PeriphCode, 999999u); }},
        {"PCD3 0", 2, [](AppState &st) { st.par.ParamSet.PeriphCode = 0; },
         [](const ParGPRS &p) { EXPECT_EQ(p.PeriphCode, 0u); }},
        {"PCD3 top byte 12", 2, [](AppState &st) { st.par.ParamSet.PeriphCode = 0x0CFFFFFF; },
         [](const ParGPRS &p) { EXPECT_EQ(p.PeriphCode, 0x0CFFFFFFu); }},
        {"NETC 65535", 3, [](AppState &st) { st.par.ParamSet.CodiceNETC = 65535; },
         [](const ParGPRS &p) { EXPECT_EQ(p.CodiceNETC, 65535); }},
        {"NETC 0", 3, [](AppState &st) { st.par.ParamSet.CodiceNETC = 0; },
         [](const ParGPRS &p) { EXPECT_EQ(p.CodiceNETC, 0); }},
        {"CHAN 32 under ID2", 4,
         [](AppState &st) { st.par.ParamSet.Protocollo = 1; st.par.ParamSet.PeriphAddr = 32; },
         [](const ParGPRS &p) { EXPECT_EQ(p.PeriphAddr, 32); }},
        {"CHAN 0", 4, [](AppState &st) { st.par.ParamSet.PeriphAddr = 0; },
         [](const ParGPRS &p) { EXPECT_EQ(p.PeriphAddr, 0); }},
        {"TXNr always 3", 5, [](AppState &st) { st.par.ParamSet.TXNr = 9; },
         [](const ParGPRS &p) { EXPECT_EQ(p.TXNr, 3); }},
        {"ASTO 255", 6, [](AppState &st) { st.par.ParamSet.ASTO = 255; },
         [](const ParGPRS &p) { EXPECT_EQ(p.ASTO, 255); }},
        {"ASTO 0", 6, [](AppState &st) { st.par.ParamSet.ASTO = 0; },
         [](const ParGPRS &p) { EXPECT_EQ(p.ASTO, 0); }},
        {"RPTO 50", 7, [](AppState &st) { st.par.ParamSet.RPTO = 50; },
         [](const ParGPRS &p) { EXPECT_EQ(p.RPTO, 50); }},
        {"RPTO 100", 7, [](AppState &st) { st.par.ParamSet.RPTO = 100; },
         [](const ParGPRS &p) { EXPECT_EQ(p.RPTO, 100); }},
        {"DTTO three values", 8,
         [](AppState &st) {
             // This setting decides how many values the record holds: three with it, one without.
             // The one-value row below shows a read spreading that value over all three elements.
             st.par.ParamSet.AbilitaFw310 = true;
             // The second value is 720 + 32768 = 33488. It and 65535 have the top bit of a
             // two-byte field set, so a decoder that read them as signed would return negative
             // numbers.
             st.par.ParamSet.DTTO = {180, 2 * 360 + 0x8000, 65535};
         },
         [](const ParGPRS &p) { EXPECT_EQ(p.DTTO, (std::array<int32_t, 3>{180, 2 * 360 + 0x8000, 65535})); }},
        {"DTTO one value", 8,
         [](AppState &st) { st.par.ParamSet.AbilitaFw310 = false; st.par.ParamSet.DTTO = {300, 1, 2}; },
         [](const ParGPRS &p) { EXPECT_EQ(p.DTTO, (std::array<int32_t, 3>{300, 300, 300})); }},
        {"SYNT four values", 9,
         [](AppState &st) {
             // With this on the record holds four values. Without it a read gives the single value
             // to elements 0 to 2 and sets element 3 to 0, as the next row shows.
             st.par.ParamSet.AbilitaFw310 = true;
             st.par.ParamSet.SYNT = {0, 65535, 0, 2880};  // element 2 = 0: no copies
         },
         [](const ParGPRS &p) { EXPECT_EQ(p.SYNT, (std::array<int32_t, 4>{0, 65535, 0, 2880})); }},
        {"SYNT one value", 9,
         [](AppState &st) { st.par.ParamSet.AbilitaFw310 = false; st.par.ParamSet.SYNT = {240, 1, 2, 3}; },
         [](const ParGPRS &p) { EXPECT_EQ(p.SYNT, (std::array<int32_t, 4>{240, 240, 240, 0})); }},
        {"CLTR 255", 10, [](AppState &st) { st.par.ParamSet.CLTR = 255; },
         [](const ParGPRS &p) { EXPECT_EQ(p.CLTR, 255); }},
        {"CLTR 0", 10, [](AppState &st) { st.par.ParamSet.CLTR = 0; },
         [](const ParGPRS &p) { EXPECT_EQ(p.CLTR, 0); }},
        {"CLDL 60", 11, [](AppState &st) { st.par.ParamSet.CLDL = 60; },
         [](const ParGPRS &p) { EXPECT_EQ(p.CLDL, 60); }},
        {"CLDL 0", 11, [](AppState &st) { st.par.ParamSet.CLDL = 0; },
         [](const ParGPRS &p) { EXPECT_EQ(p.CLDL, 0); }},
        {"LFTO 3", 12, [](AppState &st) { st.par.ParamSet.LFTO = 3; },
         [](const ParGPRS &p) { EXPECT_EQ(p.LFTO, 3); }},
        {"LFTO 0", 12, [](AppState &st) { st.par.ParamSet.LFTO = 0; },
         [](const ParGPRS &p) { EXPECT_EQ(p.LFTO, 0); }},
        {"LFTO largest", 12, [](AppState &st) { st.par.ParamSet.LFTO = 1092; },
         [](const ParGPRS &p) { EXPECT_EQ(p.LFTO, 1092); }},
        {"INTP every type", 13,
         [](AppState &st) {
             auto &p = st.par.ParamSet;
             p.INTP = {0, 1, 2, 3, 4, 5, 6, 7};
             // Entry k is the number, counted from 1, of the input whose INTP value is 4 + k.
             // Input 5 has value 4, so entry 0 is 5; input 8 has value 7, so entry 3 is 8. The two
             // arrays must agree for the round trip to hold.
             p.INTPImpianto = {5, 6, 7, 8};
             p.INTPAn = {0, 3, 0, 3};
         },
         [](const ParGPRS &p) {
             EXPECT_EQ(p.INTP, (std::array<uint8_t, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
             EXPECT_EQ(p.INTPImpianto, (std::array<uint8_t, 4>{5, 6, 7, 8}));
             EXPECT_EQ(p.INTPAn, (std::array<uint8_t, 4>{0, 3, 0, 3}));
         }},
        {"INTP no plant input", 13,
         [](AppState &st) {
             auto &p = st.par.ParamSet;
             // 8 and 255 lie outside the types 0 to 7 and must come back as 3, like an input set
             // to 3.
             p.INTP = {3, 3, 8, 255, 3, 3, 3, 3};
             p.INTPImpianto = {0, 0, 0, 0};
             p.INTPAn = {3, 3, 3, 3};
         },
         [](const ParGPRS &p) {
             EXPECT_EQ(p.INTP, (std::array<uint8_t, 8>{3, 3, 3, 3, 3, 3, 3, 3}));
             // 0 means that no input belongs to the plant. Noise put 77 here, so the decoder has
             // to clear the entries even when it finds no plant input.
             EXPECT_EQ(p.INTPImpianto, (std::array<uint8_t, 4>{0, 0, 0, 0}));
         }},
        {"INTP LAN board", 13,
         [](AppState &st) { st.par.ParamSet.PerifericaLAN = true; st.par.ParamSet.INTPAn = {0, 0, 0, 0}; },
         [](const ParGPRS &p) { EXPECT_EQ(p.INTPAn, (std::array<uint8_t, 4>{3, 3, 3, 3})); }},
        {"INLO", 14, [](AppState &st) { st.par.ParamSet.INLO = {0, 10, 50, 100}; },
         [](const ParGPRS &p) { EXPECT_EQ(p.INLO, (std::array<uint8_t, 4>{0, 10, 50, 100})); }},
        {"INHI", 15, [](AppState &st) { st.par.ParamSet.INHI = {90, 100, 0, 1}; },
         [](const ParGPRS &p) { EXPECT_EQ(p.INHI, (std::array<uint8_t, 4>{90, 100, 0, 1})); }},
        {"INHY 100", 16, [](AppState &st) { st.par.ParamSet.INHY = 100; },
         [](const ParGPRS &p) { EXPECT_EQ(p.INHY, 100); }},
        {"INHY 0", 16, [](AppState &st) { st.par.ParamSet.INHY = 0; },
         [](const ParGPRS &p) { EXPECT_EQ(p.INHY, 0); }},
        {"INFL", 17,
         [](AppState &st) { st.par.ParamSet.INFL = {100, 2500, 200, 250, 1000, 110, 990, 2000, 1, 2, 3, 4}; },
         [](const ParGPRS &p) {
             // The last four elements are the analog inputs. The 1, 2, 3 and 4 put there never
             // reach the record, which carries 200 ms for each of them.
             EXPECT_EQ(p.INFL, (std::array<int32_t, 12>{100, 2500, 200, 250, 1000, 110, 990, 2000, 200, 200, 200, 200}));
         }},
        {"ISDL", 18, [](AppState &st) { st.par.ParamSet.ISDL = {0, 2, 1200, 65535}; },
         [](const ParGPRS &p) { EXPECT_EQ(p.ISDL, (std::array<int32_t, 4>{0, 2, 1200, 65535})); }},
        {"INDL", 19,
         [](AppState &st) { st.par.ParamSet.INDL = {0, 65000, 65535, 1, 2, 3, 4, 5, 6, 7, 8, 9}; },
         [](const ParGPRS &p) {
             // Inputs 9..12 travel but a read does not take them back.
             EXPECT_EQ(p.INDL, (std::array<int32_t, 12>{0, 65000, 65535, 1, 2, 3, 4, 5, 777, 777, 777, 777}));
         }},
        {"ACDL 0", 20, [](AppState &st) { st.par.ParamSet.ACDL = 0; },
         [](const ParGPRS &p) { EXPECT_EQ(p.ACDL, 0); }},
        {"ACDL 60", 20, [](AppState &st) { st.par.ParamSet.ACDL = 60; },
         [](const ParGPRS &p) { EXPECT_EQ(p.ACDL, 60); }},
        {"BTLO normal class", 21, [](AppState &st) { st.par.ParamSet.BTLO = 0; },
         [](const ParGPRS &p) { EXPECT_EQ(p.BTLO, 107); }},
        {"BTLO low class", 21, [](AppState &st) { st.link.LowBattClass = true; st.par.ParamSet.BTLO = 255; },
         [](const ParGPRS &p) { EXPECT_EQ(p.BTLO, 90); }},
        {"BTFL normal class", 22, [](AppState &st) { st.par.ParamSet.BTFL = 255; },
         [](const ParGPRS &p) { EXPECT_EQ(p.BTFL, 96); }},
        {"BTFL low class", 22, [](AppState &st) { st.link.LowBattClass = true; st.par.ParamSet.BTFL = 0; },
         [](const ParGPRS &p) { EXPECT_EQ(p.BTFL, 80); }},
        {"OUTM", 23,
         [](AppState &st) { st.par.ParamSet.OUTM = {true, false, true, true, false, false, true, false}; },
         [](const ParGPRS &p) {
             EXPECT_EQ(p.OUTM, (std::array<bool, 8>{true, false, true, true, false, false, true, false}));
         }},
        {"OUTT", 24,
         [](AppState &st) { st.par.ParamSet.OUTT = {200, 25000, 25500, 0, 100, 300, 1000, 12300}; },
         [](const ParGPRS &p) {
             // The record has one byte per output in steps of 100, so 25500 (255 steps) is the
             // largest time. These values are whole steps and survive;
             // CommittedValuesAreTheOnesSent shows the rounding of others.
             EXPECT_EQ(p.OUTT, (std::array<int32_t, 8>{200, 25000, 25500, 0, 100, 300, 1000, 12300}));
         }},
        {"OUSY one output", 25, [](AppState &st) { st.par.ParamSet.OUSY = {2, 0, 0, 0, 0, 0, 0, 0}; },
         [](const ParGPRS &p) { EXPECT_EQ(p.OUSY, (std::array<uint8_t, 8>{2, 0, 0, 0, 0, 0, 0, 0})); }},
        {"OUSY four plants", 25, [](AppState &st) { st.par.ParamSet.OUSY = {8, 7, 6, 5, 0, 0, 0, 0}; },
         [](const ParGPRS &p) { EXPECT_EQ(p.OUSY, (std::array<uint8_t, 8>{8, 7, 6, 5, 0, 0, 0, 0})); }},
        {"OUSY none", 25, [](AppState &st) { st.par.ParamSet.OUSY = {}; },
         [](const ParGPRS &p) { EXPECT_EQ(p.OUSY, (std::array<uint8_t, 8>{})); }},
    };
}

TEST(CodecsNumbers, RoundTripPerCode)
{
    // A new AppState per row keeps settings such as LowBattClass or Protocollo from leaking into
    // the next row.
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.name);
        AppState st;
        rt::Load(st);
        c.set(st);
        const QByteArray rec = rt::ArchiveRecord(st, c.N);
        // The header takes 8 bytes: four of code, then First, Count and a two-byte Len. Stopping
        // here keeps the accesses below inside the record.
        ASSERT_GE(rec.size(), 8);
        EXPECT_EQ(rec.left(4), QByteArray(CodecFor(c.N)->code, 4));
        // Only the low byte of Len is looked at. That is enough, since the longest record is TELc
        // with 7 numbers of 24 characters and a closing 0 each, 175 bytes. The cast keeps values
        // above 127 from turning negative.
        EXPECT_EQ(int(uint8_t(rec[6])) + 8, rec.size()) << "Len matches the data";

        // Must come after the record is built and before it is decoded. Without it the values to
        // program would still be in the set, and a decoder that wrote nothing would pass.
        Noise(st.par.ParamSet);
        // Set by hand so that the check after the walk proves that the decoder cleared it.
        st.par.ParamTable[c.N].Pending = true;
        ASSERT_TRUE(rt::WalkBlob(st, rec));
        EXPECT_FALSE(st.par.ParamTable[c.N].Pending);
        EXPECT_TRUE(st.rec.ParamReadOk[c.N]);
        c.check(st.par.ParamSet);
    }
}

TEST(CodecsNumbers, YrlpFollowsThePcClock)
{
    AppState st;
    rt::Load(st);
    // Taken from the same function as the expected byte, so the test holds in leap years and in
    // other years.
    const bool leap = IsLeapYear(st.link);
    // Both edits must give the same record, 0xFF in a leap year and 0x00 otherwise: what the user
    // entered has no influence.
    for (bool edited : {true, false}) {
        st.par.ParamSet.YRLP = edited;
        const QByteArray rec = rt::ArchiveRecord(st, ParIdx::YRLP);
        EXPECT_EQ(rec, rt::Record("YRLP", 0, 1, Bytes({leap ? 0xFF : 0x00})));
        // Building the record also puts the clock's value into the working set.
        EXPECT_EQ(st.par.ParamSet.YRLP, leap);
        // The opposite value is planted so that the decoder has to write the field for the last
        // check to pass.
        st.par.ParamSet.YRLP = !leap;
        ASSERT_TRUE(rt::WalkBlob(st, rec));
        EXPECT_EQ(st.par.ParamSet.YRLP, leap);
    }
}

TEST(CodecsNumbers, EveryPercentSurvives)
{
    // Percent values travel as bytes 0 to 255. There are more bytes than percents, so with
    // rounding in both directions no percent may shift after being written and read back.
    for (int t = 0; t <= 100; ++t)
        EXPECT_EQ(WireToPercent(PercentToWire(t)), t) << t;
    // The bytes follow t * 255 / 100 with halves rounded up: 10 gives 25.5 and goes as 26, 50
    // gives 127.5 and goes as 128.
    EXPECT_EQ(PercentToWire(10), 26);
    EXPECT_EQ(PercentToWire(50), 128);
    EXPECT_EQ(PercentToWire(90), 230);
    EXPECT_EQ(PercentToWire(100), 255);
    // Bytes that these percents do not produce must still read sensibly: 127 is 49.8 percent and
    // reads as 50, 254 is 99.6 percent and reads as 100.
    EXPECT_EQ(WireToPercent(127), 50);
    EXPECT_EQ(WireToPercent(254), 100);
}

// Exact bytes of records that are easy to get wrong.
TEST(CodecsNumbers, ExactBytes)
{
    AppState st;
    rt::Load(st);
    // A reference, so edits stay in force for the steps below. The TELF step, for instance, relies
    // on numbers 6 and 7 left empty by the TELc step.
    auto &p = st.par.ParamSet;

    // TELc: empty number 1, one-character number 2, seven digits in number 3.
    p.TELc = {"", "5", "1234567", "", "", "", ""};
    p.TELcLen = {0, 1, 7, 0, 0, 0, 0};
    // The data is seven digits plus seven closing zeros, 14 bytes; the size is given because the
    // literal contains zeros. The literal is split after the first two zeros, as "\01234567" would
    // begin with the octal escape \012 and lose digits.
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::TELc),
              rt::Record("TELc", 0, 7, QByteArray("\0\0" "1234567" "\0\0\0\0\0", 14)));

    // TELF: empty numbers 6 and 7 keep the request's 0xFF; a set one is voice (4).
    p.TELFDati = {true, false, false, false, true, false, false};
    p.TELFSms = {false, true, false, false, false, false, false};
    p.TELFFonia = {false, true, true, false, false, false, false};
    p.TELFFax = {false, false, false, false, true, false, false};
    // Data is 1, SMS 2, voice 4 and fax 8. Number 2 has SMS and voice, 2 + 4 = 6, and number 5 has
    // data and fax, 1 + 8 = 9.
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::TELF), rt::Record("TELF", 0, 7, Bytes({1, 6, 4, 0, 9, 0xFF, 0xFF})));
    // Only the text of number 6 changes, yet its TELF byte turns from 0xFF to 4: the TELF record
    // depends on TELc as well as on the flags.
    p.TELc[5] = "0612345";
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::TELF), rt::Record("TELF", 0, 7, Bytes({1, 6, 4, 0, 9, 4, 0xFF})));

    // Outputs: pulsed 4, steady 2.
    p.OUTM = {true, false, false, false, false, false, false, true};
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::OUTM), rt::Record("OUTM", 0, 8, Bytes({4, 2, 2, 2, 2, 2, 2, 4})));

    // ACDL 0 minutes goes as 5 s; 10 minutes as 600 s. LFTO index 3 as 180 s.
    p.ACDL = 0;
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::ACDL), rt::Record("ACDL", 0, 1, Bytes({0x05, 0x00})));
    p.ACDL = 10;
    // Two-byte values go low byte first: 600 is 0x0258, sent as 0x58, 0x02.
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::ACDL), rt::Record("ACDL", 0, 1, Bytes({0x58, 0x02})));
    p.LFTO = 3;
    // One index step is 60 s, so index 3 is 180 s, or 0xB4. The round trip table stops at 1092
    // because 1092 * 60 = 65520 still fits two bytes and 1093 * 60 = 65580 does not.
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::LFTO), rt::Record("LFTO", 0, 1, Bytes({0xB4, 0x00})));

    // INLO at First 8; INFL in 10 ms with 20 for the analog inputs.
    p.INLO = {10, 50, 90, 100};
    // First counts inputs from 0, so 8 addresses input 9, the first of the four analog inputs. The
    // data bytes are percents scaled to 255.
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::INLO), rt::Record("INLO", 8, 4, Bytes({26, 128, 230, 255})));
    p.INFL = {250, 200, 100, 2500, 200, 200, 200, 200, 999, 999, 999, 999};
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::INFL),
              rt::Record("INFL", 0, 12, Bytes({25, 20, 10, 250, 20, 20, 20, 20, 20, 20, 20, 20})));

    // Plant 2's input is input 3; plant 1's automatic output is output 2.
    p.INTP = {3, 3, 5, 0, 1, 2, 3, 3};
    p.INTPImpianto = {0, 3, 0, 0};
    p.INTPAn = {0, 3, 3, 0};
    // The first eight bytes come from INTP, where 3 goes as 0, 5 as 2, and 0, 1, 2 as 5, 6, 7. The
    // last four come from INTPAn, where 0 goes as 8 and 3 as 0.
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::INTP),
              rt::Record("INTP", 0, 12, Bytes({0, 0, 2, 5, 6, 7, 0, 0, 8, 0, 0, 8})));
    p.OUSY = {2, 0, 0, 0, 0, 0, 0, 0};
    // The record is the array turned round. In the set, the position is the plant and the value
    // its output; on the wire, the position is the output and the value its plant. Plant 1 with
    // output 2 therefore puts a 1 in the second byte.
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::OUSY), rt::Record("OUSY", 0, 8, Bytes({0, 1, 0, 0, 0, 0, 0, 0})));
    p.Protocollo = 1;  // no automatic outputs under ID2
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::OUSY), rt::Record("OUSY", 0, 8, QByteArray(8, '\0')));
    p.Protocollo = 0;

    // DTTO without 3.10 firmware: one value, Count 1.
    p.AbilitaFw310 = false;
    p.DTTO = {300, 7, 7};
    // 300 is 0x012C. The two sevens are not sent.
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::DTTO), rt::Record("DTTO", 0, 1, Bytes({0x2C, 0x01})));
}

// --- forcing rules (outside archive mode: the decision whether to send) ------------

struct Prog : ::testing::Test {
    // A member, so a test's successive calls act on one state, the way a programming session would
    // build on earlier steps.
    AppState st;
    void SetUp() override
    {
        rt::Load(st);
        // A Pending entry is not written, and a Modified one is sent without further reason.
        // Clearing both leaves the forcing rules and differences from the read copy as the only
        // grounds for a request.
        for (auto &e : st.par.ParamTable) {
            e.Pending = false;
            e.Modified = false;
        }
    }
    // Runs the build step for one record and tells whether a request was made. It does not commit:
    // ParamSetRead stays as it was, while ParamSet may be corrected and Modified cleared.
    bool Programs(int N)
    {
        // Starts as false so that a step which decides against a request and leaves the flag alone
        // is reported as not sent.
        bool sent = false;
        params::WriteParam(st, 400 + N, sent);
        return sent;
    }
};

TEST_F(Prog, PendingEntryIsNeverWritten)
{
    st.par.ParamTable[ParIdx::ASTO].Modified = true;
    // Pending stands until the record has been decoded. The entry is both Modified and Pending
    // here, and Pending must win.
    st.par.ParamTable[ParIdx::ASTO].Pending = true;
    EXPECT_FALSE(Programs(ParIdx::ASTO));
    st.par.ParamTable[ParIdx::ASTO].Pending = false;
    EXPECT_TRUE(Programs(ParIdx::ASTO));
    EXPECT_FALSE(st.par.ParamTable[ParIdx::ASTO].Modified) << "building the request clears it";
    // The first build cleared Modified and the value was not edited, so a second call finds
    // nothing to send.
    EXPECT_FALSE(Programs(ParIdx::ASTO));
}

TEST_F(Prog, ChanForcedToZeroUnderId3)
{
    st.par.ParamSet.PeriphAddr = 5;
    // Nothing is marked Modified; the address other than 0 is enough to cause the write.
    EXPECT_TRUE(Programs(ParIdx::CHAN));
    EXPECT_EQ(st.par.ParamSet.PeriphAddr, 0);
    st.par.ParamSet.Protocollo = 1;  // ID2 keeps its address
    // The build above set the address to 0, so the 5 has to be entered again to show that it is
    // now kept.
    st.par.ParamSet.PeriphAddr = 5;
    EXPECT_FALSE(Programs(ParIdx::CHAN));
    EXPECT_EQ(st.par.ParamSet.PeriphAddr, 5);
    st.par.ParamSet.Protocollo = 0;  // nor does a board outside ID3 mode
    // The forcing needs both conditions, Protocollo 0 and ModoID3. Either one missing leaves the
    // address as entered.
    st.ex.ModoID3 = false;
    EXPECT_FALSE(Programs(ParIdx::CHAN));
    EXPECT_EQ(st.par.ParamSet.PeriphAddr, 5);
}

TEST_F(Prog, TxnrWrittenAs3UntilTheBoardHas3)
{
    // The rule looks at the read copy: as long as it shows something other than 3, the request
    // goes out.
    st.par.ParamSetRead.TXNr = 2;
    st.par.ParamSet.TXNr = 2;
    EXPECT_TRUE(Programs(ParIdx::TXNr));
    EXPECT_EQ(st.par.ParamSet.TXNr, 3);
    // Programs does not commit, so the test enters the new board value itself.
    st.par.ParamSetRead.TXNr = 3;
    EXPECT_FALSE(Programs(ParIdx::TXNr));
}

TEST_F(Prog, RptoOutOfRangeBecomes60)
{
    // 30 and the 101 below lie outside the accepted range; 50 and 100 pass unchanged in the round
    // trip table. An out-of-range value is replaced in the set before the record is built, so 60
    // is what travels.
    st.par.ParamSetRead.RPTO = 30;
    st.par.ParamSet.RPTO = 30;
    EXPECT_TRUE(Programs(ParIdx::RPTO));
    EXPECT_EQ(st.par.ParamSet.RPTO, 60);
    st.par.ParamSetRead.RPTO = 60;
    EXPECT_FALSE(Programs(ParIdx::RPTO));
    st.par.ParamSet.RPTO = 101;
    EXPECT_TRUE(Programs(ParIdx::RPTO));
    EXPECT_EQ(st.par.ParamSet.RPTO, 60);
    st.par.ParamSet.RPTO = 80;  // differs from the read copy: sent unmarked
    EXPECT_TRUE(Programs(ParIdx::RPTO));
}

TEST_F(Prog, SyntCopiesElement2ToTheCarriersNotUsed)
{
    auto &p = st.par.ParamSet;
    p.AbilitaFw310 = true;
    p.SYNT = {1, 2, 240, 3};
    p.GPRS = false;
    p.WRKmLan = false;
    EXPECT_TRUE(Programs(ParIdx::SYNT));
    // With both carriers off, elements 0 and 1 take the 240 of element 2. Element 3 is not part of
    // the copying.
    EXPECT_EQ(p.SYNT, (std::array<int32_t, 4>{240, 240, 240, 3}));

    // Entered again because the build above overwrote elements 0 and 1.
    p.SYNT = {1, 2, 240, 3};
    p.GPRS = true;
    p.WRKmLan = true;
    EXPECT_TRUE(Programs(ParIdx::SYNT));
    EXPECT_EQ(p.SYNT, (std::array<int32_t, 4>{1, 2, 240, 3}));

    // A 0 in element 2 switches the rule off, so nothing is copied and no request is made,
    // although the other elements are not 0. Without 3.10 firmware the rule does not apply even
    // with 240 there.
    p.SYNT = {1, 2, 0, 3};
    EXPECT_FALSE(Programs(ParIdx::SYNT));
    p.AbilitaFw310 = false;
    p.SYNT = {1, 2, 240, 3};
    EXPECT_FALSE(Programs(ParIdx::SYNT));
}

TEST_F(Prog, BatteryThresholdsFollowTheClass)
{
    auto &p = st.par.ParamSet;
    p.BTLO = 104;  // the default as read from an older board
    p.BTFL = 90;
    EXPECT_TRUE(Programs(ParIdx::BTLO));
    EXPECT_TRUE(Programs(ParIdx::BTFL));
    EXPECT_EQ(p.BTLO, 107);
    EXPECT_EQ(p.BTFL, 96);
    // The first build put the class values into the set, so the rule is satisfied and no further
    // request follows.
    EXPECT_FALSE(Programs(ParIdx::BTLO));
    EXPECT_FALSE(Programs(ParIdx::BTFL));
    // Changing the class alone makes the stored 107 and 96 wrong, which forces another write with
    // 90 and 80.
    st.link.LowBattClass = true;
    EXPECT_TRUE(Programs(ParIdx::BTLO));
    EXPECT_TRUE(Programs(ParIdx::BTFL));
    EXPECT_EQ(p.BTLO, 90);
    EXPECT_EQ(p.BTFL, 80);
    EXPECT_FALSE(Programs(ParIdx::BTLO));
    // After the acknowledgement the read copy holds what the board got.
    bool sent = false;
    // The commit copies the working set, which holds the class values only because the build
    // stored them there.
    params::WriteParam(st, 500 + ParIdx::BTLO, sent);
    params::WriteParam(st, 500 + ParIdx::BTFL, sent);
    EXPECT_EQ(st.par.ParamSetRead.BTLO, 90);
    EXPECT_EQ(st.par.ParamSetRead.BTFL, 80);
}

TEST_F(Prog, OusyClearedUnderId2)
{
    st.par.ParamSet.OUSY = {2, 3, 0, 0, 0, 0, 0, 0};
    // Under ID3 the assignments are legal, and an edit that is not marked Modified does not go out
    // by itself.
    EXPECT_FALSE(Programs(ParIdx::OUSY));
    st.par.ParamSet.Protocollo = 1;
    EXPECT_TRUE(Programs(ParIdx::OUSY));
    // The set is cleared as well as the record, so the editor no longer shows outputs that the
    // board does not have assigned.
    EXPECT_EQ(st.par.ParamSet.OUSY, (std::array<uint8_t, 8>{}));
}

TEST_F(Prog, YrlpSentWhenItDiffersFromTheClock)
{
    const bool leap = IsLeapYear(st.link);
    st.par.ParamSet.YRLP = leap;
    EXPECT_FALSE(Programs(ParIdx::YRLP));
    st.par.ParamSet.YRLP = !leap;
    // The difference from the clock causes the write without a Modified mark, and the build
    // corrects the set.
    EXPECT_TRUE(Programs(ParIdx::YRLP));
    EXPECT_EQ(st.par.ParamSet.YRLP, leap);
}

TEST_F(Prog, CommitCopiesOnlyWhatTheRecordCarried)
{
    auto &p = st.par.ParamSet;
    p.TELc[0] = "0212345";
    p.TELcLen[0] = 7;
    // An edit that belongs to another record. Committing TELc must not make it look as if the
    // board had received it.
    p.ASTO = 44;
    bool sent = false;
    params::WriteParam(st, 500 + ParIdx::TELc, sent);
    EXPECT_FALSE(sent);
    EXPECT_EQ(st.par.ParamSetRead.TELc[0], "0212345");
    EXPECT_EQ(st.par.ParamSetRead.TELcLen[0], 0) << "lengths are not committed";
    EXPECT_NE(st.par.ParamSetRead.ASTO, 44);
}

// What a record cannot carry is not kept in the set either: after the commit
// the editor, the archive and the board hold the same values.
TEST_F(Prog, CommittedValuesAreTheOnesSent)
{
    auto &p = st.par.ParamSet;
    using A12 = std::array<int32_t, 12>;
    // Records with limited resolution cut values down to whole steps and stop at 255 steps. OUTT
    // in steps of 100 turns 250 into 200 and 30000 into 25500; INFL in steps of 10 turns 15 into
    // 10 and 3000 into 2550.
    const struct {
        int N;
        // Runs inside the loop, not when the table is built, and works on the fixture's set by
        // reference. What one row changes, such as AbilitaFw310, therefore stays for the rows
        // after it.
        std::function<void()> edit;
        std::function<void()> expect;
        // Compares only the field of the row, since the two sets may differ elsewhere.
        std::function<bool(const ParGPRS &, const ParGPRS &)> same;
    } cases[] = {
        {ParIdx::OUTT, [&] { p.OUTT = {250, 100, 0, 2590, 30000, 0, 0, 0}; },
         [&] { EXPECT_EQ(p.OUTT, (std::array<int32_t, 8>{200, 100, 0, 2500, 25500, 0, 0, 0})); },
         [](const ParGPRS &a, const ParGPRS &b) { return a.OUTT == b.OUTT; }},
        // The analog inputs always get 200 ms, whatever the set held.
        {ParIdx::INFL, [&] { p.INFL = A12{15, 20, 999, 3000, 0, 0, 0, 0, 999, 10, 200, 0}; },
         [&] { EXPECT_EQ(p.INFL, (A12{10, 20, 990, 2550, 0, 0, 0, 0, 200, 200, 200, 200})); },
         [](const ParGPRS &a, const ParGPRS &b) { return a.INFL == b.INFL; }},
        {ParIdx::DTTO, [&] { p.AbilitaFw310 = false; p.DTTO = {300, 7, 8}; },
         [&] { EXPECT_EQ(p.DTTO, (std::array<int32_t, 3>{300, 300, 300})); },
         [](const ParGPRS &a, const ParGPRS &b) { return a.DTTO == b.DTTO; }},
        {ParIdx::SYNT, [&] { p.AbilitaFw310 = false; p.SYNT = {120, 2, 3, 4}; },
         [&] { EXPECT_EQ(p.SYNT, (std::array<int32_t, 4>{120, 120, 120, 0})); },
         [](const ParGPRS &a, const ParGPRS &b) { return a.SYNT == b.SYNT; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.N);
        c.edit();
        // Marked so that the request is built whatever the read copy holds.
        st.par.ParamTable[size_t(c.N)].Modified = true;
        ASSERT_TRUE(Programs(c.N));
        // Checked before the commit: the build itself must already have reduced the set to what
        // the record can carry.
        c.expect();
        bool sent = false;
        params::WriteParam(st, 500 + c.N, sent);
        // Reading back the record of the set gives the committed values.
        const QByteArray rec = rt::ArchiveRecord(st, c.N);
        // A separate state, so the value compared at the end can only have come through the
        // record.
        AppState back;
        rt::Load(back);
        // The number of values in a DTTO or SYNT record depends on this setting, so the reader
        // must use the writer's.
        back.par.ParamSet.AbilitaFw310 = p.AbilitaFw310;
        ASSERT_TRUE(rt::WalkBlob(back, rec));
        EXPECT_TRUE(c.same(back.par.ParamSet, st.par.ParamSetRead));
    }
}

// PCD3: the request is addressed with the code as read, carries the new one,
// and after the acknowledgement the board is addressed with the new code.
TEST(CodecsNumbers, Pcd3AddressesWithTheOldCode)
{
    AppState st;
    rt::Load(st);
    st.par.ParamSetRead.PeriphCode = 123;
    st.par.ParamSet.PeriphCode = 456;
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::PCD3), rt::Record("PCD3", 0, 1, Bytes({0xC8, 0x01, 0, 0})));
    // Bytes 2 to 5 of the frame hold the board's code, low byte first. The buffer still contains
    // the request that ArchiveRecord has just built; 456 appears only in the record's data
    // (0x01C8).
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(st.link.TxBuf.data() + 2), 4), Bytes({123, 0, 0, 0}));
    bool sent = false;
    params::WriteParam(st, 500 + ParIdx::PCD3, sent);
    EXPECT_EQ(st.par.ParamSetRead.PeriphCode, 456u);
    // Built only to fill TxBuf with a new frame; the returned record is not needed.
    rt::ArchiveRecord(st, ParIdx::NETC);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(st.link.TxBuf.data() + 2), 4), Bytes({0xC8, 0x01, 0, 0}));
}

TEST(CodecsNumbers, Pcd3OverARawCodeWritesTheEnteredCode)
{
    AppState st;
    rt::Load(st);
    st.link.CodeIsRaw = true;
    // While CodeIsRaw is set, frames are addressed with these four bytes as they stand and not
    // with the number in ParamSetRead.
    st.link.RawCodeBytes = {0x11, 0x22, 0x33, 0x44};
    st.par.ParamSet.PeriphCode = 4711;
    // 4711 is 0x1267, so the data starts with 0x67, 0x12.
    EXPECT_EQ(rt::ArchiveRecord(st, ParIdx::PCD3), rt::Record("PCD3", 0, 1, Bytes({0x67, 0x12, 0, 0})));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(st.link.TxBuf.data() + 2), 4), Bytes({0x11, 0x22, 0x33, 0x44}));
    bool sent = false;
    params::WriteParam(st, 500 + ParIdx::PCD3, sent);
    // The commit ends raw addressing. If the flag stayed set, later frames would still carry the
    // old bytes, which the board no longer answers to.
    EXPECT_FALSE(st.link.CodeIsRaw);
    rt::ArchiveRecord(st, ParIdx::NETC);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(st.link.TxBuf.data() + 2), 4), Bytes({0x67, 0x12, 0, 0}));
}

TEST(CodecsNumbers, Pcd3Decoding)
{
    AppState st;
    rt::Load(st);
    // A known value that differs from the codes below, so a refused record that still wrote the
    // field would be noticed.
    st.par.ParamSet.PeriphCode = 5;
    // A code whose top byte is above 12 is refused.
    EXPECT_FALSE(rt::WalkReply(st, rt::Record("PCD3", 0, 1, Bytes({1, 0, 0, 13}))));
    EXPECT_EQ(st.par.ParamSet.PeriphCode, 5u);
    // 0x0F423F is 999999, low byte first.
    ASSERT_TRUE(rt::WalkReply(st, rt::Record("PCD3", 0, 1, Bytes({0x3F, 0x42, 0x0F, 0}))));
    EXPECT_EQ(st.par.ParamSet.PeriphCode, 999999u);
    EXPECT_EQ(st.ex.tbMyCode, "999999");
    // A reply whose frame carries a raw code: the code bytes are kept as they are.
    QByteArray frame("\x16\x00\x01\x02\x03\x0DR", 7);
    // The record starts at byte 7. Its own data, 9 + 9 * 256 = 2313, must not be taken: the last
    // check still finds 999999.
    frame += rt::Record("PCD3", 0, 1, Bytes({9, 9, 0, 0})) + QByteArray(5, '\0');
    std::memcpy(st.link.RxBuf.data(), frame.constData(), size_t(frame.size()));
    ASSERT_TRUE(params::ReadParamRecords(st, int(frame.size()), true));
    EXPECT_TRUE(st.link.CodeIsRaw);
    EXPECT_EQ(st.link.RawCodeBytes, (std::array<uint8_t, 4>{1, 2, 3, 0x0D}));
    EXPECT_EQ(st.ex.tbMyCode, "?????");
    EXPECT_EQ(st.par.ParamSet.PeriphCode, 999999u);
}

TEST(CodecsNumbers, ChanAbove32ReadsAs0AndIsMarked)
{
    AppState st;
    rt::Load(st);
    ASSERT_TRUE(rt::WalkReply(st, rt::Record("CHAN", 0, 1, Bytes({40}))));
    EXPECT_EQ(st.par.ParamSet.PeriphAddr, 0);
    // The mark makes the next programming send the corrected 0, so that the board does not keep
    // 40.
    EXPECT_TRUE(st.par.ParamTable[ParIdx::CHAN].Modified);
}

TEST(CodecsNumbers, DecodersRefuseWrongHeaders)
{
    struct Bad {
        const char *name;
        QByteArray rec;
    };
    // Each record is wrong in First or Len. The TELc length of 176 is one more than seven numbers
    // of 24 characters with a closing 0 each, 7 * 25 = 175.
    const Bad bad[] = {
        {"ASTO First 1", rt::Record("ASTO", 1, 1, Bytes({25}))},
        {"ASTO Len 2", rt::Record("ASTO", 0, 1, Bytes({25, 0}))},
        {"RPTO Len 1", rt::Record("RPTO", 0, 1, Bytes({60}))},
        {"DTTO Len 4", rt::Record("DTTO", 0, 2, Bytes({1, 0, 2, 0}))},
        {"SYNT Len 6", rt::Record("SYNT", 0, 3, Bytes({1, 0, 2, 0, 3, 0}))},
        {"INLO First 0", rt::Record("INLO", 0, 4, Bytes({1, 2, 3, 4}))},
        {"TELc Len 176", rt::Record("TELc", 0, 7, QByteArray(176, '\0'))},
        {"TELF Len 6", rt::Record("TELF", 0, 7, Bytes({1, 1, 1, 1, 1, 1}))},
        {"PCD3 Len 3", rt::Record("PCD3", 0, 1, Bytes({1, 2, 3}))},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.name);
        AppState st;
        rt::Load(st);
        const ParGPRS before = st.par.ParamSet;
        EXPECT_FALSE(rt::WalkBlob(st, b.rec));
        // Comparing the whole set also catches a decoder that writes some fields before it refuses
        // the record.
        EXPECT_EQ(st.par.ParamSet, before);
    }
    // The Count is not examined.
    AppState st;
    rt::Load(st);
    EXPECT_TRUE(rt::WalkBlob(st, rt::Record("ASTO", 0, 9, Bytes({33}))));
    EXPECT_EQ(st.par.ParamSet.ASTO, 33);
}

TEST(CodecsNumbers, GoFalseChangesNothing)
{
    AppState st;
    rt::Load(st);
    const QByteArray rec = rt::Record("ASTO", 0, 1, Bytes({33}));
    // Placed directly in the receive buffer because the decoder is called here without the walk.
    // The record starts at byte 0, so its data starts at 8, the position passed below.
    std::memcpy(st.link.RxBuf.data(), rec.constData(), size_t(rec.size()));
    st.link.RxLen = int(rec.size());
    const ParGPRS before = st.par.ParamSet;
    EXPECT_FALSE(params::ReadASTO(st, false, 8));
    EXPECT_EQ(st.par.ParamSet, before);
    EXPECT_TRUE(st.par.ParamTable[ParIdx::ASTO].Pending);
    // The same call with go true succeeds, which shows that the flag and not the buffer caused the
    // refusal.
    EXPECT_TRUE(params::ReadASTO(st, true, 8));
    EXPECT_EQ(st.par.ParamSet.ASTO, 33);
}

// The fields of entries 0..26 in which two sets differ; "other" when they
// differ anywhere else too.
std::set<std::string> Changed(const ParGPRS &a, const ParGPRS &b)
{
    std::set<std::string> d;
    // Becomes a copy of the first set with the listed fields taken from the second. Whatever still
    // differs at the end is a field the list below does not name.
    ParGPRS rest = a;
// The name put into the result is the field's own spelling, so the strings in the commit table
// must match it exactly.
#define F(x)                       \
    if (!(a.x == b.x))             \
        d.insert(#x);              \
    rest.x = b.x;
    // These are 33 fields, the number the commit test expects to differ after Noise. A field added
    // here changes that count.
    F(TELc) F(TELcLen) F(TELFDati) F(TELFSms) F(TELFFonia) F(TELFFax) F(PeriphCode) F(CodiceNETC)
    F(PeriphAddr) F(TXNr) F(ASTO) F(RPTO) F(DTTO) F(SYNT) F(CLTR) F(CLDL) F(LFTO) F(INTP) F(INTPAn)
    F(INTPImpianto) F(INLO) F(INHI) F(INHY) F(INFL) F(ISDL) F(INDL) F(ACDL) F(BTLO) F(BTFL) F(OUTM)
    F(OUTT) F(OUSY) F(YRLP)
#undef F
    if (!(rest == b))
        d.insert("other");
    return d;
}

// Each commit step copies exactly the fields its record carried, and nothing
// else: not the lengths of the numbers, not a neighbour's field.
TEST(CodecsNumbers, CommitStepsCopyTheFieldsTheRecordCarried)
{
    using S = std::set<std::string>;
    const struct {
        int N;
        // A set, because one record may fill several fields: TELF has four and INTP three.
        S fields;
    } rows[] = {
        {ParIdx::TELc, {"TELc"}},
        {ParIdx::TELF, {"TELFDati", "TELFSms", "TELFFonia", "TELFFax"}},
        {ParIdx::PCD3, {"PeriphCode"}},
        {ParIdx::NETC, {"CodiceNETC"}},
        {ParIdx::CHAN, {"PeriphAddr"}},
        {ParIdx::TXNr, {"TXNr"}},
        {ParIdx::ASTO, {"ASTO"}},
        {ParIdx::RPTO, {"RPTO"}},
        {ParIdx::DTTO, {"DTTO"}},
        {ParIdx::SYNT, {"SYNT"}},
        {ParIdx::CLTR, {"CLTR"}},
        {ParIdx::CLDL, {"CLDL"}},
        {ParIdx::LFTO, {"LFTO"}},
        {ParIdx::INTP, {"INTP", "INTPAn", "INTPImpianto"}},
        {ParIdx::INLO, {"INLO"}},
        {ParIdx::INHI, {"INHI"}},
        {ParIdx::INHY, {"INHY"}},
        {ParIdx::INFL, {"INFL"}},
        {ParIdx::ISDL, {"ISDL"}},
        {ParIdx::INDL, {"INDL"}},
        {ParIdx::ACDL, {"ACDL"}},
        {ParIdx::BTLO, {"BTLO"}},  // the class value sent (see the battery test)
        {ParIdx::BTFL, {"BTFL"}},
        {ParIdx::OUTM, {"OUTM"}},
        {ParIdx::OUTT, {"OUTT"}},
        {ParIdx::OUSY, {"OUSY"}},
        {ParIdx::YRLP, {"YRLP"}},
    };
    // One row for each record index from 0 to 26, so a record cannot be left out unnoticed.
    static_assert(std::size(rows) == 27);
    for (const auto &r : rows) {
        SCOPED_TRACE(CodecFor(r.N)->code);
        AppState st;
        rt::Load(st);
        Noise(st.par.ParamSet);
        // Noise sets OUTM to false and does not touch YRLP, so both could equal the read copy. A
        // field that is equal beforehand could be copied wrongly without showing.
        st.par.ParamSet.OUTM.fill(true);
        st.par.ParamSet.YRLP = !st.par.ParamSetRead.YRLP;
        ASSERT_EQ(Changed(st.par.ParamSetRead, st.par.ParamSet).size(), 33u) << "every field differs";
        const ParGPRS before = st.par.ParamSetRead;
        // Starts as true so that the commit step has to clear it itself.
        bool sent = true;
        params::WriteParam(st, 500 + r.N, sent);
        EXPECT_FALSE(sent);
        // Compares the read copy before and after the step, so a field copied too many shows as
        // well as one left out.
        EXPECT_EQ(Changed(before, st.par.ParamSetRead), r.fields);
        // The check above proves that the fields changed; this one proves that they now hold the
        // working set's values.
        for (const std::string &f : Changed(st.par.ParamSet, st.par.ParamSetRead))
            EXPECT_EQ(r.fields.count(f), 0u) << f << " not copied from the working set";
    }
}

// First, Count and Len of every record as the board expects them, and the
// decoder's header check against the same table: a wrong First or a Len one
// off is refused with the set unchanged; the go flag false changes nothing.
TEST(CodecsNumbers, HeadersFollowTheRecordTable)
{
    // DTTO and SYNT appear twice because their Count and Len depend on the firmware setting. The
    // Len of 7 for TELc is the case of seven empty numbers, which leaves only the closing zeros.
    const struct {
        int N;
        bool fw310;
        int first, count, len;
    } rows[] = {
        {ParIdx::TELc, false, 0, 7, 7},   {ParIdx::TELF, false, 0, 7, 7},   {ParIdx::PCD3, false, 0, 1, 4},
        {ParIdx::NETC, false, 0, 1, 2},   {ParIdx::CHAN, false, 0, 1, 1},   {ParIdx::TXNr, false, 0, 1, 1},
        {ParIdx::ASTO, false, 0, 1, 1},   {ParIdx::RPTO, false, 0, 1, 2},   {ParIdx::DTTO, false, 0, 1, 2},
        {ParIdx::DTTO, true, 0, 3, 6},    {ParIdx::SYNT, false, 0, 1, 2},   {ParIdx::SYNT, true, 0, 4, 8},
        {ParIdx::CLTR, false, 0, 1, 1},   {ParIdx::CLDL, false, 0, 1, 1},   {ParIdx::LFTO, false, 0, 1, 2},
        {ParIdx::INTP, false, 0, 12, 12}, {ParIdx::INLO, false, 8, 4, 4},   {ParIdx::INHI, false, 8, 4, 4},
        {ParIdx::INHY, false, 0, 1, 1},   {ParIdx::INFL, false, 0, 12, 12}, {ParIdx::ISDL, false, 0, 4, 8},
        {ParIdx::INDL, false, 0, 12, 24}, {ParIdx::ACDL, false, 0, 1, 2},   {ParIdx::BTLO, false, 0, 1, 1},
        {ParIdx::BTFL, false, 0, 1, 1},   {ParIdx::OUTM, false, 0, 8, 8},   {ParIdx::OUTT, false, 0, 8, 8},
        {ParIdx::OUSY, false, 0, 8, 8},   {ParIdx::YRLP, false, 0, 1, 1},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << CodecFor(r.N)->code << (r.fw310 ? " 3.10" : ""));
        AppState st;
        rt::Load(st);
        st.par.ParamSet.AbilitaFw310 = r.fw310;
        const QByteArray rec = rt::ArchiveRecord(st, r.N);
        ASSERT_EQ(rec.size(), 8 + r.len);
        EXPECT_EQ(rec.mid(4, 4), Bytes({r.first, r.count, r.len, 0}));

        // The PCD3 decoder accepts another First and extra data, but still refuses fewer than its
        // four bytes.
        const bool headerChecked = r.N != ParIdx::PCD3;
        // A TELc record varies in length with its numbers, so one byte more is accepted. One byte
        // less lacks a closing 0 for number 7 and is refused.
        const bool exact = r.N != ParIdx::TELc;
        QByteArray wrongFirst = rec;
        wrongFirst[4] = char(r.first + 1);
        // The first four bytes of the record serve as the code. Record derives Len from the data
        // it is given, so Len and data agree here and a refusal comes from the decoder's own
        // expected length.
        const QByteArray longer = rt::Record(rec.constData(), r.first, r.count, rec.mid(8) + Bytes({0}));
        const QByteArray shorter = rt::Record(rec.constData(), r.first, r.count, rec.mid(8, r.len - 1));
        // Taken after the record is built, because building may itself correct the set.
        const ParGPRS before = st.par.ParamSet;
        EXPECT_EQ(rt::WalkBlob(st, wrongFirst), !headerChecked);
        if (headerChecked) {
            EXPECT_EQ(st.par.ParamSet, before);
        }
        // An accepted record may have changed the set, so it is put back before the next attempt.
        st.par.ParamSet = before;
        EXPECT_EQ(rt::WalkBlob(st, longer), !exact || !headerChecked);
        st.par.ParamSet = before;
        // For records with one data byte this is the case of no data at all, with Len 0.
        EXPECT_FALSE(rt::WalkBlob(st, shorter));
        EXPECT_EQ(st.par.ParamSet, before);

        // The go flag: false returns at once, Pending stays set.
        std::memcpy(st.link.RxBuf.data(), rec.constData(), size_t(rec.size()));
        st.link.RxLen = int(rec.size());
        st.par.ParamTable[size_t(r.N)].Pending = true;
        EXPECT_FALSE(CodecFor(r.N)->decode(st, false, 8));
        EXPECT_EQ(st.par.ParamSet, before);
        EXPECT_TRUE(st.par.ParamTable[size_t(r.N)].Pending);
        // Run last on the unchanged record: it must succeed and clear Pending, which confirms that
        // the refusal above was due to the flag.
        EXPECT_TRUE(CodecFor(r.N)->decode(st, true, 8));
        EXPECT_FALSE(st.par.ParamTable[size_t(r.N)].Pending);
    }
}

// A number longer than 24 characters keeps its first 24; the next number
// starts after its closing 0.
TEST(CodecsNumbers, TelcLongNumberIsCutAt24)
{
    AppState st;
    rt::Load(st);
    // 30 digits, a closing 0, "22", its closing 0 and five more for the empty numbers: 39 bytes
    // with seven closing zeros, well within the 175 allowed for the record.
    const QByteArray data = QByteArray(30, '1') + '\0' + "22" + '\0' + QByteArray(5, '\0');
    ASSERT_TRUE(rt::WalkReply(st, rt::Record("TELc", 0, 7, data)));
    EXPECT_EQ(st.par.ParamSet.TELc[0], QByteArray(24, '1'));
    EXPECT_EQ(st.par.ParamSet.TELcLen[0], 24);
    // If the decoder went on right after the 24th character, this number would be the six digits
    // left over from the first.
    EXPECT_EQ(st.par.ParamSet.TELc[1], "22");
    EXPECT_EQ(st.par.ParamSet.TELcLen[1], 2);
    EXPECT_TRUE(st.par.ParamSet.TELc[2].isEmpty());
}

}  // namespace
