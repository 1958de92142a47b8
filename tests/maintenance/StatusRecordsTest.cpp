/*
 * Checks how the status records in a board's reply become label paints, and how the labels are
 * reset before a read. The helpers build a reply byte by byte, ShowStatus walks its records into a
 * StatusPaint, and a Board lays that paint over labels that start untouched. The tests then
 * compare the final looks, so they see both what was painted and what was left alone. Besides
 * single records they cover several in a row, the codes that end the walk, records without data
 * and replies cut short. The reset tests put the paints of ResetStatusLabels through the same
 * Board.
 */
#include <gtest/gtest.h>

#include <map>
#include <QByteArray>

#include "maintenance/StatusRecords.h"

using namespace maintenance;
namespace C = maintenance::StatusColor;
using L = maintenance::StatusLabel;

namespace {

// The labels of the window as the paints leave them; every label starts in a
// look no renderer ever gives, so an untouched label is seen as such.
struct Look {
    QString text = QStringLiteral("~");
    quint32 fore = 1;
    quint32 back = 2;
    // Compares all three members, so a label equals kUntouched only if neither its text nor either
    // colour was painted.
    bool operator==(const Look &) const = default;
};
const Look kUntouched{};

struct Board {
    std::map<std::pair<L, int>, Look> labels;
    void apply(const StatusPaint &p)
    {
        for (const LabelPaint &lp : p.labels) {
            // The first paint of a label creates its entry in the untouched look. Members a paint
            // leaves unset keep their value, so several paints can be applied in turn to one
            // Board.
            Look &l = labels[{lp.label, lp.index}];
            if (lp.text) l.text = *lp.text;
            if (lp.fore) l.fore = *lp.fore;
            if (lp.back) l.back = *lp.back;
        }
    }
    Look at(L l, int i) const
    {
        // Looks up without inserting, so labels.size() stays the number of labels painted, however
        // many were read.
        auto it = labels.find({l, i});
        return it == labels.end() ? kUntouched : it->second;
    }
};

// 0x16, address, code, letter; then the records, the closing 0 and a CRC.
QByteArray frame(const QByteArray &records)
{
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. These 7 bytes put the code of the first record at index 7.
    QByteArray f("\x16\x01\x00\x00\x04\xD2R", 7);
    f += records;
    f += QByteArray("\x00\xAA\xBB\xCC\xDD", 5);
    return f;
}

// Builds an 8-byte header and the data: four letters, a 0, the count, then the data size with its
// low byte first. BTst with the one data byte 1 gives the letters, then 00 01 01 00 and 01. In a
// frame the data of the first record thus starts at 7 + 8 = 15.
QByteArray record(const char *code, const QByteArray &data, uint8_t count = 0)
{
    QByteArray r(code, 4);
    r += char(0);
    // A count of 0 means "as many as the data bytes". ALst passes 1 beside its 4 data bytes, so
    // count and size differ there.
    r += char(count ? count : data.size());
    r += char(data.size() & 0xFF);
    r += char(data.size() >> 8);
    return r + data;
}

QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v) b += char(x);
    return b;
}

// A null text stands for "text not painted", and the background defaults to the untouched one, so
// a row also fails when a renderer paints a background it does not list.
Look look(const char *text, quint32 fore, quint32 back = kUntouched.back)
{
    return Look{text ? QString::fromUtf8(text) : kUntouched.text, fore, back};
}

struct Expect {
    L label;
    int index;
    Look look;
};

struct RecordCase {
    const char *name;
    const char *code;
    QByteArray data;
    std::vector<Expect> expect;
};

class RecordRender : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordRender, OneRecordReplyPaintsItsLabels)
{
    const RecordCase &c = GetParam();
    const QByteArray f = frame(record(c.code, c.data));
    Board b;
    b.apply(ShowStatus(QByteArrayView(f)));
    // Only the listed labels are compared; a label that must stay as it was has to be listed with
    // kUntouched.
    for (const Expect &e : c.expect) {
        const Look got = b.at(e.label, e.index);
        EXPECT_EQ(got.text, e.look.text) << c.name << " label " << int(e.label) << "/" << e.index;
        EXPECT_EQ(got.fore, e.look.fore) << c.name << " label " << int(e.label) << "/" << e.index;
        EXPECT_EQ(got.back, e.look.back) << c.name << " label " << int(e.label) << "/" << e.index;
    }
}

