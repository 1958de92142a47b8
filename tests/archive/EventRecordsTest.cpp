/*
 * Checks the event decoder, the display form of an event and its archive storage, starting from
 * raw bytes laid out by hand. Tests take erased() memory, place records with put() and run
 * DecodeEvents(), which turns EventRaw into the packed EventTable and EventCount; ShowEvent() then
 * makes the texts and colours for one entry. After a change to EventRaw, DecodeEvents() runs again
 * before the table is checked. The last tests fill EventRaw from byte arrays, first of odd
 * lengths, then from an archive row written and read back through separate ArchiveState objects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <QByteArray>
#include <QDateTime>

#include "archive/ArchiveStore.h"
#include "archive/EventRecords.h"
#include "TempArchive.h"

using namespace archive;

namespace {

// A first byte of 0xFF gives validity 15, which the decoder takes as empty, so a slot reads as no
// event until put() fills it.
std::unique_ptr<EventState> erased()
{
    auto ev = std::make_unique<EventState>();
    ev->EventRaw.fill(0xFF);
    return ev;
}

void put(EventState &ev, int slot, const EventRawRecord &r)
{
    // There is no bounds check: slot has to be in 0..kEventSlots - 1, or the copy writes outside
    // EventRaw.
    std::copy(r.begin(), r.end(), ev.EventRaw.begin() + slot * kEventRawRecordSize);
}

// A valid event: June 10th, 08:00, nothing set.
constexpr EventRawRecord kPlain{0x16, 10 << 3 | 1, 0xE0, 0, 0, 0, 0, 0};

// One raw record with the fields it should decode to. The high half of byte 0 is the validity, 1
// for a stored event, and the low half is the month. Byte 1 has the day in its top five bits; its
// low three bits and byte 2 together form the minute of the day. In kPlain that is 0x1E0 = 480,
// and 480 / 60 gives 8:00.
struct RawCase {
    const char *name;
    EventRawRecord raw;
    bool stored;
    // checked only when stored
    int giorno, mese, ora, minuti;
    // Both flags share byte 3 with the retry count: SMS is bit 6, spontaneous is bit 5, and the
    // low five bits are the retries.
    bool txSms, spontanea;
    int retry;
};

TEST(EventDecode, RawRecordsTable)
{
    // Only the validity decides whether a record is stored; the date and time are not
    // range-checked. With every time bit set, 0x7FF = 2047 minutes comes out as 34:07, and month
    // 15 or day 0 is kept. 0x53C = 1340 gives 22:20. In byte 3, 0x45 is 0x40 for the SMS flag plus
    // 5 retries.
    const RawCase cases[] = {
        {"plain", kPlain, true, 10, 6, 8, 0, false, false, 0},
        {"month 12", {0x1C, 0x2D, 0x3C, 0, 0, 0, 0, 0}, true, 5, 12, 22, 20, false, false, 0},
        {"month 0, day 0, midnight", {0x10, 0, 0, 0, 0, 0, 0, 0}, true, 0, 0, 0, 0, false, false, 0},
        {"month 15, every time bit", {0x1F, 0xFF, 0xFF, 0, 0, 0, 0, 0}, true, 31, 15, 34, 7, false, false, 0},
        {"last minute of the day", {0x11, 0x0D, 0x9F, 0, 0, 0, 0, 0}, true, 1, 1, 23, 59, false, false, 0},
        {"sms, 5 retries", {0x11, 0x08, 0, 0x45, 0, 0, 0, 0}, true, 1, 1, 0, 0, true, false, 5},
        {"byte 3 all set", {0x11, 0x08, 0, 0xFF, 0, 0, 0, 0}, true, 1, 1, 0, 0, true, true, 31},
        {"byte 3 bit 7 only", {0x11, 0x08, 0, 0x80, 0, 0, 0, 0}, true, 1, 1, 0, 0, false, false, 0},
        {"spontaneous", {0x11, 0x08, 0, 0x20, 0, 0, 0, 0}, true, 1, 1, 0, 0, false, true, 0},
        {"validity 2", {0x2C, 0x2D, 0x3C, 0, 0, 0, 0, 0}, false, 0, 0, 0, 0, false, false, 0},
        {"validity 0", {0x0C, 0x2D, 0x3C, 0, 0, 0, 0, 0}, false, 0, 0, 0, 0, false, false, 0},
        {"validity 15", {0xF1, 0x2D, 0x3C, 0, 0, 0, 0, 0}, false, 0, 0, 0, 0, false, false, 0},
        {"all zero", {0, 0, 0, 0, 0, 0, 0, 0}, false, 0, 0, 0, 0, false, false, 0},
    };
    for (const RawCase &c : cases) {
        auto ev = erased();
        // The record goes to slot 7 but is looked for in entry 0, so each stored case also shows
        // the packing to the front.
        put(*ev, 7, c.raw);
        DecodeEvents(*ev);
        SCOPED_TRACE(c.name);
        if (!c.stored) {
            EXPECT_EQ(ev->EventCount, 0);
            EXPECT_EQ(ev->EventTable[0].Stato, kEventEmpty);
            continue;
        }
        // A failed ASSERT leaves the whole test, not just this case, so the cases after it are not
        // run.
        ASSERT_EQ(ev->EventCount, 1);
        const EventRecord &e = ev->EventTable[0];
        EXPECT_EQ(e.Stato, kEventStored);
        EXPECT_EQ(e.Giorno, c.giorno);
        EXPECT_EQ(e.Mese, c.mese);
        EXPECT_EQ(e.Ora, c.ora);
        EXPECT_EQ(e.Minuti, c.minuti);
        EXPECT_EQ(e.TxSms, c.txSms);
        EXPECT_EQ(e.Spontanea, c.spontanea);
        EXPECT_EQ(e.NumRetry, c.retry);
        EXPECT_EQ(ev->EventTable[1].Stato, kEventEmpty);
    }
}

TEST(EventDecode, EachBitOfByteFourIsItsOwnFlag)
{
    const char *names[8] = {"Riavvio", "BatteriaKo", "MancaRete", "Manomissione",
                            "AllarmeLan", "AllarmeRegistrazione", "AllarmeJammer", "none"};
    // Bit 7 belongs to no flag: in the last pass f == bit is false for all seven, so each flag has
    // to be clear.
    for (int bit = 0; bit < 8; ++bit) {
        auto ev = erased();
        EventRawRecord r = kPlain;
        r[4] = uint8_t(1 << bit);
        put(*ev, 0, r);
        DecodeEvents(*ev);
        ASSERT_EQ(ev->EventCount, 1);
        const EventRecord &e = ev->EventTable[0];
        // The order has to follow the bits, from Riavvio at bit 0 to AllarmeJammer at bit 6,
        // because the index is compared with the bit number.
        const bool flags[7] = {e.Riavvio, e.BatteriaKo, e.MancaRete, e.Manomissione,
                               e.AllarmeLan, e.AllarmeRegistrazione, e.AllarmeJammer};
        for (int f = 0; f < 7; ++f)
            EXPECT_EQ(flags[f], f == bit) << "bit " << bit << " flag " << names[f];
    }
}

TEST(EventDecode, PlantsInputsAndThresholds)
{
    auto ev = erased();
    EventRawRecord r = kPlain;
    // Plant 1 is the lowest pair of bits and plant 4 the highest, so 0xE4 covers the four possible
    // texts in one record.
    r[5] = 0xE4;  // 11 10 01 00
    r[6] = 0xA5;  // inputs 1, 3, 6, 8 open
    // Threshold 1 is the lowest pair: 01 reads as low, while 10 and 11 both read as high.
    r[7] = 0xF9;  // 11 11 10 01
    put(*ev, 0, r);
    DecodeEvents(*ev);
    // The checks after the second decode read through this same reference, so they see the new
    // content of entry 0.
    const EventRecord &e = ev->EventTable[0];
    EXPECT_EQ(e.TestoImpianti, (std::array<QString, 4>{"Dis Norm", "ANT Dis", "NO Ins", "Ins Norm"}));
    // Each plant gets the whole byte, 0xE4 = 228, and not its own pair of bits.
    EXPECT_EQ(e.CodiceImpianti, (std::array<int16_t, 4>{228, 228, 228, 228}));
    EXPECT_EQ(e.TestoSoglie, (std::array<QString, 4>{"Bassa", "Alta", "Alta", "Alta"}));
    EXPECT_EQ(e.Ingressi, (std::array<bool, 8>{true, false, true, false, false, true, false, true}));

    // The second record covers the threshold pair 00, which 0xF9 lacks, and shows that nothing of
    // the first decode lingers.
    r[5] = 0;
    r[6] = 0xFF;
    r[7] = 0;
    put(*ev, 0, r);
    DecodeEvents(*ev);
    EXPECT_EQ(e.TestoImpianti, (std::array<QString, 4>{"Dis Norm", "Dis Norm", "Dis Norm", "Dis Norm"}));
    EXPECT_EQ(e.TestoSoglie, (std::array<QString, 4>{"Normale", "Normale", "Normale", "Normale"}));
    EXPECT_EQ(e.Ingressi, (std::array<bool, 8>{true, true, true, true, true, true, true, true}));
}

TEST(EventDecode, ErasedMemoryAndPacking)
{
    auto ev = erased();
    // With a stale count in place, the decoder has to start again from zero and not add to it.
    ev->EventCount = 77;
    DecodeEvents(*ev);
    EXPECT_EQ(ev->EventCount, 0);
    for (const EventRecord &e : ev->EventTable)
        EXPECT_EQ(e.Stato, kEventEmpty);

    // Slots 0, 5 and 199 valid: packed to entries 0, 1, 2 in memory order.
    EventRawRecord a = kPlain, b = kPlain, c = kPlain;
    // The low three bits stay 001 as in kPlain, so only the day changes and the time is still
    // 8:00.
    a[1] = 1 << 3 | 1;
    b[1] = 5 << 3 | 1;
    c[1] = 31 << 3 | 1;
    put(*ev, 0, a);
    put(*ev, 5, b);
    put(*ev, 199, c);
    // Slots 1 to 4 are erased, so decoding must not stop at the first empty slot.
    DecodeEvents(*ev);
    ASSERT_EQ(ev->EventCount, 3);
    EXPECT_EQ(ev->EventTable[0].Giorno, 1);
    EXPECT_EQ(ev->EventTable[1].Giorno, 5);
    EXPECT_EQ(ev->EventTable[2].Giorno, 31);
    EXPECT_EQ(ev->EventTable[3].Stato, kEventEmpty);

    // A later decode of fewer events empties the entries it does not fill.
    put(*ev, 5, EventRawRecord{0xFF, 0, 0, 0, 0, 0, 0, 0});
    put(*ev, 199, EventRawRecord{0xFF, 0, 0, 0, 0, 0, 0, 0});
    DecodeEvents(*ev);
    EXPECT_EQ(ev->EventCount, 1);
    EXPECT_EQ(ev->EventTable[1].Stato, kEventEmpty);
    EXPECT_EQ(ev->EventTable[2].Stato, kEventEmpty);

    // Every slot valid: all 200.
    for (int n = 0; n < kEventSlots; ++n)
        put(*ev, n, kPlain);
    DecodeEvents(*ev);
    EXPECT_EQ(ev->EventCount, 200);
    EXPECT_EQ(ev->EventTable[199].Stato, kEventStored);
}

TEST(EventView, AlarmAndNormalEventsInTheirColours)
{
    namespace C = EventColor;
    auto ev = erased();
    // 256 + 167 = 423 minutes is 7:03, and 0x7F in byte 3 is both flags with 31 retries.
    put(*ev, 0, EventRawRecord{0x1C, 5 << 3 | 1, 167, 0x7F, 0x7E, 0x99, 0x01, 0x06});  // everything set but restart
    put(*ev, 1, kPlain);
    EventRawRecord restart = kPlain;
    restart[4] = 0x01;
    put(*ev, 2, restart);
    DecodeEvents(*ev);

    const EventView a = ShowEvent(*ev, 0);
    EXPECT_FALSE(a.blank);
    // This is the number of decoded events, not the position of the selected one: selection 0 of
    // three shows 3.
    EXPECT_EQ(a.lablNEv, "3");
    // Hours and minutes are not padded, so 7:03 appears as 7:3.
    EXPECT_EQ(a.lablDataEv, "5/12 7:3");
    EXPECT_EQ(a.lablRESET, (EventText{"No", C::Normal}));
    EXPECT_EQ(a.lablNTX, "31");
    EXPECT_EQ(a.lblINPe[0], (EventText{"Aperto", C::Alarm}));
    EXPECT_EQ(a.lblINPe[1], (EventText{"Chiuso", C::Normal}));
    EXPECT_EQ(a.lblDiae[0], (EventText{"Batt. Not Ok", C::Alarm}));
    EXPECT_EQ(a.lblDiae[1], (EventText{"Manca Rete", C::Alarm}));
    EXPECT_EQ(a.lblDiae[2], (EventText{"Manomiss.", C::Alarm}));
    EXPECT_EQ(a.lblDiae[3], (EventText{"Spontanea", C::Alarm}));
    EXPECT_EQ(a.lblDiae[4], (EventText{"Tx SMS", C::Alarm}));
    // 0x99 = 10 01 10 01: plant 1 early, 2 missed, 3 early, 4 missed
    EXPECT_EQ(a.lblIMPe[0], (EventText{"Anticipato\r\ndisinserimento", C::Alarm}));
    EXPECT_EQ(a.lblIMPe[1], (EventText{"Mancato\r\ninserimento", C::Alarm}));
    // 0x06 = 00 00 01 10: threshold 1 high, 2 low, 3 and 4 normal
    EXPECT_EQ(a.lblSogliae[0], (EventText{"Alta", C::Alarm}));
    EXPECT_EQ(a.lblSogliae[1], (EventText{"Bassa", C::Alarm}));
    EXPECT_EQ(a.lblSogliae[2], (EventText{"Normale", C::Normal}));
    EXPECT_EQ(a.labelConne, (std::array<quint32, 3>{C::ConnAlarm, C::ConnAlarm, C::ConnAlarm}));

    const EventView b = ShowEvent(*ev, 1);
    EXPECT_EQ(b.lablDataEv, "10/6 8:0");
    EXPECT_EQ(b.lblDiae[0], (EventText{"Batt. Ok", C::Normal}));
    EXPECT_EQ(b.lblDiae[1], (EventText{"Rete Ok", C::Normal}));
    EXPECT_EQ(b.lblDiae[2], (EventText{"Tamper Ok", C::Normal}));
    EXPECT_EQ(b.lblDiae[3], (EventText{"Locale", C::Normal}));
    EXPECT_EQ(b.lblDiae[4], (EventText{"Tx dati", C::Normal}));
    EXPECT_EQ(b.lblIMPe[0], (EventText{"Normalmente\r\ndisinserito", C::Normal}));
    EXPECT_EQ(b.labelConne, (std::array<quint32, 3>{C::ConnOk, C::ConnOk, C::ConnOk}));

    const EventView c = ShowEvent(*ev, 2);
    // For a restart the fixed text takes the place of the date, although the record carries a
    // valid one.
    EXPECT_EQ(c.lablDataEv, "RIAVVIO APPARATO");
    EXPECT_EQ(c.lablRESET, (EventText{"Si", C::Alarm}));

    EventRawRecord armed = kPlain;
    armed[5] = 0xFF;
    put(*ev, 1, armed);
    DecodeEvents(*ev);
    EXPECT_EQ(ShowEvent(*ev, 1).lblIMPe[3], (EventText{"Normalmente\r\nInserito", C::Normal}));
}

TEST(EventView, NoEventAtTheSelectionShowsBlankFields)
{
    auto ev = erased();
    for (int n = 0; n < 20; ++n)
        put(*ev, n, kPlain);
    DecodeEvents(*ev);
    // Entries 20 to 199 are in the table but empty, while 200 and -1 lie outside it; both kinds
    // must give the same blank view.
    for (int n : {20, 36, 199, 200, -1}) {
        const EventView v = ShowEvent(*ev, n);
        EXPECT_TRUE(v.blank) << n;
        EXPECT_EQ(v.lablNEv, "20");
        EXPECT_TRUE(v.lablDataEv.isEmpty());
        EXPECT_EQ(v.lblINPe[0], EventText{});
        // The colours are left unset, not normal, which keeps a blank view distinct from an event
        // without alarms.
        EXPECT_FALSE(v.labelConne.has_value());
    }
    auto none = erased();
    DecodeEvents(*none);
    EXPECT_TRUE(ShowEvent(*none, 0).blank);
    EXPECT_EQ(ShowEvent(*none, 0).lablNEv, "0");
}

TEST(EventLoad, StoredMemoriesOfOtherLengths)
{
    auto ev = erased();
    for (int n = 0; n < kEventSlots; ++n)
        put(*ev, n, kPlain);

    // Too long: refused, the memory shown stays.
    EXPECT_FALSE(LoadEventRaw(*ev, QByteArray(kEventRawSize + 1, '\x11')));
    DecodeEvents(*ev);
    EXPECT_EQ(ev->EventCount, 200);

    // Shorter: the slots it does not reach (and a slot it cuts) are empty.
    QByteArray part;
    for (int n = 0; n < 3; ++n)
        part += QByteArray(reinterpret_cast<const char *>(kPlain.data()), kEventRawRecordSize);
    // Five bytes of a fourth record: its first byte alone would pass as valid, but the cut slot
    // must not count, so the result is 3.
    part += QByteArray(reinterpret_cast<const char *>(kPlain.data()), 5);
    EXPECT_TRUE(LoadEventRaw(*ev, part));
    DecodeEvents(*ev);
    EXPECT_EQ(ev->EventCount, 3);

    EXPECT_TRUE(LoadEventRaw(*ev, QByteArray()));
    DecodeEvents(*ev);
    EXPECT_EQ(ev->EventCount, 0);
}

TEST(EventArchive, EveryByteValueSurvivesTheRoundTrip)
{
    testsupport::TempArchive tmp;
    ASSERT_TRUE(tmp.createArchive());
    QByteArray memory(kEventRawSize, '\0');
    // 7 and 256 share no factor, so 256 bytes in a row take each value once.
    for (int i = 0; i < kEventRawSize; ++i)
        memory[i] = char(i * 7 & 0xFF);  // every value 0..255, NUL and 0x80..0x9F included
    memory[0] = char(0x1C);              // slot 0 a stored event as well

    ArchiveState a;
    a.DbPathOverride = tmp.path;
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    ASSERT_TRUE(InsertEventRow(a, "001234", "00AB12CD", memory, when).ok());
    ASSERT_TRUE(InsertEventRow(a, "001234", "00AB12CD", memory, when).ok());  // a second read: its own row

    // A second state object opens the file itself, so what it reads comes from the archive and not
    // from the writer's memory.
    ArchiveState b;
    b.DbPathOverride = tmp.path;
    ASSERT_TRUE(OpenForBrowsing(b).ok());
    ASSERT_TRUE(ListArchive(b, ArchiveTable::Eventi).ok());
    EXPECT_EQ(b.DbRecordCount, 2);
    QByteArray back;
    bool found = false;
    // Both rows have this code, Ident and data, so the check holds whichever of them is returned.
    ASSERT_TRUE(ReadArchiveRow(b, ArchiveTable::Eventi, std::nullopt, "001234", "00AB12CD", back, found).ok());
    // Released before the ASSERT below, which on failure would leave the test with the archive
    // still open.
    ReleaseArchive(b);
    ASSERT_TRUE(found);
    EXPECT_EQ(back.size(), kEventRawSize);
    EXPECT_EQ(back, memory);

    auto ev = std::make_unique<EventState>();
    ASSERT_TRUE(LoadEventRaw(*ev, back));
    EXPECT_TRUE(std::equal(ev->EventRaw.begin(), ev->EventRaw.end(),
                           reinterpret_cast<const uint8_t *>(memory.constData())));
    DecodeEvents(*ev);
    // At least one, because the pattern can form valid records by itself: slot 14 starts at byte
    // 112, and 112 * 7 = 784 leaves 0x10, validity 1.
    EXPECT_GE(ev->EventCount, 1);
    EXPECT_EQ(ev->EventTable[0].Mese, 12);
}

}  // namespace
