#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>

// Archive mode of the encoder and the parameter blob.
struct RecordState {
    bool ArchiveMode = false;
    std::array<uint8_t, 3074> ArchiveBlob{};
    int ArchivePos = 0;
    int ArchiveLen = 0;
    bool CaldHeaderPending = false;
    int16_t CalendarNo = 0;
    QByteArray ParamText;
    QByteArray ParamTextRx;
    std::array<bool, 78> ParamReadOk{};
};
