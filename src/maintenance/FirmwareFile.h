#pragma once
// modRdWrBinFile: the firmware file for the board kind, its length, its
// image and the CRC the file carries in its first four bytes; and the two
// steps of the upload window that use it (the file choice and the one-shot
// load that follows it). No widgets: the dialog and the message boxes go
// through maintenance::UpLoadUi.
#include <cstdint>
#include <QString>

struct AppState;
struct FirmwareState;
struct ParGPRS;

namespace maintenance {

// The file names the dialog offers for one board kind.
struct FirmwareChoice {
    QString title;         // the dialog's title
    QString storedFilter;  // description, bar, pattern, bar, as the board kinds store it
    QString description;   // "FW LAN (FW-LAN-*.BIN)"
    QString pattern;       // "FW-LAN-*.BIN"
    // The filter in a Qt dialog's form: the description's text with the
    // pattern that really applies in its brackets.
    QString dialogFilter() const;
};

// The board kind from the three flags of the working set: LAN-only wins,
// then GPRS and LAN (V2 with firmware 3.10), else GSM-GPRS.
FirmwareChoice ChoiceFor(bool abilitaFw3, bool abilitaFw310, bool perifericaLan);
FirmwareChoice ChoiceFor(const ParGPRS &set);

// The longest file accepted (FwMaxSize + 1).
inline constexpr int32_t FwFileLimit = 128001;

// modRdWrBinFile.LoadFirmware: choose = true asks for a file and measures
// it (kept open when accepted; anything but a readable regular file is
// refused at once); choose = false loads the file kept open into FwImage and
// checks its CRC, refusing a file whose length changed meanwhile. The result
// is ok.
bool LoadFirmware(AppState &st, bool choose);
// modRdWrBinFile.CalcFileCRC: CRC of FwImage indices 4..lastIndex into FwCrc.
bool CalcFileCRC(FirmwareState &fw, int32_t lastIndex);

// The upload window's "Selezione del file per Up Load": the choice, its
// texts and buttons; an accepted file arms the one-shot load (Timer1Enabled).
// Refused, with nothing changed, while a connection or a transfer runs, so
// that a transfer sends one image only. False when no file was accepted.
bool SelectFile(AppState &st);
// The upload window's one-shot load (Timer1): the file loaded and checked;
// a bad file beeps twice and drops the selection. The result is ok.
bool LoadSelectedFile(AppState &st);

// Texts shown by the two steps.
QString TextFileTooLong();   // the message box of a file past the limit
QString TextFileValid();     // lablUpLoad after a good load

} // namespace maintenance
