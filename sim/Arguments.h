#pragma once
// periph-sim's command line, read into the board's options. The program and
// the tests' in-process board read the same arguments through this one
// parser, so a fault named in a test means the same on both lines.
#include <QString>
#include <QStringList>

#include "Board.h"

namespace simboard {

struct Setup {
    BoardOptions options;
    QString logPath;          // --log: one JSON line per frame
    bool ignoreStdin = false; // --ignore-stdin: serve until killed
    int spontEveryMs = 0;     // --spont-every: a status message this often while linked
    bool help = false;        // --help
};

// Reads the arguments (without the program's name). False with a reason for
// a bad value; badUsage is set when the argument itself is unknown.
bool parseArguments(const QStringList &args, Setup &out, QString &error, bool *badUsage = nullptr);

} // namespace simboard
