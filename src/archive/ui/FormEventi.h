#pragma once
// formEventi, " Eventi": the window of the event memory function. It has no
// link code of its own: it loads the maintenance window hidden and asks its
// engine to link (command 5) and to read the event memory (command 3); the
// engine answers through WaitEndFunction. Every completed read is stored as
// a row of tabEventi; a stored memory comes back from the archive window
// through WaitReadDataBase.
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>

#include "archive/ui/FormDBMSH.h"
#include "maintenance/TargetUi.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;
class qxButtons_H;
class Pump;
struct AppState;

namespace maintenance::ui {
class FormTarget;
}

namespace archive::ui {

class FormEventi : public QWidget, public maintenance::TargetUi, public ArchiveCaller {
    Q_OBJECT
public:
    // The load step. `archiveChooser` is handed to the archive window (tests
    // give their own open-file dialog).
    FormEventi(AppState &st, Pump *pump, QWidget *parent = nullptr, FormDBMSH::FileChooser archiveChooser = {});
    ~FormEventi() override;

    void TimerWait_Timer();
    void cmdread_Click(int index);
    void comboEv_Click();
    void cmdResponse_Click(int index);
    void qxButtons_close_Click();
    // formEventi.ShowEvent(n) and FillEventList.
    void ShowEvent(int n);
    void FillEventList();

    // maintenance::TargetUi (forwarded by the hidden maintenance window).
    void WaitEndFunction(int code) override;
    void eventiWarning(const QString &text) override;
    void eventiIdentity(const QString &code, const QString &ident) override;
    // ArchiveCaller.
    void WaitReadDataBase(int16_t result) override;
    void archiveWindowClosed() override;

    maintenance::ui::FormTarget *target() const;
    FormDBMSH *archiveWindow() const { return archiveWindow_; }
    int selectedEvent() const { return selected_; }

    // Controls, by the names the code uses.
    std::array<qxButtons_H *, 2> cmdread{};
    qxButtons_H *qxButtons_close = nullptr;
    QLineEdit *tbMyCode = nullptr;
    QLineEdit *tbOmissis = nullptr;
    QLabel *lablWarn = nullptr;
    QFrame *framEvents = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lablNEv = nullptr;
    QComboBox *comboEv = nullptr;
    QLabel *lablDataEv = nullptr;
    QLabel *lablRESET = nullptr;
    QLabel *lablNTX = nullptr;
    std::array<QLabel *, 8> lblINPe{};
    std::array<QLabel *, 5> lblDiae{};
    std::array<QLabel *, 4> lblSogliae{};
    std::array<QLabel *, 4> lblIMPe{};
    std::array<QLabel *, 3> labelConne{};
    QFrame *frameWARNEv = nullptr;
    QLabel *labelWarnEv = nullptr;
    std::array<qxButtons_H *, 1> cmdResponse{};
    QTimer *TimerWait = nullptr;

signals:
    void unloaded();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void build();
    QFrame *buildEventFrame();
    void enableReads(bool on);
    void saveRead();
    void unload();

    AppState &st_;
    Pump *pump_;
    FormDBMSH::FileChooser chooser_;
    QPointer<maintenance::ui::FormTarget> target_;
    QPointer<FormDBMSH> archiveWindow_;
    int startCountdown_ = 0;
    int rereadCountdown_ = 0;
    int selected_ = 0;
    bool selecting_ = false;  // a nested selection does nothing
    bool unloaded_ = false;
};

}  // namespace archive::ui
