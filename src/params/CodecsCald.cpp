/*
 * Converts the calendars of the four plants between ParamSet and the 141-byte block that travels.
 * The encoder sends one plant per call, chosen by CalendarNo, and marks the entry again until
 * plant 3 has gone out. The commit step uses the same CalendarNo, so it has to run before the
 * caller moves to the next plant. CalendarBlockOf holds the outgoing layout for both the record
 * encoder and BuildCalendarBlock, and ReadCALD is its inverse.
 */
#include "params/CodecsCald.h"

#include <algorithm>

#include "params/Codecs.h"
#include "params/Records.h"
#include "AppState.h"

namespace {

constexpr int kCald = 27;
// The parts follow one another without gaps: 1 + 7 * 16 = 113, 113 + 8 = 121, and 121 + 20 = 141,
// which is CalendarBlockLen. Byte 0 holds the repeat flag.
constexpr int kBandsAt = 1;       // 7 days x 4 bands x 4 bytes
constexpr int kFerieAt = 113;     // 2 periods x 4 bytes
constexpr int kFestiviAt = 121;   // 10 holidays x 2 bytes
constexpr uint8_t kNotValid = 255;  // a vacation or holiday byte not set

QString Vero(const AppState &st, const char *prefix)
{
    const bool m = st.par.ParamTable[kCald].Modified;
    return QString::fromLatin1(prefix) + (m ? QStringLiteral("VERO") : QStringLiteral("FALSO"));
}

bool EncodeCALD(AppState &st, int N)
{
    auto &entry = st.par.ParamTable[size_t(N)];
    st.rec.labelCALEND = entry.Modified ? QStringLiteral("4-VERO") : QStringLiteral("5-FALSO");
    if (!entry.Modified)
        return false;
    const int p = std::clamp<int>(st.rec.CalendarNo, 0, 3);
    // The writer has to be built before Modified is set again below: its constructor clears the
    // flag, so an earlier mark would be lost and the remaining plants would not be sent.
    RecordWriter w(st, N, "CALD", p, 1);  // clears Modified
    for (uint8_t b : params::CalendarBlockOf(st.par.ParamSet, p))
        w.u8(b);
    // The next plant is written too; the blob build and the programming run
    // step CalendarNo.
    if (st.rec.CalendarNo < 3)
        entry.Modified = true;
    st.rec.CaldHeaderPending = true;
    return w.send();
}

void CommitCALD(AppState &st, int)
{
    // One plant is copied per acknowledgement; the others still differ from the committed set
    // until their own blocks are confirmed. A number outside 0..3 copies nothing.
    const int p = st.rec.CalendarNo;
    if (p < 0 || p > 3)
        return;
    auto &to = st.par.ParamSetRead;
    const auto &from = st.par.ParamSet;
    to.Fasce[size_t(p)] = from.Fasce[size_t(p)];
    to.Ferie[size_t(p)] = from.Ferie[size_t(p)];
    to.Festivi[size_t(p)] = from.Festivi[size_t(p)];
    to.RipetiFerie[size_t(p)] = from.RipetiFerie[size_t(p)];
}

bool ReadCALDFirst(AppState &st, bool go, int ofs)
{
    // Through the dispatch table just plant 0 is decoded, even from a record holding four blocks.
    // The other plants need direct calls of ReadCALD with their own p and offset.
    int16_t p = 0;
    return params::ReadCALD(st, p, go, ofs, true);
}

const CodecEntry kCaldCodec[] = {{"CALD", &EncodeCALD, &CommitCALD, &ReadCALDFirst}};

}  // namespace

std::span<const CodecEntry> CodecsCald()
{
    return kCaldCodec;
}

