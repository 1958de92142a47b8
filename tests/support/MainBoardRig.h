#pragma once
// The program's main window over the simulated board, in the same process: a
// BoardRig's board and port behind a FormContainer built as main() builds
// it, with a temporary archive. The test ticks the main window's pump; the
// parameter window is opened from its main button, and the person's clicks
// and keys reach the windows as events.
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "PortProbes.h"
#include "BoardRig.h"
#include "TempArchive.h"
#include "archive/ui/FormEventi.h"
#include "controls/ColorTabBar.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"
#include "maintenance/MaintStates.h"
#include "params/ExchangeStates.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"
#include "shell/ui/MsgBox.h"

namespace testsupport {

// The frame of the work area that holds w.
inline QMdiSubWindow *FrameOf(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (auto *s = qobject_cast<QMdiSubWindow *>(p))
            return s;
    return nullptr;
}

// While it lives, message boxes are counted as shown and answered at once.
struct QuietMessageBoxes {
    QuietMessageBoxes() { MsgBox::setObserverForTests([](const MsgBox::Shown &) {}); }
    ~QuietMessageBoxes() { MsgBox::setObserverForTests(nullptr); }
};

struct MainBoardRig : TempArchive {
    BoardRig rig;
    std::unique_ptr<FormContainer> main;
    FormProgGPRS *w = nullptr;
    QPointer<archive::ui::FormEventi> viewer;

    ~MainBoardRig()
    {
        if (main)
            main->close();
    }

    // The board of `profile` on the port (with `mem` as its parameter
    // memory, when given), the main window loaded and shown, the parameter
    // window opened from "PROGRAMMAZIONE".
    bool open(const QString &profile, const simboard::Memory *mem = nullptr)
    {
        if (mem) {
            if (!createArchive() || !rig.startWithMemory(profile, *mem) || !loadMain())
                return false;
        } else if (!start({QStringLiteral("--profile"), profile})) {
            return false;
        }
        return openProgrammazione();
    }

    // The board of periph-sim's `boardArgs` on the port, the main window
    // loaded and shown; no function open yet.
    bool start(const QStringList &boardArgs)
    {
        return createArchive() && rig.start(boardArgs) && loadMain();
    }

