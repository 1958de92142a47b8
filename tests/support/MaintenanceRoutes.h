#pragma once
// The maintenance function as a technician goes from board to board: the
// main window over the in-process board, "TEST E UP LOAD FW" and the
// maintenance window's own buttons, the adapter pulled and plugged back
// ("COM", "Apri porta"), the board restarted meanwhile or the cable moved
// to another board on the open line.
#include <QApplication>
#include <QCoreApplication>
#include <QJsonObject>
#include <QMdiArea>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

#include "ComWindow.h"
#include "MainBoardRig.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormTarget.h"

namespace testsupport {

// How the line changed since the board last answered.
enum class LineRoute {
    LossSameBoard,       // the adapter pulled and plugged back, the board kept running
    LossBoardRestarted,  // the same, and the board restarted meanwhile
    UnansweredOtherBoard,  // the cable moved to another board on the open port, a request unanswered
};

inline const char *routeName(LineRoute r)
{
    switch (r) {
    case LineRoute::LossSameBoard: return "LossSameBoardKept";
    case LineRoute::LossBoardRestarted: return "LossBoardRestarted";
    case LineRoute::UnansweredOtherBoard: return "UnansweredThenAnotherBoard";
    }
    return "";
}
// A failing row says its route by name.
inline void PrintTo(LineRoute r, std::ostream *os)
{
    *os << routeName(r);
}

// The other board's identity on the line.
inline const QString kOtherCode = QStringLiteral("004242");
inline const QString kOtherIdent = QStringLiteral("0BADCAFE");

struct MaintenanceRig : MainBoardRig {
    QPointer<maintenance::ui::FormTarget> target;
    QStringList boardArgs;

    // The board of `profile`, the main window, "TEST E UP LOAD FW".
    bool openTarget(const QString &profile)
    {
        boardArgs = {QStringLiteral("--profile"), profile};
        if (!start(boardArgs))
            return false;
        return openMaintenance();
    }
    // "TEST E UP LOAD FW" clicked on the main window already loaded.
    bool openMaintenance()
    {
        main->setFunctionFactory(FormContainer::TestUpLoad, [](FormContainer &fc) -> QWidget * {
            return new maintenance::ui::FormTarget(fc.state(), &fc.pump());
        });
        QWidget *button = main->qxButtons(FormContainer::TestUpLoad);
        if (!button->isEnabled()) {
            ADD_FAILURE() << "TEST E UP LOAD FW is not offered";
            return false;
        }
        click(button);
        target = main->workArea()->findChild<maintenance::ui::FormTarget *>();
        if (!target)
            ADD_FAILURE() << "no maintenance window in the work area";
        return target != nullptr;
    }

    bool engineIdle() const
    {
        return rig.st.maint.StatoTarget == maintenance::TargetState::Listening && !rig.st.shell.AttesaInCorso;
    }
    // A click on the maintenance window's button `index`, its page brought to the front first.
    void press(int index)
    {
        qxButtons_H *b = target->cmdread(index);
        ASSERT_NE(b, nullptr) << index;
        for (int i = 0; i < target->tbsCAMPO->count(); ++i)
            if (target->tbsCAMPO->widget(i)->isAncestorOf(b)) {
                QTabBar *bar = target->tbsCAMPO->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
                QCoreApplication::processEvents();
            }
        ASSERT_TRUE(b->isEnabled()) << b->Caption().toStdString() << " is not offered";
        click(b);
    }
    // The button `index` pressed and the engine left to finish (or maxTicks).
    bool command(int index, int maxTicks = 2000)
    {
        press(index);
        if (::testing::Test::HasFatalFailure())
            return false;
        return rig.runUntil([&] { return engineIdle(); }, maxTicks);
    }

    // The adapter pulled: what was on its way is lost, the port layer has
    // closed the port and says so.
    void cutLine()
    {
        rig.port.close();
        rig.board.takeAll();
        ASSERT_TRUE(rig.port.onComm);
        rig.port.onComm(Pump::EventDeviceGone);
    }
    // The same, and a tick of the main window.
    void pullAdapter()
    {
        cutLine();
        rig.tick();
    }
    // "COM", the line of the port's path, "Apri porta".
    void openFromCom()
    {
        reopenFromComWindow(*main, rig.port.path());
        ASSERT_TRUE(rig.port.isOpen());
        rig.tick();
    }
    // Another board on the line, the port left open.
    bool otherBoard()
    {
        return rig.start(boardArgs + QStringList{QStringLiteral("--code"), kOtherCode, QStringLiteral("--ident"), kOtherIdent});
    }
    // Brings the line to `route`: the link is gone by the end of it. For
    // the unanswered route `unanswered` runs on the other board and must
    // end unanswered.
    void follow(LineRoute route, const std::function<void()> &unanswered)
    {
        switch (route) {
        case LineRoute::LossSameBoard:
            pullAdapter();
            openFromCom();
            break;
        case LineRoute::LossBoardRestarted:
            pullAdapter();
            ASSERT_TRUE(rig.start(boardArgs));
            openFromCom();
            break;
        case LineRoute::UnansweredOtherBoard:
            ASSERT_TRUE(otherBoard());
            unanswered();
            break;
        }
    }

    // The board's log from entry `from`: the frames it read, in order, as
    // "@", "#", "R:CODE", "W:CODE", "B" ..., a text line (a modem command
    // while not transparent) as "text" (bytes it threw away are left out).
    QStringList received(int from = 0) const
    {
        QStringList out;
        const auto log = rig.boardLog();
        for (int i = from; i < log.size(); ++i) {
            const QJsonObject &o = log[i];
            if (o.value(QStringLiteral("dir")).toString() != QLatin1String("rx"))
                continue;
            const QString letter = o.value(QStringLiteral("letter")).toString();
            const QString code = o.value(QStringLiteral("code")).toString();
            if (!letter.isEmpty())
                out << (code.isEmpty() ? letter : letter + QLatin1Char(':') + code);
            else if (o.contains(QStringLiteral("text")))
                out << QStringLiteral("text");
        }
        return out;
    }
    int logSize() const { return int(rig.log.size()); }

    // The scan window the maintenance window opened.
    // What the tool writes on the line from now on, in `writes`.
    QList<QByteArray> writes;
    void hearWrites()
    {
        const auto heard = rig.port.onWrite;
        rig.port.onWrite = [this, heard](const QByteArray &b) {
            writes << b;
            heard(b);
        };
    }
    // On the scan window `scan`, the board left transparent: a survey run
    // until its views are offered, or the modem test until the modem is ready.
    bool leaveTransparent(maintenance::ui::FormScan *scan, bool survey)
    {
        if (survey) {
            click(scan->cmdStart);
            return rig.runUntil([&] { return engineIdle() && scan->cmdVista[0]->isEnabled(); }, 3000);
        }
        click(scan->cmdTRANSPARENT);
        return rig.runUntil([&] { return rig.st.maint.ModemReady && engineIdle(); }, 2000);
    }

    maintenance::ui::FormScan *scanWindow() const
    {
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *f = qobject_cast<maintenance::ui::FormScan *>(widget); f && f->isVisible())
                return f;
        return nullptr;
    }
};

}  // namespace testsupport
