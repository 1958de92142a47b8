#pragma once
// The routes by which a person opens a device: `--port` naming it at start
// (the main window's load), then the COM window's list and "Apri porta"; the
// start with the path stored; demo mode's board open, then the device
// chosen; the port lost, then opened again once the device is back. A held
// device is told busy on each and never opened; a free one opens.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QTest>
#include <functional>

#include "AppState.h"
#include "TestPty.h"
#include "TestSupport.h"
#include "shell/core/AppSettings.h"
#include "controls/QxButton.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

namespace testsupport {

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// `refusal` is the text a held device is refused with; `lockAsItWas` is
// asked after every step; `listedAs` marks its line in the COM window, whose
// box says `boxText` (empty: the busy words).
inline void openByEachRoute(const QString &dev, bool busy, const QString &refusal,
                            const std::function<bool()> &lockAsItWas,
                            const QString &listedAs = QStringLiteral("  - in uso"), QString boxText = {})
{
    if (boxText.isEmpty())
        boxText = busyDeviceText({dev});
    const auto click = [](QWidget *w) {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QCoreApplication::processEvents();
    };
    BoxRecorder boxes;
    SerialPort port;
    port.setExplicitPath(dev);
    PortProbe probe;
    probe.devices = [] { return QStringList(); };
    probe.probe = [dev](const QString &p) { return p == dev ? probeDevice(p) : DeviceAccess::Absent; };
    probe.ownText = heldDeviceOwnText;
    AppState st;
    FormContainer main(st, &port);
    main.setPortProbe(probe);
    main.Form_Load();
    main.TimerAttesa().stop();
    main.show();
    EXPECT_EQ(port.isOpen(), !busy) << port.errorString().toStdString();
    EXPECT_EQ(main.lampColor(), busy ? FormContainer::LampClosed : FormContainer::LampOpen);
    EXPECT_TRUE(lockAsItWas()) << "after the start";
    const QString told = QStringLiteral("\r\nAPERTURA PORTA SERIALE FALLITA: ");
    if (busy) {
        EXPECT_EQ(port.errorString(), refusal);
        // The whole reason, with what to do.
        EXPECT_TRUE(st.shell.warning().endsWith(told + QString(refusal).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))))
            << st.shell.warning().toStdString();
        // Shown whole in the status label, a smaller font where it must.
        QLabel *l = main.lablWarning();
        const QRect need = QFontMetrics(l->font()).boundingRect(l->contentsRect(), Qt::AlignCenter | Qt::TextWordWrap,
                                                                 l->text());
        EXPECT_LE(need.height(), l->contentsRect().height()) << l->text().toStdString();
    } else {
        EXPECT_FALSE(st.shell.warning().contains(told)) << st.shell.warning().toStdString();
    }

    // The COM window lists it as in use or free; "Apri porta" opens it or not.
    click(main.cmdComm());
    auto *w = main.workArea()->findChild<FormPropComm *>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lstPorte()->count(), 1);
    EXPECT_EQ(w->lstPorte()->item(0)->text(), dev + (busy ? listedAs : QString()));
    EXPECT_TRUE(lockAsItWas()) << "after the COM window's listing";
    if (busy) {
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, boxText);
        click(w->cmdOK(0));
        EXPECT_FALSE(port.isOpen());
        EXPECT_FALSE(w->unloaded());
        EXPECT_TRUE(w->lablFailure()->text().endsWith(refusal)) << w->lablFailure()->text().toStdString();
        EXPECT_TRUE(lockAsItWas()) << "after \"Apri porta\"";
        click(w->cmdCancel());
        EXPECT_FALSE(port.isOpen());
        EXPECT_EQ(main.lampColor(), FormContainer::LampClosed);
    } else {
        EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text.toStdString();
        click(w->cmdOK(0));
        EXPECT_TRUE(port.isOpen()) << port.errorString().toStdString();
        EXPECT_TRUE(w->unloaded());
        EXPECT_EQ(main.lampColor(), FormContainer::LampOpen);
    }
    main.close();
    port.close();
    EXPECT_TRUE(lockAsItWas()) << "after the port closed";
}

inline void clickWidget(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QCoreApplication::processEvents();
}

// "COM" in `main`, the line that names `dev` clicked, "Apri porta"; the
// window, still open when the port did not open.
inline FormPropComm *chooseAndOpen(FormContainer &main, const QString &dev)
{
    clickWidget(main.cmdComm());
    FormPropComm *w = nullptr;
    for (FormPropComm *f : main.workArea()->findChildren<FormPropComm *>())
        if (!f->unloaded())
            w = f;
    if (!w) {
        ADD_FAILURE() << "no COM window";
        return nullptr;
    }
    QListWidget *l = w->lstPorte();
    for (int i = 0; i < int(w->entries().size()); ++i)
        if (w->entries()[size_t(i)].path == dev)
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
    EXPECT_EQ(w->PathScelto, dev);
    clickWidget(w->cmdOK(0));
    return w->unloaded() ? nullptr : w;
}

