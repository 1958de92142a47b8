#pragma once
// formSCAN, the GSM network scan and modem test window. It drives the
// board's modem through the maintenance engine (cmdread_Click 13 and 14,
// and StatoTarget set directly) and is answered through EndWaitScan and
// the log calls of TargetUi; the parsing and the views' rules are in
// maintenance/SurveyParser.
#include <QWidget>
#include <array>
#include <memory>

#include "maintenance/SurveyParser.h"

struct AppState;
class qxButtons_H;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;

namespace maintenance {
class TargetUi;
}

namespace maintenance::ui {

class FormScan : public QWidget {
    Q_OBJECT
public:
    // The load step runs here; the engine's answers reach this window while
    // it is open (the previous TargetUi gets everything else).
    explicit FormScan(AppState &st, QWidget *parent = nullptr);
    ~FormScan() override;

    // formSCAN.EndWaitScan: 0 survey ended, 1 report begun, 2 progress,
    // 3 survey or modem check failed, 4 SMS sent, 5 SMS not sent.
    void EndWaitScan(int code);
    // The engine's calls besides EndWaitScan.
    void ModemReadyShown();
    // The modem test ended under the window: label1 shows why.
    void ModemTestEndedShown(const QString &banner);
    void AppendLog(const QByteArray &text);
    void CommandDone();
    // The port closed under the modem test: label1 says so, the functions
    // are offered again.
    void PortClosedShown();
    void PortOpenedShown();
    // A firmware connection or transfer began: the modem test ended, what
    // needs it is off, label1 says why.
    void UpLoadStartedShown();

    void ShowView(int view);
    void InitGrid();
    void SetLevelIcon(int row, int level);
    void DisableSmsInput();
    void EnableSmsInput();

    // Handlers.
    void cmdStart_Click();
    void cmdTRANSPARENT_Click();
    void cmdCAMPO_Click();
    void cmdCELL_Click();
    void cmdAT_Click();
    void cmdSendSMS_Click();
    void cmdClear_Click();
    void cmdVista_Click(int index);
    // The unload step (also when the window is closed).
    void unload();

    // Members of the window.
    maintenance::ScanCellTable ScanCells;
    maintenance::OperatorTable Operators;
    int FunzioneAvviata = 0;
    int LarghezzaGriglia = 0;  // twips

    // Controls.
    qxButtons_H *cmdTRANSPARENT = nullptr;
    qxButtons_H *cmdStart = nullptr;
    qxButtons_H *cmdCAMPO = nullptr;
    qxButtons_H *cmdCELL = nullptr;
    qxButtons_H *cmdAT = nullptr;
    qxButtons_H *cmdSendSMS = nullptr;
    qxButtons_H *cmdClose = nullptr;
    qxButtons_H *cmdClear = nullptr;
    std::array<qxButtons_H *, 5> cmdVista{};
    std::array<QLabel *, 3> label2{};
    QLineEdit *Text1 = nullptr;  // SMS text
    QLineEdit *Text3 = nullptr;  // telephone number
    QLineEdit *Text4 = nullptr;  // free AT command
    QLabel *label1 = nullptr;
    QLabel *labelTime = nullptr;
    QPlainTextEdit *Text2 = nullptr;
    QTableWidget *msFlex = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void build();
    void load();
    void logToFront();
    void gridToFront();
    void setLabel1(const QString &text);
    void showScanText();
    void functionButtons(bool on);
    void sendLine(const QByteArray &line, const QString &banner);
    bool portOpen() const;
    // Nothing goes out while the upload holds the line: label1 says so.
    bool lineHeldByUpLoad();

    AppState &st_;
    std::unique_ptr<maintenance::TargetUi> bridge_;
    maintenance::TargetUi *previousUi_ = nullptr;
    QStackedWidget *area_ = nullptr;
    bool unloaded_ = false;
};

}  // namespace maintenance::ui
