#pragma once
// One entry per parameter-table index: the encoder case, its commit step and
// the decoder of the code. Each codec file provides the entries of its range;
// the record walker and the encoder frame dispatch through CodecFor().
#include <span>

struct AppState;

struct CodecEntry {
    const char *code;                             // four characters, case-sensitive
    // Encoder case of entry N: builds the record when due (write header, data,
    // EndWriteFrame) and returns true when it did (the "sent" flag). WriteParam
    // has already skipped pending entries (outside archive mode) or marked the
    // entry Modified (archive mode), and clears Modified after it in archive mode.
    bool (*encode)(AppState &st, int N);
    // Commit step after the board acknowledged entry N: ParamSet -> ParamSetRead.
    void (*commit)(AppState &st, int N);
    // Decoder Read<code>(go, ofs); nullptr for the write-only codes.
    bool (*decode)(AppState &st, bool go, int ofs);
};

std::span<const CodecEntry> CodecsNumbers();  // entries 0..26
std::span<const CodecEntry> CodecsCald();     // entry 27
std::span<const CodecEntry> CodecsGsm();      // entries 28..54
std::span<const CodecEntry> CodecsLan();      // entries 55..77

// The entry of table index N (0..77), or nullptr.
const CodecEntry *CodecFor(int N);