inline PortProbe probeOf(const QStringList &paths)
{
    PortProbe probe;
    probe.devices = [paths] { return paths; };
    probe.probe = [paths](const QString &p) { return paths.contains(p) ? probeDevice(p) : DeviceAccess::Absent; };
    probe.ownText = heldDeviceOwnText;
    return probe;
}

// The start with the path stored (no `--port`): refused with `refusal`,
// the whole of it in the status.
inline void refusedAtTheStoredStart(const QString &dev, const QString &refusal, const std::function<bool()> &asItWas)
{
    clearSettings();
    AppSettings::write(QStringLiteral("PortPath"), dev);
    BoxRecorder boxes;
    SerialPort port;
    AppState st;
    FormContainer main(st, &port);
    main.setPortProbe(probeOf({dev}));
    main.Form_Load();
    main.TimerAttesa().stop();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.errorString(), refusal);
    EXPECT_TRUE(st.shell.warning().endsWith(QStringLiteral("\r\nAPERTURA PORTA SERIALE FALLITA: ")
                                            + QString(refusal).replace(QLatin1Char('\n'), QStringLiteral("\r\n"))))
        << st.shell.warning().toStdString();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(asItWas()) << "after the stored start";
    main.close();
    clearSettings();
}

// Demo mode: the simulated board (a pseudo-terminal of the test's) open,
// then the held device chosen in the COM window: refused with `refusal`,
// the board's port back at "Annulla", demo mode kept.
inline void refusedAfterDemoMode(const QString &dev, const QString &refusal, const std::function<bool()> &asItWas)
{
    clearSettings();
    Pty board;
    ASSERT_FALSE(board.slave.isEmpty());
    BoxRecorder boxes;
    SerialPort port;
    AppState st;
    st.shell.PerifericaSimulata = true;
    st.shell.SimulatedBoardPath = board.slave;
    int stops = 0;
    st.shell.stopSimulatedBoard = [&stops] { ++stops; };
    port.setExplicitPath(board.slave);
    FormContainer main(st, &port);
    main.setPortProbe(probeOf({dev}));
    main.Form_Load();
    main.TimerAttesa().stop();
    main.show();
    ASSERT_TRUE(port.isOpen()) << port.errorString().toStdString();
    FormPropComm *w = chooseAndOpen(main, dev);
    ASSERT_NE(w, nullptr) << "the held device opened";
    EXPECT_NE(port.path(), dev);
    EXPECT_TRUE(w->lablFailure()->text().endsWith(refusal)) << w->lablFailure()->text().toStdString();
    EXPECT_TRUE(asItWas()) << "after \"Apri porta\" in demo mode";
    clickWidget(w->cmdCancel());
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.path(), board.slave);
    EXPECT_TRUE(st.shell.PerifericaSimulata);
    EXPECT_EQ(stops, 0);
    main.close();
    port.close();
    clearSettings();
}

// The port open on the device (`pty`, free), the device lost (pulled), back
// at the same path as a new device that `hold` makes held: "Apri porta"
// refused with `refusal`. The test's own `pty` is pulled on the way.
inline void refusedAfterALoss(Pty &pty, const std::function<void()> &hold, const QString &refusal,
                              const std::function<bool()> &asItWas)
{
    clearSettings();
    const QString dev = pty.slave;
    BoxRecorder boxes;
    SerialPort port;
    port.setExplicitPath(dev);
    AppState st;
    FormContainer main(st, &port);
    main.setPortProbe(probeOf({dev}));
    main.Form_Load();
    main.TimerAttesa().stop();
    main.show();
    ASSERT_TRUE(port.isOpen()) << port.errorString().toStdString();
    pty.pull();
    // The loss is told by the port's own event.
    for (int i = 0; i < 500 && port.isOpen(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    ASSERT_FALSE(port.isOpen()) << "the loss was not seen";
    EXPECT_EQ(main.lampColor(), FormContainer::LampClosed);
    Pty back;
    ASSERT_FALSE(back.slave.isEmpty());
    ASSERT_EQ(pty.own.pointAt(back.node), dev);
    hold();
    FormPropComm *w = chooseAndOpen(main, dev);
    ASSERT_NE(w, nullptr) << "the held device opened after the loss";
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(w->lablFailure()->text().endsWith(refusal)) << w->lablFailure()->text().toStdString();
    EXPECT_TRUE(asItWas()) << "after the reopen";
    clickWidget(w->cmdCancel());
    EXPECT_FALSE(port.isOpen());
    main.close();
    pty.own.remove();
    clearSettings();
}

}  // namespace testsupport
