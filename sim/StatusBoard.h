#pragma once
// The board's live status as its maintenance requests see it: writes of the
// outputs and the total-control states, analog levels that move a little
// with time, and the frames the board sends on its own (status messages,
// its own handshake, the SYNC). Protocol rules of the board's side only.
#include <cstdint>
#include <QByteArray>
#include <QString>

#include "Memory.h"

namespace simboard::status {

// A write of a status item. 0 when the code is not a writable status item;
// otherwise the letter to answer with: 'O' outputs switched (OTst: 0 open,
// 255 close, 128 leave as is), '+' total control set (TOTc: 'T' total,
// 0 normal, 128 leave as is), 'F' refused (size or value). note says what
// happened.
char applyWrite(Memory &status, const Record &write, QString &note);

// The analog levels a little off their resting values as time goes on, the
// threshold states following them. Called before a status read is answered.
void refresh(Memory &status, qint64 nowUs);

// The body (after the letter) of the board's own handshake in a
// spontaneous frame: its nonce, the Ident last byte first, room for the
// 39-byte form of the board's spontaneous frames.
QByteArray ownHandshakeBody(uint32_t devNonce, const std::array<uint8_t, 4> &ident);

}  // namespace simboard::status
