// The main window's buttons in the windows' style: light gradient faces,
// the hover face under the mouse.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "AppState.h"
#include "FakePort.h"
#include "controls/QxButton.h"
#include "controls/VbColor.h"
#include "shell/ui/FormContainer.h"

TEST(MainButtonsLook, LightGradientFacesAndTheHoverFace)
{
    AppState st;
    testsupport::FakePort port;
    FormContainer w(st, &port);
    w.Form_Load();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    qxButtons_H *b = w.cmdComm();
    EXPECT_EQ(b->ButtonStyle(), 2);
    EXPECT_EQ(b->CaptionAlign(), 2);
    const QImage img = b->snapshot();
    // The gradient runs from near white at the top to the face at the bottom.
    const QColor top = img.pixelColor(4, 3);
    EXPECT_GT(top.red(), 230);
    EXPECT_GT(top.green(), 230);
    EXPECT_GT(top.blue(), 230);
    const QColor bottom = img.pixelColor(4, b->height() - 4);
    EXPECT_LT(bottom.red(), top.red());

    bool inside = true;
    b->setCursorProbe([&inside] { return inside; });
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), b->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(b, &move);
    ASSERT_TRUE(b->isHovered());
    EXPECT_EQ(b->snapshot().pixelColor(4, 12), vbColor(b->HoverColor()));
    inside = false;
    b->HoverTimerTick();
    EXPECT_EQ(b->snapshot().pixelColor(4, 3), top);
}
