// The answers of the parameter window's inline panel as a person gives them,
// through the main window over the simulated board: an edit made while the
// panel is up is judged before an answer opens the archive window; the
// keyboard reaches the default answer at once and the focus comes back; "Sì"
// stores into the archive file the question was asked on, and waits with its
// set when another program holds that file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "CaseNames.h"
#include "EntryRoutes.h"
#include "MainBoardRig.h"
#include "QuestionBoard.h"
#include "archive/ArchiveStore.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"
#include "params/ParGPRS.h"
#include "shell/ui/MsgBox.h"

namespace {

using testsupport::MainBoardRig;

const QString kCode = QStringLiteral("004711");
const QString kIdent = QStringLiteral("0A1B2C3D");

struct Board : archivetest::QuestionBoard {
    QStringList boxes;  // the texts of the message boxes shown

    Board() { MsgBox::setObserverForTests([this](const MsgBox::Shown &s) { boxes << s.text; }); }
    ~Board() { MsgBox::setObserverForTests(nullptr); }

    QLineEdit *field(int tab, const QString &name)
    {
        clickTab(tab);
        auto *f = w->findChild<QLineEdit *>(name);
        if (f)
            QTest::mouseClick(f, Qt::LeftButton);
        return f;
    }
};

// The duplicate notice's "Ok" and "Apri Archivio" open the archive window over
// the editor: the field being edited is judged first. An accepted edit is
// stored and reaches the board; a refused one is told with its box and
// nothing opens.
TEST(PanelAnswers, AnEditIsJudgedBeforeTheArchiveWindowOpens)
{
    struct Route {
        const char *name;
        bool notice;  // the duplicate notice's "Ok", else "Apri Archivio"
        bool refused; // the PIN "12", else a GSM number
    };
    const Route routes[] = {
        {"notice Ok, GSM number", true, false},
        {"notice Ok, PIN refused", true, true},
        {"Apri Archivio, GSM number", false, false},
        {"Apri Archivio, PIN refused", false, true},
    };
    for (const Route &r : routes) {
        SCOPED_TRACE(r.name);
        Board b;
        ASSERT_TRUE(b.begin());
        if (r.notice) {
            // The board's Ident held by another code: "Sì" brings the notice.
            ArchiveState other;
            other.DbPathOverride = b.path;
            ASSERT_TRUE(SaveParamRow(other, QStringLiteral("000999"), kIdent, "3.10", "OLD SET").ok());
        }
        ASSERT_TRUE(b.readToItsQuestion());
        MainBoardRig::click(b.w->cmdResponse[r.notice ? 0 : 2]);  // "Sì", or "No"
        ASSERT_EQ(b.rig.st.arc.Panel.WarnQuestion, r.notice ? archive::kWarnDuplicate : archive::kWarnNone);

        QLineEdit *f = r.refused ? b.field(1, QStringLiteral("tbPIN")) : b.field(2, QStringLiteral("tbNumGsm(0)"));
        ASSERT_NE(f, nullptr);
        f->selectAll();
        testsupport::TypeText(f, r.refused ? QStringLiteral("12") : QStringLiteral("3351234567"));
        MainBoardRig::click(r.notice ? static_cast<QWidget *>(b.w->cmdResponse[0]) : b.w->qxRdWrFile);

        if (r.refused) {
            EXPECT_TRUE(b.boxes.contains(QStringLiteral("Il pin deve essere di 4 cifre decimali!")))
                << b.boxes.join(" | ").toStdString();
            EXPECT_EQ(b.w->archiveWindow(), nullptr) << "nothing opens over a refused edit";
            EXPECT_EQ(b.rig.st.arc.Panel.WarnQuestion, r.notice ? archive::kWarnDuplicate : archive::kWarnNone);
            continue;
        }
        EXPECT_EQ(b.rig.st.par.ParamSet.TELc[0], QByteArray("3351234567"));
        FormDBMSH *a = b.w->archiveWindow();
        ASSERT_NE(a, nullptr);
        MainBoardRig::click(a->Command1);  // "Chiudi"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // PROGRAM (whose copy into the archive meets the duplicate again).
        MainBoardRig::click(b.w->cmdPROG);
        ASSERT_TRUE(b.rig.runUntil(
            [&] { return b.rig.st.ex.ExchangeState == params::ExState::Idle && b.w->cmdREAD->isEnabled(); }, 6000));
        EXPECT_TRUE(b.label().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << b.label().toStdString();
        EXPECT_EQ(testsupport::TextsOf(b.rig.board.memory(), "TELc").value(0), QByteArray("3351234567"));
    }
}

// The question after a read takes the keyboard at once: Space answers "Sì",
// and the focus goes back where it was before the question came.
TEST(PanelAnswers, TheKeyboardReachesTheDefaultAnswerAtOnce)
{
    Board b;
    ASSERT_TRUE(b.begin());
    b.w->cmdREAD->setFocus(Qt::TabFocusReason);
    QTest::keyClick(b.w->cmdREAD, Qt::Key_Space);
    QPointer<QWidget> before;
    ASSERT_TRUE(b.rig.runUntil(
        [&] {
            if (b.rig.st.arc.Panel.WarnQuestion == archive::kWarnNone)
                before = QApplication::focusWidget();
            return b.rig.idle() && b.rig.st.arc.Panel.WarnQuestion == archive::kWarnSaveRead;
        },
        3000));
    ASSERT_EQ(QApplication::focusWidget(), b.w->cmdResponse[0]) << "\"Sì\" has the focus";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone);
    QByteArray blob;
    EXPECT_TRUE(b.storedRow(kCode, kIdent, blob)) << "answered by the keyboard";
    ASSERT_TRUE(before);
    EXPECT_EQ(QApplication::focusWidget(), before.data());
}

// "Sì" writes into the archive file the question was asked on, even when the
// archive in use has changed since (another file, as leaving demo mode does).
TEST(PanelAnswers, YesStoresIntoTheFileTheQuestionWasAskedOn)
{
    Board b;
    ASSERT_TRUE(b.begin());
    ASSERT_TRUE(b.readToItsQuestion());
    testsupport::TempArchive other;
    ASSERT_TRUE(other.createArchive());
    b.rig.st.arc.DbPathOverride = other.path;
    MainBoardRig::click(b.w->cmdResponse[0]);  // "Sì"
    QByteArray blob;
    EXPECT_TRUE(b.storedRow(kCode, kIdent, blob));
    EXPECT_EQ(blob, b.rig.st.rec.ParamText);
    EXPECT_EQ(other.rowCount(), 0) << "not redirected into the file in use now";
}

// The duplicate notice's "Ok" after the archive in use has changed (another
// file, as leaving demo mode does): the archive window opens for browsing,
// not to delete the row of the same Ident in a file the notice never spoke of.
TEST(PanelAnswers, TheDeletionModeStaysWithItsFile)
{
    Board b;
    ASSERT_TRUE(b.begin());
    ArchiveState first;
    first.DbPathOverride = b.path;
    ASSERT_TRUE(SaveParamRow(first, QStringLiteral("000999"), kIdent, "3.10", "OLD SET").ok());
    ASSERT_TRUE(b.readToItsQuestion());
    MainBoardRig::click(b.w->cmdResponse[0]);  // "Sì": the Ident is held by 000999
    ASSERT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnDuplicate);

