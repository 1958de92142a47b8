#pragma once
// The two routes by which a person opens a device: `--port` naming it at
// start (the main window's load), then the COM window's list and "Apri
// porta". A held device is told busy on both and never opened; a free one
// opens on both.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QTest>
#include <functional>

#include "AppState.h"
#include "TestSupport.h"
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
// asked after every step.
inline void openByEachRoute(const QString &dev, bool busy, const QString &refusal,
                            const std::function<bool()> &lockAsItWas)
{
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
        EXPECT_TRUE(st.shell.warning().endsWith(told + refusal.section(QLatin1Char('\n'), 0, 0)))
            << st.shell.warning().toStdString();
    } else {
        EXPECT_FALSE(st.shell.warning().contains(told)) << st.shell.warning().toStdString();
    }

    // The COM window lists it as in use or free; "Apri porta" opens it or not.
    click(main.cmdComm());
    auto *w = main.workArea()->findChild<FormPropComm *>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lstPorte()->count(), 1);
    EXPECT_EQ(w->lstPorte()->item(0)->text(), dev + (busy ? QStringLiteral("  - in uso") : QString()));
    EXPECT_TRUE(lockAsItWas()) << "after the COM window's listing";
    if (busy) {
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, busyDeviceText({dev}));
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

}  // namespace testsupport