const quint32 U = kUntouched.fore;  // colour left as it was

// The rows pin down which bits count. In INst and OTst 255 is the active state and 254 is not,
// while BTst takes 1 and 255 alike. ACst uses its two low bits: 0xFC paints as 0. ANst ignores the
// top bit, so 0xA0 is LOW like 32, and 96, with both level bits set, is normal. ALst reads its
// first byte only: 5 is bits 0 and 2, so link and jammer alarm. SYst keeps the state in the low
// seven bits and the spontaneous mark in the top one; an unknown state paints the text colour
// alone.
INSTANTIATE_TEST_SUITE_P(
    Extremes, RecordRender,
    ::testing::Values(
        RecordCase{"INst", "INst", bytes({0, 1, 254, 255, 128, 127, 255, 0}),
                   {{L::lblINP, 0, look("Chiuso", C::Normal)}, {L::lblINP, 2, look("Chiuso", C::Normal)},
                    {L::lblINP, 3, look("Aperto", C::Alarm)}, {L::lblINP, 6, look("Aperto", C::Alarm)},
                    {L::lblINP, 7, look("Chiuso", C::Normal)}}},
        RecordCase{"OTst", "OTst", bytes({255, 254, 0, 0, 0, 0, 0, 255}),
                   {{L::lblOUT, 0, look("Chiusa", C::Alarm)}, {L::lblOUT, 1, look("Aperta", C::Normal)},
                    {L::lblOUT, 7, look("Chiusa", C::Alarm)}}},
        RecordCase{"TOTc", "TOTc", bytes({255, 254, 0, 1}),
                   {{L::lablCONTROL, 0, look("Totale", C::Alarm)}, {L::lablCONTROL, 1, look("Normale", C::Normal)},
                    {L::lablCONTROL, 3, look("Normale", C::Normal)}}},
        RecordCase{"BTst low", "BTst", bytes({1}), {{L::lblDia, 1, look("Batteria scarica", C::Alarm)}}},
        RecordCase{"BTst 255", "BTst", bytes({255}), {{L::lblDia, 1, look("Batteria scarica", C::Alarm)}}},
        RecordCase{"BTst ok", "BTst", bytes({0}),
                   {{L::lblDia, 1, look("Batteria regolare", C::Normal)}, {L::lblDia, 0, kUntouched}}},
        RecordCase{"TPst open", "TPst", bytes({255}), {{L::lblDia, 2, look("Tamper aperto", C::Alarm)}}},
        RecordCase{"TPst closed", "TPst", bytes({0}), {{L::lblDia, 2, look("Tamper chiuso", C::Normal)}}},
        RecordCase{"SNst asks", "SNst", bytes({1}), {{L::lblDia, 3, look("Richiesta TIME!", C::Alarm)}}},
        RecordCase{"SNst ok", "SNst", bytes({0}), {{L::lblDia, 3, look("Orologio OK", C::Normal)}}},
        RecordCase{"ACst 0", "ACst", bytes({0}),
                   {{L::lblDia, 0, look("Filtro: Rete OK", C::Normal)}, {L::lblDia, 4, look("Manca rete", C::Alarm)}}},
        RecordCase{"ACst 3", "ACst", bytes({3}),
                   {{L::lblDia, 0, look("Filtro: Rete NOK", C::Alarm)},
                    {L::lblDia, 4, look("Presenza rete", C::Normal)}}},
        RecordCase{"ACst high bits only", "ACst", bytes({0xFC}),
                   {{L::lblDia, 0, look("Filtro: Rete OK", C::Normal)}, {L::lblDia, 4, look("Manca rete", C::Alarm)}}},
        RecordCase{"ANlv", "ANlv", bytes({0, 37, 255, 9}),
                   {{L::lblPesi, 0, look("0", U)}, {L::lblPesi, 1, look("37", U)}, {L::lblPesi, 2, look("255", U)},
                    {L::lblPesi, 3, look("9", U)}}},
        RecordCase{"ANst", "ANst", bytes({32, 64, 0xA0, 0xC0}),
                   {{L::lblSoglia, 0, look("LOW", C::Alarm)}, {L::lblSoglia, 1, look("HIGH", C::Alarm)},
                    {L::lblSoglia, 2, look("LOW", C::Alarm)}, {L::lblSoglia, 3, look("HIGH", C::Alarm)}}},
        RecordCase{"ANst normal", "ANst", bytes({0, 0x7F, 0x80, 96}),
                   {{L::lblSoglia, 0, look("Norm", C::MenuText)}, {L::lblSoglia, 1, look("Norm", C::MenuText)},
                    {L::lblSoglia, 2, look("Norm", C::MenuText)}, {L::lblSoglia, 3, look("Norm", C::MenuText)}}},
        RecordCase{"ALst 5", "ALst", bytes({5, 0xFF, 0xFF, 0xFF}),
                   {{L::labelLink, 0, look(nullptr, U, C::IndicatorAlarm)},
                    {L::labelRegistrato, 0, look(nullptr, U, C::IndicatorOk)},
                    {L::labelJammer, 0, look(nullptr, U, C::IndicatorAlarm)}}},
        // Bit 0 the LAN, bit 1 the registration, bit 2 the jammer.
        RecordCase{"ALst 6", "ALst", bytes({6, 0, 0, 0}),
                   {{L::labelLink, 0, look(nullptr, U, C::IndicatorOk)},
                    {L::labelRegistrato, 0, look(nullptr, U, C::IndicatorAlarm)},
                    {L::labelJammer, 0, look(nullptr, U, C::IndicatorAlarm)}}},
        RecordCase{"ALst 1", "ALst", bytes({1, 0, 0, 0}),
                   {{L::labelLink, 0, look(nullptr, U, C::IndicatorAlarm)},
                    {L::labelRegistrato, 0, look(nullptr, U, C::IndicatorOk)},
                    {L::labelJammer, 0, look(nullptr, U, C::IndicatorOk)}}},
        RecordCase{"ALst high bits", "ALst", bytes({0xF8, 7, 7, 7}),
                   {{L::labelLink, 0, look(nullptr, U, C::IndicatorOk)},
                    {L::labelRegistrato, 0, look(nullptr, U, C::IndicatorOk)},
                    {L::labelJammer, 0, look(nullptr, U, C::IndicatorOk)}}},
        RecordCase{"SYst states", "SYst", bytes({0, 1, 2, 3}),
                   {{L::lblIMP, 0, look("Disinserito regolare", C::PlantText, C::PlantOk)},
                    {L::lblIMP, 1, look("ANTICIPATO DISINSERIMENTO!", C::White, C::Alarm)},
                    {L::lblIMP, 2, look("MANCATO INSERIMENTO!", C::White, C::Alarm)},
                    {L::lblIMP, 3, look("Inserito regolare", C::PlantText, C::PlantOk)},
                    {L::lablEVENTI, 0, kUntouched}}},
        RecordCase{"SYst spontaneous", "SYst", bytes({0x80, 0x81, 0x82, 0x83}),
                   {{L::lblIMP, 0, look("Disinserito regolare", C::PlantText, C::PlantSpont)},
                    {L::lblIMP, 1, look("ANTICIPATO DISINSERIMENTO!", C::PlantText, C::PlantSpont)},
                    {L::lblIMP, 2, look("MANCATO INSERIMENTO!", C::PlantText, C::PlantSpont)},
                    {L::lblIMP, 3, look("Inserito regolare", C::PlantText, C::PlantSpont)},
                    {L::lablEVENTI, 0, look("SPONTANEA IMPIANTI!", U)}}},
        RecordCase{"SYst unknown states", "SYst", bytes({4, 5, 0x7F, 0xFF}),
                   {{L::lblIMP, 0, look(nullptr, C::PlantText)}, {L::lblIMP, 1, look(nullptr, C::PlantText)},
                    {L::lblIMP, 2, look(nullptr, C::PlantText)}, {L::lblIMP, 3, look(nullptr, C::PlantText)},
                    {L::lablEVENTI, 0, look("SPONTANEA IMPIANTI!", U)}}}),
    [](const auto &tp) {
        // GoogleTest takes only letters, digits and underscores in these names, and they must be
        // unique: "BTst low" becomes "BTst_low", so two rows must not differ in punctuation alone.
        std::string n = tp.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(StatusWalk, SpontaneousPlantStartsTheBlinkAndKeepsTheStates)
{
    // Two plants carry the top bit. The stored states come without it: 0x81 gives 1 and 0xFF gives
    // 0x7F, a state that has no text but is kept all the same.
    const QByteArray f = frame(record("SYst", bytes({0x81, 3, 0xFF, 0})));
    const StatusPaint p = ShowStatus(QByteArrayView(f));
    EXPECT_TRUE(p.startTimerEventi);
    // Has to be an ASSERT, as the next line dereferences the optional.
    ASSERT_TRUE(p.StatoImpianti.has_value());
    EXPECT_EQ(*p.StatoImpianti, (std::array<uint8_t, 4>{1, 3, 0x7F, 0}));

    const QByteArray quiet = frame(record("SYst", bytes({0, 1, 2, 3})));
    // Without a top bit in any plant the blink is not started, yet the four states are still
    // handed over.
    const StatusPaint q = ShowStatus(QByteArrayView(quiet));
    EXPECT_FALSE(q.startTimerEventi);
    EXPECT_EQ(*q.StatoImpianti, (std::array<uint8_t, 4>{0, 1, 2, 3}));
}

TEST(StatusWalk, StopsAtTimeAndAtAnyCodeItDoesNotRender)
{
    // The INst after TIME (or after a lower-case code) is never reached.
    for (const char *stop : {"TIME", "VERS", "inst", "XXXX"}) {
        // The stopping record has a complete header and 7 data bytes, so its size would allow
        // stepping over it; the walk must end there because of the code. "inst" shows that upper
        // and lower case are told apart.
        const QByteArray f = frame(record("SYst", bytes({0, 0, 0, 0})) + record(stop, QByteArray(7, '\x01')) +
                                   record("INst", QByteArray(8, '\xFF')));
        Board b;
        b.apply(ShowStatus(QByteArrayView(f)));
        // The record before the stop keeps its paint: stopping does not discard what was already
        // rendered.
        EXPECT_EQ(b.at(L::lblIMP, 0).text, "Disinserito regolare") << stop;
        EXPECT_EQ(b.at(L::lblINP, 0), kUntouched) << stop;
    }
}

TEST(StatusWalk, MultiStatusReplyRendersEveryRecordInTurn)
{
    // Data sizes of 8, 1 and 4 bytes follow one another, so one wrong step would misplace every
    // record after it. The checks mostly take the last label of a record, which also shows that
    // its data was read to the end.
    QByteArray recs = record("INst", QByteArray(8, '\xFF')) + record("BTst", bytes({1})) + record("ACst", bytes({2})) +
                      record("SNst", bytes({0})) + record("TPst", bytes({1})) + record("SYst", bytes({3, 3, 3, 3})) +
                      record("ANlv", bytes({10, 20, 30, 40})) + record("ANst", bytes({0, 32, 64, 0})) +
                      record("OTst", QByteArray(8, '\0')) + record("TOTc", bytes({0, 0, 0, 255})) +
                      record("ALst", bytes({2, 0, 0, 0}), 1);
    const QByteArray f = frame(recs);
    Board b;
    b.apply(ShowStatus(QByteArrayView(f)));
    EXPECT_EQ(b.at(L::lblINP, 7).text, "Aperto");
    EXPECT_EQ(b.at(L::lblDia, 1).text, "Batteria scarica");
    // ACst is 2 here: bit 1 alone is enough for the mains to be shown as present.
    EXPECT_EQ(b.at(L::lblDia, 4).text, "Presenza rete");
    EXPECT_EQ(b.at(L::lblDia, 3).text, "Orologio OK");
    EXPECT_EQ(b.at(L::lblDia, 2).text, "Tamper aperto");
    EXPECT_EQ(b.at(L::lblIMP, 3).text, "Inserito regolare");
    EXPECT_EQ(b.at(L::lblPesi, 3).text, "40");
    EXPECT_EQ(b.at(L::lblSoglia, 2).text, "HIGH");
    EXPECT_EQ(b.at(L::lblOUT, 0).text, "Aperta");
    EXPECT_EQ(b.at(L::lablCONTROL, 3).text, "Totale");
    // ALst is 2, only bit 1, so the registration is in alarm while the link stays well.
    EXPECT_EQ(b.at(L::labelRegistrato, 0).back, C::IndicatorAlarm);
    EXPECT_EQ(b.at(L::labelLink, 0).back, C::IndicatorOk);
}

TEST(StatusWalk, RecordWithoutDataShowsNoStateAndTheWalkGoesOn)
{
    // A board without connection diagnostics answers ALst with no data (the
    // 140-byte general status): its indicators keep their reset look, not the
    // "all well" that the end byte and CRC read as data would give. A record
    // with no data in the middle does not shift the records after it.
    const QByteArray noAl = frame(record("BTst", bytes({1})) + record("ALst", QByteArray(), 1));
    // The empty INst takes just its 8 header bytes, from index 7 to 14, so TPst starts at 15.
    // Taking 8 data bytes regardless would swallow the TPst header and paint inputs from it.
    const QByteArray noIn = frame(record("INst", QByteArray()) + record("TPst", bytes({1})));
    Board b;
    b.apply(ShowStatus(QByteArrayView(noAl)));
    b.apply(ShowStatus(QByteArrayView(noIn)));
    EXPECT_EQ(b.at(L::lblDia, 1).text, "Batteria scarica");
    for (L l : {L::labelLink, L::labelRegistrato, L::labelJammer})
        EXPECT_EQ(b.at(l, 0), kUntouched);
    EXPECT_EQ(b.at(L::lblINP, 0), kUntouched);
    EXPECT_EQ(b.at(L::lblDia, 2).text, "Tamper aperto");
}

TEST(StatusWalk, RecordStartMustLieBeforeTheEnd)
{
    // 7 + 7 bytes: no complete record start.
    QByteArray f("\x16\x01\x00\x00\x04\xD2R" "BTst\x00\x01\x01", 14);
    // A record header needs 8 bytes; here the high byte of the data size is missing, so the size
    // cannot be known and nothing is painted.
    EXPECT_TRUE(ShowStatus(QByteArrayView(f)).labels.empty());
    EXPECT_TRUE(ShowStatus(QByteArrayView()).labels.empty());
}

TEST(StatusWalk, ARecordCutShortIsRefusedNotReadPast)
{
    // The frame ends three bytes into the INst data: the BTst before it is
    // shown, the INst is not, and nothing beyond the given bytes is read.
    QByteArray whole = QByteArray("\x16\x01\x00\x00\x04\xD2R", 7) + record("BTst", bytes({1})) +
                       record("INst", QByteArray(8, '\xFF'));
    // The reply is 7 + 9 + 16 = 32 bytes long and 27 are kept. The INst data starts at index 24,
    // which leaves 3 of its 8 bytes.
    const QByteArray cut = whole.left(whole.size() - 5);
    Board b;
    b.apply(ShowStatus(QByteArrayView(cut)));
    EXPECT_EQ(b.at(L::lblDia, 1).text, "Batteria scarica");
    EXPECT_EQ(b.at(L::lblINP, 0), kUntouched);

    // Called directly (the connection-diagnostics read uses index 15).
    StatusPaint out;
    // The header announces 4 data bytes, but the cut at 18 leaves only indexes 15 to 17, one byte
    // short.
    const QByteArray shortAl = frame(QByteArray("ALst\x00\x01\x04\x00\x05", 9)).left(7 + 9 + 2);
    EXPECT_FALSE(ShowALst(QByteArrayView(shortAl), kSingleRecordData, out));
    // A refused record must leave the paint as it was, so the length has to be checked before the
    // first label is added.
    EXPECT_TRUE(out.labels.empty());
    // An index before the start is refused like one past the end.
    EXPECT_FALSE(ShowINst(QByteArrayView(shortAl), -1, out));
    // An index equal to the size is already past the last byte. One less is accepted below, since
    // BTst needs a single byte.
    EXPECT_FALSE(ShowBTst(QByteArrayView(shortAl), int(shortAl.size()), out));
    EXPECT_TRUE(ShowBTst(QByteArrayView(shortAl), int(shortAl.size()) - 1, out));
}

struct ResetCase {
    // The number handed to ResetStatusLabels. 1 to 5 each reset their own labels, 6 the target
    // time, and 255 the labels of 1 to 5 but not the target time. Other numbers, such as 0, 7 and
    // 254, paint none of the labels sampled here.
    int group;
    std::vector<std::pair<L, int>> reset;     // "?" in dark blue
    std::vector<std::pair<L, int>> untouched;
};

TEST(StatusReset, GroupsResetTheirLabelsOnly)
{
    const std::vector<ResetCase> cases = {
        {1, {{L::lblINP, 0}, {L::lblINP, 7}, {L::lblDia, 0}, {L::lblDia, 4}}, {{L::lblPesi, 0}, {L::labelLink, 0}}},
        {2, {{L::lblPesi, 0}, {L::lblPesi, 3}, {L::lblSoglia, 3}}, {{L::lblINP, 0}, {L::lablEVENTI, 0}}},
        {3, {{L::lblOUT, 0}, {L::lblOUT, 7}}, {{L::lblIMP, 0}}},
        {4, {{L::lblIMP, 0}, {L::lblIMP, 3}}, {{L::lablCONTROL, 0}}},
        {5, {{L::lablCONTROL, 0}, {L::lablCONTROL, 3}}, {{L::lblOUT, 0}, {L::lablTargetTime, 0}}},
        {6, {}, {{L::lblINP, 0}, {L::labelJammer, 0}}},
        {255,
         {{L::lblINP, 7}, {L::lblDia, 4}, {L::lblPesi, 3}, {L::lblSoglia, 0}, {L::lblOUT, 7}, {L::lblIMP, 3},
          {L::lablCONTROL, 3}},
         {{L::lablTargetTime, 0}}},
        {0, {}, {{L::lblINP, 0}, {L::lablTargetTime, 0}, {L::labelLink, 0}}},
        {7, {}, {{L::lblINP, 0}, {L::lablTargetTime, 0}, {L::labelLink, 0}}},
        {254, {}, {{L::lblINP, 0}, {L::lablTargetTime, 0}, {L::labelLink, 0}}},
    };
    for (const ResetCase &c : cases) {
        // A new Board for each group, or the labels reset by an earlier one would no longer look
        // untouched.
        Board b;
        b.apply(ResetStatusLabels(c.group));
        for (auto [l, i] : c.reset) {
            EXPECT_EQ(b.at(l, i).text, "?") << c.group << " " << int(l) << "/" << i;
            EXPECT_EQ(b.at(l, i).fore, C::Normal) << c.group << " " << int(l) << "/" << i;
        }
        for (auto [l, i] : c.untouched)
            EXPECT_EQ(b.at(l, i), kUntouched) << c.group << " " << int(l) << "/" << i;
    }
}

TEST(StatusReset, BackColoursAndTheSpecialLabels)
{
    Board all;
    all.apply(ResetStatusLabels(255));
    EXPECT_EQ(all.at(L::lblIMP, 2).back, C::PlantReset);
    // Only the plant labels get a background of their own on reset; the input labels keep theirs.
    EXPECT_EQ(all.at(L::lblINP, 2).back, kUntouched.back);
    // The indicators show their state by background alone, so their reset changes neither text nor
    // text colour.
    for (L l : {L::labelLink, L::labelRegistrato, L::labelJammer})
        EXPECT_EQ(all.at(l, 0), look(nullptr, U, C::IndicatorReset));
    // Reset to a single space and not to "?", which takes away the "SPONTANEA IMPIANTI!" that a
    // SYst record may have put there.
    EXPECT_EQ(all.at(L::lablEVENTI, 0), look(" ", U));

    Board clock;
    clock.apply(ResetStatusLabels(6));
    // The text turns to "?" but the colour stays, which is why the row of group 6 above has no
    // label in its dark blue list.
    EXPECT_EQ(clock.at(L::lablTargetTime, 0), look("?", U));
    // The target time is the only label this group paints; the read above has added no entry.
    EXPECT_EQ(clock.labels.size(), 1u);
}

}  // namespace
