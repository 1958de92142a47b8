#pragma once
// Demo mode: the simulated board's process behind the shell's state, as the
// program wires it at start. The shell knows the board by its process: its
// pseudo-terminal is the board only while the process lives, and a board
// that did not start says why.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "Launcher.h"
#include "shell/core/ShellState.h"

namespace simlauncher {

// Starts the board (program with args) for the shell; true when it runs.
// Demo mode holds whether or not it started: the COM window can start it again.
inline bool attachDemoBoard(ShellState &sh, BoardProcess &sim, const QString &program, const QStringList &args)
{
    // The board is opened by a path of this run's own, a link to its
    // pseudo-terminal: the serial layer names its lock after that path, so
    // no lock another run left for the terminal's number names the board.
    // Each start gets a new one; the old one goes with its board.
    struct OwnPaths {
        QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/periferica-simulata-XXXXXX")};
        QString link;
        int started = 0;
        void drop()
        {
            if (!link.isEmpty())
                QFile::remove(link);
            link.clear();
        }
    };
    auto own = std::make_shared<OwnPaths>();
    sim.setForwardErrors(true);
    sh.PerifericaSimulata = true;
    sh.stopSimulatedBoard = [&sim, own] {
        sim.stop(1000);
        own->drop();
    };
    sh.simulatedBoardRunning = [&sim] { return sim.holdsPty(); };
    sh.resetSimulatedBoard = [&sim] { sim.sendLine(QByteArrayLiteral("reset")); };
    sh.restartSimulatedBoard = [&sh, &sim, program, args, own] {
        sim.stop(1000);
        own->drop();
        if (!sim.start(program, args)) {
            sh.SimulatedBoardFailure = sim.failureText();
            sh.SimulatedBoardPath.clear();
            return QString();
        }
        sh.SimulatedBoardFailure.clear();
        QString path = sim.ptyPath();
        const QString link = own->dir.filePath(QStringLiteral("periferica-%1").arg(++own->started));
        if (own->dir.isValid() && QFile::link(path, link))
            path = own->link = link;
        sh.SimulatedBoardPath = path;
        return sh.SimulatedBoardPath;
    };
    return !sh.restartSimulatedBoard().isEmpty();
}

} // namespace simlauncher
