#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QString>

// Archive mode of the encoder and the parameter blob.
struct RecordState {
    bool ArchiveMode = false;
    std::array<uint8_t, 3074> ArchiveBlob{};
    int ArchivePos = 0;
    int ArchiveLen = 0;
    bool CaldHeaderPending = false;
    int16_t CalendarNo = 0;
    QByteArray ParamText;      // the current blob, one byte per character
    QByteArray ParamTextRx;    // records collected from the block replies of a read
    std::array<bool, 100> ParamReadOk{};

    // Valid bytes of RxBuf while the walker runs (-1: no walk, RxLen holds).
    // Decoders bound every read by it.
    int WalkLimit = -1;
    // The walk decodes a stored set (the archive), not a board's reply.
    bool WalkingArchive = false;

    // formProgGPRS.labelCALEND: what the CALD code paths last wrote there.
    QString labelCALEND;
};
