#pragma once
// formUpLoad.UpLoad: the firmware upload protocol, one step per call, driven
// by the pump's tick and receive event while PassoUpLoad is 1..10. The PC
// asks for a connection with U, sends the image in W blocks and ends with X;
// the board answers each with six bytes that accept ('O') or refuse ('E').
// Step numbers: maintenance/MaintStates.h (UpLoadStep).
#include <cstdint>
#include <QByteArray>

struct AppState;
struct UpLoadState;

namespace maintenance {

class UpLoadUi;

// One step (the pump's hook). Nothing while ContaAttesaUpLoad > 0 or while
// another step is running.
void UpLoad(AppState &st);

// The upload window's buttons and timers.
// "Collegamento con la Periferica": receive threshold 1, the connect window
// of 400 ticks (Timer3), a pause of 5 ticks, then U (PassoUpLoad 1).
void StartConnection(AppState &st);
// "Avvio Up Load": from offset 0, receive threshold 6 (PassoUpLoad 3).
void StartTransfer(AppState &st);
// Reinit and unload: the machine stops in any step.
void StopUpLoad(AppState &st);
// The port closed under the upload (its device went away): a connection or
// a transfer running ends at its next step; a board waiting connected for
// "Avvio Up Load" ends now, with the closed-port text and "Avvio Up Load"
// off. True when a connection was ended here.
bool UpLoadPortGone(AppState &st);
// The firmware transfer is under way, from its first block to its end: the
// board holds part of its image and waits for the rest.
bool TransferUnderWay(const AppState &st);
// Every close asks this first: under a transfer it says, under the status
// text, that the program waits for the end, and the result is true (the
// close is refused; the transfer goes on to its end).
bool RefuseCloseDuringTransfer(AppState &st);
// Every other button of the upload window asks this first: a click during
// the transfer (its selection, a new connection, a new start, the reinit)
// would stop it or send another image, and is refused the same way.
bool RefuseButtonDuringTransfer(AppState &st, int index);
// One tick of Timer3: the connect window runs down; at 0 the timer stops.
void Timer3_Timer(AppState &st);

// Sends TxBuf[0..len-1] in one write after dropping what was received
// (also what waits in the port);
// false (with the message box) when the port is closed.
bool CaseTx(AppState &st, int len);
// Collects and checks a reply; true for a valid one. timedOut: no valid
// reply will come any more (time-out, or an invalid reply). A reply is the
// first six bytes received, taken as soon as they are there; what is there
// once the wait has run out is dropped.
bool CheckEnd(AppState &st, bool &timedOut);
// Checks the reply in RxBuf/RxLen (cut to 6 when valid).
bool CheckMsgUpLoad(AppState &st);

// The message builders (into TxBuf; the result is the length).
int BuildLetterMsg(AppState &st, char letter);   // U or X
int BuildBlockMsg(AppState &st);                 // W for the block at UpLoadOffset; sets UpLoadNextOffset
// Image bytes of the block at offset: UpLoadBlockSize, or the rest of the
// file when less remains, made even with one byte 0xFF for a file of odd
// length. Never more than UpLoadBlockSize, never odd.
int32_t BlockLength(const UpLoadState &u, int32_t offset);

// The block lengths the upload window allows.
inline constexpr int32_t kBlockMin = 232;
inline constexpr int32_t kBlockMax = 1000;
// The upload window's seam, or one that shows nothing while none is open.
UpLoadUi &UpLoadUiOf(AppState &st);
// The port the upload talks through is open.
bool UpLoadPortOpen(const AppState &st);

// Receive threshold while the blocks go and after.
inline constexpr int kThresholdTransfer = 6;
inline constexpr int kThresholdIdle = 1;

} // namespace maintenance
