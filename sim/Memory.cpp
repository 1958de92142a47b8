/*
 * Builds and edits the simulated board's parameter memory, a list of records that each hold a
 * code, an element range and raw data. The builders fill such a list from fixed values, the chosen
 * profile and a given date, while find, replace and recordFor work on it by code. toBlob and
 * fromBlob carry the same list to bytes and back. Calendars get special handling on the way: one
 * record holds four blocks of 141 bytes, which can be exchanged or cut out one plant at a time.
 * The builders append directly instead of going through replace, so they must add each code once;
 * find would stop at the first of two.
 */
#include "Memory.h"

#include <QRegularExpression>

namespace simboard {

// Makes the eight header bytes and then the data, in the layout fromBlob reads back. Four code
// characters are followed by First, Count and a 16-bit length.
QByteArray Record::bytes() const
{
    // The code field must fill exactly four bytes, because the reader finds First at offset 4 and
    // the length at offset 6. A shorter code is padded with spaces and a longer one is cut.
    QByteArray b = code.left(4);
    while (b.size() < 4)
        b.append(' ');
    b.append(char(first));
    b.append(char(count));
    // Low byte first: the 564 bytes of a full calendar record are 0x0234, sent as 34 02. The field
    // has 16 bits, so data must stay below 65536 bytes for the length to be true.
    b.append(char(data.size() & 0xFF));
    b.append(char((data.size() >> 8) & 0xFF));
    b.append(data);
    return b;
}

const Record *Memory::find(const QByteArray &code) const
{
    for (const auto &r : records)
        if (r.code == code)
            return &r;
    return nullptr;
}

// The pointer leads into records itself, so a change through it changes the memory. It holds only
// until the list is next appended to or otherwise resized; look the record up again after that.
Record *Memory::find(const QByteArray &code)
{
    for (auto &r : records)
        if (r.code == code)
            return &r;
    return nullptr;
}

// Ordinary records are exchanged whole, keeping their place in the list, or appended when the code
// is new. Calendar data comes in two sizes, and the size decides whether all plants or a single
// one is overwritten.
bool Memory::replace(const Record &r)
{
    if (r.code == "CALD") {
        Record *cur = find("CALD");
        // All four calendars at once. Count is forced to 4 whatever the caller gave, so the stored
        // header agrees with the 564 bytes it describes.
        if (r.data.size() == kCalendarAll && r.first == 0) {
            Record all = r;
            all.count = 4;
            if (cur)
                *cur = all;
            else
                records.append(all);
            return true;
        }
        // What is left must be one block for plant 0 to 3. This test has to come before the
        // changes below, so that a refused record leaves the memory as it was.
        if (r.data.size() != kCalendarBlock || r.first > 3)
            return false;
        // With no calendar record yet, one is made with every byte 0xFF, and the new block then
        // goes into it. The other three plants stay at 0xFF.
        if (!cur) {
            Record all{"CALD", 0, 4, QByteArray(kCalendarAll, char(0xFF))};
            records.append(all);
            cur = &records.last();
        }
        // A stored calendar record of another length cannot be indexed by plant, so it is rebuilt
        // at full size first. Its earlier content is lost.
        if (cur->data.size() != kCalendarAll)
            cur->data = QByteArray(kCalendarAll, char(0xFF));
        // Plant 2 starts at byte 282 and ends before 423. Equal lengths are exchanged here, so the
        // record stays at 564 bytes and the later plants do not move.
        cur->data.replace(r.first * kCalendarBlock, kCalendarBlock, r.data);
        return true;
    }
    if (Record *cur = find(r.code))
        *cur = r;
    else
        records.append(r);
    return true;
}

// Only a full-size calendar record is ever cut down to the range asked for. For other codes first
// and count have no effect and the whole stored record is returned, with its own First and Count.
// When the code is not stored, out is left untouched.
bool Memory::recordFor(const QByteArray &code, int first, int count, Record &out) const
{
    const Record *r = find(code);
    if (!r)
        return false;
    if (code == "CALD" && r->data.size() == kCalendarAll) {
        // A single plant gets a header of its own, with First as the plant and Count 1, which is
        // the form replace accepts back. A count of 1 with first outside 0 to 3 falls through to
        // all four calendars.
        if (count == 1 && first >= 0 && first <= 3) {
            out = Record{"CALD", uint8_t(first), 1, r->data.mid(first * kCalendarBlock, kCalendarBlock)};
            return true;
        }
        out = Record{"CALD", 0, 4, r->data};
        return true;
    }
    out = *r;
    return true;
}

// Records follow one another with no separator or total, in list order. A reader can find the next
// one only through the length in each header.
QByteArray Memory::toBlob() const
{
    QByteArray b;
    for (const auto &r : records)
        b.append(r.bytes());
    return b;
}

// Reads into a local memory and assigns out only at the end, so a failed load leaves the caller's
// memory as it was. Records go in through replace: when a code occurs twice, the later one wins
// but keeps the earlier one's place.
bool Memory::fromBlob(const QByteArray &blob, Memory &out, QString &error)
{
    Memory m;
    int pos = 0;
    const int n = int(blob.size());
    while (pos < n) {
        // A header needs eight bytes. Checking first keeps the reads at pos + 4 to pos + 7 inside
        // the blob.
        if (pos + 8 > n) {
            error = QStringLiteral("record header cut short at offset %1").arg(pos);
            return false;
        }
        const QByteArray code = blob.mid(pos, 4);
        // After a wrong length the next read lands in the middle of some data, and unprintable
        // bytes in the code field are how that shows up. The offset reported is where the bad code
        // stands, which may be later than the wrong length itself.
        for (char c : code) {
            if (uchar(c) < 0x20 || uchar(c) > 0x7E) {
                error = QStringLiteral("no parameter code at offset %1").arg(pos);
                return false;
            }
        }
        // The casts to uint8_t matter: where char is signed, a byte of 0x80 or more would
        // otherwise spread its sign over the upper bits. For example, 34 02 gives 0x34 + 0x200 =
        // 564.
        const int len = uint8_t(blob[pos + 6]) | (uint8_t(blob[pos + 7]) << 8);
        Record r{code, uint8_t(blob[pos + 4]), uint8_t(blob[pos + 5]), {}};
        if (code == "CALD") {
            // Both the reply form (Len 564) and the archive form (Len 141
            // with 564 bytes following) hold the four calendars.
            if (pos + kCaldBlobStep > n) {
                error = QStringLiteral("CALD record cut short at offset %1").arg(pos);
                return false;
            }
            // The header's First and Count are overridden because the data taken is always all
            // four plants. With First 0 and 564 bytes, replace takes its full-size path and cannot
            // refuse.
            r.first = 0;
            r.count = 4;
            r.data = blob.mid(pos + 8, kCalendarAll);
            m.replace(r);
            pos += kCaldBlobStep;
            continue;
        }
        // The data must end inside the blob. Without this test mid would return a shorter piece
        // and a truncated file would load as if it were complete.
        if (pos + 8 + len > n) {
            error = QStringLiteral("record %1 at offset %2 runs past the end")
                        .arg(QString::fromLatin1(code)).arg(pos);
            return false;
        }
        r.data = blob.mid(pos + 8, len);
        m.replace(r);
        pos += 8 + len;
    }
    // A blob of no bytes passes the loop without an error, so it is turned down here instead of
    // giving the caller an empty memory.
    if (m.records.isEmpty()) {
        error = QStringLiteral("empty blob");
        return false;
    }
    out = m;
    return true;
}

// The order counts, because ProfileInfo::entries is a number of leading entries. 55 ends at CBST,
// 73 at WRKm and 75 takes in the whole table, which agrees with the groups that profileMemory
// adds. A code inserted in the middle shifts these limits.
const QList<QByteArray> &readableCodes()
{
    static const QList<QByteArray> codes = {
        "TELc", "TELF", "PCD3", "NETC", "CHAN", "TXNr", "ASTO", "RPTO", "DTTO", "SYNT",
        "CLTR", "CLDL", "LFTO", "INTP", "INLO", "INHI", "INHY", "INFL", "ISDL", "INDL",
        "ACDL", "BTLO", "BTFL", "OUTM", "OUTT", "OUSY", "YRLP", "CALD", "PINN", "IDNR",
        "GPap", "GPip", "GPpt", "GPRS", "SMSn", "SMSt", "TIME", "TCON", "CNTO", "INPL",
        "ISSW", "PERC", "VERS", "TPsm", "BTsm", "ACsm", "BTdl", "FWnt", "DPdl", "GPls",
        "GPao", "JAMM", "MNPL", "DCMN", "CBST", "GPfw", "GPfm", "GPdn", "LSpr", "GPpr",
        "GPcn", "IPlf", "TCPH", "TCPD", "TCPG", "TCPM", "MLip", "MLto", "MLfr", "MLmd",
        "MLus", "MLpw", "WRKm", "ALsm", "TCbt"};
    return codes;
}

// The fields are filled by position, so the order here has to follow the ProfileInfo declaration.
// Each profile must appear once, since lookups by name and by enum value both go through this
// list.
QList<ProfileInfo> profiles()
{
    return {
        {Profile::GsmId2, QStringLiteral("GSM-ID2"), "2.1a", 2101, QStringLiteral("21A0B7C4"), 2, 55},
        {Profile::Gsm30x, QStringLiteral("GSM 3.0x"), "3.05", 30500, QStringLiteral("30F1E2D3"), 0, 73},
        {Profile::Gprs310, QStringLiteral("GPRS 3.10"), "3.10", 123456, QStringLiteral("4C3B2A19"), 0, 75},
        {Profile::Lan, QStringLiteral("LAN"), "3L10", 654321, QStringLiteral("5E6F7A8B"), 0, 75},
        {Profile::Gprs310Max, QStringLiteral("GPRS 3.10 MAX"), "3.10", 765432, QStringLiteral("6D5C4B3A"), 0, 75},
        {Profile::Gprs420, QStringLiteral("GPRS 4.20"), "4.20", 420420, QStringLiteral("7E6D5C4B"), 0, 75},
    };
}

namespace {
// Lower case without spaces, dots, underscores or hyphens: "GSM 3.0x" and "gsm-3.0x" both become
// "gsm30x". The hyphen stands last in the brackets so that it is a plain character and not a
// range.
QString loose(const QString &s)
{
    QString t = s.toLower();
    t.remove(QRegularExpression(QStringLiteral("[\\s._-]")));
    return t;
}
} // namespace

// Both sides are reduced the same way and must then be equal in full, so "gprs310" does not pick
// the MAX profile. Without a match out keeps its old content.
bool profileByName(const QString &name, ProfileInfo &out)
{
    const QString want = loose(name);
    for (const auto &p : profiles()) {
        if (loose(p.name) == want) {
            out = p;
            return true;
        }
    }
    return false;
}

namespace {

// Takes ints so that values such as 0xFF or a computed date part can be listed without casts; only
// the low eight bits of each are kept.
QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x & 0xFF));
    return b;
}

