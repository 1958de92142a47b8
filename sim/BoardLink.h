#pragma once
// The board's end of the ID3 link scrambler. Written from the protocol rules
// on the peripheral's side: when the board receives, register A mixes the
// frame nonce with the board's own handshake nonce; when it sends, with the
// tool's. Only the frame CRC and the nonce-derivation table are shared with
// the tool's link code.
#include <array>
#include <cstdint>
#include <QByteArray>

namespace simboard {

inline constexpr uint8_t kSync = 0x16;

// Keys of one link, fixed by the last handshake.
struct LinkKeys {
    uint32_t pc = 0;     // the tool's handshake nonce (its bytes 7..10, little-endian)
    uint32_t dev = 0;    // the board's handshake nonce
    uint32_t ident = 0;  // the Ident as a number, first hex pair most significant
};

// Frame CRC over the first count bytes.
uint32_t frameCrc(const QByteArray &frame, int count);
// Appends the CRC of everything in frame, least significant byte first.
void appendCrc(QByteArray &frame);
// True when the frame's last four bytes are the CRC of the bytes before them.
bool crcMatches(const QByteArray &frame);

// Scrambles bytes 6.. of a plain frame (CRC in place) with frame nonce v and
// inserts the masked nonce. receiverNonce seeds A, senderNonce seeds B.
QByteArray scrambleFrame(const QByteArray &plain, uint32_t v, uint32_t receiverNonce,
                         uint32_t senderNonce, uint32_t ident);
// Reverses scrambleFrame: takes the nonce bytes out and restores the plain
// frame. False for a frame too short to hold a letter and a nonce.
bool descrambleFrame(const QByteArray &wire, uint32_t receiverNonce, uint32_t senderNonce,
                     uint32_t ident, QByteArray &plain, uint32_t &nonce);

// What the board sends: A from the tool's nonce, B from its own.
inline QByteArray boardScramble(const QByteArray &plain, uint32_t v, const LinkKeys &k)
{
    return scrambleFrame(plain, v, k.pc, k.dev, k.ident);
}
// What the board receives: A from its own nonce, B from the tool's.
inline bool boardDescramble(const QByteArray &wire, const LinkKeys &k, QByteArray &plain,
                            uint32_t &nonce)
{
    return descrambleFrame(wire, k.dev, k.pc, k.ident, plain, nonce);
}

// The next sending nonce from the last received one (held most significant
// byte first, as the firmware keeps it); reverses rx in place afterwards.
uint32_t deriveNonce(std::array<uint8_t, 4> &rx);

// Nonce value -> bytes most significant first.
std::array<uint8_t, 4> msbFirst(uint32_t v);

} // namespace simboard
