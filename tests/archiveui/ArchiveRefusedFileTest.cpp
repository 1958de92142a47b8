// A file the archive window cannot use is never refused in silence: opened
// from the event viewer with the mouse, the archive beside the program and
// then the file chosen in the dialog are refused with a text that names the
// file and says why, the window stays usable, "Data Base" finds the archive
// afterwards, and the refused file is left byte for byte as it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

#include "../shell/MainRig.h"
#include "Printers.h"
#include "archive/ArchiveStore.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormEventi.h"
#include "controls/QxButton.h"
#include "shell/ui/MsgBox.h"

namespace {

using archive::ui::FormEventi;

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString &path, const QByteArray &b)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

// One statement on the SQLite database at `path`, through a connection of its own.
bool ExecOn(const QString &path, const QString &sql)
{
    const QString name = QStringLiteral("refused-file-test");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// An SQLite database that is not the archive: a table of its own, none of the archive's.
bool MakeForeignSqlite(const QString &path)
{
    return ExecOn(path, QStringLiteral("CREATE TABLE clienti (nome TEXT)"));
}

struct Refused {
    const char *name;
    const char *reason;  // what the text says of it
    // Makes the file in `folder`; its path, empty on failure.
    std::function<QString(const QString &folder, const QString &archive)> make;
};

QString InFolder(const QString &folder, const char *name)
{
    QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromLatin1(name));
}

// A copy of the archive without one of its two tables.
bool MakeArchiveWithout(const QString &archive, const QString &path, const char *table)
{
    return QFile::copy(archive, path)
           && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
           && ExecOn(path, QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(table)));
}