// Two bytes per value, low byte first: 4660 is 0x1234 and gives 34 12. A record built with this
// has twice as many data bytes as values.
QByteArray u16(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v) {
        b.append(char(x & 0xFF));
        b.append(char((x >> 8) & 0xFF));
    }
    return b;
}

// Texts one byte per character with a closing NUL.
QByteArray texts(std::initializer_list<const char *> v)
{
    // An empty text still adds its NUL, so it keeps its slot and the texts after it keep their
    // positions.
    QByteArray b;
    for (const char *s : v) {
        b.append(s);
        b.append('\0');
    }
    return b;
}

// Percent to the 0..255 wire scale, halves upward.
int pct(int t)
{
    // Integer arithmetic in units of 1/10000, which avoids floating-point rounding. 15 percent
    // gives 382500, so 38 with 2500 left over; 10 percent gives 255000, so 25 with exactly 5000
    // left, which goes up to 26.
    const int q = t * 255 * 100;
    return q / 10000 + (q % 10000 >= 5000 ? 1 : 0);
}

// One calendar band as minutes from/to.
void band(QByteArray &blk, int day, int k, int h1, int m1, int h2, int m2)
{
    // Byte 0 of a block stands alone; then come seven days of four bands of four bytes, in bytes 1
    // to 112. Day 0 is Sunday. Day must be 0 to 6 and k 0 to 3, or the write runs into the
    // vacations and holidays behind. Monday's second band, day 1 and k 1, starts at 1 + 16 + 4 =
    // 21.
    const int at = 1 + 16 * day + 4 * k;
    // Minutes since midnight, low byte first. 14:00 is 840 or 0x0348, stored as 48 03. An end of
    // 24:00 is stored as 1440.
    const int s = h1 * 60 + m1, e = h2 * 60 + m2;
    blk[at] = char(s & 0xFF);
    blk[at + 1] = char(s >> 8);
    blk[at + 2] = char(e & 0xFF);
    blk[at + 3] = char(e >> 8);
}

