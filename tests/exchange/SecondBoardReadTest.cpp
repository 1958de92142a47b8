// One board after another in the same parameter window, as at a bench with
// several boards on one cable: whatever the window held first (another
// board's set, a GSM-ID2 board's reduced calendar, a stored set loaded, an
// edit), the next board's read gives exactly what a fresh window's read of
// it gives; an unedited PROGRAM archives that board's own calendar, one band
// edited reaches the board as those four bytes alone, and the archive
// window's "Salva" stores the board's read plus the edit.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <map>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "MainBoardRig.h"
#include "Memory.h"
#include "ParamSetDiff.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"
#include "controls/QxButton.h"
#include "editor/FormFASCE.h"
#include "editor/pages/GeneralPage.h"

using testsupport::BoardRecords;
using testsupport::DifferingFields;
using testsupport::MainBoardRig;

namespace {

const char *const kBoards[] = {"GSM-ID2", "GSM 3.0x", "GPRS 3.10", "LAN", "GPRS 3.10 MAX", "GPRS 4.20"};

enum class First { BoardMax, BoardDefault, BoardId2, StoredSetLoaded, EditMade };

struct Row {
    std::string name;
    First first;
    QString second;  // the board the cable goes to
};

std::vector<Row> Rows()
{
    const std::pair<const char *, First> firsts[] = {{"AfterMax", First::BoardMax},
                                                     {"AfterDefault", First::BoardDefault},
                                                     {"AfterGsmId2", First::BoardId2},
                                                     {"AfterStoredSet", First::StoredSetLoaded},
                                                     {"AfterEdit", First::EditMade}};
    std::vector<Row> out;
    for (const auto &f : firsts)
        for (const char *b : kBoards)
            out.push_back({std::string(f.first) + "_then_" + b, f.second, QString::fromLatin1(b)});
    return out;
}

// READ, to its end; the archive question, when asked, answered "No".
bool ReadBoard(MainBoardRig &m)
{
    MainBoardRig::click(m.w->cmdREAD);
    if (!m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 3000) || !m.rig.st.ex.EsitoOk)
        return false;
    if (m.rig.st.arc.Panel.WarnQuestion == archive::kWarnSaveRead)
        MainBoardRig::click(m.w->cmdResponse[2]);
    return m.rig.st.arc.Panel.WarnQuestion == archive::kWarnNone;
}

struct ReadSets {
    ParGPRS set;
    ParGPRS asRead;
};

// What a window opened afresh reads of the board of `profile`.
const ReadSets &FreshRead(const QString &profile)
{
    static std::map<QString, ReadSets> done;
    auto it = done.find(profile);
    if (it != done.end())
        return it->second;
    MainBoardRig f;
    ReadSets r;
    EXPECT_TRUE(f.open(profile) && ReadBoard(f)) << "fresh read of " << profile.toStdString();
    r.set = f.rig.st.par.ParamSet;
    r.asRead = f.rig.st.par.ParamSetRead;
    return done.emplace(profile, r).first->second;
}

BoardRecords RecordsOfBlob(const QByteArray &blob)
{
    simboard::Memory m;
    QString error;
    EXPECT_TRUE(simboard::Memory::fromBlob(blob, m, error)) << error.toStdString();
    return testsupport::RecordsOf(m);
}

// The byte positions outside `band` at which two records differ.
QList<int> DifferingOutside(const QByteArray &a, const QByteArray &b, const QList<int> &band)
{
    QList<int> out;
    for (int i = 0; i < std::max(a.size(), b.size()); ++i)
        if ((i >= a.size() || i >= b.size() || a[i] != b[i]) && !band.contains(i))
            out << i;
    return out;
}

int RowOf(FormDBMSH *a, const QString &code)
{
    for (int r = 1; r <= a->dataRows(); ++r)
        if (a->cell(r, 2) == code)
            return r;
    return 0;
}

// The board's set stored ("Sì" to the question after its read), then its
// row loaded back from the archive window.
void StoreAndLoad(MainBoardRig &m)
{
    MainBoardRig::click(m.w->cmdREAD);
    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 3000));
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    MainBoardRig::click(m.w->cmdResponse[0]);  // "Sì"
    const QString code = m.w->txtCodeLista->text();
    FormDBMSH *a = m.openArchive();
    ASSERT_NE(a, nullptr);
    a->clickRow(RowOf(a, code));
    MainBoardRig::click(a->cmdReadDB);
    ASSERT_FALSE(m.rig.st.shell.FormAperti.DBMSH) << a->labelWarn->text().toStdString();
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone);
}

