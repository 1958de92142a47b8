#pragma once
// Makes an empty archive with both tables. Used only by the build step that
// delivers the archive beside the program, and by tests that need a fresh
// archive: the program itself never creates one.
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include "archive/ArchiveSchema.h"

inline bool CreateEmptyArchive(const QString &path, QString *error = nullptr)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 already exists").arg(path);
        return false;
    }
    static int serial = 0;
    const QString name = QStringLiteral("archivio-nuovo-%1").arg(++serial);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("BEGIN")) && q.exec(QString::fromLatin1(ArchiveSchema::kCreateTabParam))
                && q.exec(QString::fromLatin1(ArchiveSchema::kCreateTabEventi)) && q.exec(QStringLiteral("COMMIT"));
            if (!ok && error)
                *error = q.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
