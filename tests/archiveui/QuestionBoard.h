#pragma once
// The main window over the simulated board 004711 / 0A1B2C3D with the
// parameter window open, read up to the question after a read.
#include <gtest/gtest.h>

#include "MainBoardRig.h"
#include "archive/ParamArchiving.h"

namespace archivetest {

struct QuestionBoard : testsupport::MainBoardRig {
    bool begin()
    {
        return start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                      QStringLiteral("4711"), QStringLiteral("--ident"), QStringLiteral("0A1B2C3D")})
               && openProgrammazione();
    }
    // READ pressed; true once the read has ended with its archive question.
    bool readToItsQuestion()
    {
        click(w->cmdREAD);
        return rig.runUntil([&] { return rig.idle() && w->cmdREAD->isEnabled(); }, 3000)
               && rig.st.arc.Panel.WarnQuestion == archive::kWarnSaveRead;
    }
};

}  // namespace archivetest
