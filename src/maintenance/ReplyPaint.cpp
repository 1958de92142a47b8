/*
 * Turns one status reply into label paints, chosen by the engine state it carries. Single reads
 * hand byte 15 onward to the matching renderer, while ReplyPlus and Listening walk the whole frame
 * through ShowStatus. Three reads differ from the walk: plants are decoded here, and mains and
 * thresholds get extra paints appended after the shared renderer's, so order matters.
 */
#include "maintenance/ReplyPaint.h"

#include "maintenance/MaintStates.h"

namespace maintenance {

namespace {

namespace TS = TargetState;
namespace C = StatusColor;

void put(StatusPaint &out, StatusLabel l, int i, const QString &text, std::optional<quint32> fore,
         std::optional<quint32> back = std::nullopt)
{
    LabelPaint p;
    p.label = l;
    p.index = i;
    p.text = text;
    p.fore = fore;
    p.back = back;
    out.labels.push_back(p);
}

// The plant-state read's own look: no gold for a plant reported on its own.
void paintPlants(QByteArrayView rx, StatusPaint &out)
{
    // Four state bytes sit at 15..18, so a shorter frame paints nothing and leaves StatoImpianti
    // unset.
    if (rx.size() < 19)
        return;
    std::array<uint8_t, 4> states{};
    for (int k = 0; k < 4; ++k) {
        // Bit 7 is dropped, so 0x83 shows as state 3 here, whereas ShowSYst would paint it gold.
        const int v = uint8_t(rx[15 + k]) & 0x7F;
        states[k] = uint8_t(v);
        LabelPaint p;
        p.label = StatusLabel::lblIMP;
        p.index = k;
        p.fore = C::PlantText;
        switch (v) {
        case 0: p.text = QStringLiteral("Disinserito regolare"); p.back = C::PlantOk; break;
        case 1: p.text = QStringLiteral("ANTICIPATO DISINSERIMENTO!"); p.back = C::Alarm; p.fore = C::White; break;
        case 2: p.text = QStringLiteral("MANCATO INSERIMENTO!"); p.back = C::Alarm; p.fore = C::White; break;
        case 3: p.text = QStringLiteral("Inserito regolare"); p.back = C::PlantOk; break;
        default: break;
        }
        // Pushed for an unknown state too, which then changes only the text colour.
        out.labels.push_back(p);
    }
    out.StatoImpianti = states;
}

}  // namespace

StatusPaint PaintReply(const StatusReply &reply)
{
    const QByteArrayView rx(reply.Frame);
    StatusPaint out;
    // Equals kFirstRecord + kRecordHeader, 7 + 8: the data of the first record.
    constexpr int n = kSingleRecordData;
    switch (reply.State) {
    case TS::ReplyPlus:
    case TS::Listening: return ShowStatus(rx);
    case TS::ReplyINst: ShowINst(rx, n, out); break;
    case TS::ReplyBTst: ShowBTst(rx, n, out); break;
    case TS::ReplySNst: ShowSNst(rx, n, out); break;
    case TS::ReplyTPst: ShowTPst(rx, n, out); break;
    case TS::ReplyALst: ShowALst(rx, n, out); break;
    case TS::ReplyANlv: ShowANlv(rx, n, out); break;
    case TS::ReplyOTst: ShowOTst(rx, n, out); break;
    case TS::ReplyTOTc: ShowTOTc(rx, n, out); break;
    case TS::ReplySYst: paintPlants(rx, out); break;
    case TS::ReplyACst:
        // Overrides the "Presenza rete" that ShowACst has just pushed for the same label. The &&
        // matters: rx[n] is read only once ShowACst has confirmed that the byte exists.
        if (ShowACst(rx, n, out) && (uint8_t(rx[n]) & 0x02))
            put(out, StatusLabel::lblDia, 4, QStringLiteral("Rete presente"), C::Normal);
        break;
    case TS::ReplyANst:
        if (ShowANst(rx, n, out))
            for (int k = 0; k < 4; ++k) {
                const int v = uint8_t(rx[n + k]) & 0x7F;
                // Replaces the renderer's "Norm" in menu-text colour; LOW (32) and HIGH (64) keep
                // their paint.
                if (v != 32 && v != 64)
                    put(out, StatusLabel::lblSoglia, k, QStringLiteral("Normale"), C::Normal);
            }
        break;
    default: break;
    }
    return out;
}

}  // namespace maintenance
