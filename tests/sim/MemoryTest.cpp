/*
 * Checks the simulated board's memory as records found by a four-letter code, and the blob form
 * they are stored in. Most tests build a memory from a profile and then read, serialise, cut or
 * replace its records. Order matters throughout, because a profile holds the leading part of one
 * shared code table. CALD gets the closest attention, since its data spans several calendars and
 * its header can state the length of just one.
 */
#include <gtest/gtest.h>

#include "Memory.h"

using namespace simboard;

namespace {
// Gives -1 for a code that is not in the table.
int indexOf(const QByteArray &code)
{
    return int(readableCodes().indexOf(code));
}
} // namespace

TEST(MemoryTest, EachProfileAnswersItsLeadingEntriesInTableOrder)
{
    for (const ProfileInfo &p : profiles()) {
        SCOPED_TRACE(p.name.toStdString());
        const Memory m = profileMemory(p.profile, QDate(2026, 12, 16));
        // Must stop the test on a mismatch, because the loop below indexes the records up to
        // p.entries.
        ASSERT_EQ(m.records.size(), p.entries);
        for (int i = 0; i < p.entries; ++i)
            EXPECT_EQ(m.records[i].code, readableCodes()[i]);
        EXPECT_EQ(m.find("VERS")->data.left(4), p.version);
        EXPECT_EQ(m.find("VERS")->data.size(), 5);
        EXPECT_EQ(m.find("CALD")->data.size(), kCalendarAll);
        EXPECT_EQ(m.find("INLO")->first, 8);
    }
}

TEST(MemoryTest, ElementCountsFollowTheFirmware)
{
    struct Want {
        Profile p;
        int dtto, synt, cnto, gpip;
    };
    for (const Want &w : {Want{Profile::GsmId2, 2, 2, 2, 1}, Want{Profile::Gsm30x, 2, 2, 2, 2},
                          Want{Profile::Gprs310, 6, 8, 6, 2}, Want{Profile::Lan, 6, 8, 6, 2},
                          Want{Profile::Gprs420, 6, 8, 6, 2}}) {
        const Memory m = profileMemory(w.p);
        EXPECT_EQ(m.find("DTTO")->data.size(), w.dtto);
        EXPECT_EQ(m.find("SYNT")->data.size(), w.synt);
        EXPECT_EQ(m.find("CNTO")->data.size(), w.cnto);
        EXPECT_EQ(m.find("GPip")->count, w.gpip);
        // GPpt takes six bytes for each element GPip counts: 6 for GsmId2, 12 for the others.
        EXPECT_EQ(m.find("GPpt")->data.size(), 6 * w.gpip);
    }
    // The cast is needed where char is signed: 0xAA would otherwise compare as -86.
    EXPECT_EQ(uint8_t(profileMemory(Profile::GsmId2).find("IDNR")->data[0]), 0xAA);
    EXPECT_EQ(uint8_t(profileMemory(Profile::Lan).find("IDNR")->data[0]), 0x55);
}

// Case, spaces, hyphens and dots may differ from the profile's own name.
TEST(MemoryTest, ProfileNamesAreMatchedLoosely)
{
    ProfileInfo p;
    ASSERT_TRUE(profileByName(QStringLiteral("gprs310"), p));
    EXPECT_EQ(p.profile, Profile::Gprs310);
    ASSERT_TRUE(profileByName(QStringLiteral("gsm-3.0x"), p));
    EXPECT_EQ(p.profile, Profile::Gsm30x);
    ASSERT_TRUE(profileByName(QStringLiteral("GSM-ID2"), p));
    EXPECT_EQ(p.profile, Profile::GsmId2);
    ASSERT_TRUE(profileByName(QStringLiteral("gprs 4.20"), p));
    EXPECT_EQ(p.profile, Profile::Gprs420);
    EXPECT_EQ(p.version, QByteArray("4.20"));
    EXPECT_FALSE(profileByName(QStringLiteral("ISDN"), p));
}

TEST(MemoryTest, BlobRoundTripAndTheArchiveFormOfCald)
{
    const Memory m = profileMemory(Profile::Gprs310, QDate(2026, 12, 16));
    Memory back;
    QString err;
    ASSERT_TRUE(Memory::fromBlob(m.toBlob(), back, err)) << err.toStdString();
    EXPECT_EQ(back.toBlob(), m.toBlob());

    // The encoder's archive form: CALD header says Count 1, Len 141, and the
    // four calendars follow; the next record is 572 bytes after the code.
    QByteArray blob = m.find("YRLP")->bytes();
    // The length of 8 keeps the zero bytes in the header: first 0, count 1, then 141 as 8D 00. The
    // data after it is four times that, 564 bytes, which with the header makes the 572.
    blob.append(QByteArray("CALD\x00\x01\x8d\x00", 8));
    blob.append(m.find("CALD")->data);
    blob.append(m.find("PINN")->bytes());
    ASSERT_TRUE(Memory::fromBlob(blob, back, err)) << err.toStdString();
    // The memory parsed into still held the first round trip's records, so a count of 3 also shows
    // that parsing starts afresh.
    ASSERT_EQ(back.records.size(), 3);
    EXPECT_EQ(back.find("CALD")->data, m.find("CALD")->data);
    EXPECT_EQ(back.find("PINN")->data, m.find("PINN")->data);
}

TEST(MemoryTest, MalformedBlobsAreRefused)
{
    const Memory m = profileMemory(Profile::Gprs310);
    Memory out;
    QString err;
    const QByteArray blob = m.toBlob();
    EXPECT_FALSE(Memory::fromBlob(blob.left(blob.size() - 1), out, err));
    EXPECT_FALSE(err.isEmpty());
    // Five bytes are too few even for the eight-byte record header.
    EXPECT_FALSE(Memory::fromBlob(blob.left(5), out, err));
    // A CALD record cut inside its calendars.
    const int cald = int(blob.indexOf("CALD"));
    // 300 bytes reach past a header and one calendar (8 + 141 = 149) but stop short of all four
    // (572).
    EXPECT_FALSE(Memory::fromBlob(blob.left(cald + 300), out, err));
    EXPECT_FALSE(Memory::fromBlob(QByteArray(16, '\0'), out, err));
    EXPECT_FALSE(Memory::fromBlob(QByteArray(), out, err));
}

TEST(MemoryTest, ReplacingRecords)
{
    Memory m = profileMemory(Profile::Gprs310);
    EXPECT_TRUE(m.replace(Record{"ASTO", 0, 1, QByteArray(1, 40)}));
    EXPECT_EQ(uint8_t(m.find("ASTO")->data[0]), 40);
    EXPECT_EQ(m.records.size(), 75);
    // INOP is not among this profile's 75 records, so it is added, whereas ASTO above took the
    // place of an existing one.
    EXPECT_TRUE(m.replace(Record{"INOP", 0, 8, QByteArray(32, '\0')}));
    EXPECT_EQ(m.records.size(), 76);
    // CALD is refused when it starts at element 4, and below when its data is one byte short of a
    // 141-byte calendar.
    EXPECT_FALSE(m.replace(Record{"CALD", 4, 1, QByteArray(141, '\0')}));
    EXPECT_FALSE(m.replace(Record{"CALD", 0, 1, QByteArray(140, '\0')}));
    // Index 74 is the last of the 75 leading entries, so TCbt closes this profile's table.
    EXPECT_EQ(indexOf("TCbt"), 74);
}
