/*
 * Turns the board's 1600-byte event memory into decoded events and then into the captions and
 * colours of an event window. LoadEventRaw fills EventRaw but leaves EventTable and EventCount
 * alone, so DecodeEvents has to run after it before ShowEvent can show the new memory. ShowEvent
 * reads only the decoded table, and its caption set decides the wording and whether texts get
 * colours.
 */
#include "archive/EventRecords.h"

#include <algorithm>
#include <cstring>

namespace archive {

// An index out of range gives eight zero bytes, which DecodeEvents would take for an empty slot.
EventRawRecord EventRawAt(const EventState &ev, int n)
{
    EventRawRecord r{};
    if (n >= 0 && n < kEventSlots)
        std::memcpy(r.data(), ev.EventRaw.data() + n * kEventRawRecordSize, r.size());
    return r;
}

QString PlantShortText(int state)
{
    static const char *const t[4] = {"Dis Norm", "ANT Dis", "NO Ins", "Ins Norm"};
    // The mask lets callers pass a shifted byte with higher bits still set.
    return QString::fromLatin1(t[state & 3]);
}

QString ThresholdText(int state)
{
    // ShowEvent picks the threshold colour by comparing with these words, so a change here must be
    // made there too.
    static const char *const t[4] = {"Normale", "Bassa", "Alta", "Alta"};
    return QString::fromLatin1(t[state & 3]);
}

void DecodeEvents(EventState &ev)
{
    // Without this, entries past the new count would still read as stored from an earlier decode.
    for (EventRecord &e : ev.EventTable)
        e.Stato = kEventEmpty;
    int i = 0;
    for (int n = 0; n < kEventSlots; ++n) {
        const EventRawRecord b = EventRawAt(ev, n);
        // The high nibble 1 marks a stored event and the low one is the month: 0x1C is a stored
        // event of month 12, while the 0xFF filler gives 15 and is skipped.
        if ((b[0] >> 4) != 1)
            continue;  // an empty slot
        EventRecord &e = ev.EventTable[i];
        e.Stato = kEventStored;
        e.Mese = b[0] & 15;
        e.Giorno = b[1] >> 3;
        // Day and minute share b[1]: with 0x7B and b[2] = 0x20 the day is 15 and the minute 3 *
        // 256 + 32 = 800, so 13:20.
        const int m = (b[1] & 7) * 256 + b[2];  // minute of the day, not range-checked
        e.Ora = int16_t(m / 60);
        e.Minuti = int16_t(m % 60);
        e.TxSms = b[3] & 0x40;
        e.Spontanea = b[3] & 0x20;
        e.NumRetry = b[3] & 31;
        e.Riavvio = b[4] & 0x01;
        e.BatteriaKo = b[4] & 0x02;
        e.MancaRete = b[4] & 0x04;
        e.Manomissione = b[4] & 0x08;
        e.AllarmeLan = b[4] & 0x10;
        e.AllarmeRegistrazione = b[4] & 0x20;
        e.AllarmeJammer = b[4] & 0x40;
        for (int k = 0; k < 4; ++k) {
            e.CodiceImpianti[k] = b[5];
            e.TestoImpianti[k] = PlantShortText(b[5] >> (2 * k));
            e.TestoSoglie[k] = ThresholdText(b[7] >> (2 * k));
        }
        for (int k = 0; k < 8; ++k)
            e.Ingressi[k] = (b[6] >> k) & 1;
        // Advances only for stored events, so table index and raw slot differ after the first gap.
        ++i;
    }
    ev.EventCount = int16_t(i);
}

bool LoadEventRaw(EventState &ev, QByteArrayView stored)
{
    // Checked before anything is written, so a refusal leaves the previous memory whole.
    if (stored.size() > kEventRawSize)
        return false;
    std::fill(ev.EventRaw.begin(), ev.EventRaw.end(), uint8_t(0xFF));
    if (!stored.isEmpty())
        std::memcpy(ev.EventRaw.data(), stored.data(), size_t(stored.size()));
    // A slot cut in the middle is no event.
    const qsizetype whole = stored.size() - stored.size() % kEventRawRecordSize;
    // With 20 bytes, whole is 16: bytes 16 to 19 were copied, and overwriting byte 16 makes slot 2
    // read as empty.
    if (whole < stored.size())
        ev.EventRaw[size_t(whole)] = 0xFF;
    return true;
}

const EventCaptions &ViewerCaptions()
{
    static const EventCaptions c{"No",
                                 "Si",
                                 {{{"Batt. Ok", "Batt. Not Ok"},
                                   {"Rete Ok", "Manca Rete"},
                                   {"Tamper Ok", "Manomiss."},
                                   {"Locale", "Spontanea"},
                                   {"Tx dati", "Tx SMS"}}},
                                 {"Normalmente\r\ndisinserito", "Anticipato\r\ndisinserimento",
                                  "Mancato\r\ninserimento", "Normalmente\r\nInserito"},
                                 true};
    return c;
}

const EventCaptions &TargetCaptions()
{
    // The plants in the short texts of the decoded record (TestoImpianti).
    static const EventCaptions c{"NO",
                                 "Si",
                                 {{{"Batt. Ok", "Batt. Not Ok"},
                                   {"AC Ok", "AC Not Ok"},
                                   {"Tamper Ok", "Manomiss."},
                                   {"Locale", "Spontanea"},
                                   {"No sms", "Tx SMS"}}},
                                 {"Dis Norm", "ANT Dis", "NO Ins", "Ins Norm"},
                                 false};
    return c;
}

EventView ShowEvent(const EventState &ev, int n, const EventCaptions &cap)
{
    EventView v;
    v.lablNEv = QString::number(ev.EventCount);
    // Here n counts packed events, not raw slots; the event count is already filled in.
    if (n < 0 || n >= kEventSlots || ev.EventTable[n].Stato != kEventStored || ev.EventCount <= 0)
        return v;  // every caption empty, colours and connection boxes as they were
    const EventRecord &e = ev.EventTable[n];
    namespace C = EventColor;
    auto text = [&cap](bool alarm, const QString &caption) {
        EventText t{caption, std::nullopt};
        if (cap.colours)
            t.fore = alarm ? C::Alarm : C::Normal;
        return t;
    };
    auto flag = [&text](bool alarm, const char *alarmText, const char *normalText) {
        return text(alarm, QString::fromLatin1(alarm ? alarmText : normalText));
    };
    auto diag = [&cap, &text](int k, bool alarm) {
        return text(alarm, QString::fromLatin1(cap.diag[k][alarm ? 1 : 0]));
    };
    v.blank = false;
    v.lablDataEv = e.Riavvio ? QStringLiteral("RIAVVIO APPARATO")
                             : QStringLiteral("%1/%2 %3:%4").arg(e.Giorno).arg(e.Mese).arg(e.Ora).arg(e.Minuti);
    v.lablRESET = flag(e.Riavvio, cap.resetYes, cap.resetNo);
    v.lablNTX = QString::number(e.NumRetry);
    for (int k = 0; k < 8; ++k)
        v.lblINPe[k] = flag(e.Ingressi[k], "Aperto", "Chiuso");
    v.lblDiae[0] = diag(0, e.BatteriaKo);
    v.lblDiae[1] = diag(1, e.MancaRete);
    v.lblDiae[2] = diag(2, e.Manomissione);
    v.lblDiae[3] = diag(3, e.Spontanea);
    v.lblDiae[4] = diag(4, e.TxSms);
    for (int k = 0; k < 4; ++k) {
        // CodiceImpianti holds the whole byte in each entry, hence the shift: 0xE4 gives states 0,
        // 1, 2, 3, of which 1 and 2 are alarms.
        const int s = (e.CodiceImpianti[k] >> (2 * k)) & 3;
        v.lblIMPe[k] = text(s == 1 || s == 2, QString::fromLatin1(cap.plant[s]));
        const QString &t = e.TestoSoglie[k];
        const bool alarm = t == QLatin1String("Alta") || t == QLatin1String("Bassa");
        v.lblSogliae[k] = text(alarm, t);
    }
    // Set whatever cap.colours says, since these are box backgrounds and not text colours.
    v.labelConne = std::array<quint32, 3>{e.AllarmeLan ? C::ConnAlarm : C::ConnOk,
                                          e.AllarmeRegistrazione ? C::ConnAlarm : C::ConnOk,
                                          e.AllarmeJammer ? C::ConnAlarm : C::ConnOk};
    return v;
}

}  // namespace archive
