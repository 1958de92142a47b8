// Self-closing message boxes: each box answers only itself.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QTimer>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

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

// A real delay is counted in milliseconds: the box is still open while its
// single-shot timer runs for exactly that long, and closed with its default
// answer once the timer fires. The timer is fired by hand, not waited for.
TEST(SelfClosingBox, RealDelayIsTakenInMilliseconds)
{
    for (const int ms : {250, MsgBox::RefusalDelayMs, MsgBox::HelpDelayMs}) {
        SelfClosingBox box(nullptr, MsgBox::title(), QStringLiteral("Valore fuori limite"), QMessageBox::Warning, ms,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        box.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(box.isVisible());
        EXPECT_FALSE(box.expired());
        EXPECT_TRUE(box.closeTimer().isActive());
        EXPECT_TRUE(box.closeTimer().isSingleShot());
        EXPECT_EQ(box.closeTimer().interval(), ms);
        QMetaObject::invokeMethod(&box.closeTimer(), "timeout");
        EXPECT_FALSE(box.isVisible()) << ms;
        EXPECT_TRUE(box.expired());
        EXPECT_EQ(box.standardButton(box.clickedButton()), QMessageBox::No);
    }
}

// The modal helper hands its delay to the box unchanged.
TEST(SelfClosingBox, ModalHelperKeepsTheDelayInMilliseconds)
{
    const int before = MsgBox::delayOverrideForTests();
    MsgBox::setDelayOverrideForTests(-1);  // this one test runs a real delay
    int interval = -1;
    bool visible = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<SelfClosingBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        visible = box->isVisible();
        interval = box->closeTimer().interval();
        QMetaObject::invokeMethod(&box->closeTimer(), "timeout");
    });
    const auto answer = MsgBox::temporary(nullptr, QStringLiteral("Aiuto"), QMessageBox::Information, 300,
                                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    MsgBox::setDelayOverrideForTests(before);
    EXPECT_TRUE(visible);
    EXPECT_EQ(interval, 300);
    EXPECT_EQ(answer, QMessageBox::Yes);
}

// With the real delays (as the program runs, not the test program's
// override): a box that stays until answered has no timer at all; a
// self-closing one has its own single-shot timer of 4 or 15 seconds, running.
TEST(SelfClosingBox, RealDelaysStayingBoxesHaveNoTimer)
{
    struct Case {
        const char *what;
        std::function<void()> show;
        int delayMs;   // -1: stays until answered
    };
    const Case cases[] = {
        {"plain", [] { MsgBox::plain(nullptr, QStringLiteral("Non esistono porte disponibili")); }, -1},
        {"refusal",
         [] { MsgBox::temporary(nullptr, QStringLiteral("Valore fuori limite"), QMessageBox::Warning,
                                MsgBox::RefusalDelayMs); },
         4000},
        {"help",
         [] { MsgBox::temporary(nullptr, QStringLiteral("Aiuto"), QMessageBox::Information, MsgBox::HelpDelayMs); },
         15000},
    };
    const int before = MsgBox::delayOverrideForTests();
    MsgBox::setDelayOverrideForTests(-1);
    for (const Case &c : cases) {
        bool seen = false;
        bool selfClosing = false;
        int interval = -2;
        int runningTimers = 0;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = box->isVisible();
            if (auto *s = qobject_cast<SelfClosingBox *>(box)) {
                selfClosing = true;
                interval = s->closeTimer().isActive() && s->closeTimer().isSingleShot() ? s->closeTimer().interval()
                                                                                         : -3;
            }
            for (QTimer *t : box->findChildren<QTimer *>())
                runningTimers += t->isActive() ? 1 : 0;
            box->defaultButton()->click();   // the person answers
        });
        c.show();
        EXPECT_TRUE(seen) << c.what;
        if (c.delayMs < 0) {
            EXPECT_FALSE(selfClosing) << c.what;
            EXPECT_EQ(runningTimers, 0) << c.what;
        } else {
            EXPECT_TRUE(selfClosing) << c.what;
            EXPECT_EQ(interval, c.delayMs) << c.what;
        }
    }
    MsgBox::setDelayOverrideForTests(before);
}

} // namespace

namespace {

// The window flags of every message box shown while it lives.
struct BoxFlagsSeen : QObject {
    std::vector<Qt::WindowFlags> flags;
    BoxFlagsSeen() { qApp->installEventFilter(this); }
    ~BoxFlagsSeen() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(o))
                flags.push_back(box->windowFlags());
        return false;
    }
};

