#pragma once
// The archive window over a file that another program changes: that
// program's own connection, an archive file made of given rows, and the
// main window with the parameter window or the event viewer opening the
// archive window as a person does it.
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

#include "../shell/MainRig.h"
#include "archive/ArchiveSchema.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormEventi.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"

namespace archivetest {

struct Row {
    qint64 id;
    const char *code;
    const char *ident;
};

inline std::atomic<int> gRawSerial{0};

// Another program's connection to the file: it runs its statements and goes.
class OtherProgram {
public:
    explicit OtherProgram(const QString &path) : name_(QStringLiteral("other-%1").arg(++gRawSerial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~OtherProgram()
    {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool exec(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q(QSqlDatabase::database(name_, false));
        if (!q.prepare(sql))
            return false;
        for (const QVariant &v : binds)
            q.addBindValue(v);
        const bool ok = q.exec();
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }
    void insert(const Row &r)
    {
        QVariantList binds;
        if (r.id)
            binds << QVariant(r.id);
        binds << QString::fromLatin1(r.code) << QString::fromLatin1(r.ident) << QStringLiteral("01/02/2026 10:00:00")
              << QByteArray("3.10") << (QByteArray("SET ") + r.code);
        exec(r.id ? QStringLiteral("INSERT INTO tabParam (ID, Codice, Ident, Data, Versione, Parametri)"
                                   " VALUES (?, ?, ?, ?, ?, ?)")
                  : QStringLiteral("INSERT INTO tabParam (Codice, Ident, Data, Versione, Parametri)"
                                   " VALUES (?, ?, ?, ?, ?)"),
             binds);
    }
    // Every tabParam row, every column, as text.
    QStringList rows()
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(name_, false));
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT ID, Codice, Ident, Data, hex(Versione), hex(Parametri)"
                                          " FROM tabParam ORDER BY ID")));
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
        return out;
    }

    // Every row of `table`, every column exactly: a text in quotes, a blob
    // in hexadecimal, a column without a value as NULL.
    QStringList exactRows(const char *table)
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(name_, false));
        const QString blobs = QString::fromLatin1(table) == QLatin1String("tabParam")
                                  ? QStringLiteral("quote(Versione) || '|' || quote(Parametri)")
                                  : QStringLiteral("quote(Eventi)");
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT ID || '|' || quote(Codice) || '|' || quote(Ident) || '|' ||"
                                          " quote(Data) || '|' || %1 FROM %2 ORDER BY ID")
                               .arg(blobs, QString::fromLatin1(table))))
            << q.lastError().text().toStdString();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Every row of `table` by the engine's own key, every column whatever
    // the table's layout, each value with its type: a row another program
    // made stays byte for byte what it was, or this tells it.
    QStringList everyRow(const char *table)
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(name_, false));
        // A table without the engine's key is listed by its own.
        if (!q.exec(QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(QLatin1String(table)))) {
            EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table))))
                << q.lastError().text().toStdString();
        }
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                cols << (q.isNull(i) ? QStringLiteral("NULL")
                         : v.typeId() == QMetaType::QByteArray
                             ? QStringLiteral("x'%1'").arg(QString::fromLatin1(v.toByteArray().toHex()))
                             : QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName()), v.toString()));
            }
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }

private:
    QString name_;
};

// An archive file of these rows, at these IDs. `plainKey`: ID a plain
// integer key, as an archive made elsewhere may have it (a deleted highest ID
// is given again to the next row).
inline void MakeArchive(const QString &path, const std::vector<Row> &rows, bool plainKey)
{
    QFile::remove(path);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString param = QString::fromLatin1(ArchiveSchema::kCreateTabParam);
    if (plainKey)
        param.replace(QStringLiteral(" AUTOINCREMENT"), QString());
    OtherProgram p(path);
    ASSERT_TRUE(p.exec(param));
    ASSERT_TRUE(p.exec(QString::fromLatin1(ArchiveSchema::kCreateTabEventi)));
    // A current archive, with its indexes: the grid lists it as it is now,
    // never from an order taken at the opening.
    for (const ArchiveSchema::Index &ix : ArchiveSchema::kIndexes)
        ASSERT_TRUE(p.exec(QString::fromLatin1(ix.Create)));
    for (const Row &r : rows)
        p.insert(r);
}

inline QStringList RowsOf(const QString &path) { return OtherProgram(path).rows(); }

class ArchiveWindowRig {
public:
    ArchiveWindowRig()
    {
        // The board connected at start: in neither file, so no row is chosen for the user.
        rig.st.par.CodiceCorrente = 4711;
        rig.st.par.IdentText = QStringLiteral("0A1B2C3D");
    }
    FormProgGPRS *openEditor()
    {
        if (!editor) {
            rig.click(rig.main.qxButtons(FormContainer::Programmazione));
            editor = rig.open<FormProgGPRS>();
            EXPECT_NE(editor, nullptr);
        }
        return editor;
    }
    FormDBMSH *openArchive()
    {
        if (!openEditor())
            return nullptr;
        rig.click(editor->qxRdWrFile);
        return editor->archiveWindow();
    }
    // The events archive, as "Ricerca eventi in archivio locale" of the
    // event viewer opens it.
    FormDBMSH *openEventArchive()
    {
        if (!viewer) {
            rig.click(rig.main.qxButtons(FormContainer::MemoriaEventi));
            viewer = rig.open<archive::ui::FormEventi>();
            if (!viewer)
                return nullptr;
            for (int i = 0; i < 6; ++i)
                viewer->TimerWait_Timer();   // its start countdown, as its timer runs it
        }
        rig.click(viewer->cmdread[1]);
        return viewer->archiveWindow();
    }
    // The data row (1 first) showing `code`; 0 none.
    static int rowOf(const FormDBMSH &a, const QString &code)
    {
        for (int r = 1; r <= a.dataRows(); ++r)
            if (a.cell(r, 2) == code)
                return r;
        return 0;
    }
    static QStringList codes(const FormDBMSH &a)
    {
        QStringList out;
        for (int r = 1; r <= a.dataRows(); ++r)
            out << a.cell(r, 2);
        return out;
    }
    // A person's click on the Codice cell of data row `row`.
    static void clickRow(FormDBMSH &a, int row)
    {
        ASSERT_GE(row, 1);
        const QModelIndex i = a.msFlex->model()->index(row - 1, 2);
        a.msFlex->scrollTo(i);
        QCoreApplication::processEvents();
        QTest::mouseClick(a.msFlex->viewport(), Qt::LeftButton, Qt::NoModifier, a.msFlex->visualRect(i).center());
        QCoreApplication::processEvents();
    }

    testsupport::MainRig rig;
    FormProgGPRS *editor = nullptr;
    archive::ui::FormEventi *viewer = nullptr;
};

}  // namespace archivetest
