/*
 * Pushes a screen geometry and free area into Qt through its platform interface, and puts back
 * what it found.
 */
#include "ScreenArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qwindowsysteminterface.h>

namespace testsupport {

ScreenArea::ScreenArea(const QRect &screen, const QRect &free)
{
    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        oldScreen_ = s->geometry();
        oldFree_ = s->availableGeometry();
    }
    set(screen, free);
}

ScreenArea::~ScreenArea()
{
    if (oldScreen_.isValid())
        set(oldScreen_, oldFree_);
}

void ScreenArea::set(const QRect &screen, const QRect &free)
{
    QScreen *s = QGuiApplication::primaryScreen();
    if (!s)
        return;
    // The change may wait in Qt's event queue; the flush makes QScreen answer with it before
    // returning.
    QWindowSystemInterface::handleScreenGeometryChange(s, screen, free);
    QWindowSystemInterface::flushWindowSystemEvents();
}

}  // namespace testsupport
