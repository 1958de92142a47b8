#pragma once
// Parameter records: the encoder frame around the per-code cases, the archive
// blob, the record walker and the helpers the codecs share.
//
// A record is: code (4 characters), First, Count, Len (16-bit little-endian),
// Len data bytes. In a write request it starts at TxBuf byte 7 (data at 15).
#include <cstdint>
#include <QByteArray>

struct AppState;

namespace params {

// One step of the encoder. Outside archive mode index is 400 + N (build and
// send entry N) or 500 + N (commit entry N after its acknowledgement); in
// archive mode it is N itself and every entry is encoded. `sent` tells
// whether a record was built. Always returns true.
bool WriteParam(AppState &st, int index, bool &sent);

// The whole parameter set as a blob: ArchiveBlob/ArchiveLen, then ParamText.
void BuildParamBlob(AppState &st);

// Walks the records of a block-read reply (fromRx: records from RxBuf byte 7)
// or of a blob (records from ArchiveBlob offset 0, data already copied into
// RxBuf at the same positions) up to `len` bytes, decoding each into
// ParamSet. True when at least one record decoded and none failed.
bool ReadParamRecords(AppState &st, int len, bool fromRx);

// Copies the ArchiveLen bytes of ArchiveBlob into RxBuf and walks them.
bool WalkArchiveBlob(AppState &st);

// ParamText <-> ArchiveBlob. The load refuses a text longer than the blob.
void ParamTextFromBlob(AppState &st);
bool BlobFromParamText(AppState &st, const QByteArray &text);

}  // namespace params

namespace params {

// Header check of the record whose data start at RxBuf[p]: First (p-4) is
// `first`, Len (p-2, p-1) is at most maxLen (equal when exact). Count is not
// examined. Also false when the header or the Len data bytes lie outside the
// valid bytes of RxBuf, so a decoder that passed it may read the whole record.
bool CheckVari(const AppState &st, int first, int count, int maxLen, bool exact, int p);

}  // namespace params

// --- helpers shared by the codecs -------------------------------------------

// Builds one write record in TxBuf: the constructor writes the header (BuildWriteHeader
// of LinkOps.h: 0xFF fill, identity, "W", code, First, Count, Modified of
// entry N cleared), the writers append data from byte 15, send() puts Len in
// bytes 13..14 and hands the record to EndWriteFrame.
class RecordWriter {
public:
    RecordWriter(AppState &st, int N, const char *code, int first, int count);
    void u8(int v);
    void u16(int v);                       // little-endian, v held to 0..65535
    void skip(int n);                      // leaves the 0xFF of the fresh request
    // The bytes of `t` (at most maxChars of them) followed by one 0 byte.
    void text(const QByteArray &t, int maxChars);
    int len() const { return n_; }
    // Always true: the "sent" flag of the encoder case.
    bool send();

private:
    AppState &st_;
    int n_ = 0;
};

// Valid bytes of RxBuf for the decoders: the walked length during a walk,
// otherwise RxLen; never more than the buffer.
int RxLimit(const AppState &st);
// Len of the record whose data start at ofs, or -1 when its header or its
// data do not lie inside RxLimit.
int RecordDataLen(const AppState &st, int ofs);
uint8_t RxByte(const AppState &st, int i);
int RxU16(const AppState &st, int i);
// A text from pos up to its 0 byte, which must come before `end`: at most
// maxChars are kept, the rest up to the 0 is passed over; next = after the 0.
// False (out unchanged) when no 0 comes before end.
bool TakeText(const AppState &st, int pos, int end, int maxChars, QByteArray &out, int &next);
