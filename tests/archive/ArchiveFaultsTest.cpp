// Archives that fail: read-only, damaged, held by another program; Idents
// that differ only in letter case; the simulated board's own file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "Printers.h"
#include "TempArchive.h"
#include "archive/ArchiveStore.h"
#include "params/ExchangeStates.h"
#include "archive/ParamArchiving.h"
#include "archive/tool/CreateArchive.h"
#include "AppState.h"

using namespace archive;

namespace {

const QString kReadOnlyText = QStringLiteral("Il file dell'archivio è in sola lettura: non è possibile salvare.");
const QString kDamagedText = QStringLiteral("Il file dell'archivio è danneggiato.");
const QString kInUseText = QStringLiteral("L'archivio è in uso da un altro programma: riprovare tra poco.");
const QString kDiskFullText = QStringLiteral("Disco pieno: non è possibile scrivere nell'archivio.");

class PanelSpy : public ArchivePanelUi {
public:
    QList<WarnPanel> shown;
    void showWarnPanel(const WarnPanel &p) override { shown << p; }
};

// A plain connection of the test's own, standing for another program.
class OtherProgram {
public:
    explicit OtherProgram(const QString &path)
    {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(path);
        db_.open();
    }
    ~OtherProgram()
    {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    bool exec(const QString &sql)
    {
        QSqlQuery q(db_);
        return q.exec(sql);
    }

private:
    QString name_ = QStringLiteral("other-program");
    QSqlDatabase db_;
};

class ArchiveFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archiveFile.createArchive());
        useArchive(archiveFile.path);
        st.par.ParamSet.Protocollo = 0;
        st.par.ParamSet.PeriphCode = 4711;
        st.par.ParamSet.VersioneFw = "3.10";
        st.ex.tbMyCode = QStringLiteral("004711");
        st.ex.tbOmissis = QStringLiteral("0A1B2C3D");
        st.rec.ParamText = "SET JUST READ";
        st.ex.ExchangeState = params::ExState::Idle;
    }
    void TearDown() override { ReleaseArchive(st.arc); }

    // The archive the tool uses from now on; the fixture's file looks at it too.
    void useArchive(const QString &p)
    {
        archiveFile.path = p;
        st.arc.DbPathOverride = p;
        st.arc.DbPath.clear();
    }
    int rowCount() const { return archiveFile.rowCount(); }
    const QString &path() const { return archiveFile.path; }
    QString fileInFolder(const QString &name) const { return archiveFile.dir.filePath(name); }

    testsupport::TempArchive archiveFile;
    AppState st;
    PanelSpy panel;
};

// --- failure texts --------------------------------------------------------

// The file damaged in its header or in its first page: never the engine's
// English, the number still shown.
TEST_F(ArchiveFaults, DamagedArchiveIsDescribedInItalian)
{
    struct Case {
        const char *what;
        qint64 offset;
        int length;
    };
    for (const Case c : {Case{"header", 16, 84}, Case{"first page", 100, 3996}}) {
        const QString damaged = fileInFolder(QStringLiteral("damaged-%1.mdb").arg(c.offset));
        ASSERT_TRUE(CreateEmptyArchive(damaged));
        {
            QFile f(damaged);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(c.offset);
            f.write(QByteArray(c.length, '\x5A'));
        }
        useArchive(damaged);
        const ArchiveResult r = SaveParamRow(st.arc, "004711", "0A1B2C3D", "3.10", "SET");
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_FALSE(r.duplicate()) << c.what;
        // Found damaged when it is opened: the text names the file.
        EXPECT_EQ(ArchiveErrorText(r), QStringLiteral("ATTENZIONE: Il file '%1' è danneggiato.\r\n"
                                                      "Sostituire il file con una copia integra dell'archivio, "
                                                      "poi ripetere l'operazione.")
                                           .arg(QDir::toNativeSeparators(damaged)))
            << c.what;
    }
}

