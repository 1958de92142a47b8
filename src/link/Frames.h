#pragma once
#include <cstdint>
#include <QString>

struct AppState;
struct LinkState;

// Frame layer of the ID3 protocol: builders, code conversions, frame check.
// Builders leave the finished frame in st.link.TxBuf / TxLen.

// Letters and sync byte.
inline constexpr uint8_t kSync = 0x16;

// Sets the LenRx* expected wire lengths.
void IniReplyLengths(LinkState &lk);

// TxBuf bytes 0..140 := 0xFF.
void ClearTxBuffer(LinkState &lk);
// TxCodeBytes := RawCodeBytes while CodeIsRaw, else the code little-endian.
void SplitCode(LinkState &lk, uint32_t code);
// TxBuf bytes 0..5: sync, address, TxCodeBytes (via SplitCode).
void BuildFrameHeader(LinkState &lk, uint32_t code, uint8_t addr);

// Write request: clears ParamTable[index].Modified, header from ParamSetRead,
// "W", code (also into LastReqCode), First, Count. The encoder then writes
// Len at bytes 13..14 and data from byte 15 and calls EndWriteFrame.
// code: four characters (at least 4 chars are read).
void BuildWriteHeader(AppState &st, int index, const char *code, int first, int count);
// Finishes the write request of n data bytes: CRC, scramble (derived nonce),
// SendFrame; returns its result. In archive mode appends the record (or, for
// calendars 1..3, only its data) to st.rec.ArchiveBlob instead and returns
// true; false when n is out of range (a frame that would not fit the buffer
// once scrambled is neither built nor sent) or the blob would overflow
// (nothing appended).
bool EndWriteFrame(AppState &st, int n);

// Single read request for LastReqCode / ReadItem; scrambled with a random
// nonce (24 bytes); not sent.
void SendReadRequest(AppState &st);
// Block read of ParamTable entries first..last (one item each); scrambled with
// a random nonce (16 + 8k bytes); not sent. False (nothing built) when the
// range is not within the table.
bool SendBlockRead(AppState &st, int first, int last);
// Plain 19-byte handshake: header from ParamSet, HandshakeLetter, PcNonce,
// Ident I4..I1, CRC. Also sets TxLen = 19. Not scrambled.
void BuildHandshake(AppState &st);
// One-letter frame (e.g. '+'): header from ParamSet, or from SpontPeriphCode /
// SpontPeriphAddr when spont; CRC; scrambled with the derived nonce. Sets
// TxLen 11 before scrambling, 15 after.
void BuildShortCmd(AppState &st, int letter, bool spont);

// Code of the frame in RxBuf: into ParamSet.PeriphCode, or RawCodeBytes
// (CodeIsRaw) when byte 5 > 12. Does nothing when RxLen < 6.
void ReadRxCode(AppState &st);
// The code of the frame in RxBuf without storing it (0 when byte 5 > 12 or
// RxLen < 6; ParamSet.PeriphCode while CodeIsRaw).
uint32_t JoinRxCode(const AppState &st);

// Frame check on RxBuf / RxLen. True when good; false with errText =
// "\r\nUltima richiesta: <name>\r\n<reason>" (or "Messaggio errato\r\n
// Ultima richiesta: <name>\r\n" for a frame too short or too long).
bool CheckRxFrame(AppState &st, QString &errText, bool ackExpected, bool descramble);
