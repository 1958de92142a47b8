#include "archive/EventRecords.h"

#include <algorithm>
#include <cstring>

namespace archive {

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
    return QString::fromLatin1(t[state & 3]);
}

QString ThresholdText(int state)
{
    static const char *const t[4] = {"Normale", "Bassa", "Alta", "Alta"};
    return QString::fromLatin1(t[state & 3]);
}

void DecodeEvents(EventState &ev)
{
    for (EventRecord &e : ev.EventTable)
        e.Stato = kEventEmpty;
    int i = 0;
    for (int n = 0; n < kEventSlots; ++n) {
        const EventRawRecord b = EventRawAt(ev, n);
        if ((b[0] >> 4) != 1)
            continue;  // an empty slot
        EventRecord &e = ev.EventTable[i];
        e.Stato = kEventStored;
        e.Mese = b[0] & 15;
        e.Giorno = b[1] >> 3;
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
        ++i;
    }
    ev.EventCount = int16_t(i);
}

bool LoadEventRaw(EventState &ev, QByteArrayView stored)
{
    if (stored.size() > kEventRawSize)
        return false;
    std::fill(ev.EventRaw.begin(), ev.EventRaw.end(), uint8_t(0xFF));
    if (!stored.isEmpty())
        std::memcpy(ev.EventRaw.data(), stored.data(), size_t(stored.size()));
    // A slot cut in the middle is no event.
    const qsizetype whole = stored.size() - stored.size() % kEventRawRecordSize;
    if (whole < stored.size())
        ev.EventRaw[size_t(whole)] = 0xFF;
    return true;
}

EventView ShowEvent(const EventState &ev, int n)
{
    EventView v;
    v.lablNEv = QString::number(ev.EventCount);
    if (n < 0 || n >= kEventSlots || ev.EventTable[n].Stato != kEventStored || ev.EventCount <= 0)
        return v;  // every caption empty, colours and connection boxes as they were
    const EventRecord &e = ev.EventTable[n];
    namespace C = EventColor;
    auto flag = [](bool alarm, const char *alarmText, const char *normalText) {
        return EventText{QString::fromLatin1(alarm ? alarmText : normalText), alarm ? C::Alarm : C::Normal};
    };
    v.blank = false;
    v.lablDataEv = e.Riavvio ? QStringLiteral("RIAVVIO APPARATO")
                             : QStringLiteral("%1/%2 %3:%4").arg(e.Giorno).arg(e.Mese).arg(e.Ora).arg(e.Minuti);
    v.lablRESET = flag(e.Riavvio, "Si", "No");
    v.lablNTX = QString::number(e.NumRetry);
    for (int k = 0; k < 8; ++k)
        v.lblINPe[k] = flag(e.Ingressi[k], "Aperto", "Chiuso");
    v.lblDiae[0] = flag(e.BatteriaKo, "Batt. Not Ok", "Batt. Ok");
    v.lblDiae[1] = flag(e.MancaRete, "Manca Rete", "Rete Ok");
    v.lblDiae[2] = flag(e.Manomissione, "Manomiss.", "Tamper Ok");
    v.lblDiae[3] = flag(e.Spontanea, "Spontanea", "Locale");
    v.lblDiae[4] = flag(e.TxSms, "Tx SMS", "Tx dati");
    static const char *const plant[4] = {"Normalmente\r\ndisinserito", "Anticipato\r\ndisinserimento",
                                         "Mancato\r\ninserimento", "Normalmente\r\nInserito"};
    for (int k = 0; k < 4; ++k) {
        const int s = (e.CodiceImpianti[k] >> (2 * k)) & 3;
        v.lblIMPe[k] = EventText{QString::fromLatin1(plant[s]), s == 1 || s == 2 ? C::Alarm : C::Normal};
        const QString &t = e.TestoSoglie[k];
        const bool alarm = t == QLatin1String("Alta") || t == QLatin1String("Bassa");
        v.lblSogliae[k] = EventText{t, alarm ? C::Alarm : C::Normal};
    }
    v.labelConne = std::array<quint32, 3>{e.AllarmeLan ? C::ConnAlarm : C::ConnOk,
                                          e.AllarmeRegistrazione ? C::ConnAlarm : C::ConnOk,
                                          e.AllarmeJammer ? C::ConnAlarm : C::ConnOk};
    return v;
}

}  // namespace archive
