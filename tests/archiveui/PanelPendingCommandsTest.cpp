// What the parameter window's inline panel has pending, against every command
// of the window and of the archive window over it, through the main window
// and the simulated board: each command refuses with words, closes what is
// pending, or does what the person chose, and the board's memory and every
// archive row (code, Ident, blob) are what the person chose.
//
// The states are rows of kStates: a state that another part of the window
// makes pending (a read put off by a busy board, ...) gets a value of State,
// a name in kStateNames, the steps that reach it in Scene::reach, what the
// panel shows then in WarnOf, and its column of expectations in Expected.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>

#include "CaseNames.h"
#include "MainBoardRig.h"
#include "archive/ArchiveStore.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"
#include "editor/FormFASCE.h"
#include "editor/pages/PlantsPage.h"
#include "params/ParGPRS.h"
#include "params/Records.h"

namespace {

using testsupport::MainBoardRig;

const QString kCode = QStringLiteral("004711");
const QString kIdent = QStringLiteral("0A1B2C3D");
const QString kOtherCode = QStringLiteral("000120");   // another board, stored
const QString kOtherIdent = QStringLiteral("000000A1");
const QString kOldCode = QStringLiteral("000999");     // holds kIdent in the duplicate state
const QString kAnswerFirst = QStringLiteral("RISPONDERE PRIMA ALLA DOMANDA SUI PARAMETRI DELL'ARCHIVIO.");

struct Row {
    QString code, ident;
    QByteArray blob;
    bool operator==(const Row &o) const = default;
};
using Rows = std::vector<Row>;

std::ostream &operator<<(std::ostream &os, const Row &r)
{
    return os << r.code.toStdString() << "/" << r.ident.toStdString() << " (" << r.blob.size() << " bytes)";
}

// The states the panel can hold.
enum class State { SaveQuestion, OverwriteQuestion, CopyQuestion, DuplicateNotice, ErrorNotice };

// The commands a person has over it.
enum class Command { Read, Program, OpenArchive, Leggi, Salva, Cancella, Calendar, TabStrip, Fine, CloseBox };

// What a command does with what is pending.
enum class Expect {
    Refused,  // words, nothing sent or stored, the panel as it was
    Kept,     // the command ran, the panel as it was
    Closed,   // the panel closed, the duplicate-Ident mode ended, the command ran
    Answered, // the command was the notice's own answer (the archive opens to resolve the duplicate)
};

// What the panel shows in each state.
int16_t WarnOf(State s)
{
    switch (s) {
    case State::SaveQuestion:
    case State::OverwriteQuestion:
        return archive::kWarnSaveRead;
    case State::CopyQuestion:
        return archive::kWarnLoadCopy;
    case State::DuplicateNotice:
        return archive::kWarnDuplicate;
    case State::ErrorNotice:
        return archive::kWarnNotice;
    }
    return archive::kWarnNone;
}

struct Case {
    const char *name;
    State state;
    Command command;
    Expect expect;
};

struct Scene : MainBoardRig {
    QByteArray otherSet;  // the other board's stored set (its own code inside)
    int16_t pending = 0;
    QString pendingText;

    FormDBMSH *archive() const { return w ? w->archiveWindow() : nullptr; }

