#pragma once
// The test screen as a laptop with a panel: the screen's geometry and the
// free area the desktop leaves (what QScreen::availableGeometry answers).
// The offscreen platform has no panels, so the screen is told of the change
// as the desktop would tell it. Restores the screen it found on destruction.
#include <QRect>

namespace testsupport {

class ScreenArea {
public:
    ScreenArea(const QRect &screen, const QRect &free);
    ~ScreenArea();
    ScreenArea(const ScreenArea &) = delete;
    ScreenArea &operator=(const ScreenArea &) = delete;

    static void set(const QRect &screen, const QRect &free);

private:
    QRect oldScreen_;
    QRect oldFree_;
};

}  // namespace testsupport