// Joins four blocks, plant 0 first, into the 564 bytes a calendar record needs. Each block starts
// as 0xFF and only the parts in use are overwritten, so unused bands, vacations and holidays stay
// 0xFF. Plants 2 and 3 get nothing but their first byte, and on the GSM-ID2 the same goes for
// plant 1.
QByteArray calendars(Profile p)
{
    QByteArray all;
    for (int plant = 0; plant < 4; ++plant) {
        QByteArray blk(kCalendarBlock, char(0xFF));
        blk[0] = char(0x09);
        if (plant == 0) {
            blk[0] = char(0xAA);   // vacations repeat every year
            for (int d = 1; d <= 5; ++d) {   // Monday to Friday
                band(blk, d, 0, 8, 0, 12, 30);
                band(blk, d, 1, 14, 0, 18, 0);
            }
            band(blk, 6, 0, 9, 0, 12, 0);    // Saturday morning
            // Two vacations as day and month pairs, from and to: 1 August to 31 August, and 24
            // December to 6 January, which runs over the year's end.
            const QByteArray ferie = bytes({1, 8, 31, 8, 24, 12, 6, 1});
            blk.replace(113, 8, ferie);
            const QByteArray fest = bytes({1, 1, 6, 1, 25, 4, 1, 5, 2, 6, 15, 8, 1, 11, 8, 12,
                                           25, 12, 26, 12});
            // Ten holidays of two bytes fill 121 to 140, the end of the block. As many bytes must
            // go in as come out, or the block would no longer be 141 bytes long.
            blk.replace(121, 20, fest);
        } else if (plant == 1 && p != Profile::GsmId2) {
            // The late band goes to every day, Sunday included; the whole-day band therefore takes
            // Sunday's second slot and leaves the first in place.
            for (int d = 0; d <= 6; ++d)
                band(blk, d, 0, 22, 0, 23, 59);
            band(blk, 0, 1, 0, 0, 24, 0);    // all of Sunday
            // Four bytes fill only the first of the two vacations, and the next line only two of
            // the ten holidays. The rest of both areas remains 0xFF.
            blk.replace(113, 4, bytes({10, 8, 20, 8}));
            blk.replace(121, 4, bytes({25, 12, 1, 1}));
        }
        all.append(blk);
    }
    return all;
}

} // namespace