TEST_F(ArchiveFaults, ReadOnlyArchiveIsDescribedInItalianAtTheSave)
{
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const ArchiveResult r = SaveParamRow(st.arc, "004711", "0A1B2C3D", "3.10", "SET");
    EXPECT_EQ(ArchiveErrorText(r), QStringLiteral("ATTENZIONE: ") + kReadOnlyText
                                       + QStringLiteral("\r\nTogliere la sola lettura al file dell'archivio, "
                                                        "poi ripetere l'operazione."));
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(rowCount(), 0);
}

// Failures no test can bring about on demand (a full disk), and extended
// codes, which carry the common failure in their low byte.
TEST(ArchiveFailureDescription, CommonCodesInItalianOthersAsTheEngineSaysThem)
{
    const struct {
        int code;
        QString text;
    } cases[] = {
        {13, kDiskFullText},
        {8, kReadOnlyText},
        {8 | (4 << 8), kReadOnlyText},   // read-only: the file was moved
        {11, kDamagedText},
        {26, kDamagedText},
        {5, kInUseText},
        {6, kInUseText},
        {5 | (1 << 8), kInUseText},      // busy: recovering
        {1, QStringLiteral("no such table: tabParam")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ArchiveFailureDescription(c.code, QStringLiteral("no such table: tabParam")), c.text) << c.code;
}

// --- a locked archive ------------------------------------------------------

// The busy time-out of every connection the store opens, as the engine was told it.
int busyTimeoutOfOpenConnection()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (!name.startsWith(QLatin1String("archivio-")))
            continue;
        for (const QString &opt : QSqlDatabase::database(name, false).connectOptions().split(';')) {
            if (opt.startsWith(QLatin1String("QSQLITE_BUSY_TIMEOUT=")))
                return opt.section('=', 1).toInt();
        }
    }
    return -1;
}

// Another program holds the archive: the save gives up soon (not after the
// engine's 5 s, which would freeze the window) and says the archive is in
// use; nothing is stored.
TEST_F(ArchiveFaults, LockedArchiveFailsQuicklyAndSaysItIsInUse)
{
    ASSERT_TRUE(OpenArchive(st.arc, ArchiveOpen::ReadWrite).ok());
    const int busyMs = busyTimeoutOfOpenConnection();
    EXPECT_GT(busyMs, 0);
    EXPECT_LE(busyMs, 500);
    ReleaseArchive(st.arc);
    for (const char *lock : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        OtherProgram other(path());
        ASSERT_TRUE(other.exec(QString::fromLatin1(lock))) << lock;
        const ArchiveResult r = SaveParamRow(st.arc, "004711", "0A1B2C3D", "3.10", "SET");
        ASSERT_FALSE(r.ok()) << lock;
        EXPECT_TRUE(ArchiveErrorText(r).contains(kInUseText)) << ArchiveErrorText(r).toStdString();
        EXPECT_FALSE(r.duplicate()) << lock;
        EXPECT_FALSE(st.arc.DbConn) << lock;
        other.exec(QStringLiteral("ROLLBACK"));
    }
    EXPECT_EQ(rowCount(), 0);
}

// --- the question before saving --------------------------------------------

