// The question after a read ("VUOI SALVARE ...") while the archive window
// would replace or store the set it names, or PROGRAM sends another, in the
// parameter window over the simulated board: no archive row ever holds a set
// under another board's code or Ident, and a failed copy after programming is
// told.
//
// The parameter window's owner-drawn buttons are pressed with
// QTest::mouseClick; the archive window's with click(), since it listens to
// `clicked`, which only a click from code raises on those buttons for now.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>

#include "AppState.h"
#include "BoardRig.h"
#include "TempArchive.h"
#include "archive/ArchiveStore.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"
#include "params/ExchangeStates.h"
#include "params/ParGPRS.h"
#include "params/Records.h"

using testsupport::BoardRig;

namespace {

const QString kRead = QStringLiteral("004711");
const QString kReadIdent = QStringLiteral("0A1B2C3D");
const QString kOther = QStringLiteral("000120");
const QString kOtherIdent = QStringLiteral("000000A1");
const QString kAnswerFirst = QStringLiteral("RISPONDERE PRIMA ALLA DOMANDA SUI PARAMETRI DELL'ARCHIVIO.");

// One scene per case: the board on the line, a fresh archive, the
// parameter window shown.
struct Scene : testsupport::TempArchive {
    BoardRig rig;
    QPointer<FormProgGPRS> w;
    QByteArray otherSet;
    QByteArray readSet;

