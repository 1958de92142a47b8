/*
 * Encodes parameter records into write frames or an archive blob, and decodes them from a board
 * reply or a stored blob. A record is an 8-byte header, with the code first and the data length
 * last, low byte first, and then its data. CodecFor picks the codec of a table index; WriteParam
 * runs its encoder or commit, and BuildParamBlob drives WriteParam in archive mode.
 * ReadParamRecords walks the records and calls the decoders, which take their bytes from RxBuf
 * within WalkLimit. A stored blob must therefore be copied into RxBuf first, as WalkArchiveBlob
 * does.
 */
#include "params/Records.h"

#include <algorithm>
#include <cstring>

#include "link/Frames.h"
#include "params/CheckVariati.h"
#include "params/Codecs.h"
#include "params/CodecsCald.h"
#include "params/LinkOps.h"
#include "AppState.h"

namespace {

// Equals the end of the last range in CodecFor, 55 + 23 = 78, so the two change together.
constexpr int kEntries = 78;      // filled entries of the parameter table
constexpr int kReadable = 75;     // entries 0..74 have a decoder
constexpr int kCaldIndex = 27;
constexpr int kVersIndex = 42;
constexpr int kFwntIndex = 47;
constexpr int kCaldBlobSpan = 8 + 4 * CalendarBlockLen;  // 572: one header, four blocks
constexpr int kMaxRecordData = 255;                    // Len travels as one byte

// Index 0..74 of the readable code at `code`, or -1.
int ReadableIndex(const uint8_t *code)
{
    for (int i = 0; i < kReadable; ++i) {
        const CodecEntry *c = CodecFor(i);
        if (c && c->decode && c->code && std::memcmp(c->code, code, 4) == 0)
            return i;
    }
    return -1;
}

}  // namespace

// --- dispatch ----------------------------------------------------------------

const CodecEntry *CodecFor(int N)
{
    struct Range {
        std::span<const CodecEntry> (*get)();
        int first;
        int count;
    };
    // The ranges adjoin without gaps: N = 60 misses the first three and takes element 5 of
    // CodecsLan.
    static const Range ranges[] = {
        {&CodecsNumbers, 0, 27},
        {&CodecsCald, 27, 1},
        {&CodecsGsm, 28, 27},
        {&CodecsLan, 55, 23},
    };
    for (const Range &r : ranges) {
        if (N < r.first || N >= r.first + r.count)
            continue;
        const auto s = r.get();
        const size_t k = size_t(N - r.first);
        // A table shorter than its range gives null instead of a read past its end, so callers
        // test the pointer.
        return k < s.size() ? &s[k] : nullptr;
    }
    return nullptr;
}

// --- helpers shared by the codecs ----------------------------------------------

RecordWriter::RecordWriter(AppState &st, int N, const char *code, int first, int count)
    : st_(st)
{
    params::BuildWriteHeader(st, N, code, first, count);
}

void RecordWriter::u8(int v)
{
    // Bytes past the 255th are dropped, which keeps n_ within the single length byte that send()
    // fills.
    if (n_ >= kMaxRecordData)
        return;
    // Values saturate instead of wrapping: 300 is stored as 255 and -1 as 0.
    st_.link.TxBuf[15 + n_] = uint8_t(std::clamp(v, 0, 255));
    ++n_;
}

void RecordWriter::u16(int v)
{
    v = std::clamp(v, 0, 65535);
    // Low byte first, as the readers expect: 1000 goes out as 232, 3.
    u8(v % 256);
    u8(v / 256);
}

void RecordWriter::skip(int n)
{
    // Skipped positions keep what TxBuf already held, and a negative n moves nothing.
    n_ = std::min(kMaxRecordData, n_ + std::max(0, n));
}

void RecordWriter::text(const QByteArray &t, int maxChars)
{
    const int n = std::min<int>(int(t.size()), maxChars);
    // Stops at an embedded 0, so the closing 0 is the only one and TakeText finds the right end.
    // The field takes up to maxChars + 1 bytes.
    for (int i = 0; i < n && t[i] != '\0'; ++i)
        u8(uint8_t(t[i]));
    u8(0);
}

bool RecordWriter::send()
{
    // The length is known only after the last field. Its high byte stays 0 because n_ cannot pass
    // 255.
    st_.link.TxBuf[13] = uint8_t(n_);
    st_.link.TxBuf[14] = 0;
    params::EndWriteFrame(st_, n_);
    return true;
}

int RxLimit(const AppState &st)
{
    // Zero is a valid walk limit, meaning no bytes at all; only a negative one falls back to
    // RxLen.
    const int lim = st.rec.WalkLimit >= 0 ? st.rec.WalkLimit : st.link.RxLen;
    return std::clamp(lim, 0, LinkState::BufSize);
}

