#pragma once
// The firmware file and the upload: the image the upload sends and what the
// upload window shows. One instance for the whole process, in AppState; the
// chosen file, its image and the block length live as long as the
// maintenance window.
#include <array>
#include <cstdint>
#include <memory>
#include <QByteArray>
#include <QFile>
#include <QString>

namespace maintenance {

// What the firmware file and the upload show or ask of the upload window.
// Every member has a harmless default, so the engine runs with none installed.
class UpLoadUi {
public:
    virtual ~UpLoadUi() = default;
    // A message box with an OK button; returns once it is closed.
    virtual void messageBox(const QString & /*text*/, const QString & /*title*/) {}
    // The open-file dialog: title, a filter in the dialog's own form (for
    // example "FW LAN (FW-LAN-*.BIN)"), the initial folder. Empty = cancelled.
    virtual QString chooseFile(const QString & /*title*/, const QString & /*filter*/, const QString & /*folder*/)
    {
        return {};
    }
    // lablUpLoad, lablROM, lablSIZE or the enabling of cmdUpLoad changed.
    virtual void refresh() {}
    // The focus goes to cmdUpLoad(index).
    virtual void focusButton(int /*index*/) {}
};

} // namespace maintenance

// modRdWrBinFile's state: the accepted file and its image.
struct FirmwareState {
    static constexpr int32_t FwMaxSize = 128000;    // highest index of FwImage
    static constexpr int32_t CrcLastIndex = 0x1BFFF; // the file CRC covers 4..0x1BFFF

    QByteArray FwImage = QByteArray(FwMaxSize + 1, char(0xFF));
    std::array<uint8_t, 4> FwCrc{};   // last CalcFileCRC, most significant byte first
    QString FwFileName;               // the accepted file; empty until one is accepted
    int32_t FwFileSize = 0;           // length of the last file measured
    // The file held open from an accepted choice to the next load step.
    std::shared_ptr<QFile> FwFileNumber;
    bool FwSelCancelled = false;      // the last choice was cancelled
};

// The upload's own words (PassoUpLoad, RipetiUpLoad, the countdowns and
// UpLoadEseguito live in MaintState, where the pump tests them) and the
// upload window's texts and buttons as the engine writes them.
struct UpLoadState {
    FirmwareState fw;

    int16_t UpLoadRetry = 0;          // sends left for the current block or for X
    int32_t UpLoadOffset = 0;         // image offset of the current block
    int32_t UpLoadNextOffset = 0;     // the offset after it
    int32_t UpLoadBlockSize = 1000;   // image bytes per block: even, 232..1000
    bool UpLoadWaitRanOut = false;    // the current block's wait ran out at least once
    bool UpLoadCompletato = false;    // the last transfer ended with its X accepted
    bool UpLoadConnesso = false;      // the board accepted U and waits for the first block
    bool ReinitBeforeTransfer = false; // "Reinit procedura" as it was when the transfer began
    // The board accepted U in this opening and no transfer began since: it
    // stays in its upload mode, waiting for an image, until it is reset.
    bool UpLoadAttesaFw = false;
    // The version read (or the Link before it) that the first click asked
    // for is under way: the buttons take no click until it ends, and then
    // come back as they were (VersionLinked: a Link came first).
    bool VersionWait = false;
    bool VersionLinked = false;
    std::array<bool, 5> cmdBeforeVersion{};
    int16_t ContaConnessione = 0;     // the connect window, counted by Timer3
    bool Timer3Enabled = false;       // the upload window's 50 ms connect timer runs
    bool Timer1Enabled = false;       // the one-shot file load is due
    bool Busy = false;                // a step is running (a call meanwhile does nothing)

    QString DialogFolder;             // the file dialog's initial folder

    // The upload window as the engine leaves it.
    QString lablUpLoad;
    bool lablUpLoadCentred = false;
    QString lablROM;                  // "Offset corrente:"
    QString lablSIZE;                 // "Dimensione del file:"
    QString tbNameFile;
    // cmdUpLoad(0..4): selection, connection, start, reinit, close.
    std::array<bool, 5> cmdUpLoad{{true, true, false, true, true}};

    maintenance::UpLoadUi *ui = nullptr;  // not owned
};