    bool begin()
    {
        if (!start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                    QStringLiteral("4711"), QStringLiteral("--ident"), kIdent})
            || !openProgrammazione())
            return false;
        // The other board's set: the defaults with a value changed, carrying
        // the other board's own code and Ident.
        ParGPRS &p = rig.st.par.ParamSet;
        const ParGPRS before = p;
        p.ASTO = uint8_t(p.ASTO + 5);
        p.PeriphCode = 120;
        p.IdentBytes = {0x00, 0x00, 0x00, 0xA1};
        params::BuildParamBlob(rig.st);
        otherSet = rig.st.rec.ParamText;
        p = before;
        return store(kOtherCode, kOtherIdent, otherSet);
    }

    bool store(const QString &code, const QString &ident, const QByteArray &blob) const
    {
        ArchiveState other;
        other.DbPathOverride = path;
        return SaveParamRow(other, code, ident, "3.10", blob).ok();
    }

    // The board's own row taken out of the archive, as another program would.
    void removeOwnRow() const
    {
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("remover"));
            d.setDatabaseName(path);
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.prepare(QStringLiteral("DELETE FROM tabParam WHERE Codice = ?")));
            q.addBindValue(kCode);
            ASSERT_TRUE(q.exec());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("remover"));
    }

    Rows rows() const
    {
        ArchiveState look;
        look.DbPathOverride = path;
        OpenArchive(look, ArchiveOpen::ReadOnly);
        ListArchive(look, ArchiveTable::Param);
        Rows out;
        for (const ArchiveRow &r : look.DbRs)
            out.push_back({r.Codice, r.Ident.toUpper(), r.Dati});
        ReleaseArchive(look);
        std::sort(out.begin(), out.end(), [](const Row &a, const Row &b) { return a.code < b.code; });
        return out;
    }

    bool readBoard()
    {
        click(w->cmdREAD);
        return rig.runUntil([&] { return rig.idle() && w->cmdREAD->isEnabled(); }, 3000);
    }

    FormDBMSH *openArchiveWindow()
    {
        click(w->qxRdWrFile);
        if (FormDBMSH *a = archive()) {
            a->Timer1_Timer();
            return a;
        }
        return nullptr;
    }

    static int rowOf(FormDBMSH *a, const QString &code)
    {
        for (int r = 1; r <= a->dataRows(); ++r)
            if (a->cell(r, 2) == code)
                return r;
        return 0;
    }

    void closeArchiveWindow()
    {
        if (FormDBMSH *a = archive())
            click(a->Command1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The state of the row made pending, through the windows.
    void reach(State s)
    {
        switch (s) {
        case State::SaveQuestion:
            ASSERT_TRUE(readBoard());
            break;
        case State::OverwriteQuestion:
            ASSERT_TRUE(store(kCode, kIdent, otherSet));
            ASSERT_TRUE(readBoard());
            ASSERT_TRUE(w->labelWarn->text().contains(QStringLiteral("SOVRASCRIVERE")));
            break;
        case State::CopyQuestion: {
            ASSERT_TRUE(readBoard());
            click(w->cmdResponse[2]);  // "No"
            FormDBMSH *a = openArchiveWindow();
            ASSERT_NE(a, nullptr);
            a->clickRow(rowOf(a, kOtherCode));
            click(a->cmdReadDB);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(archive(), nullptr);
            ASSERT_EQ(rig.st.par.ParamSet.PeriphCode, 120u) << "the stored set's own code is shown";
            break;
        }
        case State::DuplicateNotice:
            ASSERT_TRUE(store(kOldCode, kIdent, otherSet));
            ASSERT_TRUE(readBoard());
            click(w->cmdResponse[0]);  // "Sì": the Ident is held by 000999
            ASSERT_TRUE(rig.st.arc.Panel.IdentDuplicato);
            break;
        case State::ErrorNotice:
            makeReadOnly();
            ASSERT_TRUE(readBoard());
            // The file is writable again: what follows may store.
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            break;
        }
        ASSERT_EQ(rig.st.arc.Panel.WarnQuestion, WarnOf(s)) << w->labelWarn->text().toStdString();
        ASSERT_FALSE(w->frameWARN->isHidden());
        pending = rig.st.arc.Panel.WarnQuestion;
        pendingText = w->labelWarn->text();
    }

    // The command, as a person gives it.
    void run(Command c)
    {
        switch (c) {
        case Command::Read:
            ASSERT_TRUE(readBoard());
            break;
        case Command::Program:
            click(w->cmdPROG);
            if (rig.st.ex.ExchangeState != params::ExState::Idle) {
                ASSERT_TRUE(rig.runUntil([&] { return rig.idle() && w->cmdREAD->isEnabled(); }, 6000));
            }
            break;
        case Command::OpenArchive:
            openArchiveWindow();
            break;
        case Command::Leggi:
            if (FormDBMSH *a = openArchiveWindow()) {
                a->clickRow(rowOf(a, kOtherCode));
                click(a->cmdReadDB);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            break;
        case Command::Salva:
            if (FormDBMSH *a = openArchiveWindow()) {
                if (a->cmdSavePar->isEnabled()) {
                    a->clickRow(rowOf(a, kOtherCode));
                    click(a->cmdSavePar);
                    if (!a->frameWARN->isHidden())
                        click(a->cmdYesNo[0]);  // "Sì", overwrite
                }
            }
            break;
        case Command::Cancella:
            if (FormDBMSH *a = openArchiveWindow()) {
                // In the deletion mode, the old row it was opened for.
                a->clickRow(rowOf(a, rig.st.arc.Panel.IdentDuplicato ? kOldCode : kOtherCode));
                click(a->cmdClear);
                if (!a->frameWARN->isHidden())
                    click(a->cmdYesNo[0]);  // "Sì", delete
            }
            break;
        case Command::Calendar: {
            clickTab(6);
            auto *plants = qobject_cast<PlantsPage *>(w->pages[5]);
            ASSERT_NE(plants, nullptr);
            click(plants->cmdFASCE);
            auto *cal = main->workArea()->findChild<FormFASCE *>();
            ASSERT_NE(cal, nullptr) << "the calendar opens";
            click(cal->qxButtons_close);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            break;
        }
        case Command::TabStrip:
            clickTab(2);
            ASSERT_EQ(w->currentTabIndex(), 2);
            break;
        case Command::Fine:
        case Command::CloseBox:
            if (c == Command::Fine)
                click(w->qxButtons_close);
            else
                qobject_cast<QMdiSubWindow *>(w->parentWidget())->close();
            for (int i = 0; i < 3; ++i)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(rig.st.shell.FormAperti.ProgGPRS);
            ASSERT_TRUE(rig.runUntil([&] { return main->qxButtons(FormContainer::Programmazione)->isEnabled(); },
                                     20));
            ASSERT_TRUE(openProgrammazione());
            break;
        }
    }
};

class PanelPendingCommands : public ::testing::TestWithParam<Case> {};

TEST_P(PanelPendingCommands, RefuseCloseOrDoWhatThePersonChose)
{
    const Case &c = GetParam();
    testsupport::QuietMessageBoxes quiet;
    Scene s;
    ASSERT_TRUE(s.begin());
    s.reach(c.state);
    if (HasFatalFailure())
        return;
    if (c.command == Command::Read && s.pending == archive::kWarnSaveRead) {
        // The archive changed meanwhile: the new read's question says what
        // it holds now, so the old question is told apart from the new one.
        const Rows now = s.rows();
        if (std::none_of(now.begin(), now.end(), [](const Row &r) { return r.code == kCode; })) {
            ASSERT_TRUE(s.store(kCode, kIdent, s.otherSet));
        } else {
            s.removeOwnRow();
        }
    }
    const Rows rowsBefore = s.rows();
    const testsupport::BoardRecords boardBefore = testsupport::RecordsOf(s.rig.board.memory());
    const int logBefore = int(s.rig.boardLog().size());

    s.run(c.command);
    if (HasFatalFailure())
        return;
    auto &st = s.rig.st;
    const Rows rowsAfter = s.rows();
    const QStringList writes = s.rig.writesReceived(logBefore);
    FormDBMSH *a = s.archive();

    switch (c.expect) {
    case Expect::Refused: {
        const QString said = a ? a->labelWarn->text() : s.label();
        EXPECT_TRUE(said.startsWith(kAnswerFirst)) << said.toStdString();
        EXPECT_TRUE(writes.isEmpty()) << writes.join(' ').toStdString();
        EXPECT_EQ(rowsAfter, rowsBefore);
        EXPECT_EQ(st.arc.Panel.WarnQuestion, s.pending);
        EXPECT_EQ(s.w->labelWarn->text(), s.pendingText);
        break;
    }
    case Expect::Kept:
        EXPECT_EQ(st.arc.Panel.WarnQuestion, s.pending);
        EXPECT_EQ(s.w->labelWarn->text(), s.pendingText);
        EXPECT_FALSE(s.w->frameWARN->isHidden());
        EXPECT_TRUE(writes.isEmpty()) << writes.join(' ').toStdString();
        if (c.command == Command::Cancella) {
            // The row chosen, and only it, is gone.
            Rows expected = rowsBefore;
            std::erase_if(expected, [](const Row &r) { return r.code == kOtherCode; });
            EXPECT_EQ(rowsAfter, expected);
        } else {
            EXPECT_EQ(rowsAfter, rowsBefore);
        }
        break;
    case Expect::Answered:
        // The archive window in the deletion mode; a deletion there waits
        // for the new set's "Salva".
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(st.arc.Panel.WarnQuestion, archive::kWarnNone);
        EXPECT_TRUE(s.w->frameWARN->isHidden());
        EXPECT_TRUE(st.arc.Panel.IdentDuplicato);
        EXPECT_EQ(a->labelCodeRif->text(), c.command == Command::Cancella ? QStringLiteral("Periferica di riferimento")
                                                                          : QStringLiteral("Nuova periferica"));
        EXPECT_EQ(rowsAfter, rowsBefore);
        EXPECT_TRUE(writes.isEmpty());
        break;
    case Expect::Closed:
        EXPECT_FALSE(st.arc.Panel.IdentDuplicato) << "the duplicate-Ident mode ended";
        EXPECT_FALSE(st.arc.Panel.WarnQuestion == s.pending && s.w->labelWarn->text() == s.pendingText
                     && !s.w->frameWARN->isHidden())
            << "the old panel is closed";
        if (c.command == Command::Read) {
            // The new read's own question, as after any read.
            EXPECT_EQ(st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
            const bool stored = std::any_of(rowsBefore.begin(), rowsBefore.end(),
                                            [](const Row &r) { return r.code == kCode; });
            EXPECT_EQ(s.w->labelWarn->text().contains(QStringLiteral("SOVRASCRIVERE")), stored)
                << s.w->labelWarn->text().toStdString();
            EXPECT_EQ(st.arc.Panel.Parametri, st.rec.ParamText) << "the set of the new read";
            EXPECT_EQ(rowsAfter, rowsBefore);
        } else if (c.command == Command::Program) {
            EXPECT_TRUE(s.label().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << s.label().toStdString();
            // The copy after the run: the board's own row, nothing else changed.
            Rows others = rowsAfter;
            std::erase_if(others, [](const Row &r) { return r.code == kCode; });
            Rows othersBefore = rowsBefore;
            std::erase_if(othersBefore, [](const Row &r) { return r.code == kCode; });
            EXPECT_EQ(others, othersBefore);
        } else if (c.command == Command::Fine || c.command == Command::CloseBox) {
            EXPECT_EQ(st.arc.Panel.WarnQuestion, archive::kWarnNone);
            EXPECT_TRUE(s.w->frameWARN->isHidden());
            EXPECT_EQ(rowsAfter, rowsBefore);
            // The archive opens as browsing, not in the deletion mode.
            FormDBMSH *b = s.openArchiveWindow();
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->labelIdentSel->text(), QStringLiteral("Periferica selezionata"));
        } else if (c.command == Command::Leggi) {
            // The stored set of another board asks the copy question.
            EXPECT_EQ(st.arc.Panel.WarnQuestion, archive::kWarnLoadCopy);
            EXPECT_EQ(rowsAfter, rowsBefore);
        } else {
            EXPECT_EQ(st.arc.Panel.WarnQuestion, archive::kWarnNone);
            EXPECT_TRUE(s.w->frameWARN->isHidden());
            // Then the archive window does what was chosen there: the other
            // board's row deleted, or given the editor's set over its own.
            Rows expected = rowsBefore;
            for (Row &r : expected)
                if (r.code == kOtherCode && c.command == Command::Salva)
                    r.blob = st.rec.ParamText;
            if (c.command == Command::Cancella)
                std::erase_if(expected, [](const Row &r) { return r.code == kOtherCode; });
            EXPECT_EQ(rowsAfter, expected);
        }
        break;
    }
    // The board keeps its own code and Ident whatever was shown or loaded.
    testsupport::BoardRecords board = testsupport::RecordsOf(s.rig.board.memory());
    board.remove("TIME");  // the board's clock
    testsupport::BoardRecords boardWas = boardBefore;
    boardWas.remove("TIME");
    EXPECT_EQ(board.value("PCD3"), boardBefore.value("PCD3"));
    EXPECT_EQ(board.value("IDNR"), boardBefore.value("IDNR"));
    if (c.expect != Expect::Closed || c.command != Command::Program) {
        EXPECT_EQ(board, boardWas) << "nothing reached the board";
    }
    // No row holds the board's Ident under another code, except the old row
    // the duplicate notice is about; the other board's row keeps its set
    // unless it was chosen for Salva or Cancella.
    for (const Row &r : rowsAfter) {
        if (r.ident == kIdent && r.code != kOldCode) {
            EXPECT_EQ(r.code, kCode);
        }
        if (r.code == kOtherCode) {
            EXPECT_EQ(r.ident, kOtherIdent);
            if (c.command != Command::Salva) {
                EXPECT_EQ(r.blob, s.otherSet);
            }
        }
    }
    s.closeArchiveWindow();
}

constexpr State kStates[] = {State::SaveQuestion, State::OverwriteQuestion, State::CopyQuestion,
                             State::DuplicateNotice, State::ErrorNotice};
constexpr Command kCommands[] = {Command::Read,     Command::Program,  Command::OpenArchive, Command::Leggi,
                                 Command::Salva,    Command::Cancella, Command::Calendar,    Command::TabStrip,
                                 Command::Fine,     Command::CloseBox};
const char *const kStateNames[] = {"save_question", "overwrite_question", "copy_question", "duplicate_notice",
                                   "error_notice"};
const char *const kCommandNames[] = {"READ",     "PROGRAM",  "Apri_Archivio", "Leggi", "Salva",
                                     "Cancella", "calendar", "tab_strip",     "Fine",  "close_box"};

// The rule, cell by cell.
Expect Expected(State s, Command c)
{
    const bool question = s != State::ErrorNotice;  // the duplicate notice asks "Ok"/"Annulla"
    switch (c) {
    case Command::Read:
    case Command::Fine:
    case Command::CloseBox:
        return Expect::Closed;
    case Command::Program:
        // The run archives the set it programs: the question about the set
        // as read closes with it.
        return s == State::CopyQuestion || s == State::DuplicateNotice ? Expect::Refused : Expect::Closed;
    case Command::OpenArchive:
        return s == State::DuplicateNotice ? Expect::Answered : question ? Expect::Kept : Expect::Closed;
    case Command::Leggi:
        if (s == State::DuplicateNotice || !question)
            return Expect::Closed;  // the archive opened as the notice's answer; the load ends the mode
        return Expect::Refused;
    case Command::Salva:
        if (s == State::DuplicateNotice)
            return Expect::Answered;  // "Salva" waits for the old row's deletion there
        return question ? Expect::Refused : Expect::Closed;
    case Command::Cancella:
        if (s == State::DuplicateNotice)
            return Expect::Answered;  // the deletion waits for "Salva"
        return question ? Expect::Kept : Expect::Closed;
    case Command::Calendar:
    case Command::TabStrip:
        return Expect::Kept;
    }
    return Expect::Kept;
}

std::vector<Case> Cells()
{
    static std::vector<std::string> names;
    std::vector<Case> out;
    names.reserve(std::size(kStates) * std::size(kCommands));
    for (State s : kStates)
        for (Command c : kCommands) {
            names.push_back(std::string(kStateNames[int(s)]) + "_x_" + kCommandNames[int(c)]);
            out.push_back({names.back().c_str(), s, c, Expected(s, c)});
        }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cells, PanelPendingCommands, ::testing::ValuesIn(Cells()), testsupport::CaseName());

}  // namespace
