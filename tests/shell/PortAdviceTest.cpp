// The COM window's advice follows the cause: a device another program holds
// (close that program, then "Apri porta") and a device the system refuses
// (the "dialout" group, only where joining it can help). Its boxes open
// centred on the COM window, not over the main window's controls.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTest>
#include <memory>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "CaseNames.h"
#include "TestPty.h"
#include "TestSupport.h"
#include "AppState.h"
#include "controls/QxButton.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

namespace {

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QCoreApplication::processEvents();
}

// Where each message box showed, against the COM window open at that moment.
struct BoxPlaces : QObject {
    struct Place {
        QRect box;
        QRect comWindow;  // empty when none was open
    };
    std::vector<Place> seen;
    BoxPlaces() { qApp->installEventFilter(this); }
    ~BoxPlaces() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Where it stood once shown: read as it closes.
        auto *box = qobject_cast<QMessageBox *>(o);
        if (!box || e->type() != QEvent::Hide)
            return false;
        Place p{box->frameGeometry(), {}};
        for (QWidget *w : QApplication::allWidgets())
            if (auto *f = qobject_cast<FormPropComm *>(w); f && !f->unloaded() && f->isVisible())
                p.comWindow = QRect(f->mapToGlobal(QPoint(0, 0)), f->size());
        seen.push_back(p);
        return false;
    }
};

using testsupport::Pty;

enum class Cause { HeldWithALock, RefusedByTheSystem };
struct AdviceCase {
    const char *name;
    Cause cause;
};

class PortAdvice : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(PortAdvice, BoxAndWindowSayWhatToDo)
{
    clearSettings();
    Pty pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    const QString dev = pty.slave;
    const bool busy = GetParam().cause == Cause::HeldWithALock;

    // Another program holds the device as serial programs do; or the system
    // refuses it (told by the probe: this test may run as root, whom no
    // permission refuses).
    QProcess holder;
    std::unique_ptr<DevicePort> port;
    PortProbe probe;
    probe.devices = [] { return QStringList(); };
    if (busy) {
        holder.start(QStringLiteral(PORT_HOLDER_PATH), {QStringLiteral("lock"), dev});
        ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.errorString().toStdString();
        ASSERT_EQ(holder.readLine().trimmed(), "held " + dev.toLocal8Bit());
        port = std::make_unique<SerialPort>();
        probe.probe = [dev](const QString &p) { return p == dev ? probeDevice(p) : DeviceAccess::Absent; };
    } else {
        auto fake = std::make_unique<FakePort>();
        fake->openResult = false;
        port = std::move(fake);
        probe.probe = [dev](const QString &p) { return p == dev ? DeviceAccess::Denied : DeviceAccess::Absent; };
    }
    port->setExplicitPath(dev);

    const QString advice = busy ? dev + QStringLiteral(": in uso da un altro programma.\n"
                                                       "Chiudere quel programma, poi premere \"Apri porta\".")
                                : accessDeniedText({dev});
    if (!busy) {
        EXPECT_TRUE(advice.startsWith(dev + QStringLiteral(": accesso negato."))) << advice.toStdString();
        // Joining a group helps no one who is root.
        EXPECT_EQ(advice.contains(QStringLiteral("\"dialout\"")), ::geteuid() != 0) << advice.toStdString();
    }

    BoxRecorder boxes;
    BoxPlaces places;
    AppState st;
    FormContainer main(st, port.get());
    main.setPortProbe(probe);
    main.Form_Load();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_FALSE(port->isOpen());
    EXPECT_TRUE(boxes.shown.empty());

    click(main.cmdComm());
    auto *w = main.workArea()->findChild<FormPropComm *>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lstPorte()->count(), 1);
    EXPECT_EQ(w->lstPorte()->item(0)->text(), dev + (busy ? QStringLiteral("  - in uso") : QStringLiteral("  - accesso negato")));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.shown[0].text, advice);
    EXPECT_EQ(w->lablFailure()->text(), advice);

    // The box opened over the COM window, centred on it.
    ASSERT_EQ(places.seen.size(), 1u);
    const BoxPlaces::Place &at = places.seen[0];
    ASSERT_FALSE(at.comWindow.isEmpty()) << "the COM window was not placed when its box opened";
    EXPECT_LE((at.box.center() - at.comWindow.center()).manhattanLength(), 4)
        << "box centre " << at.box.center().x() << "," << at.box.center().y() << ", COM window centre "
        << at.comWindow.center().x() << "," << at.comWindow.center().y();
    const QRect comFrame(w->parentWidget()->mapToGlobal(QPoint(0, 0)), w->parentWidget()->size());
    EXPECT_TRUE(comFrame.contains(at.comWindow.center()));
    const QRect area(main.workArea()->viewport()->mapToGlobal(QPoint(0, 0)), main.workArea()->viewport()->size());
    EXPECT_LE((comFrame.center() - area.center()).manhattanLength(), 4) << "the COM window is centred in the work area";

    if (busy) {
        // "Apri porta" on the real port says the same, in the status too.
        click(w->cmdOK(0));
        EXPECT_FALSE(port->isOpen());
        EXPECT_FALSE(w->unloaded());
        EXPECT_EQ(st.shell.warning(),
                  QStringLiteral("APERTURA PORTA SERIALE FALLITA!\r\n") + advice.section(QLatin1Char('\n'), 0, 0));
        EXPECT_TRUE(w->lablFailure()->text().endsWith(advice)) << w->lablFailure()->text().toStdString();
        // That program closed: "Apri porta" opens the device.
        holder.closeWriteChannel();
        ASSERT_TRUE(holder.waitForFinished(5000));
        click(w->cmdOK(0));
        EXPECT_TRUE(port->isOpen()) << port->errorString().toStdString();
        EXPECT_TRUE(w->unloaded());
        EXPECT_EQ(main.lampColor(), FormContainer::LampOpen);
    } else {
        click(w->cmdCancel());
    }
    main.close();
    clearSettings();
}

INSTANTIATE_TEST_SUITE_P(Causes, PortAdvice,
                         ::testing::Values(AdviceCase{"HeldWithALock", Cause::HeldWithALock},
                                           AdviceCase{"RefusedByTheSystem", Cause::RefusedByTheSystem}),
                         testsupport::CaseName());

}  // namespace