// A new APN typed over the one read and left with Tab.
void TypeApn(MainBoardRig &m)
{
    m.clickTab(1);
    QLineEdit *apn = m.w->generalPage()->tbAPN;
    QTest::mouseClick(apn, Qt::LeftButton, Qt::NoModifier, apn->rect().center());
    QTest::keyClick(apn, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(apn, QStringLiteral("apn.altra.example"));
    QTest::keyClick(apn, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

// The calendar opened from tab 6: plant 3's page ("3"), Sunday's first band
// set to 6:00 - 7:00, "Chiudi".
void EditPlant3Sunday(MainBoardRig &m)
{
    m.clickTab(6);
    auto *button = m.w->findChild<qxButtons_H *>(QStringLiteral("cmdFASCE"));
    ASSERT_NE(button, nullptr);
    MainBoardRig::click(button);
    FormFASCE *cal = m.main->findChild<FormFASCE *>();
    ASSERT_NE(cal, nullptr);
    MainBoardRig::click(cal->cmdImp[2]);
    cal->DTPickDa[0]->setTime(QTime(6, 0));
    emit cal->DTPickDa[0]->editingFinished();
    cal->DTPickA[0]->setTime(QTime(7, 0));
    emit cal->DTPickA[0]->editingFinished();
    MainBoardRig::click(cal->qxButtons_close);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(m.rig.st.shell.FormAperti.FASCE);
}

// Plant 3's Sunday band 1 in the CALD record: 8 header bytes, two blocks
// of 141, the repeat byte.
const QList<int> kBandBytes = {8 + 2 * 141 + 1, 8 + 2 * 141 + 2, 8 + 2 * 141 + 3, 8 + 2 * 141 + 4};

class SecondBoardRead : public ::testing::TestWithParam<Row> {};

TEST_P(SecondBoardRead, IsThatBoardsOwnSetWhateverCameBefore)
{
    const Row &row = GetParam();
    const ReadSets &fresh = FreshRead(row.second);
    if (::testing::Test::HasFailure())
        return;

    MainBoardRig m;
    const testsupport::QuietMessageBoxes quiet;
    switch (row.first) {
    case First::BoardMax:
        ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10 MAX")) && ReadBoard(m)) << m.label().toStdString();
        break;
    case First::BoardDefault:
        ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")) && ReadBoard(m)) << m.label().toStdString();
        break;
    case First::BoardId2:
        ASSERT_TRUE(m.open(QStringLiteral("GSM-ID2")) && ReadBoard(m)) << m.label().toStdString();
        break;
    case First::StoredSetLoaded:
        ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10 MAX")));
        StoreAndLoad(m);
        break;
    case First::EditMade:
        ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10 MAX")) && ReadBoard(m)) << m.label().toStdString();
        TypeApn(m);
        break;
    }
    if (::testing::Test::HasFatalFailure())
        return;

    // The cable to the second board; READ in the same window.
    ASSERT_TRUE(m.rig.start({QStringLiteral("--profile"), row.second}));
    ASSERT_TRUE(ReadBoard(m)) << m.label().toStdString();
    const ParamState &par = m.rig.st.par;
    EXPECT_TRUE(par.ParamSet == fresh.set) << DifferingFields(par.ParamSet, fresh.set).join(' ').toStdString();
    EXPECT_TRUE(par.ParamSetRead == fresh.asRead)
        << DifferingFields(par.ParamSetRead, fresh.asRead).join(' ').toStdString();

    const BoardRecords before = testsupport::RecordsOf(m.rig.board.memory());
    const QString code = m.w->txtCodeLista->text();
    const QString ident = m.w->txtIDLista->text();
    if (row.second == QLatin1String("GSM-ID2")) {
        // Told as such, and never programmed from here.
        MainBoardRig::click(m.w->cmdPROG);
        EXPECT_TRUE(m.label().startsWith(QStringLiteral("PERIFERICA DI TIPO GSM-ID2"))) << m.label().toStdString();
        EXPECT_TRUE(m.rig.writesReceived().isEmpty());
        return;
    }

    // PROGRAM with no edit: the run's archive copy holds the board's own calendar.
    ASSERT_TRUE(m.program()) << m.label().toStdString();
    ASSERT_TRUE(m.rig.st.ex.EsitoOk) << m.label().toStdString();
    EXPECT_EQ(testsupport::RecordsOf(m.rig.board.memory()).value("CALD").toHex(' ').toStdString(),
              before.value("CALD").toHex(' ').toStdString());
    QByteArray copy;
    ASSERT_TRUE(m.storedRow(code, ident, copy));
    const BoardRecords asProgrammed = RecordsOfBlob(copy);
    EXPECT_EQ(asProgrammed.value("CALD").toHex(' ').toStdString(), before.value("CALD").toHex(' ').toStdString());

    // One band of plant 3 edited; the archive window's "Salva" of the board's row.
    EditPlant3Sunday(m);
    if (::testing::Test::HasFatalFailure())
        return;
    FormDBMSH *a = m.openArchive();
    ASSERT_NE(a, nullptr);
    a->clickRow(RowOf(a, code));
    MainBoardRig::click(a->cmdSavePar);
    if (a->cmdYesNo[0]->isVisible())
        MainBoardRig::click(a->cmdYesNo[0]);  // "Sì", overwrite
    MainBoardRig::click(a->Command1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QByteArray saved;
    ASSERT_TRUE(m.storedRow(code, ident, saved));
    const BoardRecords savedRecords = RecordsOfBlob(saved);
    for (auto it = asProgrammed.cbegin(); it != asProgrammed.cend(); ++it) {
        if (it.key() != "CALD" && it.key() != "TIME") {
            EXPECT_EQ(savedRecords.value(it.key()).toHex(' ').toStdString(), it.value().toHex(' ').toStdString())
                << it.key().constData();
        }
    }
    EXPECT_EQ(DifferingOutside(savedRecords.value("CALD"), before.value("CALD"), kBandBytes), QList<int>{});
    EXPECT_EQ(savedRecords.value("CALD").mid(kBandBytes[0], 4).toHex(), QByteArray("6801a401"));

    // PROGRAM: the board's calendar changes in that band's bytes alone.
    ASSERT_TRUE(m.program()) << m.label().toStdString();
    ASSERT_TRUE(m.rig.st.ex.EsitoOk) << m.label().toStdString();
    const QByteArray after = testsupport::RecordsOf(m.rig.board.memory()).value("CALD");
    EXPECT_EQ(DifferingOutside(after, before.value("CALD"), kBandBytes), QList<int>{});
    EXPECT_EQ(after.mid(kBandBytes[0], 4).toHex(), QByteArray("6801a401"));  // 360, 420 minutes
}

INSTANTIATE_TEST_SUITE_P(Bench, SecondBoardRead, ::testing::ValuesIn(Rows()), testsupport::CaseName{});

}  // namespace
