#pragma once
// Byte helpers and the log entry of a frame, shared by the files that make up
// the simulated board (Board*.cpp).
#include <cstdint>
#include <QByteArray>

#include "Board.h"

namespace simboard::detail {

inline uint32_t le32(const QByteArray &b, int at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8
         | uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

inline void putLe32(QByteArray &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// The log entry of one frame, received ("rx") or sent ("tx").
inline LogEntry frameEntry(const char *dir, const QByteArray &wire, const QByteArray &plain)
{
    LogEntry e;
    e.dir = QString::fromLatin1(dir);
    e.wire = wire;
    e.plain = plain;
    e.letter = plain[6];
    return e;
}

} // namespace simboard::detail
