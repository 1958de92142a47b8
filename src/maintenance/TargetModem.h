#pragma once
// The GSM scan window's own commands to the modem in transparent mode: each
// sends (or arms) its AT line and sets the engine's StatoTarget directly,
// replacing whatever step was running. The engine's answers come back
// through TargetUi (EndWaitScan, scanLog, scanCommandDone, scanModemReady).
#include <QByteArray>
#include <QString>

struct AppState;

namespace maintenance {

// True when the bytes hold CR, LF or Ctrl-Z: inside a number, an SMS text
// or a free command they would end the line early and let the rest reach
// the modem as commands of its own.
bool BreaksModemLine(const QByteArray &bytes);

// "Identifica Cella" and "Invia Comando AT": the line (with its "\r\n")
// goes out now; whatever arrives in the next 30 ticks is shown (1233).
// False, with nothing sent, when the port is closed.
bool SendScanCommand(AppState &st, const QByteArray &line);
// "Send sms": the number and the text (its "\r\n" added here) for 1224.
void StartSms(AppState &st, const QByteArray &number, const QByteArray &text);
// "Start Controllo Campo": the first "AT+CSQ" at once, then every 30 ticks.
void StartCsqPoll(AppState &st);
// "Stop Controllo Campo".
void StopCsqPoll(AppState &st);

// A firmware connection or transfer runs: the line is the board's upload
// mode's, and nothing of the scan window goes out on it.
bool UpLoadHoldsLine(const AppState &st);
// A firmware connection or transfer starts: the board leaves its modem's
// test mode, so the field poll and any modem step end here (the scan
// window is told) and nothing of them goes out after the transfer.
void EndModemTestForUpLoad(AppState &st);

// The modem test holds the board: it passes every character of the line to
// its modem (the modem test or a survey, within its 10 minutes), so a frame
// or an upload connection sent now would reach the modem, not the board.
bool ModemTestHoldsBoard(const AppState &st);
// A command that speaks to the board itself, refused at once while the
// modem test holds it: the words say why and what to do. Only the person
// knows when the board has been reset as told, so the tool takes the modem
// test as ended (the scan window shows it) and the command, repeated, goes
// to the board.
QString RefuseForModemTest(AppState &st);
// The same refusal for a window of its own (the parameter window's READ and
// PROGRAM): true, with the words in the status, when the port is open and
// the modem test holds the board; nothing goes out then.
bool RefusedForModemTest(AppState &st);
// The board restarts (its restart acknowledged): transparent mode, the test
// mode and the field poll end as with a loss, and the scan window says so;
// its modem commands wait for a new modem test, which checks the modem.
void EndModemTestForRestart(AppState &st);

}  // namespace maintenance