// ofs is the first data byte, with the length in the two bytes before it. With a limit of 20 and
// ofs 15, a length of 5 is returned and a length of 6 gives -1.
int RecordDataLen(const AppState &st, int ofs)
{
    const int lim = RxLimit(st);
    if (ofs < 8 || ofs > lim)
        return -1;
    const int len = st.link.RxBuf[ofs - 2] + 256 * st.link.RxBuf[ofs - 1];
    return ofs + len <= lim ? len : -1;
}

// No bounds test here: the caller must have checked i against RxLimit or RecordDataLen. RxU16
// needs i + 1 covered as well.
uint8_t RxByte(const AppState &st, int i)
{
    return st.link.RxBuf[size_t(i)];
}

int RxU16(const AppState &st, int i)
{
    return st.link.RxBuf[size_t(i)] + 256 * st.link.RxBuf[size_t(i) + 1];
}

// The closing 0 must lie before end, otherwise the call fails and leaves out and next untouched. A
// long text is cut, but next still passes its real end: "ABCDE" at 15 with maxChars 3 gives "ABC"
// and next 21.
bool TakeText(const AppState &st, int pos, int end, int maxChars, QByteArray &out, int &next)
{
    end = std::min(end, RxLimit(st));
    if (pos < 0)
        return false;
    int z = pos;
    while (z < end && st.link.RxBuf[size_t(z)] != 0)
        ++z;
    if (z >= end)
        return false;
    const int n = std::min(z - pos, maxChars);
    out = QByteArray(reinterpret_cast<const char *>(st.link.RxBuf.data() + pos), n);
    next = z + 1;
    return true;
}

namespace params {

// p is the first data byte of the record. maxLen is a ceiling, or the required length when exact
// is set, and the data must also end within the current limit.
bool CheckVari(const AppState &st, int first, int /*count*/, int maxLen, bool exact, int p)
{
    const int lim = RxLimit(st);
    if (p < 8 || p > lim)
        return false;
    const auto &rx = st.link.RxBuf;
    if (rx[p - 4] != first)
        return false;
    const int len = rx[p - 2] + 256 * rx[p - 1];
    if (len > maxLen)
        return false;
    if (exact && len != maxLen)
        return false;
    return p + len <= lim;
}

}  // namespace params

// --- encoder frame, blob, walker ---------------------------------------------------

