#pragma once
#include <array>
#include <cstdint>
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

// Words the pump (tick, receive event) reads, writes or tests.
struct ShellState {
    int16_t TipoFunzione = 0;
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

    QString TitoloMsg = QStringLiteral(" Attenzione");
};
