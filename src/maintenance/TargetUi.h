#pragma once
// What the maintenance engine reads from and writes to the maintenance
// window (and, while they are open, the event viewer, the GSM scan window
// and the upload window). The engine runs without widgets: the texts and
// flags of the window's controls live in TargetControls, and a window (or a
// test) installs a TargetUi to be told when to show them. Every member of
// TargetUi has a harmless default, so the engine runs with none installed.
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QString>

namespace maintenance {

// The controls of formTarget that the engine's steps read and write.
struct TargetControls {
    static constexpr int kCommands = 31;

    // Command buttons cmdread 0..30: enabled, and index 15's visibility.
    std::array<bool, kCommands> cmdread{};
    bool cmdread15Visible = false;

    QString LabelWarn;       // a step's failure note, shown under its text by the step end
    QString lablWarn;        // the window's visible warning (identity mismatch)
    QString lablTIMO;        // per-request trace ("Read INst: OK!")
    QString lablCanRx, lablCodeRx, lablIdRx;  // identity of the last handshake or board frame
    QString lablCount;       // spontaneous messages received
    QString lablEVENTI;      // plant warning / "RX SPONTANEE"
    QString lablTargetTime;  // the board's clock as last read
    bool TimerEventi = false;  // the blinking of lablEVENTI

    QString tbMyCode;        // peripheral code box
    QString tbOmissis;       // Ident box, 8 hex digits
    int ComboIC = 0;         // address selector (index = address)

    // Output switching: output k checked (chkUS), and "Chiudi" chosen on its pair (opbSTATO).
    std::array<bool, 8> chkUS{};
    std::array<bool, 8> opbSTATOChiudi{};
    // Total control: plant k ticked (chkI), and "Totale" chosen on its pair (opbCONTROL).
    std::array<bool, 4> chkI{};
    std::array<bool, 4> opbCONTROLTotale{};
};

// A good reply as the engine received it, for the window to render.
struct StatusReply {
    int16_t State = 0;   // the reply state that took it (Spontanea: 1500)
    QByteArray Frame;    // the frame after descrambling: header, records, 0, CRC
};

class TargetUi {
public:
    virtual ~TargetUi() = default;
    // modRdWrID3.ResetStatusLabels: label group 1..6, 255 all (paint it with
    // maintenance::ResetStatusLabels; lablEVENTI is the engine's, in TargetControls).
    virtual void resetStatusLabels(int /*group*/) {}
    // Before the connection-diagnostics read: labelLink, labelRegistrato and
    // labelJammer on the system grey-text colour.
    virtual void greyConnectionLabels() {}
    // A good status reply (single read, general status, spontaneous message):
    // render its records into the status labels (maintenance::ShowStatus, or
    // the single code's renderer from byte 15; lablEVENTI, TimerEventi and
    // StatoImpianti are already the engine's).
    virtual void statusReply(const StatusReply & /*reply*/) {}
    // TargetControls changed (texts, buttons): show them again.
    virtual void controlsChanged() {}
    // Command 10: show formUpLoad; command 12: show formSCAN.
    virtual void showUpLoad() {}
    virtual void showScan() {}

    // formEventi (only while FormAperti.Eventi): WaitEndFunction, its warning
    // label and its identity boxes.
    virtual void WaitEndFunction(int /*code*/) {}
    virtual void eventiWarning(const QString & /*text*/) {}
    virtual void eventiIdentity(const QString & /*code*/, const QString & /*ident*/) {}
    // formSCAN (only while FormAperti.SCAN): EndWaitScan and the modem-ready notice.
    virtual void EndWaitScan(int /*code*/) {}
    virtual void scanModemReady() {}
    // formSCAN's log Text2: the text appended, caret at the end.
    virtual void scanLog(const QByteArray & /*text*/) {}
    // An answer shown: the buttons back and label1 in test mode.
    virtual void scanCommandDone() {}
    // The port closed under the modem test: it stopped, and label1 says why.
    virtual void scanPortClosed() {}
    // The port was found open again, or closed, with nothing of the modem
    // test running: label1 and the buttons follow it.
    virtual void scanPortChanged(bool /*open*/) {}
    // A firmware connection or transfer began: the modem test ended with it.
    virtual void scanUpLoadStarted() {}
    // The modem test ended under the window (the board restarts, or is to be
    // reset): nothing of it runs, what needs it waits for a new test, and
    // label1 shows the banner.
    virtual void scanModemTestEnded(const QString & /*banner*/) {}
    // formUpLoad (only while FormAperti.UpLoad): tbVers and lablUpLoad.
    // tbVers is left as it is when the text given is null.
    virtual void upLoadVersion(const QString & /*tbVers*/, const QString & /*lablUpLoad*/) {}
};

}  // namespace maintenance
