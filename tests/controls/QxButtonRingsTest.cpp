// The rings of the style-2 button: the blue rings of its default look and
// the orange rings under the mouse, each of the eight edges in its colour.
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "ButtonHost.h"
#include "controls/QxButton.h"
#include "controls/VbColor.h"

namespace {

struct Rings : ButtonHost {
    qxButtons_H *make()
    {
        auto *b = new qxButtons_H(QString(), &host);
        b->setGeometry(10, 10, 80, 24);
        b->setCursorProbe([this] { return inside; });
        b->setButtonStyle(2);
        b->setBackColor(vbRgb(200, 100, 50));
        b->show();
        return b;
    }
};

// Entries 1..8 of the edge table: inner left, top, right, bottom; middle
// left, top, right, bottom. The inner ring lies two pixels in, the middle
// one pixel in, and each edge is probed at its middle.
struct Probe {
    int x, y;
};
constexpr Probe kProbes[8] = {{2, 12}, {40, 2}, {77, 12}, {40, 21}, {1, 12}, {40, 1}, {78, 12}, {40, 22}};

TEST_F(Rings, DefaultAndHoverColumnsEdgeByEdge)
{
    const quint32 defaultColumn[8] = {15782325, 16242621, 15782325, 15183500, 15183500, 16768959, 15183500, 15696491};
    const quint32 hoverColumn[8] = {7064575, 9231359, 7064575, 3257087, 3257087, 10938879, 3257087, 38631};
    for (const bool hover : {false, true}) {
        SCOPED_TRACE(hover ? "mouse over" : "default look");
        inside = false;
        qxButtons_H *b = make();
        if (hover) {
            inside = true;
            const QPoint at(40, 12);
            QMouseEvent e(QEvent::MouseMove, at, b->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(b, &e);
        } else {
            b->setFocus(Qt::TabFocusReason);
        }
        const QImage img = b->snapshot();
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(img.pixelColor(kProbes[k].x, kProbes[k].y), vbColor(hover ? hoverColumn[k] : defaultColumn[k]))
                << "edge " << k + 1;
        delete b;
    }
}

}  // namespace
