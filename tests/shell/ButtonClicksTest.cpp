// Every command button a window offers when it opens, clicked as a person
// clicks it (the mouse, or Space on the focused button): clicked and Click
// each come once, and something a person sees changes (a text, a window
// opened or closed, a question, a button enabled or disabled).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <functional>

#include "PortProbes.h"
#include "MainRig.h"
#include "TestSupport.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormEventi.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormTarget.h"

namespace {

using testsupport::MainRig;

// What a person sees: the status line, the windows of the work area with
// their texts and the state of their buttons, the message boxes shown.
QStringList seen(MainRig &rig, const BoxRecorder &boxes)
{
    QStringList s{rig.main.lablWarning()->text(), QString::number(boxes.shown.size())};
    const QWidget *host = &rig.main;
    for (QWidget *w : host->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *l = qobject_cast<QLabel *>(w))
            s << l->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            s << e->text();
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            s << t->toPlainText();
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            s << p->toPlainText();
        else if (auto *b = qobject_cast<qxButtons_H *>(w))
            s << b->Caption() + (b->isEnabled() ? QStringLiteral("+") : QStringLiteral("-"));
        else if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            s << sub->windowTitle();
    }
    return s;
}

// The window under test, opened through the main window; null for the main
// window itself.
using Opener = std::function<QWidget *(MainRig &)>;

QWidget *openParameters(MainRig &r)
{
    r.click(r.main.qxButtons(0));
    return r.open<FormProgGPRS>();
}

QWidget *openEvents(MainRig &r)
{
    r.click(r.main.qxButtons(1));
    auto *w = r.open<archive::ui::FormEventi>();
    if (w)
        for (int i = 0; i < 6; ++i)
            w->TimerWait_Timer();  // the window's start-up wait, as its timer runs it
    return w;
}

QWidget *openMaintenance(MainRig &r)
{
    r.click(r.main.qxButtons(2));
    return r.open<maintenance::ui::FormTarget>();
}

struct WindowCase {
    const char *name;
    Opener open;
    QStringList skipped;  // buttons that open a modal file dialog
};

const WindowCase kWindows[] = {
    {"Main", [](MainRig &) -> QWidget * { return nullptr; }, {QStringLiteral("Doc")}},
    {"Parameters", openParameters, {}},
    {"ParameterArchive",
     [](MainRig &r) -> QWidget * {
         auto *p = static_cast<FormProgGPRS *>(openParameters(r));
         r.click(p->qxRdWrFile);
         return p->archiveWindow();
     },
     {QStringLiteral("Data Base")}},
    {"Events", openEvents, {}},
    {"EventArchive",
     [](MainRig &r) -> QWidget * {
         auto *e = static_cast<archive::ui::FormEventi *>(openEvents(r));
         r.click(e->cmdread[1]);
         return e->archiveWindow();
     },
     {QStringLiteral("Data Base")}},
    {"Maintenance", openMaintenance, {}},
    {"Scan",
     [](MainRig &r) -> QWidget * {
         auto *t = static_cast<maintenance::ui::FormTarget *>(openMaintenance(r));
         t->showScan();
         auto *scan = r.open<maintenance::ui::FormScan>();
         if (scan)
             scan->Text2->setPlainText(QStringLiteral("+CSQ: 17,0"));  // a log for "Clear" to empty
         return scan;
     },
     {}},
    {"Com",
     [](MainRig &r) -> QWidget * {
         // One free port, for "Apri porta" to open.
         PortProbe probe = testsupport::freePortsProbe([](const QString &p) { return p == QStringLiteral("/dev/ttyS0"); });
         r.main.setPortProbe(probe);
         r.click(r.main.cmdComm());
         return r.open<FormPropComm>();
     },
     {}},
};

enum class Way { Mouse, Space };

struct ClickCase {
    WindowCase window;
    Way way;
    std::string name;
};

std::vector<ClickCase> Cases()
{
    std::vector<ClickCase> out;
    for (const WindowCase &w : kWindows)
        for (Way way : {Way::Mouse, Way::Space})
            out.push_back({w, way, std::string(w.name) + (way == Way::Mouse ? "ByMouse" : "BySpace")});
    return out;
}

QStringList offeredButtons(QWidget *w)
{
    QStringList out;
    for (qxButtons_H *b : w->findChildren<qxButtons_H *>())
        if (b->isVisible() && b->isEnabled())
            out << b->Caption();
    return out;
}

qxButtons_H *button(QWidget *w, const QString &caption)
{
    for (qxButtons_H *b : w->findChildren<qxButtons_H *>())
        if (b->isVisible() && b->Caption() == caption)
            return b;
    return nullptr;
}

class WindowButtonClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(WindowButtonClicks, EachOfferedButtonAnswersOnce)
{
    const ClickCase &c = GetParam();
    QStringList captions;
    {
        MainRig rig;
        QWidget *w = c.window.open(rig);
        captions = offeredButtons(w ? w : &rig.main);
    }
    ASSERT_FALSE(captions.isEmpty());
    for (const QString &caption : captions) {
        if (c.window.skipped.contains(caption))
            continue;
        SCOPED_TRACE(caption.toStdString());
        // A fresh program for each button: a click may close what the next needs.
        MainRig rig;
        QWidget *w = c.window.open(rig);
        QWidget *host = w ? w : &rig.main;
        qxButtons_H *b = button(host, caption);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled());
        int clicked = 0, click = 0;
        QObject::connect(b, &QAbstractButton::clicked, [&clicked] { ++clicked; });
        QObject::connect(b, &qxButtons_H::Click, [&click] { ++click; });
        BoxRecorder boxes;
        const QStringList before = seen(rig, boxes);
        if (c.way == Way::Mouse) {
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        } else {
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Space);
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(clicked, 1);
        EXPECT_EQ(click, 1);
        EXPECT_NE(seen(rig, boxes), before) << "nothing a person sees changed";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowButtonClicks, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ClickCase> &i) { return i.param.name; });

}  // namespace