    testsupport::TempArchive other;
    ASSERT_TRUE(other.createArchive());
    ArchiveState second;
    second.DbPathOverride = other.path;
    ASSERT_TRUE(SaveParamRow(second, QStringLiteral("000555"), kIdent, "3.10", "ANOTHER").ok());
    b.rig.st.arc.DbPathOverride = other.path;

    MainBoardRig::click(b.w->cmdResponse[0]);  // "Ok"
    FormDBMSH *a = b.w->archiveWindow();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(b.rig.st.arc.Panel.IdentDuplicato);
    EXPECT_EQ(a->labelIdentSel->text(), QStringLiteral("Periferica selezionata"));
    EXPECT_TRUE(a->cmdSavePar->isEnabled());
    MainBoardRig::click(a->Command1);
    EXPECT_EQ(other.rowCount(), 1);
    EXPECT_EQ(b.rowCount(), 1);
}

// "Sì" while another program holds the archive file: the question stays with
// its set and says to try again; once the file is free, "Sì" stores the set
// that was read, without a new read.
TEST(PanelAnswers, YesRefusedByAnotherProgramsHoldIsAskedAgain)
{
    Board b;
    ASSERT_TRUE(b.begin());
    ASSERT_TRUE(b.readToItsQuestion());
    const QByteArray read = b.rig.st.rec.ParamText;
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(b.path);
        ASSERT_TRUE(holder.open());
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        ASSERT_TRUE(lock.exec(QStringLiteral("DELETE FROM tabEventi")));

        MainBoardRig::click(b.w->cmdResponse[0]);  // "Sì"
        EXPECT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
        EXPECT_FALSE(b.w->frameWARN->isHidden());
        EXPECT_TRUE(b.w->labelWarn->text().contains(QStringLiteral("riprovare tra poco")))
            << b.w->labelWarn->text().toStdString();
        EXPECT_TRUE(b.w->labelWarn->text().contains(QStringLiteral("CODICE: 004711")));
        EXPECT_EQ(b.w->cmdResponse[0]->Caption(), QStringLiteral("Sì"));
        EXPECT_FALSE(b.rig.st.arc.Panel.IdentDuplicato);
        // The set read meanwhile replaced in the editor's archive text: the
        // retry still stores the one the question named.
        b.rig.st.rec.ParamText = "SOMETHING ELSE";
        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    EXPECT_EQ(b.rowCount(), 0);

    MainBoardRig::click(b.w->cmdResponse[0]);  // "Sì" again
    EXPECT_EQ(b.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone);
    EXPECT_TRUE(b.w->frameWARN->isHidden());
    QByteArray blob;
    ASSERT_TRUE(b.storedRow(kCode, kIdent, blob));
    EXPECT_EQ(blob, read);
}

}  // namespace