    // The main window on the rig's board, loaded and shown.
    bool loadMain()
    {
        rig.st.arc.DbPathOverride = path;
        // No function runs until its main button is clicked (the rig's own
        // plug stood for an open parameter window).
        rig.st.shell.TipoFunzione = 0;
        rig.st.shell.FormAperti.ProgGPRS = false;
        main = std::make_unique<FormContainer>(rig.st, &rig.port);
        PortProbe probe = testsupport::freePortsProbe([](const QString &) { return false; });
        main->setPortProbe(probe);
        main->setFunctionFactory(FormContainer::Programmazione, [](FormContainer &fc) -> QWidget * {
            return new FormProgGPRS(fc.state(), &fc.pump());
        });
        main->setFunctionFactory(FormContainer::MemoriaEventi, [](FormContainer &fc) -> QWidget * {
            return new archive::ui::FormEventi(fc.state(), &fc.pump());
        });
        main->Form_Load();
        main->TimerAttesa().stop();  // the test ticks
        rig.ticked = &main->pump();
        rig.st.link.beeper = &rig.beeper;
        main->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, main->size(),
                                              QGuiApplication::primaryScreen()->availableGeometry()));
        main->show();
        main->activateWindow();
        if (!QTest::qWaitForWindowActive(main.get())) {
            ADD_FAILURE() << "the main window is not active";
            return false;
        }
        return true;
    }

    // "PROGRAMMAZIONE" clicked: the parameter window in the work area.
    bool openProgrammazione()
    {
        QWidget *button = main->qxButtons(FormContainer::Programmazione);
        if (!button->isEnabled()) {
            ADD_FAILURE() << "PROGRAMMAZIONE is not offered";
            return false;
        }
        click(button);
        w = main->workArea()->findChild<FormProgGPRS *>();
        if (!w)
            ADD_FAILURE() << "no parameter window in the work area";
        return w != nullptr;
    }

    // "MEMORIA EVENTI" clicked and the viewer's start countdown run out: the
    // event viewer in the work area, its commands offered.
    archive::ui::FormEventi *openEventi()
    {
        QWidget *button = main->qxButtons(FormContainer::MemoriaEventi);
        if (!button->isEnabled()) {
            ADD_FAILURE() << "MEMORIA EVENTI is not offered";
            return nullptr;
        }
        click(button);
        auto *v = main->workArea()->findChild<archive::ui::FormEventi *>();
        if (!v) {
            ADD_FAILURE() << "no event viewer in the work area";
            return nullptr;
        }
        viewer = v;
        if (!runViewer([&] { return v->cmdread[0]->isEnabled(); }, 20))
            ADD_FAILURE() << "the viewer's commands are not offered";
        return v;
    }
    // Ticks of the main window's timer and of the viewer's own TimerWait, as
    // the event loop runs them, until done() or maxTicks.
    bool runViewer(const std::function<bool()> &done, int maxTicks = 3000)
    {
        for (int i = 0; i < maxTicks && !done(); ++i) {
            rig.tick();
            if (viewer && viewer->TimerWait->isActive())
                viewer->TimerWait_Timer();
        }
        return done();
    }
    // "Lettura eventi della periferica" clicked; true once the read is over.
    bool readEvents()
    {
        archive::ui::FormEventi *v = viewer;
        if (!v || !v->cmdread[0]->isEnabled())
            return false;
        click(v->cmdread[0]);
        return runViewer([&] {
            return v->cmdread[0]->isEnabled() && !v->TimerWait->isActive() && !rig.st.shell.AttesaInCorso
                   && rig.st.maint.StatoTarget == maintenance::TargetState::Listening;
        });
    }

    // "Apri Archivio": the archive window beside the parameter window, its
    // grid filled as its timer does.
    FormDBMSH *openArchive()
    {
        click(w->qxRdWrFile);
        FormDBMSH *a = w->archiveWindow();
        if (a)
            a->Timer1_Timer();
        return a;
    }

    // The status text as the engines last set it.
    QString label() const { return rig.st.shell.warning(); }

    // The COM window "COM" opened, if any is open.
    FormPropComm *comWindow() const
    {
        for (FormPropComm *f : main->findChildren<FormPropComm *>())
            if (!f->unloaded())
                return f;
        return nullptr;
    }

    // A person's click in the middle of a control.
    static void click(QWidget *b)
    {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        QCoreApplication::processEvents();
    }
    // A click on a check box where the style draws it.
    static void click(QCheckBox *b)
    {
        ASSERT_NE(b, nullptr);
        QStyleOptionButton opt;
        opt.initFrom(b);
        const QRect r = b->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &opt, b);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, r.center());
        QCoreApplication::processEvents();
    }

    // A click on tab k (1..7) of the parameter window's strip.
    void clickTab(int k)
    {
        QTabBar *bar = w->tbsPROG->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(k - 1).center());
        QCoreApplication::processEvents();
    }

    // READ pressed; true once the read has ended well and PROGRAM is offered.
    bool read()
    {
        click(w->cmdREAD);
        return rig.runUntil([&] { return rig.idle() && w->cmdPROG->isEnabled(); }, 3000) && rig.st.ex.EsitoOk;
    }
    // PROGRAM pressed: false when nothing started (the status label says
    // why); else true once the run, its closing line and the archive copy
    // are over and the commands are back.
    bool program()
    {
        click(w->cmdPROG);
        if (rig.st.ex.ExchangeState != params::ExState::WriteRequest)
            return false;
        return rig.runUntil([&] { return rig.idle() && w->cmdREAD->isEnabled(); }, 6000);
    }
};

}  // namespace testsupport
