#pragma once
// The board's event memory: 200 events of 8 bytes as it stores them, the
// decoded events, and what one decoded event shows in the event window
// (texts and colours, no widgets).
#include <array>
#include <cstdint>
#include <optional>
#include <QByteArrayView>
#include <QString>

namespace archive {

inline constexpr int kEventSlots = 200;
inline constexpr int kEventRawRecordSize = 8;
inline constexpr int kEventRawSize = kEventSlots * kEventRawRecordSize;  // 1600
inline constexpr uint8_t kEventStored = 1;   // EventRecord.Stato of a decoded event
inline constexpr uint8_t kEventEmpty = 240;  // EventRecord.Stato of an empty entry

// One event as the board stores it.
using EventRawRecord = std::array<uint8_t, kEventRawRecordSize>;

// One decoded event. The flags are -1/0 on the board's side; here plain bools.
struct EventRecord {
    uint8_t Stato = kEventEmpty;
    uint8_t Giorno = 0;
    uint8_t Mese = 0;
    int16_t Ora = 0;
    int16_t Minuti = 0;
    bool TxSms = false;
    bool Spontanea = false;
    uint8_t NumRetry = 0;
    bool Manomissione = false;
    bool MancaRete = false;
    bool BatteriaKo = false;
    bool Riavvio = false;
    // Every entry holds byte 5 whole; plant k+1 is (value >> 2k) & 3.
    std::array<int16_t, 4> CodiceImpianti{};
    std::array<QString, 4> TestoImpianti;
    std::array<bool, 8> Ingressi{};
    std::array<QString, 4> TestoSoglie;
    bool AllarmeLan = false;
    bool AllarmeRegistrazione = false;
    bool AllarmeJammer = false;
};

// The event memory last read or loaded, and its decoded events.
struct EventState {
    std::array<uint8_t, kEventRawSize> EventRaw{};
    std::array<EventRecord, kEventSlots> EventTable{};
    int16_t EventCount = 0;
};

// Record n of EventRaw (0..199).
EventRawRecord EventRawAt(const EventState &ev, int n);

// modRdWrID3.DecodeEvents: every entry of EventTable emptied, then the stored
// events of EventRaw packed to the front in the order they stand; EventCount
// their number. An empty entry keeps its other fields; only Stato is read.
void DecodeEvents(EventState &ev);

// A stored event memory copied into EventRaw (an archive row's Eventi). A
// memory longer than 1600 bytes is refused and EventRaw left as it was; a
// shorter one fills EventRaw from byte 0 and the slots it does not reach are
// marked empty, so no event of a previous memory shows as one of this board.
bool LoadEventRaw(EventState &ev, QByteArrayView stored);

// Short state text of a plant ("Dis Norm", "ANT Dis", "NO Ins", "Ins Norm")
// and of a threshold ("Normale", "Bassa", "Alta", "Alta"), by 2-bit state.
QString PlantShortText(int state);
QString ThresholdText(int state);

// Colours of the event window: 24-bit, red in the low byte.
namespace EventColor {
inline constexpr quint32 Normal = 8388608;  // dark blue
inline constexpr quint32 Alarm = 17919;     // orange-red
inline constexpr quint32 ConnOk = 65280;    // green
inline constexpr quint32 ConnAlarm = 255;   // red
}  // namespace EventColor

// A label's caption and, when it changes, its text colour.
struct EventText {
    QString text;
    std::optional<quint32> fore;
    bool operator==(const EventText &) const = default;
};

// What an event frame shows for one entry.
struct EventView {
    QString lablNEv;                 // the number of events
    bool blank = true;               // no event at n: every field below empty
    QString lablDataEv;
    EventText lablRESET;
    QString lablNTX;
    std::array<EventText, 8> lblINPe;
    std::array<EventText, 5> lblDiae;     // battery, mains, tamper, transmission kind, SMS
    std::array<EventText, 4> lblSogliae;
    std::array<EventText, 4> lblIMPe;
    // Back colours of the three connection boxes; none: they keep theirs.
    std::optional<std::array<quint32, 3>> labelConne;
};

// The words one window shows for the decoded fields of an event: the event
// viewer and the maintenance window's events page show the same decoding in
// captions of their own, and only the viewer paints normal and alarm texts
// in their colours.
struct EventCaptions {
    const char *resetNo, *resetYes;
    std::array<std::array<const char *, 2>, 5> diag;  // lblDiae k: {normal, alarm}
    std::array<const char *, 4> plant;                // lblIMPe by the plant's 2-bit state
    bool colours;
};
const EventCaptions &ViewerCaptions();  // formEventi
const EventCaptions &TargetCaptions();  // formTarget's events page

// ShowEvent: what the event frame shows for entry n, in the captions given.
EventView ShowEvent(const EventState &ev, int n, const EventCaptions &captions = ViewerCaptions());

}  // namespace archive
