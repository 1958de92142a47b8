#pragma once
// A shown, active window to put buttons on, and where the buttons' cursor
// probe believes the mouse is.
#include <gtest/gtest.h>

#include <QSize>
#include <QTest>
#include <QWidget>

struct ButtonHost : ::testing::Test {
    QWidget host;
    bool inside = false;
    void SetUp() override { showHost(QSize(300, 120)); }
    void showHost(QSize size)
    {
        host.resize(size);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }
};
