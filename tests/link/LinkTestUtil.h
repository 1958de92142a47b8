#pragma once
#include <vector>
#include <QByteArray>

#include "link/Crc.h"
#include "link/Scrambler.h"
#include "params/LinkOps.h"
#include "AppState.h"

// The link procedures on the whole AppState, as the exchanges call them.
using params::BuildHandshake;
using params::BuildShortCmd;
using params::BuildWriteHeader;
using params::CheckRxFrame;
using params::ClearRx;
using params::DescrambleRx;
using params::EndWriteFrame;
using params::JoinRxCode;
using params::ReadRxCode;
using params::ScrambleTx;
using params::SendBlockRead;
using params::SendDataClient;
using params::SendFrame;
using params::SendReadRequest;

// Two ends of one link: the tool and a board with the roles of the
// handshake nonces swapped and the same Ident.
struct LinkPair {
    AppState tool;
    AppState board;

    explicit LinkPair(std::array<uint8_t, 4> ident = {0xA2, 0x03, 0x02, 0xFE},
                      std::array<uint8_t, 4> pc = {0x11, 0x22, 0x33, 0x44},
                      std::array<uint8_t, 4> dev = {0x55, 0x66, 0x77, 0x88})
    {
        tool.par.ParamSet.IdentBytes = ident;
        board.par.ParamSet.IdentBytes = ident;
        tool.link.scr.PcNonce = pc;
        tool.link.scr.DevNonce = dev;
        board.link.scr.PcNonce = dev;
        board.link.scr.DevNonce = pc;
    }
};

inline QByteArray txBytes(const AppState &st)
{
    return QByteArray(reinterpret_cast<const char *>(st.link.TxBuf.data()), st.link.TxLen);
}

inline QByteArray rxBytes(const AppState &st)
{
    return QByteArray(reinterpret_cast<const char *>(st.link.RxBuf.data()), st.link.RxLen);
}

inline void putRx(AppState &st, const QByteArray &bytes)
{
    std::copy(bytes.begin(), bytes.end(), st.link.RxBuf.begin());
    st.link.RxLen = static_cast<int>(bytes.size());
}

// The other end unscrambles what st sent; returns the plain frame.
inline QByteArray plainAt(AppState &receiver, const AppState &sender)
{
    putRx(receiver, txBytes(sender));
    DescrambleRx(receiver);
    return rxBytes(receiver);
}

inline QByteArray bytesOf(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(static_cast<char>(x));
    return b;
}

// Appends the frame CRC (least significant byte first) to a frame body.
inline QByteArray withCrc(QByteArray f)
{
    const uint32_t c = Id3Crc(reinterpret_cast<const uint8_t *>(f.constData()), static_cast<int>(f.size()));
    for (int i = 0; i < 4; ++i)
        f.append(static_cast<char>(c >> (8 * i)));
    return f;
}

inline QString hex(const QByteArray &b)
{
    return QString::fromLatin1(b.toHex(' ').toUpper());
}
