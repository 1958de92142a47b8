#pragma once
#include <functional>
#include <QString>

struct AppState;

// The steps the pump drives. A null step is one whose window is not built.
struct PumpHooks {
    std::function<void()> ReadParamID3;   // parameter window, ExchangeState 99..321
    std::function<void()> WriteParamID3;  // parameter window, ExchangeState 400..599
    std::function<void()> cmdread_Click;  // the put-off parameter read
    std::function<void()> InputOutput;    // maintenance engine, StatoTarget 1000..1237
    std::function<void()> Spontanea;      // maintenance window, StatoTarget 1500
    std::function<void()> UpLoad;         // firmware upload, PassoUpLoad 1..10
    // Main window: enable and restyle the main buttons (ContaRientro expiry).
    std::function<void()> reenableButtons;
    // Main window: the busy indicator's dots changed (only on a tick that changed them).
    std::function<void()> busyStep;
    // Main window: the port's device went away and the port is closed (lamp, status).
    std::function<void()> portClosed;
    // The maintenance window: the port was found open again, or closed, since the last tick.
    std::function<void(bool open)> portChanged;
};

// The 50 ms tick and the port's receive event. No widgets: the main window's
// timer calls tick(), the port's event calls onComm().
class Pump {
public:
    explicit Pump(AppState &st) : st_(st) {}

    PumpHooks hooks;

    void tick();
    // Port event; code 2 is received data, EventDeviceGone a port that its
    // device left closed; every other code (a line error) is ignored.
    void onComm(int eventCode);

    static constexpr int EventReceive = 2;
    static constexpr int EventDeviceGone = -1;

    // The status text of a port whose device went away.
    static QString deviceGoneText();

    // An engine is in an exchange with the board, from its own state words.
    bool exchangeUnderWay() const;

private:
    void deviceGone();
    void tellDeviceGone();
    void busyIndicatorStep();
    void callUpLoad();
    static void call(const std::function<void()> &f)
    {
        if (f)
            f();
    }
    AppState &st_;
    bool deviceGone_ = false;      // told under the outcome once the exchange has ended
    bool exchangeWasCut_ = false;  // an exchange was under way when the device went
    QString warningAtLoss_;        // the status text at that moment
    int portWasOpen_ = -1;         // the port at the last tick (-1 before the first)
};
