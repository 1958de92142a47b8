// A set that a read left incomplete (a record missing, a block missing, a
// reply cut half way) is the defaults with a part of the board's values: it
// is no board's set. The archive window's "Salva" refuses it, whatever row it
// would write (a row the person chose, the reference board's own row, a new
// row), with words that say the read did not end and what to do, and the
// archive file stays byte for byte. A complete read, a stored set loaded
// whole and a new opening of the parameter window make the set a whole one
// again; a read that fails before the board answers does not. PROGRAM
// refuses the set as well, so the copy after a run never stores it.
#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "ArchiveWindowRig.h"
#include "MainBoardRig.h"
#include "archive/ParamArchiving.h"

using archivetest::ArchiveWindowRig;
using archivetest::OtherProgram;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCode = QStringLiteral("004711");
const QString kOtherCode = QStringLiteral("000777");
const QString kRefused = QStringLiteral("Funzione non ammessa: la lettura della periferica non è terminata.") + kCrLf
                         + QStringLiteral("I parametri mostrati sono incompleti e non vengono salvati.") + kCrLf
                         + QStringLiteral("Rileggere la periferica, poi cliccare su <Salva>.");

QStringList boardArgs(const QString &fault = {})
{
    QStringList a{QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                  QStringLiteral("4711"), QStringLiteral("--ident"), QStringLiteral("0A1B2C3D")};
    if (!fault.isEmpty())
        a << QStringLiteral("--fault") << fault;
    return a;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The main window over board 004711 / 0A1B2C3D, the parameter window open.
struct Scene : testsupport::MainBoardRig {
    bool begin()
    {
        if (!start(boardArgs()))
            return false;
        // The board connected at start: a new parameter window's reference board.
        rig.st.par.CodiceCorrente = 4711;
        rig.st.par.IdentText = QStringLiteral("0A1B2C3D");
        return openProgrammazione();
    }

    // READ pressed; true once it has ended and the commands are back.
    bool readToItsEnd()
    {
        click(w->cmdREAD);
        return rig.runUntil([&] { return rig.idle() && w->cmdREAD->isEnabled(); }, 5000);
    }
    // A complete read, its question answered: "Sì" stores the board's row.
    bool readWhole(bool store)
    {
        if (!readToItsEnd() || rig.st.arc.Panel.WarnQuestion != archive::kWarnSaveRead)
            return false;
        click(w->cmdResponse[store ? 0 : 2]);
        return rig.st.arc.Panel.WarnQuestion == 0;
    }
    // The same board with a fault (the cable stays where it is).
    bool readWithFault(const QString &fault, const QString &outcome)
    {
        if (!rig.start(boardArgs(fault)) || !readToItsEnd())
            return false;
        EXPECT_TRUE(label().startsWith(outcome)) << label().toStdString();
        return label().startsWith(outcome);
    }
};

struct Fault {
    const char *name;
    const char *fault;
    const char *outcome;
};

const Fault kFaults[] = {
    {"RecordMissing", "missing-record=GPap", "LETTURA INCOMPLETA!"},
    {"BlockMissing", "missing-block=3", "LETTURA FALLITA!"},
    {"ReplyCut", "cut-block=2", "LETTURA FALLITA!"},
};

enum class Target {
    ChosenRow,     // the person clicks another board's row
    ReferenceRow,  // the board's own row, found by the window at its opening
    NoRow,         // no row of the board: the person types its code
};

struct SaveCase {
    std::string name;
    Fault fault;
    Target target;
};

class IncompleteSet : public ::testing::TestWithParam<SaveCase> {};

TEST_P(IncompleteSet, SalvaRefusesItAndTheFileStaysByteForByte)
{
    const SaveCase c = GetParam();
    Scene s;
    ASSERT_TRUE(s.begin());
    // The board read whole first; its row stored, except where it has none.
    ASSERT_TRUE(s.readWhole(c.target != Target::NoRow));
    OtherProgram(s.path).insert({0, "000777", "0000ABCD"});
    ASSERT_TRUE(s.readWithFault(QString::fromLatin1(c.fault.fault), QString::fromLatin1(c.fault.outcome)));
    // PROGRAM refuses the set too, so no run copies it into the archive.
    const QByteArray atRead = fileBytes(s.path);
    s.click(s.w->cmdPROG);
    EXPECT_TRUE(s.label().startsWith(QStringLiteral("PER POTER INVIARE NUOVI PARAMETRI"))) << s.label().toStdString();
    for (int i = 0; i < 20; ++i)
        s.rig.tick();
    EXPECT_TRUE(fileBytes(s.path) == atRead);

    FormDBMSH *a = s.openArchive();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->dataRows(), c.target == Target::NoRow ? 1 : 2);
    switch (c.target) {
    case Target::ChosenRow:
        ArchiveWindowRig::clickRow(*a, ArchiveWindowRig::rowOf(*a, kOtherCode));
        ASSERT_EQ(a->txtCode->text(), kOtherCode);
        break;
    case Target::ReferenceRow:
        ASSERT_EQ(a->txtCode->text(), kCode) << "the board's row found at the opening";
        break;
    case Target::NoRow:
        QTest::keyClicks(a->txtCode, kCode);
        ASSERT_EQ(a->txtCode->text(), kCode);
        break;
    }
    const QByteArray before = fileBytes(s.path);
    ASSERT_FALSE(before.isEmpty());

    s.click(a->cmdSavePar);
    // Where the window would ask before overwriting a row, the person says yes.
    if (a->frameWARN->isVisible())
        s.click(a->cmdYesNo[0]);

    EXPECT_EQ(a->labelWarn->text(), kRefused);
    EXPECT_FALSE(a->frameWARN->isVisible()) << "refused at once, no question first";
    EXPECT_TRUE(fileBytes(s.path) == before) << "the archive file changed";
    EXPECT_EQ(a->dataRows(), c.target == Target::NoRow ? 1 : 2);
}

