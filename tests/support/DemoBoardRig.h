#pragma once
// The main window in demo mode over the simulated board in process: the
// board on its pseudo-terminal, its own archive file, the parameter window
// opened from "PROGRAMMAZIONE". The test ends the board's process when it
// needs the port gone.
#include <gtest/gtest.h>

#include "MainBoardRig.h"
#include "archive/ArchiveSchema.h"
#include "shell/core/Pump.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

namespace testsupport {

struct DemoBoardRig : MainBoardRig {
    static inline const QString kBoardPath = QStringLiteral("/dev/pts/7");
    static inline const QString kCode = QStringLiteral("123456");
    static inline const QString kIdent = QStringLiteral("4C3B2A19");

    bool boardAlive = true;
    int stops = 0;
    int resets = 0;

    bool openDemo()
    {
        if (!createArchive() || !rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                                            kCode, QStringLiteral("--ident"), kIdent}))
            return false;
        rig.port.setExplicitPath(kBoardPath);
        ShellState &sh = rig.st.shell;
        sh.PerifericaSimulata = true;
        sh.SimulatedBoardPath = kBoardPath;
        sh.simulatedBoardRunning = [this] { return boardAlive; };
        sh.stopSimulatedBoard = [this] { ++stops; };
        // Its reset line, as the program's own wiring sends it.
        sh.resetSimulatedBoard = [this] {
            ++resets;
            rig.board.reset();
        };
        rig.st.arc.DbFileName = QString::fromLatin1(ArchiveSchema::kSimFileName);
        return loadMain() && openProgrammazione();
    }
    // The board's process ends: its pseudo-terminal goes, and the port with it.
    void boardEnds()
    {
        boardAlive = false;
        rig.port.close();
        rig.board.takeAll();
        rig.port.onComm(Pump::EventDeviceGone);
        rig.tick();
        rig.tick();
    }
};

}  // namespace testsupport
