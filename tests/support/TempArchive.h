#pragma once
// A fresh, empty archive (both tables) in a temporary folder of its own, and
// a look at what it holds through connections of its own, as another run of
// the program would see it.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TempArchive {
public:
    QTemporaryDir dir;
    QString path;  // dir/DBZorlLocal.mdb once created

    // Creates the archive file; false (with a test failure saying why) when it cannot.
    bool createArchive();
    // The tabParam row of a code and Ident: its blob (and Versione).
    bool storedRow(const QString &code, const QString &ident, QByteArray &blob, QByteArray *version = nullptr) const;
    int rowCount() const;
    void makeReadOnly() const;
};

} // namespace testsupport
