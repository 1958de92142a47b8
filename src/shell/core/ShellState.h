#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>

// One flag per window, set by its load step and cleared by its unload step.
struct FormApertiFlags {
    bool SCAN = false;
    bool UpLoad = false;
    bool PropComm = false;
    bool MyView = false;     // no traffic monitor: stays false
    bool Unused = false;     // stays false
    bool Target = false;
    bool ProgGPRS = false;
    bool FASCE = false;
    bool Misura = false;
    bool Eventi = false;
    bool DBMSH = false;
};

// Words the pump (tick, receive event) reads, writes or tests, and the main
// window's shared values.
struct ShellState {
    // The receive text never holds more than the receive buffer can take.
    static constexpr int BufferRxMax = 3073;

    int16_t TipoFunzione = 0;
    int16_t BloccoFunzioni = 0;
    FormApertiFlags FormAperti;
    QByteArray BufferRx;       // one byte per received character
    bool NuoviDatiRx = false;
    QByteArray RxWork;
    QByteArray DatiRicevuti;
    int16_t LenDatiRicevuti = 0;
    QByteArray SequenzaK;
    std::array<bool, 100> PortaAperta{};
    int16_t IndiceClient = 0;
    int16_t RetryCount = 0;
    bool AttesaInCorso = false;
    int16_t PassoAttesa = 0;
    bool ReadBusy = false;
    bool WriteBusy = false;
    bool LinkUp = false;

    int32_t BlockDelayTicks = 0;
    bool BlockDelayElapsed = false;
    int16_t ContaRilettura = 0;
    int16_t ContaRientro = 0;
    int16_t WatchdogTicks = 0;
    int16_t SyncDelayTicks = 0;
    int16_t WaitTicks = 0;

    // Busy indicator: six dots on a ring, index 0 at the top, clockwise.
    std::array<bool, 6> ShapeWaitVisible{};
    int ShapeWaitOrange = -1;  // the dot drawn orange, -1 none

    // Main window values the other windows use.
    uint32_t ColorePulsanti = 12701121;  // face colour of the main buttons
    int32_t LarghezzaArea = 0;           // work area, twips
    int32_t AltezzaArea = 0;
    bool EcoAttivo = false;              // echo choice of the COM port window

    QString TitoloMsg = QStringLiteral(" Attenzione");

    // The port leads to the simulated board (demo mode): while its port is
    // open the status label says so under every text it shows. Opening any
    // other port ends demo mode for the session (the main window stops the
    // board through stopSimulatedBoard).
    bool PerifericaSimulata = false;
    QString SimulatedBoardPath;               // the board's pseudo-terminal
    std::function<void()> stopSimulatedBoard;
    // Starts the simulated board again (its process ended); the path of its
    // new pseudo-terminal, or an empty text (SimulatedBoardFailure says why).
    // Set only in demo mode.
    std::function<QString()> restartSimulatedBoard;
    // Presses the simulated board's reset (its process goes on, on the same
    // pseudo-terminal). Set only in demo mode.
    std::function<void()> resetSimulatedBoard;
    // The board's process is alive. A pseudo-terminal's number is given to
    // the next program that asks once its maker ended: the board's old path
    // is the board only while its process holds it.
    std::function<bool()> simulatedBoardRunning;
    // Why the simulated board did not start (its own first error line); empty while it runs.
    QString SimulatedBoardFailure;

    // The status line of a simulated board that did not start, with its reason.
    QString simulatedBoardNotStartedText() const
    {
        return SimulatedBoardFailure.isEmpty()
                   ? QStringLiteral("Periferica simulata non avviata.")
                   : QStringLiteral("Periferica simulata non avviata: %1").arg(SimulatedBoardFailure);
    }
    // Demo mode with its board's process alive (a board not told otherwise is taken as alive).
    bool simulatedBoardAlive() const
    {
        return PerifericaSimulata && !SimulatedBoardPath.isEmpty()
               && (!simulatedBoardRunning || simulatedBoardRunning());
    }

    // The main window's status label. Engines without widgets write it here;
    // the window shows the text at once through onWarningChanged.
    QString lablWarning;
    std::function<void()> onWarningChanged;
    void setWarning(const QString &text)
    {
        lablWarning = text;
        if (onWarningChanged)
            onWarningChanged();
    }
    const QString &warning() const { return lablWarning; }
    // A line said under the status text, once.
    void addWarningLine(const QString &line)
    {
        if (!lablWarning.endsWith(line))
            setWarning(lablWarning.isEmpty() ? line : lablWarning + QStringLiteral("\r\n") + line);
    }
    // Every close refused while the board is being written (the main
    // window's close box, and a window's own close under a transfer).
    static inline const QString kCloseRefusedText =
        QStringLiteral("PROGRAMMA NON CHIUDIBILE DURANTE LA SCRITTURA DELLA PERIFERICA: attenderne la fine, poi chiudere.");

    // formContainer.AbilitaAlRientro, set by the main window; function windows
    // call it from their unload step.
    std::function<void()> AbilitaAlRientro;
    void callAbilitaAlRientro()
    {
        if (AbilitaAlRientro)
            AbilitaAlRientro();
    }
};