namespace params {

CalendarBlock CalendarBlockOf(const ParGPRS &set, int p)
{
    CalendarBlock b{};
    const size_t pp = size_t(std::clamp(p, 0, 3));
    // ReadCALD takes 0xAA as true and any other value as false.
    b[0] = set.RipetiFerie[pp] ? 0xAA : 0x09;
    for (int d = 0; d < 7; ++d) {
        for (int k = 0; k < 4; ++k) {
            const auto &f = set.Fasce[pp][size_t(d)][size_t(k)];
            // Times become minutes since midnight, low byte first. A band 08:30 to 17:45 gives s =
            // 510 and e = 1065, sent as 254, 1, 41, 4.
            const int s = f[0] * 60 + f[1];
            const int e = f[2] * 60 + f[3];
            uint8_t *o = b.data() + kBandsAt + 16 * d + 4 * k;
            // A band must end after it starts. One that crosses midnight, such as 22:00 to 06:00
            // (1320 and 360), therefore goes out as not used.
            if ((s == 0 && e == 0) || e <= s) {
                o[0] = o[1] = o[2] = o[3] = 0xFF;  // band not used
            } else {
                o[0] = uint8_t(s % 256);
                o[1] = uint8_t(s / 256);
                o[2] = uint8_t(e % 256);
                o[3] = uint8_t(e / 256);
            }
        }
    }
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            b[size_t(kFerieAt + 4 * j + i)] = set.Ferie[pp][size_t(j)][size_t(i)];
    for (int h = 0; h < 10; ++h)
        for (int i = 0; i < 2; ++i)
            b[size_t(kFestiviAt + 2 * h + i)] = set.Festivi[pp][size_t(h)][size_t(i)];
    return b;
}

void BuildCalendarBlock(AppState &st, int p)
{
    const CalendarBlock b = CalendarBlockOf(st.par.ParamSet, p);
    std::copy(b.begin(), b.end(), st.link.TxBuf.begin() + 15);
}

}  // namespace params

namespace params {

bool ReadCALD(AppState &st, int16_t &p, bool go, int ofs, bool check)
{
    if (!go || p < 0 || p > 3)
        return false;
    // This bound lets every read below index the block without further tests.
    if (ofs < 0 || ofs + CalendarBlockLen > RxLimit(st))
        return false;
    // Without check the record header is not consulted, and p alone decides which plant receives
    // the block.
    if (check) {
        if (!CheckVari(st, p, 1, CalendarBlockLen, false, ofs)
            && !CheckVari(st, p, 4, 4 * CalendarBlockLen, false, ofs))
            return false;
        // A record shorter than the one block it is taken for is refused.
        if (RecordDataLen(st, ofs) < CalendarBlockLen)
            return false;
    }
    const uint8_t *b = st.link.RxBuf.data() + ofs;
    ParGPRS &ps = st.par.ParamSet;
    const size_t pp = size_t(p);

    ps.RipetiFerie[pp] = b[0] == 0xAA;
    for (int d = 0; d < 7; ++d) {
        for (int k = 0; k < 4; ++k) {
            const uint8_t *o = b + kBandsAt + 16 * d + 4 * k;
            const int s = o[0] + 256 * o[1];
            const int e = o[2] + 256 * o[3];
            auto &f = ps.Fasce[pp][size_t(d)][size_t(k)];
            // An unused band reads as 65535, and 65535 / 60 = 1092, so it becomes all zeros, which
            // CalendarBlockOf turns back into 0xFF bytes. The limit of 25 lets 24:00 (1440
            // minutes) through.
            if (s / 60 >= 25 || e / 60 >= 25)
                f = {0, 0, 0, 0};
            else
                f = {uint8_t(s / 60), uint8_t(s % 60), uint8_t(e / 60), uint8_t(e % 60)};
        }
    }
    // A day or month out of range from a board is its "not valid" (255):
    // keeping the byte held before would give this board another board's
    // vacations and holidays. A stored set is taken as stored.
    const bool asStored = st.rec.WalkingArchive;
    auto take = [asStored](uint8_t &to, uint8_t v, uint8_t top) {
        to = (asStored || (v >= 1 && v <= top)) ? v : kNotValid;
    };
    for (int j = 0; j < 2; ++j) {
        const uint8_t *o = b + kFerieAt + 4 * j;
        auto &f = ps.Ferie[pp][size_t(j)];
        take(f[0], o[0], 31);
        take(f[1], o[1], 12);
        take(f[2], o[2], 31);
        take(f[3], o[3], 12);
    }
    for (int h = 0; h < 10; ++h) {
        const uint8_t *o = b + kFestiviAt + 2 * h;
        auto &f = ps.Festivi[pp][size_t(h)];
        take(f[0], o[0], 31);
        take(f[1], o[1], 12);
    }
    // Reached after the whole block was taken; a refused record leaves Pending set.
    st.par.ParamTable[kCald].Pending = false;
    st.rec.labelCALEND = Vero(st, "");
    return true;
}

}  // namespace params
