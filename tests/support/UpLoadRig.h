#pragma once
// The upload window as a technician opens it: the main window over the
// in-process board, "TEST E UP LOAD FW", "Aggiornamento FW". The rig answers
// the window's file dialog, counts its message boxes, and drives the
// connection and the transfer by the window's own buttons; the window's
// TimerAttese runs with the main window's ticks, as the event loop runs it.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "FirmwareFiles.h"
#include "MaintenanceRoutes.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/UpLoadWindow.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/MsgBox.h"

namespace testsupport {

struct UpLoadRig : MaintenanceRig {
    // The image chooseFile() hands to the window.
    static constexpr int kFileSize = 3000;
    static QByteArray file() { return firmwareFile(kFileSize, 5); }

    QPointer<FormUpLoad> up;
    QList<MsgBox::Shown> boxes;
    QString chosen;   // what the file dialog answers
    int dialogs = 0;  // file dialogs opened
    std::function<void(const QByteArray &)> hearing;  // the board's ear on the line

    UpLoadRig()
    {
        MsgBox::setObserverForTests([this](const MsgBox::Shown &s) { boxes << s; });
    }
    ~UpLoadRig()
    {
        MsgBox::setObserverForTests(nullptr);
        if (up)
            up->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    AppState &st() { return rig.st; }

    // The board of `profile`, the main window, "TEST E UP LOAD FW".
    bool openTarget(const QString &profile = QStringLiteral("GPRS 3.10"))
    {
        if (!MaintenanceRig::openTarget(profile))
            return false;
        hearing = rig.port.onWrite;
        return true;
    }
    // "Aggiornamento FW": the upload window, its dialog answered by `chosen`.
    bool openUpLoad()
    {
        press(maintenance::Cmd::UpLoad);
        up = main->findChild<FormUpLoad *>();
        if (!up)
            return false;
        up->fileChooser = [this](const QString &, const QString &, const QString &) {
            ++dialogs;
            return chosen;
        };
        return true;
    }
    // The opening most tests start from: the maintenance window, the upload
    // window, "Modo HW" and a valid file chosen and loaded.
    bool openWithFile()
    {
        if (!openTarget() || !openUpLoad())
            return false;
        chooseFile();
        return !::testing::Test::HasFatalFailure();
    }
    // The main window's ticks, and the upload window's TimerAttese.
    bool run(const std::function<bool()> &done, int maxTicks)
    {
        for (int i = 0; i < maxTicks && !done(); ++i) {
            rig.tick();
            if (up && up->TimerAttese->isActive())
                up->TimerAttese_Timer();
        }
        return done();
    }
    // "Modo HW" ticked and file() chosen and loaded.
    void chooseFile()
    {
        if (!up->Check1->isChecked())
            click(up->Check1);
        chosen = rig.dir.filePath(QStringLiteral("FW-GPRS-1.BIN"));
        ASSERT_TRUE(writeFile(chosen, file()));
        click(up->cmdUpLoad[maintenance::UpLoadCmd::Select]);
        ASSERT_TRUE(up->Timer1->isActive());
        up->Timer1_Timer();
        ASSERT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("FILE VALIDO PRONTO PER UP LOAD.")));
    }
    // The board accepted the connection: "Avvio Up Load" is offered.
    bool connected()
    {
        return up->cmdUpLoad[maintenance::UpLoadCmd::Start]->isEnabled()
               && st().maint.PassoUpLoad == maintenance::UpLoadStep::Idle;
    }
    // "Collegamento con la Periferica", until the board has accepted it.
    bool connect()
    {
        click(up->cmdUpLoad[maintenance::UpLoadCmd::Connect]);
        return run([this] { return connected(); }, 1000);
    }
    // "Avvio Up Load".
    void startTransfer() { click(up->cmdUpLoad[maintenance::UpLoadCmd::Start]); }
    // Until the upload's machine is idle again.
    bool runToIdle(int maxTicks = 3000)
    {
        return run([this] { return st().maint.PassoUpLoad == maintenance::UpLoadStep::Idle; }, maxTicks);
    }
    // The board stops hearing the line, and hears it again.
    void deaf() { rig.port.onWrite = nullptr; }
    void hear() { rig.port.onWrite = hearing; }
    // The adapter pulled: the port layer has closed the port and says so.
    void deviceGone()
    {
        rig.port.close();
        rig.port.onComm(Pump::EventDeviceGone);
    }
    // The work-area frame of a window: its close box is the frame's close.
    static QMdiSubWindow *frameOf(QWidget *w) { return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr; }
    // Deferred deletions done: a closed window is gone.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The first letter the board received since log entry `from`.
    QString firstLetterSince(int from) const
    {
        const auto log = rig.boardLog();
        for (int i = from; i < log.size(); ++i)
            if (log[i].value(QStringLiteral("dir")).toString() == QLatin1String("rx"))
                return log[i].value(QStringLiteral("letter")).toString();
        return {};
    }
    // The notes of the board's log (its upload's end: "upload complete: N bytes, sha1 ...").
    QStringList boardNotes() const
    {
        QStringList out;
        for (const QJsonObject &o : rig.boardLog())
            if (o.contains(QStringLiteral("note")))
                out << o.value(QStringLiteral("note")).toString();
        return out;
    }
    static QString firstLine(const QString &t) { return t.section(QStringLiteral("\r\n"), 0, 0); }
};

}  // namespace testsupport
