// Codecs of entries 28..54: round trips through the archive record and the
// walker, the bytes of the records that are easy to get wrong, the forcing
// rules, and malformed records.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <QDate>

#include "params/CodecSettings.h"
#include "params/Codecs.h"
#include "params/CodecsGsm.h"
#include "params/ParamTable.h"
#include "params/Records.h"
#include "AppState.h"

#include "CodecTestUtil.h"

namespace {

using namespace rt;

// Builds the input of RunRoundTrips, which encodes value i and walks it into a set holding value i
// + 1, the last one wrapping to the first. Neighbours, including last and first, must therefore
// differ in each field the record carries, or a decoder that writes nothing could pass. GPip, GPpt
// and CNTO appear twice because a flag of the set decides how many values their record holds.
std::vector<RoundTrip> GsmRoundTrips()
{
    // The flag does not travel in these records, so each value of a case sets it to the same
    // state. The setters capture this lambda by value because they are called after the function
    // has returned; a reference would dangle.
    auto id3 = [](ParGPRS &p, bool on) { p.AbilitaID3 = on; };
    return {
        {ParIdx::PINN, {[](ParGPRS &p) { p.PINN = "1234"; }, [](ParGPRS &p) { p.PINN = ""; },
                        [](ParGPRS &p) { p.PINN = "0000"; }, [](ParGPRS &p) { p.PINN = "9999"; }}},
        {ParIdx::IDNR, {[](ParGPRS &p) { p.Protocollo = 0; }, [](ParGPRS &p) { p.Protocollo = 1; }}},
        {ParIdx::GPap, {[](ParGPRS &p) { p.GPap = "internet"; }, [](ParGPRS &p) { p.GPap = ""; },
                        [](ParGPRS &p) { p.GPap = Chars(41); }, [](ParGPRS &p) { p.GPap = "x"; },
                        [](ParGPRS &p) { p.GPap = "ab"; }}},
        {ParIdx::GPip, {[=](ParGPRS &p) { id3(p, true); p.GPip = {"192.168.1.10", ""}; },
                        [=](ParGPRS &p) { id3(p, true); p.GPip = {Chars(40), "srv.example.it"}; },
                        [=](ParGPRS &p) { id3(p, true); p.GPip = {"", Chars(40, 'A')}; }}},
        {ParIdx::GPip, {[=](ParGPRS &p) { id3(p, false); p.GPip = {"10.0.0.1", ""}; },
                        [=](ParGPRS &p) { id3(p, false); p.GPip = {Chars(40), ""}; }}},
        {ParIdx::GPpt, {[=](ParGPRS &p) { id3(p, true); p.Porta[0] = "00080"; p.Porta[2] = "00000"; },
                        [=](ParGPRS &p) { id3(p, true); p.Porta[0] = "65535"; p.Porta[2] = "01234"; },
                        [=](ParGPRS &p) { id3(p, true); p.Porta[0] = "00000"; p.Porta[2] = "99999"; }}},
        {ParIdx::GPpt, {[=](ParGPRS &p) { id3(p, false); p.Porta[0] = "00080"; p.Porta[2] = ""; },
                        [=](ParGPRS &p) { id3(p, false); p.Porta[0] = "65535"; p.Porta[2] = ""; }}},
        {ParIdx::GPRS, {[](ParGPRS &p) { p.GPRS = true; }, [](ParGPRS &p) { p.GPRS = false; }}},
        {ParIdx::SMSn, {[](ParGPRS &p) { p.SMSn = 0; }, [](ParGPRS &p) { p.SMSn = 255; },
                        [](ParGPRS &p) { p.SMSn = 2; }}},
        {ParIdx::SMSt, {[](ParGPRS &p) { p.SMSt = 0; }, [](ParGPRS &p) { p.SMSt = 255; },
                        [](ParGPRS &p) { p.SMSt = 240; }}},
        {ParIdx::TCON, {[](ParGPRS &p) { p.ControlloTotale = {true, false, true, false}; },
                        [](ParGPRS &p) { p.ControlloTotale = {false, true, false, true}; },
                        [](ParGPRS &p) { p.ControlloTotale = {true, true, true, true}; },
                        [](ParGPRS &p) { p.ControlloTotale = {}; }}},
        {ParIdx::CNTO, {[](ParGPRS &p) { p.AbilitaFw310 = true; p.CNTO = {14, 0x8000 + 2 * 360, 60}; },
                        [](ParGPRS &p) { p.AbilitaFw310 = true; p.CNTO = {0, 65535, 7}; }}},
        {ParIdx::CNTO, {[](ParGPRS &p) { p.AbilitaFw310 = false; p.CNTO = {14, 14, 14}; },
                        [](ParGPRS &p) { p.AbilitaFw310 = false; p.CNTO = {65535, 65535, 65535}; }}},
        {ParIdx::INPL,
         {[](ParGPRS &p) {
              // INPL is sent only with Protocollo 0; with 1 the encoder clears it, as the forcing
              // test below shows, and nothing would be left to compare.
              p.Protocollo = 0;
              // Encoding finds a plant's input through INTPImpianto, counted from 1, while
              // decoding finds the plant of an input through INTP, where 4 to 7 stand for plants 1
              // to 4. Both arrays must describe the same wiring: plant 2 has input 3, so INTP[2]
              // is 5.
              p.INTP = {4, 0, 5, 0, 6, 7, 0, 0};
              p.INTPImpianto = {1, 3, 5, 6};
              p.INPL = {true, false, true, false};
          },
          [](ParGPRS &p) {
              // The wiring is repeated unchanged because the INPL record does not carry it; only
              // the four INPL flags are inverted.
              p.Protocollo = 0;
              p.INTP = {4, 0, 5, 0, 6, 7, 0, 0};
              p.INTPImpianto = {1, 3, 5, 6};
              p.INPL = {false, true, false, true};
          }}},
        {ParIdx::ISSW,
         {[](ParGPRS &p) {
              // The encoder sends bits 0 and 1 as ones whatever the set holds. With false here,
              // the walk would bring back true and the comparison with the expected set would
              // fail.
              p.ISSWBit0.fill(true);
              p.ISSWBit1.fill(true);
              p.TxFineMancato = {true, false, true, false};
              p.Rifasamento = {false, true, false, true};
          },
          [](ParGPRS &p) {
              p.ISSWBit0.fill(true);
              p.ISSWBit1.fill(true);
              p.TxFineMancato = {false, true, false, true};
              p.Rifasamento = {true, false, true, false};
          }}},
        {ParIdx::PERC, {[](ParGPRS &p) { p.PERC = 0; }, [](ParGPRS &p) { p.PERC = 65535; },
                        [](ParGPRS &p) { p.PERC = 4000; }}},
        {ParIdx::TPsm, {[](ParGPRS &p) { p.TPsm = true; }, [](ParGPRS &p) { p.TPsm = false; }}},
        {ParIdx::BTsm, {[](ParGPRS &p) { p.BTsm = true; }, [](ParGPRS &p) { p.BTsm = false; }}},
        {ParIdx::ACsm, {[](ParGPRS &p) { p.ACsm = true; }, [](ParGPRS &p) { p.ACsm = false; }}},
        {ParIdx::BTdl, {[](ParGPRS &p) { p.BTdl = 61; }, [](ParGPRS &p) { p.BTdl = 240; },
                        [](ParGPRS &p) { p.BTdl = 90; }}},
        {ParIdx::FWnt, {[](ParGPRS &p) { p.FWnt = {'G', 'L', 0x40, 0x12}; },
                        [](ParGPRS &p) { p.FWnt = {'0', '0', 0x10, 0xFF}; },
                        [](ParGPRS &p) { p.FWnt = {0, 0, 0, 0}; }}},
        {ParIdx::DPdl, {[](ParGPRS &p) { p.DPdl = 0; }, [](ParGPRS &p) { p.DPdl = 65535; },
                        [](ParGPRS &p) { p.DPdl = 220; }}},
        {ParIdx::GPls, {[](ParGPRS &p) { p.GPls = true; }, [](ParGPRS &p) { p.GPls = false; }}},
        {ParIdx::GPao, {[](ParGPRS &p) { p.GPao = true; }, [](ParGPRS &p) { p.GPao = false; }}},
        {ParIdx::JAMM, {[](ParGPRS &p) { p.JAMM = true; }, [](ParGPRS &p) { p.JAMM = false; }}},
        {ParIdx::MNPL, {[](ParGPRS &p) { p.MNPL = 0; }, [](ParGPRS &p) { p.MNPL = 127; },
                        [](ParGPRS &p) { p.MNPL = 75; }}},
        {ParIdx::DCMN, {[](ParGPRS &p) { p.DCMN = 0; }, [](ParGPRS &p) { p.DCMN = 255; },
                        [](ParGPRS &p) { p.DCMN = 3; }}},
        {ParIdx::CBST, {[](ParGPRS &p) { p.CBST = 0; }, [](ParGPRS &p) { p.CBST = 71; },
                        [](ParGPRS &p) { p.CBST = 255; }, [](ParGPRS &p) { p.CBST = 14; }}},
    };
}

TEST(CodecsGsmRoundTrip, EveryCodeWalksBackIntoTheFieldsItCarries)
{
    // TIME and VERS are missing from the list because they cannot meet its conditions: TIME
    // decodes into no field, and VERS leaves Pending set, while the round trip expects it cleared.
    // They have tests of their own below.
    RunRoundTrips(GsmRoundTrips());
}

TEST(CodecsGsmTable, EntriesFollowTheTableOrder)
{
    const auto gsm = CodecsGsm();
    // An ASSERT inside the helper only leaves the helper, so the macro is needed to end this test
    // as well. First index 28 with 27 entries covers 28 to 54.
    ASSERT_NO_FATAL_FAILURE(ExpectTableOrder(gsm, 28, 27));
    for (const CodecEntry &e : gsm)
        EXPECT_NE(e.decode, nullptr) << e.code;
}

// ---- exact bytes --------------------------------------------------------

TEST(CodecsGsmBytes, PortFieldRightAlignsWithLeadingZeros)
{
    // Contrasts two forms of the same ports. PortField pads to five characters, so "80" becomes
    // "00080". The archive record instead holds each text with its closing 0: three bytes for "80"
    // and one for the empty port, hence Len 4.
    CodecHarness h;
    h.set().AbilitaID3 = true;
    h.set().Porta[0] = "80";
    h.set().Porta[2] = "";
    // On the line each port is a field of five characters, right-aligned.
    EXPECT_EQ(params::CodecsGsmDetail::PortField("80"), (std::array<uint8_t, 5>{0x30, 0x30, 0x30, 0x38, 0x30}));
    EXPECT_EQ(params::CodecsGsmDetail::PortField(""), (std::array<uint8_t, 5>{0x30, 0x30, 0x30, 0x30, 0x30}));
    // A stored set keeps the texts as they stand, each up to its 0.
    EXPECT_EQ(h.encode(ParIdx::GPpt), Hdr("GPpt", 0, 2, 4) + Bytes({0x38, 0x30, 0x00, 0x00}));
}

TEST(CodecsGsmBytes, PortReadsBackWithItsLeadingZeros)
{
    CodecHarness h;
    h.set().AbilitaID3 = true;
    // The fields as the board sends them (and as earlier stored sets hold them).
    const QByteArray rec = Hdr("GPpt", 0, 2, 12) + Bytes({0x30, 0x30, 0x30, 0x38, 0x30, 0x00,
                                                          0x30, 0x30, 0x30, 0x30, 0x30, 0x00});
    // "x" and "y" are markers in the two ports that GPpt does not carry; they must come through
    // the walk untouched.
    h.set().Porta = {"1", "x", "2", "y"};
    ASSERT_TRUE(h.walk(rec));
    EXPECT_EQ(h.set().Porta, (std::array<QByteArray, 4>{"00080", "x", "00000", "y"}));
    // A stored set of this tool loads back as it was.
    h.set().Porta = {"80", "x", "", "y"};
    // Here the closing zeros stand at offsets 2 and 3, in the board's record above at 5 and 11.
    // Both must load, so the decoder has to split at the zeros and not at fixed positions.
    const QByteArray stored = h.encode(ParIdx::GPpt);
    h.set().Porta = {"1", "x", "2", "y"};
    ASSERT_TRUE(h.walk(stored));
    EXPECT_EQ(h.set().Porta, (std::array<QByteArray, 4>{"80", "x", "", "y"}));
}

TEST(CodecsGsmBytes, OneServerPortRecord)
{
    CodecHarness h;
    // Without this flag the record has Count 1 and ends after Porta[0]: four characters and the
    // closing 0 make Len 5.
    h.set().AbilitaID3 = false;
    h.set().Porta[0] = "1024";
    EXPECT_EQ(params::CodecsGsmDetail::PortField("1024"), (std::array<uint8_t, 5>{'0', '1', '0', '2', '4'}));
    EXPECT_EQ(h.encode(ParIdx::GPpt), Hdr("GPpt", 0, 1, 5) + QByteArray("1024", 4) + Bytes({0}));
}

TEST(CodecsGsmBytes, SixCharacterPortIsSentAndKeptAsItsFiveCharacterForm)
{
    CodecHarness h;
    h.set().AbilitaID3 = true;
    // Texts longer than five characters are cut to their last five: "065535" gives "65535" and
    // "0000443" gives "00443". The encoder writes the shortened text back into the set, so set and
    // record agree; shorter texts such as "80" are left as they are.
    h.set().Porta[0] = "065535";
    h.set().Porta[2] = "0000443";
    EXPECT_EQ(h.encode(ParIdx::GPpt),
              Hdr("GPpt", 0, 2, 12) + QByteArray("65535", 5) + Bytes({0}) + QByteArray("00443", 5) + Bytes({0}));
    EXPECT_EQ(h.set().Porta[0], "65535");
    EXPECT_EQ(h.set().Porta[2], "00443");
}

TEST(CodecsGsmBytes, TimeCarriesOneReadingOfTheClock)
{
    CodecHarness h;
    // A fixed time is handed to the encoder so that the record and PcDateTime can be compared with
    // exact values, and both must come from this one reading. The bytes are hour, minute, second,
    // weekday, day, month and year minus 2000.
    const QDateTime t(QDate(2025, 3, 2), QTime(9, 5, 7));  // a Sunday
    h.st.rec.ArchiveMode = true;
    h.st.par.ParamTable[ParIdx::TIME].Modified = true;
    ASSERT_TRUE(params::CodecsGsmDetail::EncodeTIMEAt(h.st, ParIdx::TIME, t));
    const QByteArray rec(reinterpret_cast<const char *>(h.st.rec.ArchiveBlob.data()), h.st.rec.ArchiveLen);
    EXPECT_EQ(rec, Hdr("TIME", 0, 1, 7) + Bytes({9, 5, 7, 0, 2, 3, 25}));
    EXPECT_EQ(h.st.link.PcDateTime, "02/03/2025 09:05:07");

    // Covers the other end of the weekday range, Saturday as 6 where the Sunday above gave 0, and
    // the year 2000, which is sent as 0.
    EXPECT_EQ(params::CodecsGsmDetail::TimeRecordBytes(QDateTime(QDate(2000, 12, 30), QTime(23, 59, 58))),
              (std::array<uint8_t, 7>{23, 59, 58, 6, 30, 12, 0}));
}

TEST(CodecsGsmBytes, TimeIsBuiltOnEveryCallAndCommitsNothing)
{
    CodecHarness h;
    // Both flags are cleared to show that the archive record does not depend on them.
    h.st.par.ParamTable[ParIdx::TIME].Modified = false;
    h.st.par.ParamTable[ParIdx::TIME].Pending = false;
    const QByteArray rec = h.encode(ParIdx::TIME);
    // Eight header bytes plus seven of data. The contents are not compared because this path reads
    // the real clock.
    ASSERT_EQ(rec.size(), 15);
    EXPECT_FALSE(h.st.link.PcDateTime.isEmpty());
    const ParGPRS before = h.st.par.ParamSetRead;
    bool sent = false;
    params::WriteParam(h.st, 500 + ParIdx::TIME, sent);
    EXPECT_TRUE(h.st.par.ParamSetRead == before);

    // Its decoder reads nothing and only ends the wait.
    h.st.par.ParamTable[ParIdx::TIME].Pending = true;
    const ParGPRS set = h.set();
    // The receive buffer is not filled here, since the decoder takes nothing from it; the go
    // argument alone decides the result and whether Pending is cleared.
    EXPECT_FALSE(params::ReadTIME(h.st, false, 15));
    EXPECT_TRUE(h.st.par.ParamTable[ParIdx::TIME].Pending);
    EXPECT_TRUE(params::ReadTIME(h.st, true, 15));
    EXPECT_FALSE(h.st.par.ParamTable[ParIdx::TIME].Pending);
    EXPECT_TRUE(h.set() == set);
}

TEST(CodecsGsmBytes, YesNoCodings)
{
    // One entry with its two setters and the byte expected for each. The codings differ from entry
    // to entry, for instance no is 0x55 for GPRS but 0x00 for GPls, and yes is 1 for TPsm but 2
    // for JAMM, so they cannot be swapped for a common helper value.
    struct Case {
        int N;
        Setter on, off;
        int onByte, offByte;
    };
    const Case cases[] = {
        {ParIdx::GPRS, [](ParGPRS &p) { p.GPRS = true; }, [](ParGPRS &p) { p.GPRS = false; }, 0xAA, 0x55},
        {ParIdx::IDNR, [](ParGPRS &p) { p.Protocollo = 1; }, [](ParGPRS &p) { p.Protocollo = 0; }, 0xAA, 0x55},
        {ParIdx::GPls, [](ParGPRS &p) { p.GPls = true; }, [](ParGPRS &p) { p.GPls = false; }, 0xAA, 0x00},
        {ParIdx::GPao, [](ParGPRS &p) { p.GPao = true; }, [](ParGPRS &p) { p.GPao = false; }, 0xAA, 0x00},
        {ParIdx::TPsm, [](ParGPRS &p) { p.TPsm = true; }, [](ParGPRS &p) { p.TPsm = false; }, 1, 0},
        {ParIdx::BTsm, [](ParGPRS &p) { p.BTsm = true; }, [](ParGPRS &p) { p.BTsm = false; }, 1, 0},
        {ParIdx::ACsm, [](ParGPRS &p) { p.ACsm = true; }, [](ParGPRS &p) { p.ACsm = false; }, 1, 0},
        {ParIdx::JAMM, [](ParGPRS &p) { p.JAMM = true; }, [](ParGPRS &p) { p.JAMM = false; }, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(CodecFor(c.N)->code);
        // A fresh harness per entry; on and off then run on the same one, so the second encoding
        // must replace the first.
        CodecHarness h;
        c.on(h.set());
        EXPECT_EQ(h.encode(c.N), Hdr(CodecFor(c.N)->code, 0, 1, 1) + Bytes({c.onByte}));
        c.off(h.set());
        EXPECT_EQ(h.encode(c.N), Hdr(CodecFor(c.N)->code, 0, 1, 1) + Bytes({c.offByte}));
    }

    CodecHarness h;
    // TCON has one byte per plant, 'T' for yes and 0xFF for no, in plant order.
    h.set().ControlloTotale = {true, false, true, false};
    EXPECT_EQ(h.encode(ParIdx::TCON), Hdr("TCON", 0, 4, 4) + Bytes({'T', 0xFF, 'T', 0xFF}));
}

TEST(CodecsGsmBytes, AnyByteButTheYesCodeReadsAsNo)
{
    // 0xAA codings: only 0xAA is yes. 1/0 and 2/0 codings: anything not 0 is yes.
    struct Case {
        bool (*read)(AppState &, bool, int);
        int byte;
        std::function<bool(const ParGPRS &)> field;
        bool expected;
    };
    const Case cases[] = {
        {params::ReadGPRS, 0x55, [](const ParGPRS &p) { return p.GPRS; }, false},
        {params::ReadGPRS, 0x01, [](const ParGPRS &p) { return p.GPRS; }, false},
        {params::ReadGPRS, 0xAA, [](const ParGPRS &p) { return p.GPRS; }, true},
        {params::ReadIDNR, 0x55, [](const ParGPRS &p) { return p.Protocollo == 1; }, false},
        {params::ReadIDNR, 0x01, [](const ParGPRS &p) { return p.Protocollo == 1; }, false},
        {params::ReadGPls, 0xFF, [](const ParGPRS &p) { return p.GPls; }, false},
        {params::ReadJAMM, 0x01, [](const ParGPRS &p) { return p.JAMM; }, true},
        {params::ReadTPsm, 0x80, [](const ParGPRS &p) { return p.TPsm; }, true},
    };
    for (const Case &c : cases) {
        CodecHarness h;
        // Each field starts as the opposite of the expected result, so a decoder that returns true
        // without writing anything is caught.
        h.set().GPRS = !c.expected;
        h.set().Protocollo = c.expected ? 0 : 1;
        h.set().GPls = !c.expected;
        h.set().JAMM = !c.expected;
        h.set().TPsm = !c.expected;
        // The code "XXXX" belongs to no entry. These decoders are called directly with the data
        // offset and accept it, so matching the code to its decoder is left to the caller.
        const int ofs = h.putRecord(Hdr("XXXX", 0, 1, 1), Bytes({c.byte}));
        ASSERT_TRUE(c.read(h.st, true, ofs));
        EXPECT_EQ(c.field(h.set()), c.expected) << c.byte;
    }
}

TEST(CodecsGsmBytes, PinIsFourCharactersOrNone)
{
    CodecHarness h;
    // Four digits and a closing 0 give Len 5; an empty PIN is sent as the single byte 0 with Len
    // 1.
    h.set().PINN = "1234";
    EXPECT_EQ(h.encode(ParIdx::PINN), Hdr("PINN", 0, 1, 5) + QByteArray("1234", 4) + Bytes({0}));
    h.set().PINN = "";
    EXPECT_EQ(h.encode(ParIdx::PINN), Hdr("PINN", 0, 1, 1) + Bytes({0}));
    // A PIN the board cannot take goes out as none, and the set says so.
    for (const char *bad : {"12", "12a4", "12345"}) {
        // The three texts fail for different reasons: too short, a letter among the digits, and
        // too long. None is cut or padded to fit; the field is emptied instead.
        h.set().PINN = bad;
        EXPECT_EQ(h.encode(ParIdx::PINN), Hdr("PINN", 0, 1, 1) + Bytes({0})) << bad;
        EXPECT_TRUE(h.set().PINN.isEmpty());
    }
    // A first byte 0 is no PIN whatever follows.
    h.set().PINN = "5555";
    int ofs = h.putRecord(Hdr("PINN", 0, 1, 5), Bytes({0, '1', '2', '3', 0}));
    EXPECT_TRUE(params::ReadPINN(h.st, true, ofs));
    EXPECT_TRUE(h.set().PINN.isEmpty());
}

TEST(CodecsGsmBytes, ServerAddressesAndCounts)
{
    CodecHarness h;
    h.set().AbilitaID3 = true;
    // The empty second address still takes its closing 0, so the length is 8 + 1 + 1 = 10.
    h.set().GPip = {"10.1.2.3", ""};
    EXPECT_EQ(h.encode(ParIdx::GPip), Hdr("GPip", 0, 2, 10) + QByteArray("10.1.2.3", 8) + Bytes({0, 0}));
    h.set().AbilitaID3 = false;
    // With one server the second address stays out of the record even if the set holds one: Len is
    // 9 and Count 1.
    h.set().GPip = {"10.1.2.3", "ignored"};
    EXPECT_EQ(h.encode(ParIdx::GPip), Hdr("GPip", 0, 1, 9) + QByteArray("10.1.2.3", 8) + Bytes({0}));

    h.set().AbilitaFw310 = true;
    // Values go out low byte first: 0x8000 + 720 is 0x82D0 and becomes D0 82. Without AbilitaFw310
    // only the first of the three is sent, so Len drops from 6 to 2.
    h.set().CNTO = {14, 0x8000 + 720, 60};
    EXPECT_EQ(h.encode(ParIdx::CNTO), Hdr("CNTO", 0, 3, 6) + Bytes({14, 0, 0xD0, 0x82, 60, 0}));
    h.set().AbilitaFw310 = false;
    EXPECT_EQ(h.encode(ParIdx::CNTO), Hdr("CNTO", 0, 1, 2) + Bytes({14, 0}));

    h.set().PERC = 4000;
    EXPECT_EQ(h.encode(ParIdx::PERC), Hdr("PERC", 0, 1, 2) + Bytes({0xA0, 0x0F}));
    h.set().GPap = "ab";
    EXPECT_EQ(h.encode(ParIdx::GPap), Hdr("GPap", 0, 1, 3) + Bytes({'a', 'b', 0}));
}

// ---- forcing rules ---------------------------------------------------------

TEST(CodecsGsmForcing, InplSendsThePlantInputsAndIsClearedUnderId2)
{
    CodecHarness h;
    // Input numbers count from 1 and 0 means none. Plant 2 has input 5, so its flag lands in byte
    // 4 as 0xFF. Plant 4 names input 9, beyond the eight bytes of the record, and its flag is left
    // out.
    h.set().INTPImpianto = {0, 5, 0, 9};
    h.set().INPL = {false, true, false, true};  // plant 4 has no valid input
    EXPECT_EQ(h.encode(ParIdx::INPL), Hdr("INPL", 0, 8, 8) + Bytes({0, 0, 0, 0, 0xFF, 0, 0, 0}));

    h.set().Protocollo = 1;
    // Both flags are cleared so that a true result in sent can only come from the forcing rule
    // itself.
    h.st.par.ParamTable[ParIdx::INPL].Modified = false;
    h.st.par.ParamTable[ParIdx::INPL].Pending = false;
    // Outside archive mode too the rule marks the entry, so it is sent.
    bool sent = false;
    params::WriteParam(h.st, 400 + ParIdx::INPL, sent);
    EXPECT_TRUE(sent);
    EXPECT_EQ(h.set().INPL, (std::array<bool, 4>{}));
    EXPECT_EQ(h.encode(ParIdx::INPL), Hdr("INPL", 0, 8, 8) + QByteArray(8, '\0'));
}

TEST(CodecsGsmForcing, IsswIsSentEveryRunWithBitsZeroAndOneSet)
{
    CodecHarness h;
    h.set().TxFineMancato.fill(true);
    h.set().Rifasamento.fill(true);
    // Set to false on purpose: the encoder must turn it back to true in the set as well as in the
    // record.
    h.set().ISSWBit0.fill(false);
    // 0x17 is binary 10111: bits 0 and 1 are forced, and bits 2 and 4 come from the two arrays
    // filled above. When those are cleared, 0x03 remains.
    EXPECT_EQ(h.encode(ParIdx::ISSW), Hdr("ISSW", 0, 4, 4) + Bytes({0x17, 0x17, 0x17, 0x17}));
    // What went out is what the set and its commit hold.
    EXPECT_EQ(h.set().ISSWBit0, (std::array<bool, 4>{true, true, true, true}));
    h.set().TxFineMancato.fill(false);
    h.set().Rifasamento.fill(false);
    EXPECT_EQ(h.encode(ParIdx::ISSW), Hdr("ISSW", 0, 4, 4) + Bytes({0x03, 0x03, 0x03, 0x03}));

    // With neither flag set, the entry still has to be sent, because ISSW goes out in every run.
    h.st.par.ParamTable[ParIdx::ISSW].Modified = false;
    h.st.par.ParamTable[ParIdx::ISSW].Pending = false;
    bool sent = false;
    params::WriteParam(h.st, 400 + ParIdx::ISSW, sent);
    EXPECT_TRUE(sent);
}

TEST(CodecsGsmForcing, BatteryCycleOutsideTheBoardRangeIsSentAndCommittedAs120)
{
    struct Case {
        int value, sent;
    };
    // The values surround both limits: 61 and 240 pass unchanged, while 60 and 241 become 120.
    for (const Case c : {Case{10, 120}, Case{30, 120}, Case{60, 120}, Case{61, 61}, Case{200, 200},
                         Case{240, 240}, Case{241, 120}}) {
        SCOPED_TRACE(c.value);
        CodecHarness h;
        h.set().BTdl = int16_t(c.value);
        // The flags are cleared before the call, so whether the entry is sent depends on the value
        // alone: 200 stays unmarked and is not sent, 241 is corrected to 120, marked and sent.
        h.st.par.ParamTable[ParIdx::BTdl].Pending = false;
        h.st.par.ParamTable[ParIdx::BTdl].Modified = false;
        // Outside archive mode: an out-of-range value marks the entry itself.
        bool sent = false;
        params::WriteParam(h.st, 400 + ParIdx::BTdl, sent);
        EXPECT_EQ(sent, c.sent != c.value);
        EXPECT_EQ(h.encode(ParIdx::BTdl), Hdr("BTdl", 0, 1, 1) + Bytes({c.sent}));
        EXPECT_EQ(h.set().BTdl, c.sent);
        // The commit runs after the correction and copies the corrected value. ParamSetRead thus
        // holds what was sent and not what was typed, and a later comparison finds no difference.
        params::WriteParam(h.st, 500 + ParIdx::BTdl, sent);
        EXPECT_EQ(h.st.par.ParamSetRead.BTdl, c.sent);
    }
}

TEST(CodecsGsmForcing, VersionOnlyGoesIntoTheArchive)
{
    CodecHarness h;
    // The record is four characters of text followed by the character '0', not a zero byte. A
    // shorter text is filled with blanks, so "3" becomes "3", three blanks and "0".
    h.set().VersioneFw = "4I22";
    EXPECT_EQ(h.encode(ParIdx::VERS), Hdr("VERS", 0, 1, 5) + QByteArray("4I220", 5));
    h.set().VersioneFw = "3";
    EXPECT_EQ(h.encode(ParIdx::VERS), Hdr("VERS", 0, 1, 5) + QByteArray("3   0", 5));

    // Even a modified entry is not sent outside archive mode. sent starts as true below, so
    // WriteParam has to write false itself.
    h.st.par.ParamTable[ParIdx::VERS].Modified = true;
    h.st.par.ParamTable[ParIdx::VERS].Pending = false;
    bool sent = true;
    params::WriteParam(h.st, 400 + ParIdx::VERS, sent);
    EXPECT_FALSE(sent);
}

TEST(CodecsGsmForcing, VersionReadsBackAndLeavesItsPendingFlag)
{
    CodecHarness h;
    h.set().VersioneFw = "3L05";
    const QByteArray rec = h.encode(ParIdx::VERS);
    // Emptied so that the text checked after the walk must come from the record; the trailing '0'
    // is not part of it.
    h.set().VersioneFw = "";
    h.st.par.ParamTable[ParIdx::VERS].Pending = true;
    ASSERT_TRUE(h.walk(rec));
    EXPECT_EQ(h.set().VersioneFw, "3L05");
    EXPECT_TRUE(h.set().PerifericaLAN);  // the walker derived the flags from it
    EXPECT_TRUE(h.st.par.ParamTable[ParIdx::VERS].Pending);
    // VERS does not look at go.
    h.set().VersioneFw = "";
    // A different version than before, so the result cannot be left over from the walk. With go
    // false this decoder still returns true and writes the field.
    const int ofs = h.putRecord(Hdr("VERS", 0, 1, 5), QByteArray("4I220", 5));
    EXPECT_TRUE(params::ReadVERS(h.st, false, ofs));
    EXPECT_EQ(h.set().VersioneFw, "4I22");
}

// ---- decoders on received records -----------------------------------------

TEST(CodecsGsmDecode, ReceivedValuesAsTheBoardSendsThem)
{
    CodecHarness h;
    // The top bit of the byte is dropped on reading: 0xC8 is 200, and 200 - 128 gives the expected
    // 72.
    int ofs = h.putRecord(Hdr("MNPL", 0, 1, 1), Bytes({0xC8}));
    ASSERT_TRUE(params::ReadMNPL(h.st, true, ofs));
    EXPECT_EQ(h.set().MNPL, 72);

    // CNTO of one value fills all three, whatever the flags say.
    h.set().AbilitaFw310 = true;
    ofs = h.putRecord(Hdr("CNTO", 0, 1, 2), Bytes({30, 0}));
    ASSERT_TRUE(params::ReadCNTO(h.st, true, ofs));
    EXPECT_EQ(h.set().CNTO, (std::array<int32_t, 3>{30, 30, 30}));
    // Counts of one and three are known forms, two is not. The record is refused as a whole and
    // the values read just before stay in place.
    ofs = h.putRecord(Hdr("CNTO", 0, 2, 4), Bytes({1, 0, 2, 0}));
    EXPECT_FALSE(params::ReadCNTO(h.st, true, ofs));
    EXPECT_EQ(h.set().CNTO, (std::array<int32_t, 3>{30, 30, 30}));

    // A GPap record of one character and its 0 keeps that character.
    ofs = h.putRecord(Hdr("GPap", 0, 1, 2), Bytes({'x', 0}));
    ASSERT_TRUE(params::ReadGPap(h.st, true, ofs));
    EXPECT_EQ(h.set().GPap, "x");
    ofs = h.putRecord(Hdr("GPap", 0, 1, 2), Bytes({0, 0}));
    ASSERT_TRUE(params::ReadGPap(h.st, true, ofs));
    EXPECT_EQ(h.set().GPap, "");

    // An address longer than 40 characters keeps 40, and the second address
    // still starts after the first one's 0.
    h.set().AbilitaID3 = true;
    // Len is 45 + 1 + 3 + 1 = 50. Although only 40 characters are kept, the decoder must go on to
    // the closing 0 at offset 45 to find where "a.b" starts.
    ofs = h.putRecord(Hdr("GPip", 0, 2, 50), Chars(45) + Bytes({0}) + QByteArray("a.b") + Bytes({0}));
    ASSERT_TRUE(params::ReadGPip(h.st, true, ofs));
    EXPECT_EQ(h.set().GPip[0], Chars(40));
    EXPECT_EQ(h.set().GPip[1], "a.b");
    // Without the second server the record carries one address, and the
    // second one the set held is cleared.
    h.set().AbilitaID3 = false;
    // Both flags start as false to show that decoding the addresses sets them to true, even for
    // the server that has no address.
    h.set().GPipNome = {false, false};
    ofs = h.putRecord(Hdr("GPip", 0, 1, 8), QByteArray("1.2.3.4") + Bytes({0}));
    ASSERT_TRUE(params::ReadGPip(h.st, true, ofs));
    EXPECT_EQ(h.set().GPip, (std::array<QByteArray, 2>{"1.2.3.4", ""}));
    EXPECT_EQ(h.set().GPipNome, (std::array<bool, 2>{true, true}));

    // INPL: the later of two inputs of one plant decides; other inputs ignored.
    h.set().INTP = {5, 0, 5, 1, 0, 0, 0, 0};
    h.set().INPL = {true, false, true, true};
    ofs = h.putRecord(Hdr("INPL", 0, 8, 8), Bytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(params::ReadINPL(h.st, true, ofs));
    EXPECT_EQ(h.set().INPL, (std::array<bool, 4>{true, true, true, true}));
}

TEST(CodecsGsmDecode, GoFalseChangesNothing)
{
    // Every decoder of these entries but VERS tests go first. Each record is
    // a good one, so a decoder that skipped the test would decode it.
    using Read = bool (*)(AppState &, bool, int);
    struct Case {
        Read read;
        // Data with zero bytes inside needs an explicit length, as a plain literal would end at
        // the first one. The GPpt texts are written as two adjacent literals because digits
        // directly after \0 would be read as part of the octal escape.
        QByteArray header, data;
    };
    const Case cases[] = {
        {params::ReadPINN, Hdr("PINN", 0, 1, 5), QByteArray("4321\0", 5)},
        {params::ReadIDNR, Hdr("IDNR", 0, 1, 1), Bytes({0xAA})},
        {params::ReadGPap, Hdr("GPap", 0, 1, 4), QByteArray("apn\0", 4)},
        {params::ReadGPip, Hdr("GPip", 0, 2, 4), QByteArray("a\0b\0", 4)},
        {params::ReadGPpt, Hdr("GPpt", 0, 2, 12), QByteArray("00001\0" "00002\0", 12)},
        {params::ReadGPRS, Hdr("GPRS", 0, 1, 1), Bytes({0x55})},
        {params::ReadSMSn, Hdr("SMSn", 0, 1, 1), Bytes({9})},
        {params::ReadSMSt, Hdr("SMSt", 0, 1, 1), Bytes({9})},
        {params::ReadTIME, Hdr("TIME", 0, 1, 7), Bytes({9, 5, 7, 0, 2, 3, 25})},
        {params::ReadTCON, Hdr("TCON", 0, 4, 4), QByteArray("TTTT", 4)},
        {params::ReadCNTO, Hdr("CNTO", 0, 1, 2), Bytes({33, 0})},
        {params::ReadINPL, Hdr("INPL", 0, 8, 8), QByteArray(8, '\0')},
        {params::ReadISSW, Hdr("ISSW", 0, 4, 4), QByteArray(4, '\0')},
        {params::ReadPERC, Hdr("PERC", 0, 1, 2), Bytes({1, 1})},
        {params::ReadTPsm, Hdr("TPsm", 0, 1, 1), Bytes({0})},
        {params::ReadBTsm, Hdr("BTsm", 0, 1, 1), Bytes({1})},
        {params::ReadACsm, Hdr("ACsm", 0, 1, 1), Bytes({0})},
        {params::ReadBTdl, Hdr("BTdl", 0, 1, 1), Bytes({200})},
        {params::ReadFWnt, Hdr("FWnt", 0, 1, 4), Bytes({'G', 'L', 1, 2})},
        {params::ReadDPdl, Hdr("DPdl", 0, 1, 2), Bytes({1, 1})},
        {params::ReadGPls, Hdr("GPls", 0, 1, 1), Bytes({0x00})},
        {params::ReadGPao, Hdr("GPao", 0, 1, 1), Bytes({0xAA})},
        {params::ReadJAMM, Hdr("JAMM", 0, 1, 1), Bytes({2})},
        {params::ReadMNPL, Hdr("MNPL", 0, 1, 1), Bytes({9})},
        {params::ReadDCMN, Hdr("DCMN", 0, 1, 1), Bytes({9})},
        {params::ReadCBST, Hdr("CBST", 0, 1, 1), Bytes({9})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header.left(4).constData());
        CodecHarness h;
        h.set().AbilitaID3 = true;
        // Gives each plant an input, 4 to 7 on inputs 1 to 4, so that the INPL record has flags to
        // write.
        h.set().INTP = {4, 5, 6, 7, 0, 0, 0, 0};
        const int idx = FindParam(h.st.par, c.header.left(4).constData());
        ASSERT_GE(idx, 0);
        // Pending is set by hand so that both outcomes are visible: it must survive the refused
        // call and be cleared by the accepted one.
        h.st.par.ParamTable[idx].Pending = true;
        const int ofs = h.putRecord(c.header, c.data);
        const ParGPRS before = h.set();
        EXPECT_FALSE(c.read(h.st, false, ofs));
        EXPECT_TRUE(h.set() == before) << Diff(h.set(), before);
        EXPECT_TRUE(h.st.par.ParamTable[idx].Pending);
        // The same record is now accepted. This proves that go caused the refusal above and not a
        // mistake in the test data.
        EXPECT_TRUE(c.read(h.st, true, ofs));
        EXPECT_FALSE(h.st.par.ParamTable[idx].Pending);
    }
}

// ---- malformed records -----------------------------------------------------

TEST(CodecsGsmMalformed, RecordsThatDoNotFitAreRefusedAndChangeNothing)
{
    struct Case {
        const char *what;
        bool (*read)(AppState &, bool, int);
        QByteArray header, data;
        // A given value sets the end of the received bytes. The data starts at 15, so 18 leaves
        // three bytes of data, fewer than the Len of 9 or 20 in the headers, and 14 ends before
        // the data begins.
        int rxLen;  // -1: the record ends the received bytes
    };
    const Case cases[] = {
        {"Len past the received bytes", params::ReadGPap, Hdr("GPap", 0, 1, 9), QByteArray("apn", 3), 18},
        {"Len past the received bytes", params::ReadFWnt, Hdr("FWnt", 0, 1, 4), Bytes({1, 2}), 17},
        {"Len past the received bytes", params::ReadGPip, Hdr("GPip", 0, 2, 20), QByteArray("1.2"), 18},
        {"data offset past the buffer", params::ReadSMSn, Hdr("SMSn", 0, 1, 1), Bytes({5}), 14},
        {"text with no closing 0", params::ReadGPap, Hdr("GPap", 0, 1, 3), QByteArray("apn", 3), -1},
        {"text with no closing 0", params::ReadGPip, Hdr("GPip", 0, 2, 6), QByteArray("1.2") + Bytes({0, 'a', 'b'}), -1},
        {"PIN shorter than four", params::ReadPINN, Hdr("PINN", 0, 1, 2), Bytes({'1', '2'}), -1},
        {"port with no closing 0", params::ReadGPpt, Hdr("GPpt", 0, 2, 12), QByteArray("000800000000", 12), -1},
        {"port record with First 1", params::ReadGPpt, Hdr("GPpt", 1, 2, 12), QByteArray("00080\0" "00000\0", 12), -1},
        {"port record too long", params::ReadGPpt, Hdr("GPpt", 0, 2, 13), QByteArray("00080\0" "00000\0\0", 13), -1},
        {"port record with no port", params::ReadGPpt, Hdr("GPpt", 0, 2, 0), QByteArray(), -1},
        {"wrong exact length", params::ReadTCON, Hdr("TCON", 0, 4, 3), Bytes({'T', 'T', 'T'}), -1},
        {"First not 0", params::ReadGPRS, Hdr("GPRS", 1, 1, 1), Bytes({0xAA}), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " " << c.header.left(4).constData());
        CodecHarness h;
        h.set().AbilitaID3 = true;
        // Four different texts, so that a decoder that writes one port and then refuses the record
        // would show up in the comparison.
        h.set().Porta = {"11111", "22222", "33333", "44444"};
        const int idx = FindParam(h.st.par, c.header.left(4).constData());
        const int ofs = h.putRecord(c.header, c.data, c.rxLen);
        const ParGPRS before = h.set();
        const bool modifiedBefore = idx >= 0 && h.st.par.ParamTable[idx].Modified;
        EXPECT_FALSE(c.read(h.st, true, ofs));
        EXPECT_TRUE(h.set() == before) << Diff(h.set(), before);
        if (idx >= 0) {
            // The harness left the entry awaiting a reply, and a refused record must not count as
            // that reply.
            EXPECT_TRUE(h.st.par.ParamTable[idx].Pending);
            EXPECT_EQ(h.st.par.ParamTable[idx].Modified, modifiedBefore);
        }
    }
}

TEST(CodecsGsmMalformed, ABadPortRecordFailsTheWalkInsteadOfEmptyingThePorts)
{
    CodecHarness h;
    h.set().AbilitaID3 = true;
    // The values differ from those in the bad record, 00081 against 00000 for the second port, so
    // a partial decode would be noticed.
    h.set().Porta = {"00080", "", "00081", ""};
    // GPpt with a bad First, then a good GPRS record.
    const QByteArray blob = Hdr("GPpt", 1, 2, 12) + QByteArray("00080\0" "00000\0", 12) +
                            Hdr("GPRS", 0, 1, 1) + Bytes({0x55});
    // One refused record makes the whole walk return false, even though a well-formed GPRS record
    // follows it.
    EXPECT_FALSE(h.walk(blob));
    EXPECT_EQ(h.set().Porta[0], "00080");
    EXPECT_EQ(h.set().Porta[2], "00081");
    // Besides the result of the walk, the entry itself must not be reported as read.
    EXPECT_FALSE(h.st.rec.ParamReadOk[ParIdx::GPpt]);
}

}  // namespace