const Refused kRefused[] = {
    {"OldDatabaseFormat", "non è un archivio riconosciuto",
     [](const QString &folder, const QString &) {
         QByteArray jet(2048, '\0');
         jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
         const QString p = InFolder(folder, "DBZorlLocal.mdb");
         return Write(p, jet) ? p : QString();
     }},
    {"Damaged", "è danneggiato",
     [](const QString &folder, const QString &) {
         const QString p = InFolder(folder, "DBZorlLocal.mdb");
         return Write(p, QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x5A')) ? p : QString();
     }},
    {"SqliteWithoutTheTables", "non contiene le tabelle dell'archivio",
     [](const QString &folder, const QString &) {
         const QString p = InFolder(folder, "DBZorlLocal.mdb");
         return MakeForeignSqlite(p) ? p : QString();
     }},
    {"OnlyTabParam", "non contiene le tabelle dell'archivio",
     [](const QString &folder, const QString &archive) {
         const QString p = InFolder(folder, "DBZorlLocal.mdb");
         return MakeArchiveWithout(archive, p, "tabEventi") ? p : QString();
     }},
    {"OnlyTabEventi", "non contiene le tabelle dell'archivio",
     [](const QString &folder, const QString &archive) {
         const QString p = InFolder(folder, "DBZorlLocal.mdb");
         return MakeArchiveWithout(archive, p, "tabParam") ? p : QString();
     }},
    {"Unreadable", "non può essere letto",
     [](const QString &folder, const QString &archive) {
         const QString p = InFolder(folder, "DBZorlLocal.mdb");
         if (!QFile::copy(archive, p) || !QFile::setPermissions(p, {}))
             return QString();
         return p;
     }},
    {"AnotherName", "non è l'archivio",
     [](const QString &folder, const QString &archive) {
         const QString p = InFolder(folder, "altro.mdb");
         return QFile::copy(archive, p) ? p : QString();
     }},
};

class ArchiveRefusedFile : public ::testing::TestWithParam<Refused> {
protected:
    void SetUp() override
    {
        MsgBox::setObserverForTests([this](const MsgBox::Shown &s) { boxes << s.text; });
        // A stored memory in the archive that "Data Base" finds at the end.
        ArchiveState other;
        other.DbPathOverride = rig.path;
        ASSERT_TRUE(InsertEventRow(other, "000777", "0000ABCD", QByteArray(1600, '\xFF')).ok());
        refused = GetParam().make(rig.dir.filePath(QStringLiteral("scelto")), rig.path);
        ASSERT_FALSE(refused.isEmpty());
        bytes = Bytes(refused);
        sameName = QFileInfo(refused).fileName() == QLatin1String("DBZorlLocal.mdb");
        // The archive beside the program is the refused file itself, or missing.
        beside = sameName ? refused : rig.dir.filePath(QStringLiteral("programma/DBZorlLocal.mdb"));
        rig.st.arc.DbPathOverride = beside;
        rig.main.setFunctionFactory(FormContainer::MemoriaEventi, [this](FormContainer &fc) -> QWidget * {
            return new FormEventi(fc.state(), &fc.pump(), nullptr, [this](QWidget *) {
                ++dialogs;
                if (choices.empty())
                    return QString();
                const QString c = choices.front();
                choices.pop_front();
                return c;
            });
        });
    }
    void TearDown() override
    {
        MsgBox::setObserverForTests(nullptr);
        QFile::setPermissions(refused, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // The texts the person has read so far, then forgotten.
    QStringList takeBoxes() { return std::exchange(boxes, {}); }
    bool names(const QString &text, const QString &file) const
    {
        return text.contains(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    }
    void expectUntouched() const
    {
        EXPECT_EQ(Bytes(refused), bytes) << "the refused file is left as it was";
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            EXPECT_FALSE(QFileInfo::exists(refused + QLatin1String(suffix))) << suffix;
    }

    testsupport::MainRig rig;
    QString refused;
    QString beside;
    bool sameName = false;
    QByteArray bytes;
    std::deque<QString> choices;
    int dialogs = 0;
    QStringList boxes;
};

TEST_P(ArchiveRefusedFile, IsToldByNameAndTheWindowStaysUsable)
{
    const QString reason = QString::fromUtf8(GetParam().reason);
    if (GetParam().name == std::string("Unreadable")) {
        ASSERT_FALSE(QFileInfo(refused).permissions()
                     & (QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }

    // Opening the archive window: the archive beside the program is refused
    // before the dialog opens, then the file chosen in it; "Annulla" ends.
    rig.click(rig.main.qxButtons(FormContainer::MemoriaEventi));
    auto *viewer = rig.open<FormEventi>();
    ASSERT_NE(viewer, nullptr);
    for (int i = 0; i < 6; ++i)
        viewer->TimerWait_Timer();
    choices = {refused};
    rig.click(viewer->cmdread[1]);
    EXPECT_EQ(dialogs, 2);
    QStringList told = takeBoxes();
    ASSERT_EQ(told.size(), 2) << told.join(" | ").toStdString();
    EXPECT_TRUE(names(told[0], beside)) << told[0].toStdString();
    if (sameName)
        EXPECT_TRUE(told[0].contains(reason)) << told[0].toStdString();
    else
        EXPECT_TRUE(told[0].contains("Impossibile trovare")) << told[0].toStdString();
    EXPECT_TRUE(names(told[1], refused) && told[1].contains(reason)) << told[1].toStdString();

    FormDBMSH *a = viewer->archiveWindow();
    ASSERT_NE(a, nullptr) << "the window stays";
    EXPECT_TRUE(a->isVisible());
    const QString shown = a->labelWarn->text();
    EXPECT_TRUE(names(shown, refused) && shown.contains(reason)) << shown.toStdString();
    EXPECT_TRUE(shown.contains("NESSUNA TABELLA DISPONIBILE")) << shown.toStdString();
    EXPECT_TRUE(a->cmdSearchDB->isEnabled());
    EXPECT_TRUE(a->Command1->isEnabled());
    EXPECT_FALSE(a->cmdReadDB->isEnabled());
    expectUntouched();

    // "Data Base": the refused file again is told, the window stays.
    choices = {refused};
    rig.click(a->cmdSearchDB);
    told = takeBoxes();
    ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
    EXPECT_TRUE(names(told[0], refused) && told[0].contains(reason)) << told[0].toStdString();
    ASSERT_EQ(viewer->archiveWindow(), a) << "the search keeps the window";
    EXPECT_TRUE(rig.st.shell.FormAperti.DBMSH);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(names(a->labelWarn->text(), refused) && a->labelWarn->text().contains(reason))
        << a->labelWarn->text().toStdString();
    EXPECT_TRUE(a->labelWarn->text().contains("NESSUNA TABELLA DISPONIBILE!"));
    EXPECT_TRUE(a->cmdSearchDB->isEnabled());
    EXPECT_EQ(QFileInfo(rig.st.arc.DbPath).absoluteFilePath(), QFileInfo(beside).absoluteFilePath())
        << "the path in use stays the one before the search";
    expectUntouched();

    // And the archive, chosen after a refused file, is taken.
    choices = {refused, rig.path};
    rig.click(a->cmdSearchDB);
    EXPECT_EQ(takeBoxes().size(), 1);
    EXPECT_EQ(a->labelWarn->text(), "TABELLA IN USO:\r\n" + QDir::toNativeSeparators(rig.path));
    EXPECT_EQ(a->lablNome->text(), "TABELLA EVENTI ARCHIVIATI") << "the grid's title names the table in use";
    ASSERT_EQ(a->dataRows(), 1);
    EXPECT_TRUE(a->cmdReadDB->isEnabled());
    rig.click(a->cmdReadDB);
    EXPECT_EQ(viewer->tbMyCode->text(), "000777");
    expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Files, ArchiveRefusedFile, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<Refused> &i) { return std::string(i.param.name); });

// Every message box as it is shown: its text and how it renders it.
class BoxWatch : public QObject {
public:
    QList<QPair<QString, Qt::TextFormat>> shown;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(o))
                shown << qMakePair(box->text(), box->textFormat());
        return false;
    }
};

const QString kMarkupFolder = QStringLiteral("<i>corsivo &amp; co");

// A folder whose name looks like markup: the path is shown as it is.
const Refused kMarkup[] = {
    {"PathThatLooksLikeMarkup", "è danneggiato",
     [](const QString &folder, const QString &) {
         const QString p = InFolder(folder + QLatin1Char('/') + kMarkupFolder, "DBZorlLocal.mdb");
         return Write(p, QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x5A')) ? p : QString();
     }},
};

class ArchiveRefusedFileText : public ArchiveRefusedFile {};

TEST_P(ArchiveRefusedFileText, IsShownAsItIsInTheBoxAndInTheMessageArea)
{
    BoxWatch watch;
    qApp->installEventFilter(&watch);
    rig.click(rig.main.qxButtons(FormContainer::MemoriaEventi));
    auto *viewer = rig.open<FormEventi>();
    ASSERT_NE(viewer, nullptr);
    for (int i = 0; i < 6; ++i)
        viewer->TimerWait_Timer();
    rig.click(viewer->cmdread[1]);  // the file beside the program refused, then "Annulla"
    qApp->removeEventFilter(&watch);

    ASSERT_EQ(watch.shown.size(), 1);
    EXPECT_TRUE(watch.shown[0].first.contains(kMarkupFolder)) << watch.shown[0].first.toStdString();
    EXPECT_TRUE(names(watch.shown[0].first, refused));
    EXPECT_EQ(watch.shown[0].second, Qt::PlainText) << "the path, not italics";

    FormDBMSH *a = viewer->archiveWindow();
    ASSERT_NE(a, nullptr);
    const QString shown = a->labelWarn->text();
    EXPECT_TRUE(names(shown, refused) && shown.contains(kMarkupFolder)) << shown.toStdString();
    ASSERT_TRUE(Qt::mightBeRichText(shown)) << "Qt would take it for markup";
    EXPECT_EQ(a->labelWarn->textFormat(), Qt::PlainText);
    expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Files, ArchiveRefusedFileText, ::testing::ValuesIn(kMarkup),
                         [](const ::testing::TestParamInfo<Refused> &i) { return std::string(i.param.name); });

}  // namespace