// These codes are kept apart from the parameter memory: none of them is in readableCodes or in
// what profileMemory builds. First is 0 for each, and the values are fixed, so every call gives
// the same state.
Memory statusMemory()
{
    Memory m;
    auto add = [&m](const char *code, int count, const QByteArray &data) {
        m.records.append(Record{QByteArray(code), 0, uint8_t(count), data});
    };
    add("INst", 8, bytes({0xFF, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF}));  // inputs 2 and 5 closed
    add("BTst", 1, bytes({0x00}));                  // battery fine
    add("ACst", 1, bytes({0x02}));                  // mains present
    add("SNst", 1, bytes({0x00}));
    add("TPst", 1, bytes({0x00}));                  // tamper closed
    add("SYst", 4, bytes({0x03, 0x00, 0x00, 0x00}));  // plant 1 armed normally
    add("ANlv", 4, bytes({128, 64, 200, 0}));
    add("ANst", 4, bytes({0x00, 0x00, 0x40, 0x20}));  // measure 3 high, 4 low
    add("OTst", 8, bytes({0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));  // output 2 closed
    add("TOTc", 4, bytes({0xFF, 0x00, 0x00, 0x00}));
    add("ALst", 1, bytes({0x00, 0x00, 0x00, 0x00}));
    return m;
}

// Dates are counted back from today, so a test that passes a fixed date gets the same bytes each
// time. The entries run from oldest to newest, and the slots after them stay 0xFF.
QByteArray eventMemory(const QDate &today)
{
    QByteArray ev(1600, char(0xFF));
    // A few stored events of the last days: restart, mains missing, plant 1
    // armed, tamper, plant 1 disarmed, battery low.
    struct E {
        int daysAgo, minute, flags3, flags4, plants, inputs, thresholds;
    };
    const E list[] = {
        {3, 8 * 60 + 2, 0x00, 0x01, 0x00, 0x00, 0x00},
        {3, 8 * 60 + 15, 0x21, 0x04, 0x00, 0x00, 0x00},
        {2, 18 * 60 + 30, 0x20, 0x00, 0x03, 0x00, 0x00},
        {2, 23 * 60 + 59, 0x60, 0x08, 0x03, 0x04, 0x00},
        {1, 7 * 60 + 45, 0x20, 0x00, 0x00, 0x00, 0x04},
        {0, 6 * 60 + 0, 0x22, 0x02, 0x00, 0x12, 0x80},
    };
    int n = 0;
    for (const E &e : list) {
        // addDays carries over month and year ends, so three days before 2 March comes out right
        // in leap years too.
        const QDate d = today.addDays(-e.daysAgo);
        char *r = ev.data() + 8 * n++;
        r[0] = char(0x10 | d.month());
        // The day takes the upper five bits and the top three bits of the minute share the byte.
        // 23:59 on the 14th is minute 1439 or 0x59F, giving 0x75 here and 0x9F in the next byte.
        // Eleven bits reach 2047, enough for the 1440 minutes of a day.
        r[1] = char((d.day() << 3) | ((e.minute >> 8) & 0x07));
        r[2] = char(e.minute & 0xFF);
        r[3] = char(e.flags3);
        r[4] = char(e.flags4);
        r[5] = char(e.plants);
        r[6] = char(e.inputs);
        r[7] = char(e.thresholds);
    }
    return ev;
}

namespace {

// n characters of a text, cycling through `pattern`.
QByteArray longText(const char *pattern, int n)
{
    // The pattern must not be empty, or the loop below would never reach n. Whole copies are added
    // and the excess cut: ten digits at length 24 give two full rounds and then 0123.
    const QByteArray pat(pattern);
    QByteArray t;
    while (t.size() < n)
        t.append(pat);
    t.truncate(n);
    return t;
}

// Does for ready-made byte arrays what texts does for literals, so a text of 40 characters takes
// 41 bytes.
QByteArray longTexts(std::initializer_list<QByteArray> v)
{
    QByteArray b;
    for (const QByteArray &t : v) {
        b.append(t);
        b.append('\0');
    }
    return b;
}

// Every band of every day, both vacations and all ten holidays, each plant.
QByteArray fullCalendars()
{
    QByteArray all;
    for (int plant = 0; plant < 4; ++plant) {
        QByteArray blk(kCalendarBlock, char(0xFF));
        blk[0] = char(0xAA);
        for (int d = 0; d <= 6; ++d)
            for (int k = 0; k < 4; ++k)
                band(blk, d, k, 6 * k, 5 + plant, 6 * k + 5, 30 + d);
        blk.replace(113, 8, bytes({1, 8, 20 + plant, 8, 23, 12, 6, 1}));
        QByteArray fest;
        // Months run from 1 to 10 and the highest day is 1 + 18 + 3 = 22, so each pair is a real
        // date.
        for (int h = 0; h < 10; ++h)
            fest.append(bytes({1 + 2 * h + plant, 1 + h}));
        blk.replace(121, 20, fest);
        all.append(blk);
    }
    return all;
}

// The GPRS 3.10 memory with the longest texts the records carry.
Memory maxMemory(const QDate &today)
{
    // Starts from the plain GPRS 3.10 profile; asking for the MAX profile here would call back
    // into this function without end.
    Memory m = profileMemory(Profile::Gprs310, today);
    const ProfileInfo info = [] {
        ProfileInfo i{};
        profileByName(QStringLiteral("GPRS 3.10 MAX"), i);
        return i;
    }();
    // Exchanges the data alone and keeps First and Count, so a new value must hold as many
    // elements as the old one. A code the base profile lacks is passed over silently.
    auto set = [&m](const char *code, const QByteArray &data) {
        if (Record *r = m.find(code))
            r->data = data;
    };
    const QByteArray tel = longText("0123456789", 24);
    set("TELc", longTexts({tel, tel, tel, tel, tel, tel, tel}));
    set("PCD3", bytes({int(info.code & 0xFF), int((info.code >> 8) & 0xFF), int((info.code >> 16) & 0xFF),
                       int(info.code >> 24)}));
    set("CALD", fullCalendars());
    const QByteArray host = longText("server-di-ricezione.vigilanza.example.", 40);
    set("GPap", longTexts({longText("apn.operatore.example.", 40)}));
    set("GPip", longTexts({host, longText("secondo-server.vigilanza.example.", 40)}));
    set("GPpt", longTexts({"65001", "65002"}));
    set("GPpr", longTexts({"65003", "65004"}));
    set("GPfw", longTexts({longText("firewall-uno.example.", 24), longText("firewall-due.example.", 24)}));
    set("GPfm", longTexts({longText("255.255.255.", 24), longText("255.255.254.", 24)}));
    for (const char *c : {"TCPH", "TCPD", "TCPG", "TCPM"})
        set(c, longTexts({longText("rete-locale.example.", 40)}));
    set("MLip", longTexts({longText("smtp.posta.example.", 40)}));
    set("MLto", longTexts({longText("centrale.operativa@example.", 40), longText("tecnico.reperibile@example.", 40)}));
    set("MLfr", longTexts({longText("periferica.gprs@example.", 40)}));
    set("MLus", longTexts({longText("utente.posta.", 40)}));
    set("MLpw", longTexts({longText("Parola9Segreta", 40)}));
    return m;
}

} // namespace

// Adds 55 records for each profile, then up to three groups for the newer ones, in the order of
// readableCodes. The flags below choose both the values and the number of elements, so Count and
// the data have to be changed together.
Memory profileMemory(Profile p, const QDate &today)
{
    if (p == Profile::Gprs310Max)
        return maxMemory(today);
    ProfileInfo info{};
    for (const auto &pi : profiles())
        if (pi.profile == p)
            info = pi;
    const bool id3 = p != Profile::GsmId2;
    // A 4.20 board keeps the records of a 3.10 one.
    const bool fw3 = p == Profile::Gsm30x || p == Profile::Gprs310 || p == Profile::Lan || p == Profile::Gprs420;
    const bool fw310 = p == Profile::Gprs310 || p == Profile::Lan || p == Profile::Gprs420;
    const bool lan = p == Profile::Lan;
    const bool gprs = p == Profile::Gprs310 || p == Profile::Gprs420;

    Memory m;
    auto add = [&m](const char *code, int first, int count, const QByteArray &data) {
        m.records.append(Record{QByteArray(code), uint8_t(first), uint8_t(count), data});
    };

    // Seven slots, some of them empty. The fifth is blank on the LAN board, and the fifth byte of
    // TELF becomes 0 along with it.
    add("TELc", 0, 7, texts({"0612345678", "3351234567", "", "0229876543",
                             lan ? "" : "800123456", "", ""}));
    add("TELF", 0, 7, bytes({0x03, 0x06, 0x00, 0x04, lan ? 0x00 : 0x01, 0xFF, 0xFF}));
    // The 32-bit code goes out low byte first: 123456 is 0x0001E240, stored as 40 E2 01 00.
    add("PCD3", 0, 1, bytes({int(info.code & 0xFF), int((info.code >> 8) & 0xFF),
                             int((info.code >> 16) & 0xFF), int(info.code >> 24)}));
    add("NETC", 0, 1, u16({p == Profile::GsmId2 ? 0x2A5C : 4660}));
    add("CHAN", 0, 1, bytes({info.address}));
    add("TXNr", 0, 1, bytes({3}));
    add("ASTO", 0, 1, bytes({30}));
    add("RPTO", 0, 1, u16({70}));
    // The LAN's times are 0 on a board whose LAN is always on (TCbt).
    if (fw310)
        add("DTTO", 0, 3, u16({lan ? 0 : 240, 200, 270}));
    else
        add("DTTO", 0, 1, u16({240}));
    if (fw310)
        // A board that does not use the LAN carrier holds the GPRS period there.
        add("SYNT", 0, 4, u16({lan ? 60 : 360, 180, 360, 1440}));
    else
        add("SYNT", 0, 1, u16({60}));
    add("CLTR", 0, 1, bytes({5}));
    add("CLDL", 0, 1, bytes({10}));
    add("LFTO", 0, 1, u16({2 * 60}));
    // Inputs 1..8: NC, NO, plant 1 input, index 3, index 2, plant 2 input, NC, NC;
    // the analog inputs 9..12: 9 reported as type 8, the others not (LAN: none).
    add("INTP", 0, 12, lan ? bytes({5, 6, 1, 0, 7, 2, 5, 5, 0, 0, 0, 0})
                           : bytes({5, 6, 1, 0, 7, 2, 5, 5, 8, 0, 0, 0}));
    // First is 8 because elements count from zero: these four values belong to inputs 9 to 12, the
    // analog ones.
    add("INLO", 8, 4, bytes({pct(15), pct(20), pct(10), pct(10)}));
    add("INHI", 8, 4, bytes({pct(85), pct(80), pct(90), pct(90)}));
    add("INHY", 0, 1, bytes({pct(8)}));
    add("INFL", 0, 12, bytes({30, 25, 20, 20, 50, 20, 20, 100, 20, 20, 20, 20}));
    // Plants 3 and 4 have no plant input, so no filter time.
    add("ISDL", 0, 4, u16({5, 10, 0, 0}));
    add("INDL", 0, 12, u16({0, 30, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0}));
    add("ACDL", 0, 1, u16({15 * 60}));
    add("BTLO", 0, 1, bytes({107}));
    add("BTFL", 0, 1, bytes({96}));
    add("OUTM", 0, 8, bytes({4, 2, 2, 4, 2, 2, 2, 2}));
    add("OUTT", 0, 8, bytes({5, 2, 2, 10, 2, 2, 2, 2}));
    add("OUSY", 0, 8, id3 ? bytes({0, 1, 0, 0, 0, 0, 0, 0}) : bytes({0, 0, 0, 0, 0, 0, 0, 0}));
    const int y = today.year();
    add("YRLP", 0, 1, bytes({(y % 4 == 0) ? 0xFF : 0x00}));
    // Has to be the full 564 bytes, since recordFor cuts out single plants only from a record of
    // that size.
    add("CALD", 0, 4, calendars(p));
    add("PINN", 0, 1, p == Profile::Lan ? bytes({0}) : texts({"1234"}));
    add("IDNR", 0, 1, bytes({id3 ? 0x55 : 0xAA}));
    add("GPap", 0, 1, texts({lan ? "" : "ibox.tim.it"}));
    if (id3)
        add("GPip", 0, 2, texts({"192.168.10.20", "vigilanza.example.it"}));
    else
        add("GPip", 0, 1, texts({"192.168.10.20"}));
    if (id3)
        add("GPpt", 0, 2, texts({"05000", "05001"}));
    else
        add("GPpt", 0, 1, texts({"05000"}));
    add("GPRS", 0, 1, bytes({(gprs || lan) ? 0xAA : 0x55}));
    add("SMSn", 0, 1, bytes({5}));
    add("SMSt", 0, 1, bytes({120}));
    // Qt counts Monday as 1 and Sunday as 7; the remainder makes Sunday 0, the same day numbering
    // as in the calendars. The year keeps its last two digits.
    add("TIME", 0, 1, bytes({12, 0, 0, today.dayOfWeek() % 7, today.day(), today.month(),
                             today.year() % 100}));
    add("TCON", 0, 4, bytes({'T', 0xFF, 0xFF, 0xFF}));
    if (fw310)
        add("CNTO", 0, 3, u16({lan ? 0 : 20, 30, 45}));
    else
        add("CNTO", 0, 1, u16({20}));
    add("INPL", 0, 8, bytes({0, 0, 0xFF, 0, 0, 0, 0, 0}));
    // As the tool writes it: bits 0 and 1 set, bits 2 and 4 alike for every
    // plant (the calendar window sets them for all four).
    add("ISSW", 0, 4, bytes({0x17, 0x17, 0x17, 0x17}));
    add("PERC", 0, 1, u16({id3 ? 250 : 1234}));
    // Four characters and a NUL, five bytes in all.
    QByteArray vers = info.version.left(4);
    vers.append('\0');
    add("VERS", 0, 1, vers);
    add("TPsm", 0, 1, bytes({1}));
    add("BTsm", 0, 1, bytes({0}));
    add("ACsm", 0, 1, bytes({1}));
    add("BTdl", 0, 1, bytes({120}));
    if (lan)
        add("FWnt", 0, 1, bytes({'0', 'L', 0x00, 0x00}));
    else
        add("FWnt", 0, 1, bytes({'G', '0', gprs ? 0x40 : 0x00, 0x00}));
    // A GPRS wait below the answer time-out (ASTO), as the tool programs it.
    add("DPdl", 0, 1, u16({220}));
    add("GPls", 0, 1, bytes({gprs ? 0xAA : 0x00}));
    add("GPao", 0, 1, bytes({gprs ? 0xAA : 0x00}));
    add("JAMM", 0, 1, bytes({2}));
    add("MNPL", 0, 1, bytes({60}));
    add("DCMN", 0, 1, bytes({5}));
    add("CBST", 0, 1, bytes({7}));
    // These seven records bring the total from 55 to 62. The next group adds eleven and reaches
    // 73, and the last adds two for 75, matching the entries figures in profiles().
    if (id3) {
        // The firewall addresses follow the servers; name resolution is on
        // for the server given by host name only.
        add("GPfw", 0, 2, texts({"192.168.10.20", "vigilanza.example.it"}));
        add("GPfm", 0, 2, texts({"255.255.255.0", "255.255.255.255"}));
        add("GPdn", 0, 2, bytes({0x00, 0xFF}));
        add("LSpr", 0, 1, bytes({0x00}));
        add("GPpr", 0, 2, texts({"06000", "06001"}));
        add("GPcn", 0, 1, bytes({5}));
        add("IPlf", 0, 1, bytes({0}));
    }
    if (fw3) {
        // Without a LAN the four address records are still present, each with one empty text, so a
        // read of them finds a record.
        add("TCPH", 0, 1, texts({lan ? "192.168.1.50" : ""}));
        add("TCPD", 0, 1, texts({lan ? "192.168.1.1" : ""}));
        add("TCPG", 0, 1, texts({lan ? "192.168.1.254" : ""}));
        add("TCPM", 0, 1, texts({lan ? "255.255.255.0" : ""}));
        add("MLip", 0, 1, texts({"smtp.example.it"}));
        add("MLto", 0, 2, texts({"centrale@example.it", "tecnico@example.it"}));
        add("MLfr", 0, 1, texts({"periferica@example.it"}));
        add("MLmd", 0, 1, bytes({2}));
        add("MLus", 0, 1, texts({"utente"}));
        add("MLpw", 0, 1, texts({"prova"}));
        add("WRKm", 0, 1, bytes({lan ? 0x05 : 0x02}));
    }
    if (fw310) {
        // Without Ethernet: no LAN link state or jammer transmissions (the
        // reserve carrier's instead), and the LAN not always on.
        add("ALsm", 0, 1, bytes({lan ? 0x05 : 0x08, 0x00, 0x00, 0x00}));
        add("TCbt", 0, 1, u16({lan ? 900 : 0}));
    }
    return m;
}

} // namespace simboard
