#pragma once
// What the archive window's steps share: the two-line notices and which of
// the archive's tables the window lists.
#include <QString>
#include <QStringList>
#include <initializer_list>

#include "AppState.h"
#include "archive/ArchiveGrid.h"

namespace dbmsh {

inline const QString kCrLf = QStringLiteral("\r\n");

inline QString lines(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out.join(kCrLf);
}

// A notice with, above it, why the file looked for was not taken.
inline QString withReason(const QString &why, const QString &text) { return why.isEmpty() ? text : why + kCrLf + text; }

inline bool paramsArchive(const AppState &st) { return st.arc.ArchivioParametri; }

inline ArchiveTable table(const AppState &st) { return paramsArchive(st) ? ArchiveTable::Param : ArchiveTable::Eventi; }

}  // namespace dbmsh
