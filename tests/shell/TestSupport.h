/*
 * Lets shell tests capture the message boxes shown and empty the stored settings, through hooks on
 * MsgBox and AppSettings.
 */
#pragma once
#include <vector>

#include "FakePort.h"
#include "Printers.h"
#include "shell/core/AppSettings.h"
#include "shell/ui/MsgBox.h"

using testsupport::FakePort;

// Records every message box shown while it lives.
struct BoxRecorder {
    std::vector<MsgBox::Shown> shown;
    BoxRecorder()
    {
        // The callback holds this recorder's address, so the recorder can't be copied and its
        // destructor clears the observer.
        MsgBox::setObserverForTests([this](const MsgBox::Shown &b) { shown.push_back(b); });
    }
    ~BoxRecorder() { MsgBox::setObserverForTests(nullptr); }
    BoxRecorder(const BoxRecorder &) = delete;
    BoxRecorder &operator=(const BoxRecorder &) = delete;
};

// Empties the test settings store.
inline void clearSettings()
{
    for (const char *k : {"Settings", "CommPort", "Handshaking", "Echo", "PortPath"})
        AppSettings::remove(QString::fromLatin1(k));
}
