// A stored set loaded back is exactly that set, whatever the editor showed
// before: on each board profile, through the main window as a person does
// it. READ, "Sì" (the set is stored); the board then holds another
// profile's calendars, addresses and texts and is read again ("No"); the
// archive window's row is loaded, PROGRAM, READ: the board holds the stored
// set record by record, the calendars byte for byte.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "MainBoardRig.h"
#include "Memory.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormDBMSH.h"
#include "params/ParGPRS.h"

namespace {

struct Profiles {
    const char *name;   // the board read and programmed
    const char *other;  // the profile whose set is shown before the load
};

// The board keeps its identity, version and PIN; everything else both
// profiles carry is the other profile's.
const QList<QByteArray> kOwn = {"VERS", "PCD3", "CHAN", "FWnt", "IDNR", "PINN"};

const QList<QByteArray> kNotKeptByTheBoard = {"GPdn", "GPfw", "JAMM", "ALsm"};

simboard::Memory Mixed(const QString &profile, const QString &other)
{
    simboard::ProfileInfo p, o;
    EXPECT_TRUE(simboard::profileByName(profile, p) && simboard::profileByName(other, o));
    simboard::Memory m = simboard::profileMemory(p.profile);
    const simboard::Memory theirs = simboard::profileMemory(o.profile);
    for (const simboard::Record &r : theirs.records) {
        const simboard::Record *mine = m.find(r.code);
        // Only a record of the same shape: what the board's version carries.
        if (!kOwn.contains(r.code) && mine && mine->first == r.first && mine->count == r.count)
            m.replace(r);
    }
    return m;
}

testsupport::BoardRecords RecordsOfBlob(const QByteArray &blob)
{
    simboard::Memory m;
    QString error;
    EXPECT_TRUE(simboard::Memory::fromBlob(blob, m, error)) << error.toStdString();
    return testsupport::RecordsOf(m);
}

class StoredSetLoad : public ::testing::TestWithParam<Profiles> {};

TEST_P(StoredSetLoad, ProgramsExactlyTheStoredSet)
{
    const QString profile = QString::fromLatin1(GetParam().name);
    const QString other = QString::fromLatin1(GetParam().other);
    testsupport::MainBoardRig m;
    ASSERT_TRUE(m.open(profile));
    FormProgGPRS *w = m.w;

    // The board read and its set stored.
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    m.click(w->cmdResponse[0]);  // "Sì"
    const QString code = w->txtCodeLista->text();
    const QString ident = w->txtIDLista->text();
    QByteArray stored;
    ASSERT_TRUE(m.storedRow(code, ident, stored));
    const testsupport::BoardRecords storedRecords = RecordsOfBlob(stored);
    ASSERT_TRUE(storedRecords.contains("CALD"));

    // The same board now holds another profile's set, and it is read ("No").
    const simboard::Memory mixed = Mixed(profile, other);
    ASSERT_NE(testsupport::RecordsOf(mixed).value("CALD"), storedRecords.value("CALD"));
    ASSERT_TRUE(m.rig.startWithMemory(profile, mixed));
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnSaveRead);
    m.click(w->cmdResponse[2]);  // "No"

    // The stored row loaded from the archive window.
    m.click(w->qxRdWrFile);
    FormDBMSH *a = w->archiveWindow();
    ASSERT_NE(a, nullptr);
    a->Timer1_Timer();
    ASSERT_EQ(a->dataRows(), 1);
    EXPECT_EQ(a->txtIdent->text(), ident) << "the board's row is the one chosen";
    m.click(a->cmdReadDB);
    ASSERT_FALSE(m.rig.st.shell.FormAperti.DBMSH) << a->labelWarn->text().toStdString();
    ASSERT_EQ(m.rig.st.arc.Panel.WarnQuestion, archive::kWarnNone) << w->labelWarn->text().toStdString();
    const ParGPRS loaded = m.rig.st.par.ParamSet;

    // Programmed, then read back: the board holds the stored set.
    ASSERT_TRUE(m.program()) << m.label().toStdString();
    ASSERT_TRUE(m.rig.st.ex.EsitoOk) << m.label().toStdString();
    const testsupport::BoardRecords board = testsupport::RecordsOf(m.rig.board.memory());
    for (auto it = storedRecords.cbegin(); it != storedRecords.cend(); ++it) {
        if (it.key() == "TIME")
            continue;  // the board's clock, set by every run
        // These four do not come back from the simulated board as the tool
        // writes them, whatever was loaded: not what this round trip shows.
        if (kNotKeptByTheBoard.contains(it.key()))
            continue;
        EXPECT_EQ(board.value(it.key()).toHex(' ').toStdString(), it.value().toHex(' ').toStdString())
            << it.key().constData();
    }
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    const ParGPRS &back = m.rig.st.par.ParamSet;
    EXPECT_EQ(back.Fasce, loaded.Fasce);
    EXPECT_EQ(back.Ferie, loaded.Ferie);
    EXPECT_EQ(back.Festivi, loaded.Festivi);
    EXPECT_EQ(back.RipetiFerie, loaded.RipetiFerie);
    EXPECT_EQ(back.GPip, loaded.GPip);
    EXPECT_EQ(back.GPap, loaded.GPap);
    EXPECT_EQ(back.TELc, loaded.TELc);
}

const Profiles kProfiles[] = {
    {"GSM 3.0x", "GPRS 3.10 MAX"},
    {"GPRS 3.10", "GPRS 3.10 MAX"},
    {"LAN", "GPRS 3.10 MAX"},
    {"GPRS 3.10 MAX", "GPRS 3.10"},
    {"GPRS 4.20", "GPRS 3.10 MAX"},
};

INSTANTIATE_TEST_SUITE_P(Boards, StoredSetLoad, ::testing::ValuesIn(kProfiles), testsupport::CaseName());

}  // namespace
