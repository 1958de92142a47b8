#pragma once
// Demo mode: the simulated board's process behind the shell's state, as the
// program wires it at start. The shell knows the board by its process: its
// pseudo-terminal is the board only while the process lives, and a board
// that did not start says why.
#include <QString>
#include <QStringList>

#include "Launcher.h"
#include "shell/core/ShellState.h"

namespace simlauncher {

// Starts the board (program with args) for the shell; true when it runs.
// Demo mode holds whether or not it started: the COM window can start it again.
inline bool attachDemoBoard(ShellState &sh, BoardProcess &sim, const QString &program, const QStringList &args)
{
    sim.setForwardErrors(true);
    sh.PerifericaSimulata = true;
    sh.stopSimulatedBoard = [&sim] { sim.stop(1000); };
    sh.simulatedBoardRunning = [&sim] { return sim.holdsPty(); };
    sh.resetSimulatedBoard = [&sim] { sim.sendLine(QByteArrayLiteral("reset")); };
    sh.restartSimulatedBoard = [&sh, &sim, program, args] {
        sim.stop(1000);
        if (!sim.start(program, args)) {
            sh.SimulatedBoardFailure = sim.failureText();
            sh.SimulatedBoardPath.clear();
            return QString();
        }
        sh.SimulatedBoardFailure.clear();
        sh.SimulatedBoardPath = sim.ptyPath();
        return sh.SimulatedBoardPath;
    };
    return !sh.restartSimulatedBoard().isEmpty();
}

} // namespace simlauncher
