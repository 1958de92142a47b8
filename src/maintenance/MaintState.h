#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include "maintenance/MaintStates.h"
#include "maintenance/TargetUi.h"

// Words of the maintenance engine and the firmware upload that the pump tests.
struct MaintState {
    int16_t StatoTarget = maintenance::TargetState::None;
    int16_t PassoUpLoad = maintenance::UpLoadStep::Idle;
    bool RipetiUpLoad = false;
    bool ModemTestMode = false;
    int16_t ContaAttesaTarget = 0;
    int16_t ContaAttesaTarget2 = 0;
    int16_t ContaAttesaUpLoad = 0;
    int16_t CsqCountdown = 0;
    bool UpLoadEseguito = false;
    // The upload window closed with the board waiting in its upload mode:
    // the status keeps its advice, and the function's end is said under it.
    bool UpLoadInAttesa = false;
    // The board waits in its upload mode: it accepted the upload's
    // connection and no upload has been completed since. A belief of the
    // board's, as the link is: it outlives the upload and maintenance
    // windows and ends on the board's own evidence (its end message accepted,
    // any frame of its own that passes its check), a loss of the port with
    // the upload window closed, or another port (maintenance/LeftWaiting.h).
    bool UpLoadMode = false;
    uint32_t UpLoadModeFrames = 0;  // LinkState::FramesPassed when it began
    QString UpLoadModePort;         // the port it began on
    bool UpLoadModeTold = false;    // a command was refused for it: the repeat goes to the board
    uint32_t SpontPeriphCode = 0;
    uint8_t SpontPeriphAddr = 0;

    // The maintenance engine (formTarget.InputOutput, formTarget.Spontanea).
    QString TestoStatoTarget;          // text of the current step, copied to lablWarning
    bool Occupato = false;             // formTarget.Occupato: a step runs
    std::array<bool, maintenance::TargetControls::kCommands> CmdAbilitato{};
    int LenRicevuta = 0;               // bytes of the reply taken, as on the wire
    bool LinkPoiVersione = false;      // the Link command reads the version after the handshake
    int ComandoDopoLink = -1;          // the command a link made first leads to (-1 none; UpLoad: its version read)
    int16_t BloccoEventi = 0;          // event-memory block being read, 0 or 1
    std::array<uint8_t, 4> StatoImpianti{};  // plant states 0..3 of the last SYst record
    int32_t ContaSpontanee = 0;        // status messages since the window loaded
    QString ScritturaFallita;          // a write's failure text, kept above its read-back's
    QByteArray SpontaneeInAttesa;      // board frames that came behind the one being answered
    // A reply wait's own bookkeeping of the board's status messages: the
    // bytes at the head of BufferRx that came before the request went out
    // (a message begun then), the ContaAttesaTarget at which the wait for a
    // cut message's rest ends (-1 none) and the text's length then (more
    // bytes give it the ticks again), and the messages that came ahead of
    // the handshake reply, acknowledged once the link stands.
    int RxPrima = 0;
    int FineGraziaResto = -1;
    int LenGraziaResto = 0;
    int AckDopoLink = 0;
    // Idle ticks a head of a SYNC's length has stood, not yet told for a
    // status message's or not.
    int TickTestaIdle = 0;
    // The length of the text a handshake wait last looked at: more bytes
    // ahead of the reply give the wait its time again.
    int LenVistoHand = 0;
    bool ModemReady = false;
    // The board passes the line to its modem (a "#" link, or the modem
    // answered "AT"): what arrives at idle is the modem's, not frames. The
    // belief's rules are in TransparentBelief.h.
    bool BoardTransparent = false;
    // Until when on the link's steady clock (10 minutes from the last time
    // its modem answered), and the port it was found on.
    qint64 TransparentUntilMs = 0;
    QString TransparentPort;
    // The bytes of the last request sent: met again as its reply, they are
    // the modem's echo.
    QByteArray UltimoInviato;
    // The modem's echo met in a reply wait: the command ends at this step.
    bool EcoModem = false;
    // The modem test (GSM scan window): the survey text handed over, the
    // report collected so far, the test SMS, the time of the last survey.
    QByteArray ScanText;
    QByteArray SurveyReport;
    QByteArray SmsText;                // ends with "\r\n"
    QByteArray SmsNumber;
    QString ScanLastTime = QStringLiteral("-");
    // Scrambler nonces a bad handshake reply returns to (never stored).
    std::array<uint8_t, 4> PcNonceBackup{};
    std::array<uint8_t, 4> DevNonceBackup{};

    // The latest record (header and data) of each status code that a good
    // reply carried, for the window.
    QMap<QByteArray, QByteArray> StatusRecords;

    maintenance::TargetControls Target;   // formTarget's controls
    maintenance::TargetUi *ui = nullptr;  // not owned
};