// A read-only archive is said before asking, not after "Sì".
TEST_F(ArchiveFaults, ReadOnlyArchiveIsSaidInsteadOfTheQuestion)
{
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    st.ex.ExchangeState = params::ExState::ReadComplete;
    EXPECT_FALSE(AskArchiveQuestion(st, panel));
    ASSERT_EQ(panel.shown.size(), 1);
    EXPECT_EQ(panel.shown[0].question, kWarnNotice);
    EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnNotice);
    // What helps is said: the file made writable, the board read again.
    EXPECT_EQ(panel.shown[0].text, QStringLiteral("ATTENZIONE: ") + kReadOnlyText
                                       + QStringLiteral("\r\nTogliere la sola lettura al file dell'archivio, poi "
                                                        "leggere di nuovo la periferica per archiviarne i parametri."));
    EXPECT_EQ(panel.shown[0].captions, (std::array<QString, 3>{QString(), QStringLiteral("Ok"), QString()}));
    EXPECT_EQ(st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_TRUE(st.ex.ReadDone);
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A lock may be gone by the time the user answers: the question is asked.
TEST_F(ArchiveFaults, ArchiveLockedForWritingStillGetsTheQuestion)
{
    OtherProgram other(path());
    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    EXPECT_TRUE(AskArchiveQuestion(st, panel));
    ASSERT_EQ(panel.shown.size(), 1);
    EXPECT_EQ(panel.shown[0].question, kWarnSaveRead);
    other.exec(QStringLiteral("ROLLBACK"));
}

// --- Ident and letter case ---------------------------------------------------

// Hexadecimal text: "00ab12cd" and "00AB12CD" are one board, in an archive
// made now and in one made before the column ignored case.
TEST_F(ArchiveFaults, IdentsDifferingOnlyInCaseAreOneBoard)
{
    const QString earlier = fileInFolder(QStringLiteral("earlier.mdb"));
    {
        OtherProgram maker(earlier);
        ASSERT_TRUE(maker.exec(QStringLiteral(
            "CREATE TABLE tabParam (ID INTEGER PRIMARY KEY AUTOINCREMENT, Codice TEXT, Ident TEXT UNIQUE,"
            " Data TEXT, Versione BLOB, Parametri BLOB)")));
        ASSERT_TRUE(maker.exec(QStringLiteral(
            "CREATE TABLE tabEventi (ID INTEGER PRIMARY KEY AUTOINCREMENT, Codice TEXT, Ident TEXT, Data TEXT,"
            " Eventi BLOB)")));
    }
    for (const QString &archive : {path(), earlier}) {
        useArchive(archive);
        ASSERT_TRUE(SaveParamRow(st.arc, "000001", "00ab12cd", "3.10", "FIRST").ok());

        // Another code with the same Ident in capitals: a duplicate.
        const ArchiveResult dup = SaveParamRow(st.arc, "000002", "00AB12CD", "3.10", "OTHER");
        EXPECT_TRUE(dup.duplicate()) << archive.toStdString();
        const ArchiveResult stored = StoreParamRow(st.arc, std::nullopt, "000003", "00Ab12Cd", "3.10", "OTHER");
        EXPECT_TRUE(stored.duplicate()) << archive.toStdString();
        ReleaseArchive(st.arc);

        // The same board read again, its Ident in capitals: its own row.
        st.ex.tbMyCode = QStringLiteral("000001");
        st.ex.tbOmissis = QStringLiteral("00AB12CD");
        panel.shown.clear();
        st.arc.Panel.WarnQuestion = kWarnNone;
        ASSERT_TRUE(AskArchiveQuestion(st, panel));
        EXPECT_TRUE(panel.shown[0].text.contains(QStringLiteral("SOVRASCRIVERE"))) << archive.toStdString();
        st.arc.Panel.WarnQuestion = kWarnNone;
        EXPECT_TRUE(SaveParamRow(st.arc, "000001", "00AB12CD", "3.10", "SECOND").ok()) << archive.toStdString();
        EXPECT_EQ(rowCount(), 1) << archive.toStdString();
        QByteArray blob;
        EXPECT_TRUE(archiveFile.storedRow(QStringLiteral("000001"), QStringLiteral("00ab12cd"), blob));
        EXPECT_EQ(blob, QByteArray("SECOND")) << archive.toStdString();
    }
}

// --- the simulated board's archive -------------------------------------------

TEST(SimulatedBoardArchive, HasAFileOfItsOwnBesideTheRealOne)
{
    ArchiveState real;
    ArchiveState sim;
    sim.DbFileName = QStringLiteral("DBZorlLocal-simulata.mdb");
    const QFileInfo r(ArchiveDefaultPath(real));
    const QFileInfo s(ArchiveDefaultPath(sim));
    EXPECT_EQ(r.fileName(), QStringLiteral("DBZorlLocal.mdb"));
    EXPECT_EQ(s.fileName(), QStringLiteral("DBZorlLocal-simulata.mdb"));
    EXPECT_EQ(s.absolutePath(), r.absolutePath());
}

}  // namespace