std::vector<SaveCase> saveCases()
{
    std::vector<SaveCase> out;
    static const char *const kTargets[] = {"ChosenRow", "ReferenceRow", "NoRow"};
    for (const Fault &f : kFaults)
        for (Target t : {Target::ChosenRow, Target::ReferenceRow, Target::NoRow})
            out.push_back({std::string(f.name) + kTargets[int(t)], f, t});
    return out;
}

INSTANTIATE_TEST_SUITE_P(FaultsByRow, IncompleteSet, ::testing::ValuesIn(saveCases()), testsupport::CaseName{});

// What ends the incomplete set, and what does not: after each, "Salva" on
// the board's own row either stores the set shown or refuses as above.
enum class Then {
    ReadWhole,          // the board read again, whole
    StoredSetLoaded,    // the board's stored set loaded from the archive
    NewWindow,          // the parameter window closed and opened again
    ReadNoAnswer,       // READ again with the cable loose: no board answers
};

struct AfterCase {
    const char *name;
    Then then;
    bool stores;
};

class AfterIncompleteRead : public ::testing::TestWithParam<AfterCase> {};

TEST_P(AfterIncompleteRead, SalvaStoresOnlyAWholeSet)
{
    const AfterCase c = GetParam();
    Scene s;
    ASSERT_TRUE(s.begin());
    ASSERT_TRUE(s.readWhole(true));
    ASSERT_TRUE(s.readWithFault(QStringLiteral("missing-block=3"), QStringLiteral("LETTURA FALLITA!")));

    switch (c.then) {
    case Then::ReadWhole:
        ASSERT_TRUE(s.rig.start(boardArgs()));
        ASSERT_TRUE(s.readWhole(false));
        break;
    case Then::StoredSetLoaded: {
        FormDBMSH *a = s.openArchive();
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->txtCode->text(), kCode);
        s.click(a->cmdReadDB);
        ASSERT_TRUE(s.w->isEnabled()) << "the archive window closed with the set loaded";
        ASSERT_EQ(s.rig.st.arc.Panel.WarnQuestion, 0) << s.rig.st.arc.Panel.WarnQuestion;
        break;
    }
    case Then::NewWindow:
        s.click(s.w->qxButtons_close);
        ASSERT_TRUE(s.openProgrammazione());
        break;
    case Then::ReadNoAnswer:
        ASSERT_TRUE(s.rig.start(boardArgs(QStringLiteral("silence"))));
        ASSERT_TRUE(s.readToItsEnd());
        ASSERT_TRUE(s.label().startsWith(QStringLiteral("COLLEGAMENTO FALLITO!"))) << s.label().toStdString();
        break;
    }

    FormDBMSH *a = s.openArchive();
    ASSERT_NE(a, nullptr);
    if (a->txtCode->text().isEmpty())
        QTest::keyClicks(a->txtCode, kCode);  // the new window's reference board has no row
    const QByteArray before = fileBytes(s.path);
    s.click(a->cmdSavePar);
    if (a->frameWARN->isVisible())
        s.click(a->cmdYesNo[0]);
    if (c.stores) {
        EXPECT_TRUE(a->labelWarn->text().startsWith(QStringLiteral("SALVATAGGIO PARAMETRI PERIFERICA")))
            << a->labelWarn->text().toStdString();
        EXPECT_FALSE(fileBytes(s.path) == before);
    } else {
        EXPECT_EQ(a->labelWarn->text(), kRefused);
        EXPECT_TRUE(fileBytes(s.path) == before);
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, AfterIncompleteRead,
                         ::testing::Values(AfterCase{"ReadWhole", Then::ReadWhole, true},
                                           AfterCase{"StoredSetLoaded", Then::StoredSetLoaded, true},
                                           AfterCase{"NewWindow", Then::NewWindow, true},
                                           AfterCase{"ReadNoAnswer", Then::ReadNoAnswer, false}),
                         testsupport::CaseName{});

}  // namespace
