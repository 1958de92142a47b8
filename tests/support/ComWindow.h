#pragma once
// The COM window as a person uses it to open a port: "COM", the line of the
// device in the list, "Apri porta".
#include <QCoreApplication>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "AppState.h"
#include "controls/QxButton.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

namespace testsupport {

inline void openFromComWindow(FormContainer &fc, const QString &path)
{
    QTest::mouseClick(fc.cmdComm(), Qt::LeftButton);
    FormPropComm *f = nullptr;
    for (FormPropComm *c : fc.findChildren<FormPropComm *>())
        if (!c->unloaded())
            f = c;
    ASSERT_NE(f, nullptr) << fc.state().shell.warning().toStdString();
    QListWidget *l = f->lstPorte();
    int row = -1;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text().contains(path))
            row = i;
    ASSERT_GE(row, 0) << path.toStdString();
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
    QTest::mouseClick(f->cmdOK(0), Qt::LeftButton);
    QCoreApplication::processEvents();
}

// The device at `path` back again, the only one the probe finds, free:
// "COM", its line, "Apri porta".
inline void reopenFromComWindow(FormContainer &fc, const QString &path)
{
    PortProbe probe;
    probe.probe = [path](const QString &p) { return p == path ? DeviceAccess::Free : DeviceAccess::Absent; };
    probe.devices = [path] { return QStringList{path}; };
    fc.setPortProbe(probe);
    openFromComWindow(fc, path);
}

}  // namespace testsupport
