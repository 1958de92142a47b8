#pragma once
// Another program on the archive file: a connection of the test's own,
// which writes, locks and looks at the file as another run of the program
// (or any other SQLite client) would. And what a label showed each time it
// was drawn.
#include <QEvent>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

namespace testsupport {

class OtherProgram {
public:
    explicit OtherProgram(const QString &path)
    {
        static int serial = 0;
        name_ = QStringLiteral("other-program-%1").arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~OtherProgram()
    {
        db().close();
        QSqlDatabase::removeDatabase(name_);
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    // A statement that must succeed (a test failure says why not).
    bool exec(const QString &sql, const QVariantList &binds = {}) const
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        const bool ok = q.exec();
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }
    // The first value of a query's first row; -1 when there is none.
    int count(const QString &sql, const QVariantList &binds = {}) const
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &v : binds)
            q.addBindValue(v);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }
    // The names of the archive's own indexes present in the file.
    QStringList indexes() const
    {
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'tab%'"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private:
    QString name_;
};

// Install on a QLabel: the texts it showed, one each time it was drawn.
struct PaintedTexts : QObject {
    QStringList texts;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            texts << static_cast<QLabel *>(o)->text();
        return false;
    }
};

}  // namespace testsupport
