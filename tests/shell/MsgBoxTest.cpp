// Self-closing message boxes: each box answers only itself.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <memory>

#include "shell/ui/MsgBox.h"

namespace {

TEST(SelfClosingBox, ClosesWithItsDefaultAnswerAfterItsDelay)
{
    SelfClosingBox box(nullptr, MsgBox::title(), QStringLiteral("Valore fuori limite"), QMessageBox::Warning, 0,
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    box.show();
    EXPECT_TRUE(box.isVisible());
    for (int i = 0; i < 5 && box.isVisible(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(box.isVisible());
    EXPECT_TRUE(box.expired());
    EXPECT_EQ(box.standardButton(box.clickedButton()), QMessageBox::No);
    EXPECT_EQ(box.windowTitle(), QStringLiteral(" Attenzione"));
}

TEST(SelfClosingBox, EarlierTimerNeverClosesALaterBox)
{
    auto first = std::make_unique<SelfClosingBox>(nullptr, MsgBox::title(), QStringLiteral("primo"),
                                                  QMessageBox::Information, 0);
    first->show();
    first->done(QMessageBox::Ok);  // the user answers at once
    SelfClosingBox second(nullptr, MsgBox::title(), QStringLiteral("secondo"), QMessageBox::Information, 60000);
    second.show();
    // Let any timer that is still due fire.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(second.isVisible());
    EXPECT_FALSE(first->expired());
    second.done(QMessageBox::Ok);
}

TEST(SelfClosingBox, ModalHelperReturnsTheDefaultAnswer)
{
    // The test program answers every box at once.
    EXPECT_EQ(MsgBox::temporary(nullptr, QStringLiteral("Aiuto"), QMessageBox::Information, MsgBox::HelpDelayMs,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes),
              QMessageBox::Yes);
    EXPECT_EQ(MsgBox::RefusalDelayMs, 4000);
    EXPECT_EQ(MsgBox::HelpDelayMs, 15000);
}

} // namespace
