/*
 * Decodes status records into an ordered list of label changes. Each renderer checks that its data
 * fits before it paints, so a refusal leaves the output untouched. ShowStatus steps from record to
 * record by their stated lengths and gathers everything in one StatusPaint; ResetStatusLabels
 * builds the same kind of list for labels awaiting a read. Because paints accumulate, a later one
 * for the same label overrides the fields it sets.
 */
#include "maintenance/StatusRecords.h"

#include <cstring>

namespace maintenance {

// Searches backwards, so the newest paint is found first. It returns that single entry, not a
// merge of earlier ones, and the pointer is valid only until labels is changed.
const LabelPaint *StatusPaint::last(StatusLabel l, int index) const
{
    for (auto it = labels.rbegin(); it != labels.rend(); ++it)
        if (it->label == l && it->index == index)
            return &*it;
    return nullptr;
}

namespace {

using SC = StatusLabel;
namespace C = StatusColor;

// The record's data must lie inside the received bytes.
bool fits(QByteArrayView rx, int n, int count)
{
    // Widening n before the addition keeps a large index from overflowing int.
    return n >= 0 && count >= 0 && qsizetype(n) + count <= rx.size();
}

// The view yields char, which may be signed; without the cast 0xFF could read as -1 and fail the
// == 255 tests. Callers check bounds first with fits.
uint8_t at(QByteArrayView rx, int i) { return static_cast<uint8_t>(rx[i]); }

// A nullopt argument leaves that property of the label as it is.
void paint(StatusPaint &out, SC l, int i, std::optional<QString> text, std::optional<quint32> fore,
           std::optional<quint32> back = std::nullopt)
{
    out.labels.push_back(LabelPaint{l, i, std::move(text), fore, back});
}

// One label per byte: `alarmWhen` picks the alarm look.
template <typename Pred>
bool perByte(QByteArrayView rx, int n, int count, StatusPaint &out, SC label, Pred alarmWhen,
             const char *alarmText, const char *normalText)
{
    if (!fits(rx, n, count))
        return false;
    for (int k = 0; k < count; ++k) {
        const bool alarm = alarmWhen(at(rx, n + k));
        paint(out, label, k, QString::fromLatin1(alarm ? alarmText : normalText), alarm ? C::Alarm : C::Normal);
    }
    return true;
}

// Any nonzero byte is an alarm, unlike the perByte renderers, whose predicates accept 255 alone.
// `dia` is the index within lblDia.
bool oneFlag(QByteArrayView rx, int n, StatusPaint &out, int dia, const char *alarmText, const char *normalText)
{
    if (!fits(rx, n, 1))
        return false;
    const bool alarm = at(rx, n) != 0;
    paint(out, SC::lblDia, dia, QString::fromLatin1(alarm ? alarmText : normalText), alarm ? C::Alarm : C::Normal);
    return true;
}

}  // namespace

bool ShowINst(QByteArrayView rx, int n, StatusPaint &out)
{
    // Only 255 counts as open; 1 or 254 would show "Chiuso".
    return perByte(rx, n, 8, out, SC::lblINP, [](uint8_t b) { return b == 255; }, "Aperto", "Chiuso");
}

bool ShowOTst(QByteArrayView rx, int n, StatusPaint &out)
{
    // The alarm look goes with 255, here the closed output, so the words run opposite to those of
    // the inputs.
    return perByte(rx, n, 8, out, SC::lblOUT, [](uint8_t b) { return b == 255; }, "Chiusa", "Aperta");
}

bool ShowTOTc(QByteArrayView rx, int n, StatusPaint &out)
{
    return perByte(rx, n, 4, out, SC::lablCONTROL, [](uint8_t b) { return b == 255; }, "Totale", "Normale");
}

bool ShowBTst(QByteArrayView rx, int n, StatusPaint &out)
{
    return oneFlag(rx, n, out, 1, "Batteria scarica", "Batteria regolare");
}

bool ShowTPst(QByteArrayView rx, int n, StatusPaint &out)
{
    return oneFlag(rx, n, out, 2, "Tamper aperto", "Tamper chiuso");
}

bool ShowSNst(QByteArrayView rx, int n, StatusPaint &out)
{
    return oneFlag(rx, n, out, 3, "Richiesta TIME!", "Orologio OK");
}

// The two bits have opposite senses: bit 0 set is a filter alarm, bit 1 set means mains present.
// So 0x02 paints both labels normal, 0x01 both as alarms, and 0x00 only the missing mains.
bool ShowACst(QByteArrayView rx, int n, StatusPaint &out)
{
    if (!fits(rx, n, 1))
        return false;
    const uint8_t b = at(rx, n);
    if (b & 0x01)
        paint(out, SC::lblDia, 0, QStringLiteral("Filtro: Rete NOK"), C::Alarm);
    else
        paint(out, SC::lblDia, 0, QStringLiteral("Filtro: Rete OK"), C::Normal);
    if (b & 0x02)
        paint(out, SC::lblDia, 4, QStringLiteral("Presenza rete"), C::Normal);
    else
        paint(out, SC::lblDia, 4, QStringLiteral("Manca rete"), C::Alarm);
    return true;
}

bool ShowANlv(QByteArrayView rx, int n, StatusPaint &out)
{
    if (!fits(rx, n, 4))
        return false;
    // Levels are shown as plain decimal 0..255, with the label's colours left alone.
    for (int k = 0; k < 4; ++k)
        paint(out, SC::lblPesi, k, QString::number(at(rx, n + k)), std::nullopt);
    return true;
}

bool ShowANst(QByteArrayView rx, int n, StatusPaint &out)
{
    if (!fits(rx, n, 4))
        return false;
    for (int k = 0; k < 4; ++k) {
        // Bit 7 is masked before comparing: 0xA0 becomes 32 and shows LOW. Any value other than 32
        // or 64 counts as normal.
        const uint8_t v = at(rx, n + k) & 0x7F;
        if (v == 32)
            paint(out, SC::lblSoglia, k, QStringLiteral("LOW"), C::Alarm);
        else if (v == 64)
            paint(out, SC::lblSoglia, k, QStringLiteral("HIGH"), C::Alarm);
        else
            paint(out, SC::lblSoglia, k, QStringLiteral("Norm"), C::MenuText);
    }
    return true;
}

bool ShowALst(QByteArrayView rx, int n, StatusPaint &out)
{
    // Only the first data byte is shown, but the record carries four.
    if (!fits(rx, n, 4))
        return false;
    const uint8_t b = at(rx, n);
    const SC ind[3] = {SC::labelLink, SC::labelRegistrato, SC::labelJammer};
    // Bits 0, 1 and 2 follow the order of `ind`, and only backgrounds change. For example, 0x05
    // marks labelLink and labelJammer as alarms and labelRegistrato as normal.
    for (int bit = 0; bit < 3; ++bit)
        paint(out, ind[bit], 0, std::nullopt, std::nullopt, (b >> bit) & 1 ? C::IndicatorAlarm : C::IndicatorOk);
    return true;
}

// Each byte holds a state in the low seven bits and a spontaneous flag in bit 7. The flag takes
// precedence over the abnormal look: 0x81 gives state 1 on gold with blue text, while 0x01 gives
// white text on the alarm colour.
bool ShowSYst(QByteArrayView rx, int n, StatusPaint &out)
{
    if (!fits(rx, n, 4))
        return false;
    std::array<uint8_t, 4> states{};
    for (int k = 0; k < 4; ++k) {
        const uint8_t b = at(rx, n + k);
        const bool spont = (b & 0x80) != 0;
        const uint8_t s = b & 0x7F;
        if (spont) {
            paint(out, SC::lablEVENTI, 0, QStringLiteral("SPONTANEA IMPIANTI!"), std::nullopt);
            out.startTimerEventi = true;
        }
        states[k] = s;
        // Sets the text colour first, so the paints below that pass no fore keep it, and an
        // abnormal state can still override it with white.
        paint(out, SC::lblIMP, k, std::nullopt, C::PlantText);
        static const char *const texts[4] = {"Disinserito regolare", "ANTICIPATO DISINSERIMENTO!",
                                             "MANCATO INSERIMENTO!", "Inserito regolare"};
        if (s > 3)
            continue;  // unknown state: only the blue text colour above
        const QString text = QString::fromLatin1(texts[s]);
        const bool abnormal = s == 1 || s == 2;
        if (spont)
            paint(out, SC::lblIMP, k, text, std::nullopt, C::PlantSpont);
        else if (abnormal)
            paint(out, SC::lblIMP, k, text, C::White, C::Alarm);
        else
            paint(out, SC::lblIMP, k, text, std::nullopt, C::PlantOk);
    }
    // In a walk with several SYst records the last one replaces the earlier states. Unknown states
    // are stored as well.
    out.StatoImpianti = states;
    return true;
}

StatusPaint ShowStatus(QByteArrayView rx)
{
    using Renderer = bool (*)(QByteArrayView, int, StatusPaint &);
    // Paired with kRenderedCodes by position, so both lists must be reordered or extended
    // together; a mismatch would decode a record with the wrong renderer.
    static const Renderer renderers[kRenderedCodes.size()] = {ShowSNst, ShowTPst, ShowBTst, ShowACst,
                                                              ShowINst, ShowSYst, ShowANlv, ShowANst,
                                                              ShowOTst, ShowTOTc, ShowALst};
    StatusPaint out;
    int p = kFirstRecord;
    // Ensures the whole 8-byte header is present before the code and length are read.
    while (p + 7 < rx.size()) {
        int found = -1;
        for (size_t i = 0; i < kRenderedCodes.size(); ++i)
            if (std::memcmp(rx.data() + p, kRenderedCodes[i].code, 4) == 0) {
                found = int(i);
                break;
            }
        if (found < 0)
            break;
        // The record's own length says where the next begins; a record with
        // fewer data bytes than its item has (none, from a board without
        // that item) shows no state rather than the bytes that follow it.
        const int len = at(rx, p + 6) | (at(rx, p + 7) << 8);
        if (len >= kRenderedCodes[found].dataBytes) {
            // A record cut short by the end of the frame ends the walk unrendered.
            if (!renderers[found](rx, p + kRecordHeader, out))
                break;
        }
        // Advances by the stated length, not the rendered count, so surplus data is skipped. A
        // record at 7 with one data byte puts the next at 16. Even a zero length moves on by 8, so
        // the loop ends.
        p += kRecordHeader + len;
    }
    // Records rendered before the walk stopped keep their paints.
    return out;
}

StatusPaint ResetStatusLabels(int group)
{
    StatusPaint out;
    const bool all = group == 255;
    // Writes "?" to the first `count` labels; backgrounds stay unless `back` is given.
    auto reset = [&](SC l, int count, std::optional<quint32> back = std::nullopt) {
        for (int k = 0; k < count; ++k)
            paint(out, l, k, QStringLiteral("?"), C::Normal, back);
    };
    if (group == 1 || all) {
        reset(SC::lblINP, 8);
        reset(SC::lblDia, 5);
        // A blank replaces the spontaneous-plant warning, which shows no "?".
        paint(out, SC::lablEVENTI, 0, QStringLiteral(" "), std::nullopt);
    }
    if (group == 2 || all) {
        reset(SC::lblPesi, 4);
        reset(SC::lblSoglia, 4);
    }
    if (group == 3 || all)
        reset(SC::lblOUT, 8);
    // Plant labels need a background too, since the plant renderers colour it.
    if (group == 4 || all)
        reset(SC::lblIMP, 4, C::PlantReset);
    if (group == 5 || all)
        reset(SC::lablCONTROL, 4);
    if (group == 6)
        paint(out, SC::lablTargetTime, 0, QStringLiteral("?"), std::nullopt);
    // The indicators carry no text, so only their background is reset, and no single group covers
    // them.
    if (all)
        for (SC l : {SC::labelLink, SC::labelRegistrato, SC::labelJammer})
            paint(out, l, 0, std::nullopt, std::nullopt, C::IndicatorReset);
    return out;
}

}  // namespace maintenance
