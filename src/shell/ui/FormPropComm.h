#pragma once
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>

struct AppState;
class DevicePort;
class qxButtons_H;
class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;

// How the window finds ports: a probe (open and close once) and the devices
// the system reports. Tests replace both.
enum class DeviceAccess;
struct PortProbe {
    std::function<DeviceAccess(const QString &path)> probe;
    std::function<QStringList()> devices;  // detected ttyS / ttyUSB / ttyACM paths
    // Why a device the probe found held cannot be used, where the cause has
    // words of its own (heldDeviceOwnText); unset with a probe of its own: none.
    std::function<QString(const QString &path)> ownText;
};

// The COM port window: chooses the port and its flow control, opens or
// closes it, and keeps the choice in the settings store.
class FormPropComm : public QDialog {
    Q_OBJECT
public:
    // `place` puts the window where it shows (the main window's work area)
    // before its load step lists the ports, so that the listing's boxes
    // open over it; without it the window is placed by its caller.
    FormPropComm(AppState &st, DevicePort *port, QWidget *parent = nullptr, PortProbe probe = {},
                 const std::function<void(FormPropComm *)> &place = {});
    ~FormPropComm() override;

    // One line of the port list: a numbered port, or a device named by its path.
    struct Entry {
        int number = 0;   // COM number, 0 for a path entry
        QString path;     // device path
        QString text;     // the line shown
        bool restart = false;  // the simulated board, to be started again
        bool denied = false;   // there, but the system refuses it to the user
        bool busy = false;     // there, but another program holds it
        bool leftover = false;  // there, but an ended program's lock this user may not remove stands for it
        // Why it cannot be used, where the cause has words of its own (a
        // lock left behind, this program's own mark); else the busy words.
        QString ownText = QString();
        bool usable() const { return !denied && !busy && !leftover; }
    };

    // Called once when the window unloads (the main window's EnabComm).
    std::function<void()> onUnload;
    // Why the port at a path may not be opened now (the main window's rule),
    // or an empty text.
    std::function<QString(const QString &path)> openRefused;

    void CaricaProprieta();
    DeviceAccess ProvaPorta(const QString &path);
    void ElencaPorte();

    // Handlers.
    void lstPorte_Click(int row);
    void optFlow_Click(int index);
    void optEcho_Click(int index);
    void cmdOK_Click(int index);  // 0 "Apri porta", 1 "Chiudi porta"
    void cmdCancel_Click();
    // The unload step: clears FormAperti.PropComm, calls onUnload, closes.
    void unload();
    // What held the port a refused "Apri porta" named may have gone (a
    // window closed, a run ended): the red line goes, or names what holds it now.
    void refusalMayHaveEnded();

    // Members of the window.
    std::array<int, 16> PorteElencate{};
    int PortaScelta = 0;
    QString PathScelto;
    bool PortaEraAperta = false;
    int FlussoScelto = 0;
    bool EcoScelto = false;

    const std::vector<Entry> &entries() const { return entries_; }
    QListWidget *lstPorte() const { return lst_; }
    QComboBox *cboSpeed() const { return cboSpeed_; }
    QComboBox *cboDataBits() const { return cboDataBits_; }
    QComboBox *cboParity() const { return cboParity_; }
    QComboBox *cboStopBits() const { return cboStopBits_; }
    QRadioButton *optFlow(int i) const { return optFlow_[i]; }
    QRadioButton *optEcho(int i) const { return optEcho_[i]; }
    qxButtons_H *cmdOK(int i) const { return cmdOK_[i]; }
    qxButtons_H *cmdCancel() const { return cmdCancel_; }
    bool unloaded() const { return unloaded_; }
    QLabel *lablFailure() const { return failure_; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void buildUi();
    void showFlowNote();
    QString lineSettingsFromLists() const;
    void showFailure(const QString &text);
    // Puts the port back as the window found it (path, number, line, flow control).
    void putPortBack();
    void tellUnusable();
    // Why a line cannot be used, or an empty text.
    QString unusableText(const Entry &e) const;
    void fitListWidth();
    // The frame follows the window's size and stays centred in the work area.
    void fitFrame(bool centre);
    // The chosen line is the simulated board to be started again, or the
    // board's old path once its process has ended.
    bool restartChosen() const;

    AppState &st_;
    DevicePort *port_;
    PortProbe probe_;
    std::vector<Entry> entries_;
    QListWidget *lst_ = nullptr;
    QComboBox *cboSpeed_ = nullptr, *cboDataBits_ = nullptr, *cboParity_ = nullptr, *cboStopBits_ = nullptr;
    std::array<QRadioButton *, 4> optFlow_{};
    std::array<QRadioButton *, 2> optEcho_{};
    std::array<qxButtons_H *, 2> cmdOK_{};
    qxButtons_H *cmdCancel_ = nullptr;
    QLabel *note_ = nullptr;
    QLabel *failure_ = nullptr;  // why "Apri porta" could not open the port
    bool unloaded_ = false;
    bool loading_ = false;  // inside CaricaProprieta
    // The port and the status label as the window found them, for "Annulla"
    // and for an "Apri porta" that failed.
    struct PortAsFound {
        QString explicitPath;
        int number = 0;
        QString settings;
        int handshaking = 0;
        QString warning;
    } found_;
    bool warningChanged_ = false;  // a failed "Apri porta" wrote the status label
    QString refusedPath_;  // the port "Apri porta" was refused for, while the red line says why
};
