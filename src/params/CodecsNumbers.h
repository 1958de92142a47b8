#pragma once
// Codecs of entries 0..26: telephone numbers, identity, timings, inputs,
// battery, outputs and the leap-year flag. The encoder cases and commit steps
// are reached through CodecFor() (params/Codecs.h); the decoders are public
// because the parameter window and the version read call them by name.
#include <cstdint>

struct AppState;

namespace params {
// Each: false at once when go is false; false, nothing changed, when the
// record header fails its check or the record does not lie inside the valid
// bytes of RxBuf; otherwise decodes into ParamSet, clears Pending, true.
bool ReadTELc(AppState &st, bool go, int ofs);
bool ReadTELF(AppState &st, bool go, int ofs);
bool ReadPCD3(AppState &st, bool go, int ofs);   // also writes ex.tbMyCode
bool ReadNETC(AppState &st, bool go, int ofs);
bool ReadCHAN(AppState &st, bool go, int ofs);
bool ReadTXNr(AppState &st, bool go, int ofs);
bool ReadASTO(AppState &st, bool go, int ofs);
bool ReadRPTO(AppState &st, bool go, int ofs);
bool ReadDTTO(AppState &st, bool go, int ofs);
bool ReadSYNT(AppState &st, bool go, int ofs);
bool ReadCLTR(AppState &st, bool go, int ofs);
bool ReadCLDL(AppState &st, bool go, int ofs);
bool ReadLFTO(AppState &st, bool go, int ofs);
bool ReadINTP(AppState &st, bool go, int ofs);
bool ReadINLO(AppState &st, bool go, int ofs);
bool ReadINHI(AppState &st, bool go, int ofs);
bool ReadINHY(AppState &st, bool go, int ofs);
bool ReadINFL(AppState &st, bool go, int ofs);
bool ReadISDL(AppState &st, bool go, int ofs);
bool ReadINDL(AppState &st, bool go, int ofs);
bool ReadACDL(AppState &st, bool go, int ofs);
bool ReadBTLO(AppState &st, bool go, int ofs);
bool ReadBTFL(AppState &st, bool go, int ofs);
bool ReadOUTM(AppState &st, bool go, int ofs);
bool ReadOUTT(AppState &st, bool go, int ofs);
bool ReadOUSY(AppState &st, bool go, int ofs);
bool ReadYRLP(AppState &st, bool go, int ofs);
}  // namespace params

// Percent (0..100) <-> the 0..255 wire scale of INLO, INHI and INHY.
uint8_t PercentToWire(int percent);
int WireToPercent(uint8_t wire);
