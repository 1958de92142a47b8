// The question after a read, as a person meets it over the simulated board,
// when the archive file will not take the set: held by another program as
// the read ends (asked all the same, in words that say how to store the
// set), and "Sì" refused by a held, read-only, removed or damaged file. The
// question stays with the set read and says what to do now; once the cause
// is gone, "Sì" stores that set without a new read. Also "Apri Archivio"
// under the question while the file is held: the archive window waits for
// it, without a file dialog.
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

#include "CaseNames.h"
#include "ArchiveWindowRig.h"
#include "MainBoardRig.h"
#include "QuestionBoard.h"
#include "Printers.h"
#include "archive/ArchiveStore.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"

namespace {

using testsupport::MainBoardRig;

const QString kCode = QStringLiteral("004711");
const QString kIdent = QStringLiteral("0A1B2C3D");

// Another program's connection holding the file (no reader, no writer)
// until it goes.
std::unique_ptr<archivetest::OtherProgram> Hold(const QString &path)
{
    auto p = std::make_unique<archivetest::OtherProgram>(path);
    EXPECT_TRUE(p->exec(QStringLiteral("BEGIN EXCLUSIVE")));
    return p;
}

enum class Asked { Save, Overwrite, WhileHeld };
enum class Cause { Held, ReadOnly, Removed, Damaged };

struct RefusedCase {
    const char *name;
    Asked asked;
    Cause cause;
};

struct Board : archivetest::QuestionBoard {
    testsupport::QuietMessageBoxes quiet;