    bool start()
    {
        if (!rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                        QStringLiteral("4711"), QStringLiteral("--ident"), kReadIdent})
            || !createArchive())
            return false;
        rig.st.arc.DbPathOverride = path;
        w = new FormProgGPRS(rig.st, &rig.pump);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return true;
    }
    ~Scene()
    {
        delete w.data();
        ReleaseArchive(rig.st.arc);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Another board's set in the archive, one the editor can load: the
    // defaults with a value changed.
    bool storeOtherBoard(const QString &code, const QString &ident)
    {
        ParGPRS &p = rig.st.par.ParamSet;
        const ParGPRS before = p;
        p.ASTO = uint8_t(p.ASTO + 5);
        params::BuildParamBlob(rig.st);
        otherSet = rig.st.rec.ParamText;
        p = before;
        ArchiveState other;
        other.DbPathOverride = path;
        return SaveParamRow(other, code, ident, "3.10", otherSet).ok();
    }

    // READ pressed, the read run to its end: the question names the board.
    void readWithQuestionOpen()
    {
        QTest::mouseClick(w->cmdREAD, Qt::LeftButton);
        ASSERT_TRUE(rig.runUntil([&] { return rig.idle(); }, 3000));
        ASSERT_TRUE(rig.st.ex.EsitoOk);
        ASSERT_EQ(rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
        ASSERT_FALSE(w->frameWARN->isHidden());
        ASSERT_TRUE(w->labelWarn->text().contains(QStringLiteral("CODICE: 004711\r\nIDENT: 0A1B2C3D")));
        readSet = rig.st.rec.ParamText;
        ASSERT_FALSE(readSet.isEmpty());
    }

    FormDBMSH *openArchive()
    {
        QTest::mouseClick(w->qxRdWrFile, Qt::LeftButton);
        FormDBMSH *a = w->archiveWindow();
        if (a)
            a->Timer1_Timer();
        return a;
    }

    static int rowOf(FormDBMSH *a, const QString &code)
    {
        for (int r = 1; r <= a->dataRows(); ++r)
            if (a->cell(r, 2) == code)
                return r;
        return 0;
    }

    std::vector<ArchiveRow> rows() const
    {
        ArchiveState look;
        look.DbPathOverride = path;
        OpenArchive(look, ArchiveOpen::ReadOnly);
        ListArchive(look, ArchiveTable::Param);
        std::vector<ArchiveRow> out = look.DbRs;
        ReleaseArchive(look);
        return out;
    }

    // No row holds the Ident just read under another code, nor another
    // board's code with another Ident, nor the code "000000".
    void expectEveryRowUnderItsOwnBoard() const
    {
        for (const ArchiveRow &r : rows()) {
            EXPECT_NE(r.Codice, QStringLiteral("000000"));
            if (r.Ident.compare(kReadIdent, Qt::CaseInsensitive) == 0) {
                EXPECT_EQ(r.Codice, kRead);
            }
            if (r.Codice == kOther) {
                EXPECT_EQ(r.Ident, kOtherIdent);
            }
            if (r.Codice == kRead) {
                EXPECT_NE(r.Dati, otherSet) << "the other board's set under the board just read";
            }
        }
    }
};

// Each route that would change the set while the question is open is refused
// with words, and "Sì" then stores what was read under the board read; PROGRAM
// (whose run archives what it programs) closes the question.
TEST(ReadQuestion, RoutesThatChangeTheSetNeverStoreItUnderTheBoardJustRead)
{
    struct Route {
        const char *name;
        std::function<void(Scene &)> run;
    };
    const Route routes[] = {
        {"archive load of another board's row",
         [](Scene &t) {
             FormDBMSH *a = t.openArchive();
             ASSERT_NE(a, nullptr);
             const int r = Scene::rowOf(a, kOther);
             ASSERT_GT(r, 0);
             a->clickRow(r);
             a->cmdReadDB->click();   // "Leggi": refused, the window stays
             EXPECT_TRUE(a->labelWarn->text().startsWith(kAnswerFirst)) << a->labelWarn->text().toStdString();
             EXPECT_EQ(t.w->archiveWindow(), a);
             a->Command1->click();     // "Chiudi"
             QCoreApplication::processEvents();
             EXPECT_EQ(t.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
         }},
        {"archive Salva over another board's row",
         [](Scene &t) {
             FormDBMSH *a = t.openArchive();
             ASSERT_NE(a, nullptr);
             const int r = Scene::rowOf(a, kOther);
             ASSERT_GT(r, 0);
             a->clickRow(r);
             for (QLineEdit *box : {a->txtCodeConn, a->txtIdentConn}) {
                 box->selectAll();
                 QTest::keyClicks(box, box == a->txtCodeConn ? kRead : kReadIdent);
             }
             a->cmdSavePar->click();   // refused before anything is encoded or asked
             EXPECT_TRUE(a->frameWARN->isHidden());
             EXPECT_TRUE(a->labelWarn->text().startsWith(kAnswerFirst)) << a->labelWarn->text().toStdString();
             a->Command1->click();     // "Chiudi"
             QCoreApplication::processEvents();
         }},
        {"PROGRAM",
         [](Scene &t) {
             QTest::mouseClick(t.w->cmdPROG, Qt::LeftButton);
             ASSERT_TRUE(t.rig.runUntil([&] { return t.rig.idle(); }, 6000));
             EXPECT_EQ(t.rig.st.shell.warning(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
         }},
    };
    for (const Route &route : routes) {
        SCOPED_TRACE(route.name);
        Scene t;
        ASSERT_TRUE(t.start());
        ASSERT_TRUE(t.storeOtherBoard(kOther, kOtherIdent));
        t.readWithQuestionOpen();
        if (::testing::Test::HasFatalFailure())
            return;
        route.run(t);
        auto &rig = t.rig;
        auto &w = t.w;

        if (rig.st.arc.Panel.WarnQuestion == archive::kWarnSaveRead) {
            // Still asked: "Sì" must store what the question named.
            QTest::mouseClick(w->cmdResponse[0], Qt::LeftButton);
            QByteArray blob;
            ASSERT_TRUE(t.storedRow(kRead, kReadIdent, blob)) << route.name;
            EXPECT_EQ(blob, t.readSet) << route.name;
        } else {
            EXPECT_FALSE(w->labelWarn->text().contains(QStringLiteral("APPENA LETTI?")) && !w->frameWARN->isHidden())
                << route.name << ": the read question is closed";
            // Whatever the panel asks now, its first answer stores nothing
            // under another board.
            if (!w->frameWARN->isHidden() && !w->cmdResponse[0]->isHidden())
                QTest::mouseClick(w->cmdResponse[0], Qt::LeftButton);
        }
        t.expectEveryRowUnderItsOwnBoard();
        QByteArray stillOther;
        ASSERT_TRUE(t.storedRow(kOther, kOtherIdent, stillOther)) << route.name;
        EXPECT_EQ(stillOther, t.otherSet) << route.name;
        // Later saves of the board just read are not refused as duplicates.
        EXPECT_FALSE(rig.st.arc.Panel.IdentDuplicato) << route.name;
    }
}

// The copy after programming refused, with the read question left open: the
// notice is shown, and once it is answered the archive opens in its normal
// mode, not in the deletion mode nobody asked for.
TEST(ReadQuestion, RefusedCopyAfterProgrammingIsToldAndLeavesNoDeletionMode)
{
    struct Case {
        const char *name;
        bool duplicate;  // else a read-only archive
    };
    for (const Case c : {Case{"Ident held by another code", true}, Case{"read-only archive", false}}) {
        SCOPED_TRACE(c.name);
        Scene t;
        ASSERT_TRUE(t.start());
        if (c.duplicate) {
            ASSERT_TRUE(t.storeOtherBoard(QStringLiteral("000999"), kReadIdent));
        }
        t.readWithQuestionOpen();
        if (::testing::Test::HasFatalFailure())
            return;
        if (!c.duplicate)
            t.makeReadOnly();
        const int rowsBefore = t.rowCount();
        auto &rig = t.rig;
        auto &w = t.w;

        QTest::mouseClick(w->cmdPROG, Qt::LeftButton);
        ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == params::ExState::ClosingLineOk; }, 6000));
        rig.tick();   // the copy, refused: the step ends idle at once
        EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
        EXPECT_TRUE(rig.st.shell.warning().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!")));
        EXPECT_EQ(t.rowCount(), rowsBefore) << "nothing stored";
        ASSERT_FALSE(w->frameWARN->isHidden()) << "the refusal is told";
        if (c.duplicate) {
            EXPECT_EQ(rig.st.arc.Panel.WarnQuestion, archive::kWarnDuplicate);
            EXPECT_TRUE(w->labelWarn->text().startsWith(QStringLiteral("IDENT DUPLICATO!")));
            EXPECT_TRUE(rig.st.arc.Panel.IdentDuplicato) << "set together with its notice";
            ASSERT_EQ(w->cmdResponse[2]->Caption(), QStringLiteral("Annulla"));
            QTest::mouseClick(w->cmdResponse[2], Qt::LeftButton);
        } else {
            EXPECT_EQ(rig.st.arc.Panel.WarnQuestion, archive::kWarnNotice);
            EXPECT_TRUE(w->labelWarn->text().startsWith(QStringLiteral("ATTENZIONE: Il file dell'archivio è in sola lettura")))
                << w->labelWarn->text().toStdString();
            EXPECT_FALSE(rig.st.arc.Panel.IdentDuplicato);
            QTest::mouseClick(w->cmdResponse[1], Qt::LeftButton);   // "Ok"
        }
        EXPECT_EQ(rig.st.arc.Panel.WarnQuestion, archive::kWarnNone);
        EXPECT_FALSE(rig.st.arc.Panel.IdentDuplicato);

        FormDBMSH *a = t.openArchive();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->labelIdentSel->text(), QStringLiteral("Periferica selezionata"));
        EXPECT_FALSE(a->labelWarn->text().startsWith(QStringLiteral("CLICK SU <Cancella>")))
            << a->labelWarn->text().toStdString();
        a->Command1->click();
        QCoreApplication::processEvents();
    }
}

}  // namespace