// Help texts, refusals and notices: a title and a close box only. A modal
// box minimised takes the main window with it; the flags are the whole set
// (customised), so no platform adds its default minimise or maximise box.
TEST(MessageBoxFrame, HelpRefusalAndNoticeBoxesHaveNoMinimiseBox)
{
    struct Case { const char *name; std::function<void()> show; } cases[] = {
        {"help", [] { MsgBox::temporary(nullptr, QStringLiteral("Aiuto"), QMessageBox::NoIcon, MsgBox::HelpDelayMs); }},
        {"refusal", [] { MsgBox::temporary(nullptr, QStringLiteral("Valore"), QMessageBox::Warning, MsgBox::RefusalDelayMs); }},
        {"notice", [] { MsgBox::plain(nullptr, QStringLiteral("Avviso"), QMessageBox::Information); }},
    };
    for (const Case &c : cases) {
        BoxFlagsSeen seen;
        c.show();
        ASSERT_EQ(seen.flags.size(), 1u) << c.name;
        const Qt::WindowFlags f = seen.flags[0];
        EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog) << c.name;
        EXPECT_TRUE(f & Qt::CustomizeWindowHint) << c.name;
        EXPECT_TRUE(f & Qt::WindowTitleHint) << c.name;
        EXPECT_TRUE(f & Qt::WindowCloseButtonHint) << c.name;
        EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint) << c.name;
        EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint) << c.name;
    }
}

}  // namespace

namespace {

// A window manager that draws a minimise box whatever the hints say (openbox)
// minimises the main window with its modal box: both come back at once, the
// box still open with its timer, and answered as usual. Once the box is
// answered the main window minimises as any window does.
TEST(MessageBoxFrame, MinimisedBoxComesBackWithTheMainWindow)
{
    struct Case {
        const char *name;
        std::function<void(QWidget *)> show;
        int delayMs;  // -1: stays until answered
    } cases[] = {
        {"help", [](QWidget *p) { MsgBox::temporary(p, QStringLiteral("Aiuto"), QMessageBox::NoIcon, MsgBox::HelpDelayMs); },
         MsgBox::HelpDelayMs},
        {"refusal",
         [](QWidget *p) { MsgBox::temporary(p, QStringLiteral("Valore"), QMessageBox::Warning, MsgBox::RefusalDelayMs); },
         MsgBox::RefusalDelayMs},
        {"notice", [](QWidget *p) { MsgBox::plain(p, QStringLiteral("Avviso"), QMessageBox::Information); }, -1},
    };
    // What gets minimised: the box by its title bar, the box with the main
    // window (openbox), or the main window under the box.
    const struct Minimise {
        const char *name;
        bool box;
        bool main;
    } minimises[] = {{"box", true, false}, {"box and main window", true, true}, {"main window", false, true}};
    const int before = MsgBox::delayOverrideForTests();
    MsgBox::setDelayOverrideForTests(-1);  // real boxes, answered below
    for (const Case &c : cases) {
        for (const Minimise &what : minimises) {
            const std::string name = std::string(c.name) + ", minimised: " + what.name;
            QWidget main;
            main.resize(400, 300);
            main.show();
            bool boxVisible = false, boxMinimised = true, mainMinimised = true, timerRunning = false;
            QTimer::singleShot(0, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box)
                    return;
                if (what.box)
                    box->showMinimized();
                if (what.main)
                    main.showMinimized();
                for (int i = 0; i < 5; ++i)
                    QCoreApplication::processEvents();
                boxVisible = box->isVisible();
                boxMinimised = box->isMinimized();
                mainMinimised = main.isMinimized();
                if (auto *s = qobject_cast<SelfClosingBox *>(box))
                    timerRunning = s->closeTimer().isActive() && s->closeTimer().interval() == c.delayMs;
                QTest::mouseClick(box->defaultButton(), Qt::LeftButton);  // the person answers
            });
            c.show(&main);
            EXPECT_TRUE(boxVisible) << name;
            EXPECT_FALSE(boxMinimised) << name;
            EXPECT_FALSE(mainMinimised) << name;
            EXPECT_EQ(timerRunning, c.delayMs >= 0) << name;
            main.showMinimized();
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            EXPECT_TRUE(main.isMinimized()) << name;
        }
    }
    MsgBox::setDelayOverrideForTests(before);
}

}  // namespace
