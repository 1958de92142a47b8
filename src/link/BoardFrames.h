#pragma once
// Frames of the board's own among the bytes a wait collects: its status
// messages, whose three wire lengths are known, and the plain handshake
// reply, which carries its own CRC. Every look is made on a copy: nothing of
// the link changes until a caller takes a frame.
#include <array>
#include <cstdint>
#include <span>

#include "link/LinkState.h"
#include "link/Scrambler.h"

namespace lnk {

// The handshake nonces a board frame was scrambled with: the link's present
// ones, or those of the link made before a handshake now awaited (the board
// keeps them until that handshake reaches it).
struct LinkNonces {
    std::array<uint8_t, 4> PcNonce{};
    std::array<uint8_t, 4> DevNonce{};
};
LinkNonces PresentNonces(const LinkState &lk);
// The nonces of the last link made (LinkPcNonce, LinkDevNonce).
LinkNonces EarlierNonces(const LinkState &lk);
// A link is made: its nonces are the ones the board speaks with from now.
void KeepLinkNonces(LinkState &lk);

// The wire length of a whole status message (letter '-', one of its three
// lengths) at the head of `w`, checked under `keys`; 0 when there is none.
int StatusMessageLength(const LinkState &lk, const IdentBytes &ident, std::span<const uint8_t> w,
                        const LinkNonces &keys);
// The status message of `len` bytes at the head of `w` into RxBuf,
// descrambled under `keys` (RxNonce its nonce); the link's own nonces stay.
// False when it does not pass the frame check.
bool TakeStatusMessage(LinkState &lk, const IdentBytes &ident, std::span<const uint8_t> w, int len,
                       const LinkNonces &keys);

// What the first bytes of a frame not yet whole read as under `keys`: the
// head of a status message (letter '-'), something else, or not yet told
// (its four nonce bytes, which the letter is descrambled with, not all in).
enum class HeadReads { NotYet, StatusMessage, Other };
HeadReads ReadHead(const LinkState &lk, const IdentBytes &ident, std::span<const uint8_t> w, const LinkNonces &keys);

// Where the awaited plain handshake reply (19 bytes, HandshakeLetter, its
// CRC good) begins in `w`; -1 when it is not there.
int HandshakeReplyAt(const LinkState &lk, std::span<const uint8_t> w);

// Whether `w`, descrambled as a frame of its own length, reads as the reply
// a read request waits for: letter 'R' and the first record's code the one
// asked for (LastReqCode). A reply garbled on the line reads so; the head of
// a status message that a chunk cut at the same length does not.
bool ReadsAsReadReply(const LinkState &lk, const IdentBytes &ident, std::span<const uint8_t> w);

} // namespace lnk
