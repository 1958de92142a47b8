// Build step: delivers an empty archive at the path given, once. An existing
// file is never touched, whatever it holds.
#include <cstdio>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include "archive/tool/CreateArchive.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-archive PATH\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (QFileInfo::exists(path))
        return 0;
    // Built aside and renamed into place, so an interrupted build leaves no
    // half-made archive; the rename never replaces a file that appeared meanwhile.
    const QString tmp = path + QStringLiteral(".new");
    QFile::remove(tmp);
    QString error;
    if (!CreateEmptyArchive(tmp, &error)) {
        QFile::remove(tmp);
        std::fprintf(stderr, "make-archive: %s\n", qPrintable(error));
        return 1;
    }
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        if (QFileInfo::exists(path))
            return 0;
        std::fprintf(stderr, "make-archive: cannot move the archive to %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