    QByteArray bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

class ReadQuestionRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ReadQuestionRefused, TheQuestionStaysAndSaysWhatToDo)
{
    const RefusedCase &c = GetParam();
    Board b;
    ASSERT_TRUE(b.begin());
    if (c.asked == Asked::Overwrite) {
        ArchiveState other;
        other.DbPathOverride = b.path;
        ASSERT_TRUE(SaveParamRow(other, kCode, kIdent, "3.10", "OLD SET").ok());
    }
    auto holder = c.asked == Asked::WhileHeld ? Hold(b.path) : nullptr;
    ASSERT_TRUE(b.readToItsQuestion()) << "asked whenever the read ends well";
    const QByteArray read = b.rig.st.rec.ParamText;
    const QString question = b.w->labelWarn->text();
    if (c.asked == Asked::WhileHeld) {
        EXPECT_TRUE(question.contains(QStringLiteral("riprovare tra poco"))) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("Rispondere <Sì> quando l'altro programma ha lasciato l'archivio")))
            << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("CODICE: 004711")));
        holder.reset();
    }

    // The cause brought about, and "Sì".
    const QByteArray sound = b.bytes();
    const QString away = b.path + QStringLiteral(".away");
    switch (c.cause) {
    case Cause::Held:
        holder = Hold(b.path);
        break;
    case Cause::ReadOnly:
        ASSERT_TRUE(QFile::setPermissions(b.path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        break;
    case Cause::Removed:
        ASSERT_TRUE(QFile::rename(b.path, away));
        break;
    case Cause::Damaged: {
        QFile f(b.path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(16);
        f.write(QByteArray(84, '\x5A'));
        break;
    }
    }
    MainBoardRig::click(b.w->cmdResponse[0]);  // "Sì"
    const QString told = b.w->labelWarn->text();
    EXPECT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead) << "the question stays with its set";
    EXPECT_FALSE(b.w->frameWARN->isHidden());
    EXPECT_EQ(b.w->cmdResponse[0]->Caption(), QStringLiteral("Sì"));
    EXPECT_FALSE(told.contains(QStringLiteral("ripetere"))) << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("RIPROVARE A SALVARE NELL'ARCHIVIO LOCALE I\r\nPARAMETRI APPENA LETTI?")))
        << told.toStdString();
    const char *cause = c.cause == Cause::Held       ? "L'archivio è in uso da un altro programma: riprovare tra poco."
                        : c.cause == Cause::ReadOnly ? "in sola lettura"
                        : c.cause == Cause::Removed  ? "Impossibile trovare il file"
                                                     : "danneggiato";
    EXPECT_TRUE(told.contains(QString::fromUtf8(cause))) << told.toStdString();
    if (c.cause != Cause::Held) {
        EXPECT_TRUE(told.startsWith(QStringLiteral("ATTENZIONE: PARAMETRI NON SALVATI.\r\n"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral(", poi rispondere <Sì>."))) << told.toStdString();
    }

    // The cause gone: "Sì" again stores the set read, without a new read.
    switch (c.cause) {
    case Cause::Held:
        holder.reset();
        break;
    case Cause::ReadOnly:
        ASSERT_TRUE(QFile::setPermissions(b.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        break;
    case Cause::Removed:
        ASSERT_TRUE(QFile::rename(away, b.path));
        break;
    case Cause::Damaged: {
        QFile f(b.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(sound);
        break;
    }
    }
    b.rig.st.rec.ParamText = "SOMETHING ELSE";
    MainBoardRig::click(b.w->cmdResponse[0]);  // "Sì"
    EXPECT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone);
    EXPECT_TRUE(b.w->frameWARN->isHidden());
    QByteArray blob;
    ASSERT_TRUE(b.storedRow(kCode, kIdent, blob));
    EXPECT_EQ(blob, read);
    EXPECT_EQ(b.rowCount(), 1);
}

const RefusedCase kRefusedCases[] = {
    {"SaveHeld", Asked::Save, Cause::Held},
    {"SaveReadOnly", Asked::Save, Cause::ReadOnly},
    {"SaveRemoved", Asked::Save, Cause::Removed},
    {"SaveDamaged", Asked::Save, Cause::Damaged},
    {"OverwriteHeld", Asked::Overwrite, Cause::Held},
    {"OverwriteReadOnly", Asked::Overwrite, Cause::ReadOnly},
    {"OverwriteRemoved", Asked::Overwrite, Cause::Removed},
    {"OverwriteDamaged", Asked::Overwrite, Cause::Damaged},
    {"WhileHeldHeld", Asked::WhileHeld, Cause::Held},
    {"WhileHeldReadOnly", Asked::WhileHeld, Cause::ReadOnly},
    {"WhileHeldRemoved", Asked::WhileHeld, Cause::Removed},
    {"WhileHeldDamaged", Asked::WhileHeld, Cause::Damaged},
};

INSTANTIATE_TEST_SUITE_P(Causes, ReadQuestionRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<RefusedCase> &i) { return std::string(i.param.name); });

// A full disk and a write error cannot be brought about here: their words,
// as "Sì" refused by them tells them.
TEST(ReadQuestionRefusedWords, FullDiskAndWriteErrorSayWhatToDo)
{
    const struct {
        const char *name;
        ArchiveResult r;
        const char *words;
    } cases[] = {
        {"full disk", {ArchiveFailure::Other, 13, ArchiveFailureDescription(13, QString())},
         "ATTENZIONE: PARAMETRI NON SALVATI.\r\nDisco pieno: non è possibile scrivere nell'archivio.\r\n"
         "Rimuovere la causa indicata, poi rispondere <Sì>."},
        {"write error", {ArchiveFailure::Other, 778, ArchiveFailureDescription(778, QString())},
         "ATTENZIONE: PARAMETRI NON SALVATI.\r\nErrore di lettura o scrittura sul file dell'archivio.\r\n"
         "Rimuovere la causa indicata, poi rispondere <Sì>."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(archive::RefusedYesWords(c.r), QString::fromUtf8(c.words)) << c.name;
}

// "Apri Archivio" under the question asked while the file is held: the
// archive window says the file is in use and waits, then lists it; "Sì"
// afterwards stores the set.
TEST(ReadQuestionHeld, TheArchiveWindowOpenedUnderItWaitsForTheFile)
{
    Board b;
    ASSERT_TRUE(b.begin());
    auto holder = Hold(b.path);
    ASSERT_TRUE(b.readToItsQuestion());
    const QByteArray read = b.rig.st.rec.ParamText;
    MainBoardRig::click(b.w->qxRdWrFile);
    FormDBMSH *a = b.w->archiveWindow();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->labelWarn->text().contains(QStringLiteral("riprovare tra poco"))) << a->labelWarn->text().toStdString();
    EXPECT_FALSE(a->labelWarn->text().contains(QStringLiteral("VERIFICARE PRESENZA")));
    EXPECT_TRUE(b.rig.st.shell.FormAperti.DBMSH);
    holder.reset();
    for (int i = 0; i < 40 && a->Timer1->isActive(); ++i)
        a->Timer1_Timer();
    EXPECT_TRUE(a->cmdReadDB->isEnabled());
    EXPECT_EQ(a->dataRows(), 0);
    MainBoardRig::click(a->Command1);
    ASSERT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead) << "the question still waits for its answer";
    MainBoardRig::click(b.w->cmdResponse[0]);  // "Sì"
    QByteArray blob;
    ASSERT_TRUE(b.storedRow(kCode, kIdent, blob));
    EXPECT_EQ(blob, read);
}

}  // namespace
