#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <QString>

#include "link/Scrambler.h"

struct LinkState;

// Frame layer of the ID3 protocol: builders, code conversions, frame check.
// Builders leave the finished frame in lk.TxBuf / TxLen.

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

namespace lnk {

// Write request header for (code, addr): 0xFF fill, "W", the record code
// (also into LastReqCode), First, Count. The encoder then writes Len at bytes
// 13..14 and data from byte 15. reqCode: at least 4 characters are read.
void BuildWriteHeader(LinkState &lk, uint32_t code, uint8_t addr, const char *reqCode, int first, int count);
// Finishes the write request of n data bytes on the wire: CRC, scrambled
// with the derived nonce. False (nothing built) when the frame would not fit
// the buffer once scrambled: such a frame is never sent plain.
bool EndWriteFrame(LinkState &lk, const IdentBytes &ident, int n);

// Single read request for LastReqCode / ReadItem; scrambled with a random
// nonce (24 bytes); not sent.
void SendReadRequest(LinkState &lk, const IdentBytes &ident, uint32_t code, uint8_t addr);

// One item of a block read: record code, First, Count and the longest reply.
struct BlockReadItem {
    std::array<char, 4> Code{};
    uint8_t First = 0;
    uint8_t Count = 0;
    uint16_t Longest = 0;
};
// Block read of the items in order; scrambled with a random nonce
// (16 + 8k bytes); not sent. False (nothing built) when it would not fit.
bool SendBlockRead(LinkState &lk, const IdentBytes &ident, uint32_t code, uint8_t addr,
                   std::span<const BlockReadItem> items);

// Plain 19-byte handshake: header, HandshakeLetter, PcNonce, Ident I4..I1,
// CRC. Also sets TxLen = 19. Not scrambled.
void BuildHandshake(LinkState &lk, const IdentBytes &ident, uint32_t code, uint8_t addr);
// One-letter frame (e.g. '+') to (code, addr): CRC; scrambled with the
// derived nonce. Sets TxLen 11 before scrambling, 15 after.
void BuildShortCmd(LinkState &lk, const IdentBytes &ident, int letter, uint32_t code, uint8_t addr);

// The code a received frame carries: a number, or (byte 5 > 12) four opaque
// bytes with Code 0.
struct RxCode {
    bool Raw = false;
    uint32_t Code = 0;
    std::array<uint8_t, 4> RawBytes{};
};
// The code of the frame in RxBuf; none when RxLen < 6.
std::optional<RxCode> ParseRxCode(const LinkState &lk);
// Takes rc: CodeIsRaw, storedCode := rc.Code, RawCodeBytes for a raw code.
void TakeRxCode(LinkState &lk, const RxCode &rc, uint32_t &storedCode);
// The code of the frame in RxBuf without storing it (0 when byte 5 > 12 or
// RxLen < 6; storedCode while CodeIsRaw).
uint32_t JoinRxCode(const LinkState &lk, uint32_t storedCode);

// What a handshake reply tells about the board.
struct HandshakeIdentity {
    uint8_t Addr = 0;            // bit 3 cleared
    RxCode Code;
    std::array<uint8_t, 4> DevNonce{};
    IdentBytes Ident{};          // I1 first
};

enum class FrameKind {
    Good,                        // accepted (also a handshake reply nobody waits for)
    HandshakeReply,              // the awaited handshake reply: Identity is set
    UnexpectedDuringHandshake,   // a good frame that is not the awaited reply
    Bad,                         // refused
};

struct FrameVerdict {
    FrameKind Kind = FrameKind::Bad;
    HandshakeIdentity Identity;
    // Empty unless refused: "\r\nUltima richiesta: <name>\r\n<reason>" (or
    // "Messaggio errato\r\nUltima richiesta: <name>\r\n" for a frame too
    // short or too long).
    QString Error;
};

// Frame check on RxBuf / RxLen (descrambled in place when asked). Only the
// link's own words change; the identity is for the caller to take.
FrameVerdict CheckRxFrame(LinkState &lk, const IdentBytes &ident, bool ackExpected, bool descramble);

// The shortest length at which the bytes `w`, from their sync byte on, hold a
// frame that CheckRxFrame passes (no acknowledgement expected, descrambled),
// at most BufSize long; one that runs to the end of `w` only with `toEnd`.
// Noise may follow a frame: its CRC tells where it ends. 0 when there is
// none. Nothing of lk
// changes; each byte of `w` is read a bounded number of times whatever the
// bytes, and `looked` grows by the bytes read.
int FirstFrameLength(const LinkState &lk, const IdentBytes &ident, std::span<const uint8_t> w, bool toEnd,
                     long &looked);

} // namespace lnk
