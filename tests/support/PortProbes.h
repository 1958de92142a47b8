#pragma once
// The COM port window's probe for tests: the paths a test names are free,
// every other one absent, and the system reports no devices, so no test
// opens the machine's real serial devices by chance.
#include <functional>

#include "shell/core/SerialPort.h"
#include "shell/ui/FormPropComm.h"

namespace testsupport {

inline PortProbe freePortsProbe(std::function<bool(const QString &path)> isFree)
{
    PortProbe probe;
    probe.probe = [isFree = std::move(isFree)](const QString &p) {
        return isFree(p) ? DeviceAccess::Free : DeviceAccess::Absent;
    };
    probe.devices = [] { return QStringList(); };
    return probe;
}

}  // namespace testsupport
