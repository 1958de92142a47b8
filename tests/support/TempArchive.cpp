/*
 * Creates an archive with the program's own code and looks at it through a separate ArchiveState
 * for each call, released before the call returns, so no look depends on state left by another.
 */
#include "TempArchive.h"

#include <QFile>
#include <gtest/gtest.h>

#include "archive/ArchiveStore.h"
#include "archive/tool/CreateArchive.h"

namespace testsupport {

bool TempArchive::createArchive()
{
    if (!dir.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return false;
    }
    path = dir.filePath(QStringLiteral("DBZorlLocal.mdb"));
    QString error;
    if (!CreateEmptyArchive(path, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    return true;
}

bool TempArchive::storedRow(const QString &code, const QString &ident, QByteArray &blob, QByteArray *version) const
{
    ArchiveState other;
    other.DbPathOverride = path;
    bool found = false;
    const ArchiveResult r = ReadArchiveRow(other, ArchiveTable::Param, std::nullopt, code, ident, blob, found);
    // Written whether or not the row was found; blob and version count only on a true result.
    if (version)
        *version = other.DbVersione;
    ReleaseArchive(other);
    return r.ok() && found;
}

int TempArchive::rowCount() const
{
    ArchiveState other;
    other.DbPathOverride = path;
    OpenArchive(other, ArchiveOpen::ReadOnly);
    ListArchive(other, ArchiveTable::Param);
    const int n = int(other.DbRs.size());
    ReleaseArchive(other);
    return n;
}

void TempArchive::makeReadOnly() const
{
    // A failed assertion leaves just this function; the calling test runs on.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

} // namespace testsupport
