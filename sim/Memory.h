#pragma once
// The board's parameter memory: the records its block-read replies carry.
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace simboard {

inline constexpr int kCalendarBlock = 141;
inline constexpr int kCalendarAll = 4 * kCalendarBlock;   // 564
inline constexpr int kCaldBlobStep = 8 + kCalendarAll;     // 572

// One parameter record: code, First, Count, data (Len is data.size()).
struct Record {
    QByteArray code;   // 4 characters
    uint8_t first = 0;
    uint8_t count = 1;
    QByteArray data;

    // Code, First, Count, Len (16-bit little-endian), data.
    QByteArray bytes() const;
};

class Memory {
public:
    QList<Record> records;

    const Record *find(const QByteArray &code) const;
    Record *find(const QByteArray &code);
    // Replaces the record with the same code, or appends it. A CALD record of
    // one calendar (First = plant, 141 bytes) replaces that plant's block.
    // False (nothing changed) for a calendar record of the wrong size or plant.
    bool replace(const Record &r);
    // The record as a reply carries it for one requested element range;
    // for CALD a single plant when count is 1, all four otherwise.
    bool recordFor(const QByteArray &code, int first, int count, Record &out) const;

    // Records back to back, CALD with its four calendars (572 bytes).
    QByteArray toBlob() const;
    // Loads records back to back; after CALD the next record is 572 bytes on
    // whatever its header says. False with a reason for a blob that ends
    // inside a record or holds a code that is not four printable characters.
    static bool fromBlob(const QByteArray &blob, Memory &out, QString &error);
};

// The board profiles the simulator knows.
// Gprs310Max: a GPRS 3.10 board with every text at its longest and every
// calendar band, holiday and vacation in use (the longest replies there are).
// Gprs420: a GPRS board with firmware 4.20, the first that takes the
// restart command (BOOT) from the maintenance window.
enum class Profile { GsmId2, Gsm30x, Gprs310, Lan, Gprs310Max, Gprs420 };

struct ProfileInfo {
    Profile profile;
    QString name;          // "GSM-ID2", "GSM 3.0x", "GPRS 3.10", "LAN", "GPRS 3.10 MAX", "GPRS 4.20"
    QByteArray version;    // VERS text, 4 characters
    uint32_t code;         // peripheral code
    QString identHex;      // 8 hex digits
    uint8_t address;       // CHAN
    int entries;           // how many leading parameter-table entries it answers
};

QList<ProfileInfo> profiles();
// Accepts the names above and loose spellings ("gprs310", "gsm-3.0x", "lan").
bool profileByName(const QString &name, ProfileInfo &out);
// The memory of a profile: every readable record it answers, with the
// profile's own (non-default) values. today fixes the TIME and YRLP records.
Memory profileMemory(Profile p, const QDate &today = QDate::currentDate());

// The board's live status items (INst, BTst, ACst, SNst, TPst, SYst, ANlv,
// ANst, OTst, TOTc, ALst) as the records its status reads carry.
Memory statusMemory();
// The event memory: 200 events of 8 bytes (1600 bytes); the first ones
// stored, the rest empty slots (0xFF).
QByteArray eventMemory(const QDate &today = QDate::currentDate());

// Table of the readable parameter codes in table order (75 codes).
const QList<QByteArray> &readableCodes();

} // namespace simboard