namespace params {

// Outside archive mode, 400..477 encodes and 500..577 commits, so 442 and 542 both mean entry 42;
// in archive mode the index is the entry itself. The return value is true in every case, and only
// sent carries the encoder's result.
bool WriteParam(AppState &st, int index, bool &sent)
{
    sent = false;
    auto &table = st.par.ParamTable;
    int N = 0;
    bool commit = false;
    if (!st.rec.ArchiveMode) {
        if (index < 400 || index >= 500 + kEntries)
            return true;  // no write or commit state
        const int n = index - 400;
        if (n < 100) {
            if (n >= kEntries || table[size_t(n)].Pending)
                return true;  // never written while its value was not read back
            N = n;
        } else {
            N = n - 100;
            commit = true;
            if (N >= kEntries)
                return true;
        }
    } else {
        if (index < 0 || index >= kEntries)
            return true;
        N = index;
        table[size_t(N)].Modified = true;
    }
    st.rec.CaldHeaderPending = false;

    const CodecEntry *c = CodecFor(N);
    if (commit) {
        if (c && c->commit)
            c->commit(st, N);
    } else if (c && c->encode) {
        sent = c->encode(st, N);
    }
    // Encoding for the archive leaves the entry unmodified, whatever its mark was before.
    if (st.rec.ArchiveMode)
        table[size_t(N)].Modified = false;
    return true;
}

void BuildParamBlob(AppState &st)
{
    bool sent = false;
    st.rec.ArchivePos = 0;
    st.rec.ArchiveMode = true;
    st.rec.ArchiveLen = 0;
    for (int N = 0; N < kCaldIndex; ++N)
        WriteParam(st, N, sent);
    // The calendar entry is encoded once per plant, in the order 0 to 3 in which ReadParamRecords
    // reads the four blocks back.
    for (int p = 0; p < 4; ++p) {
        st.rec.CalendarNo = int16_t(p);
        WriteParam(st, kCaldIndex, sent);
    }
    st.rec.CalendarNo = 0;
    for (int N = kCaldIndex + 1; N < int(st.par.ParamTableLen) && N < kEntries; ++N)
        WriteParam(st, N, sent);
    // Must be switched off again: while it is set, WriteParam takes 400 and above as out of range
    // and does nothing.
    st.rec.ArchiveMode = false;
    ParamTextFromBlob(st);
}

void ParamTextFromBlob(AppState &st)
{
    const int n = std::clamp(st.rec.ArchiveLen, 0, int(st.rec.ArchiveBlob.size()));
    st.rec.ParamText = QByteArray(reinterpret_cast<const char *>(st.rec.ArchiveBlob.data()), n);
}

bool BlobFromParamText(AppState &st, const QByteArray &text)
{
    // An oversized text is refused before the blob is touched.
    if (text.size() > qsizetype(st.rec.ArchiveBlob.size()))
        return false;
    // Clears the tail that a longer earlier set would leave behind.
    std::fill(st.rec.ArchiveBlob.begin(), st.rec.ArchiveBlob.end(), uint8_t(0));
    std::memcpy(st.rec.ArchiveBlob.data(), text.constData(), size_t(text.size()));
    st.rec.ArchiveLen = int(text.size());
    st.rec.ArchivePos = int(text.size());
    return true;
}

// Stops at the first unknown code or failed decode. An unknown code keeps the result of the record
// before it, and a walk that decodes nothing returns false.
bool ReadParamRecords(AppState &st, int len, bool fromRx)
{
    // Decoders take their data from RxBuf, so nothing beyond it is valid; the
    // closing 0 byte and the CRC of a reply belong to no record.
    const int limit = std::clamp(fromRx ? len - 5 : len, 0, LinkState::BufSize);
    const uint8_t *src = fromRx ? st.link.RxBuf.data() : st.rec.ArchiveBlob.data();
    const int saved = st.rec.WalkLimit;
    st.rec.WalkLimit = limit;

    int pos = fromRx ? 7 : 0;
    bool result = false;
    // A whole 8-byte header must fit, so a shorter remainder is ignored.
    while (pos + 7 < limit) {
        const int recLen = src[pos + 6] + 256 * src[pos + 7];
        const int idx = ReadableIndex(src + pos);
        if (idx < 0)
            break;
        int next = pos + 8 + recLen;
        const CodecEntry *c = CodecFor(idx);

        if (idx == kCaldIndex) {
            // Four plants follow one header. A record that does not hold all
            // four inside the walked bytes is refused before anything is
            // decoded: a reply must say so in its Len, a blob by its length.
            const bool holdsFour = pos + kCaldBlobSpan <= limit
                                   && (!fromRx || recLen >= 4 * CalendarBlockLen);
            bool ok = false;
            if (holdsFour) {
                int16_t p = 0;
                // With blocks of 141 bytes the plants start at pos + 8, 149, 290 and 431. The last
                // argument is true only for the first, which has the header right before it.
                ok = params::ReadCALD(st, p, true, pos + 8, true);
                for (int k = 1; ok && k < 4; ++k) {
                    p = int16_t(k);
                    ok = params::ReadCALD(st, p, true, pos + 8 + k * CalendarBlockLen, false);
                }
            }
            result = ok;
            st.rec.ParamReadOk[kCaldIndex] = ok;
            st.rec.labelCALEND = st.par.ParamTable[kCaldIndex].Modified ? QStringLiteral("3-VERO")
                                                                        : QStringLiteral("3-FALSO");
            // The step is the fixed 572 bytes, not the header's own length.
            next = pos + kCaldBlobSpan;
        } else if ((idx == kVersIndex || idx == kFwntIndex) && !fromRx && !st.ex.ArchiveView) {
            // A stored set never overrides the connected board's version.
            st.rec.ParamReadOk[size_t(idx)] = true;
        } else {
            result = c->decode(st, true, pos + 8);
            st.rec.ParamReadOk[size_t(idx)] = result;
            if (result && idx == kVersIndex)
                params::DecodificaVersione(st.par);
        }
        if (!result)
            break;
        pos = next;
    }
    // Every exit from the loop is a break, so the earlier limit is always put back for RxLimit.
    st.rec.WalkLimit = saved;
    return result;
}

bool WalkArchiveBlob(AppState &st)
{
    const int n = std::clamp(st.rec.ArchiveLen, 0, LinkState::BufSize);
    // Headers are read from the blob but data from RxBuf, so both must hold the same bytes at the
    // same offsets. A reply still in RxBuf is overwritten.
    std::memcpy(st.link.RxBuf.data(), st.rec.ArchiveBlob.data(), size_t(n));
    st.rec.WalkingArchive = true;
    const bool ok = ReadParamRecords(st, st.rec.ArchiveLen, false);
    st.rec.WalkingArchive = false;
    return ok;
}

}  // namespace params
