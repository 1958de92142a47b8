#pragma once
// What formUpLoad's buttons, board options and block-length field do to the
// shared state, without widgets: the window (maintenance/ui/FormUpLoad) only
// shows UpLoadState's texts and buttons and runs its timers. Every step that
// changes what the window shows tells it through UpLoadUi::refresh.
#include <cstdint>
#include <QString>

struct AppState;
struct ParGPRS;

namespace maintenance {

// cmdUpLoad indices.
namespace UpLoadCmd {
inline constexpr int Select = 0;    // "Selezione del file per Up Load"
inline constexpr int Connect = 1;   // "Collegamento con la Periferica"
inline constexpr int Start = 2;     // "Avvio Up Load"
inline constexpr int Reinit = 3;    // "Reinit procedura"
inline constexpr int Close = 4;     // "Chiudi"
}  // namespace UpLoadCmd

// The board options opbScheda(0..3): "GSM-GPRS", "GPRS+LAN V1",
// "GPRS+LAN V2", "SOLO-LAN".
inline constexpr int kBoardOptions = 4;
QString BoardOptionCaption(int index);
// The three flags of the option's row (an index out of range changes nothing).
void SetBoardOption(ParGPRS &set, int index);
// The option that matches the flags; -1 when none does (AbilitaFw310 alone).
int BoardOptionOf(const ParGPRS &set);

// The block length rule: the numeric value of text must be 232..1000; then
// blockSize becomes the largest even number not above it and the result is
// true. Out of range (or not a number) nothing changes.
bool BlockLengthRule(const QString &text, int32_t &blockSize);
QString TextBlockLengthRange();  // the refusal's message box

// formUpLoad.ReinitUpLoad: the "Sequenza:" help, the first two buttons,
// no file load due, a running connection or transfer stopped.
void ReinitUpLoad(AppState &st);
QString TextSequence();

// The engine's part of the load step: FormAperti.UpLoad, UpLoadEseguito
// cleared, the reinit, the file kept from an earlier opening, the status
// label, the dialog's folder.
void LoadUpLoad(AppState &st, const QString &dialogFolder);

// The version-first rule at the head of every button: true when the button
// must not act because the version is read first (StatoTarget 1184 set and
// "LETTURA VERSIONE FW ATTUALE" shown; the window then starts TimerAttese).
// False: the button acts (RipetiUpLoad and FwSelCancelled cleared).
bool VersionFirst(AppState &st, bool modoHw, int index, bool versionShown);
// The tick of TimerAttese: true once the engine is idle again (the timer
// then stops; the window selects a file when the version is shown, else
// calls VersionNotRead).
bool VersionWaitOver(const AppState &st);
// The wait is over: the buttons come back as they were before it.
void VersionWaitEnded(AppState &st);
// The wait ended without a version: when the Link that came first
// (linkedFirst) did not come up, lablUpLoad says so (and how to go on with
// a board already in its upload mode); a version request that got no good
// reply takes the link down, so the next click links first.
void VersionNotRead(AppState &st, bool linkedFirst);
QString TextLinkNoReply();

// "Collegamento con la Periferica".
enum class ConnectOutcome { NoFile, PortClosed, ModemTest, Started };
ConnectOutcome ConnectClick(AppState &st);
QString TextNoFile();
// "Avvio Up Load": the transfer of the accepted image. Refused with the
// no-file text when no image is accepted (a later choice was cancelled or
// refused, or its load is still due): only a checked image is sent.
bool StartClick(AppState &st);

// The engine's part of the unload step; true when a transfer was started in
// this opening (the maintenance window then closes itself by its TimerFine).
bool UnloadUpLoad(AppState &st);
// The board waits in its upload mode (maintenance/LeftWaiting.h): it
// accepted the connection and no upload was completed since. A reset
// brings it back, or an upload completed with "Modo HW".
bool BoardWaitsInUpLoad(const AppState &st);
// The status text on closing while the board waits in its upload mode (the
// real board's words; with the state, the simulated board's in demo mode).
QString TextBoardLeftWaiting();
QString TextBoardLeftWaiting(const AppState &st);
// Its advice alone: what the board is left in and how to bring it back.
QString TextBoardWaitsInUpLoad(bool demoMode = false);
inline constexpr int kTimerFineMs = 200;

}  // namespace maintenance
