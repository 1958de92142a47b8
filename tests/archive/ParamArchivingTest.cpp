// The parameter window's use of the archive: the question after a read, its
// answers, the save and its failure notices, on a temporary archive.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "archive/ArchiveStore.h"
#include "params/ExchangeStates.h"
#include "archive/ParamArchiving.h"
#include "Printers.h"
#include "TempArchive.h"
#include "AppState.h"

using namespace params;
using namespace archive;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kYes = QStringLiteral("Sì");

// What the window would have shown, in order.
class PanelSpy : public ArchivePanelUi {
public:
    QList<WarnPanel> shown;
    int hidden = 0;
    int archiveOpened = 0;
    // Holds IdentDuplicato as it was at the moment the archive window was requested; a check made
    // after the call could not tell whether the mode was set before or after the opening.
    bool duplicateWhenOpened = false;
    // Not owned. It may stay null, and openArchiveWindow() then records false.
    AppState *st = nullptr;
    void showWarnPanel(const WarnPanel &p) override { shown << p; }
    void hideWarnPanel() override { ++hidden; }
    void openArchiveWindow() override
    {
        ++archiveOpened;
        duplicateWhenOpened = st && st->arc.Panel.IdentDuplicato;
    }
};

// Byte i is i modulo 256. A length of 3073 = 12 * 256 + 1 runs through all values twelve times,
// NUL included, and ends on one more 0; a length of 100 holds only 0 to 99.
QByteArray EveryByte(int length)
{
    QByteArray b(length, '\0');
    for (int i = 0; i < length; ++i)
        b[i] = char(i & 0xFF);
    return b;
}

// Gives each test its own archive and a program state as it stands after a finished read.
// TempArchive is a base class, so its helpers such as rowCount(), storedRow() and makeReadOnly()
// are called directly, and it is destroyed after the st and panel members.
class ParamArchivingTest : public ::testing::Test, protected testsupport::TempArchive {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs without
        // its archive.
        ASSERT_TRUE(createArchive());
        st.arc.DbPathOverride = path;
        panel.st = &st;
        // A complete ID3 read of board 004711 / 0A1B2C3D has just ended.
        st.par.ParamSet.Protocollo = 0;
        // The code is a number here and six-digit text in tbMyCode; 4711 and 004711 name the same
        // board.
        st.par.ParamSet.PeriphCode = 4711;
        st.par.ParamSet.VersioneFw = "3.10";
        st.ex.tbMyCode = QStringLiteral("004711");
        st.ex.tbOmissis = QStringLiteral("0A1B2C3D");
        st.rec.ParamText = EveryByte(3073);
        st.ex.ExchangeState = params::ExState::Idle;
        // All three start switched off, so a test can see whether a failure path switches them on.
        st.ex.Cmd.cmdREAD = st.ex.Cmd.cmdPROG = st.ex.Cmd.qxRdWrFile = false;
    }
    // Runs before the fixture is destroyed, so the connection is released while the temporary
    // archive still exists.
    void TearDown() override { ReleaseArchive(st.arc); }

    AppState st;
    PanelSpy panel;
};

TEST_F(ParamArchivingTest, ANewBoardGetsTheSaveQuestion)
{
    // True means the question is now open: one panel was shown, and WarnQuestion tells
    // cmdResponse() which question a later answer belongs to.
    EXPECT_TRUE(AskArchiveQuestion(st, panel));
    ASSERT_EQ(panel.shown.size(), 1);
    const WarnPanel &p = panel.shown[0];
    EXPECT_EQ(p.text, CRLF + "CODICE: 004711" + CRLF + "IDENT: 0A1B2C3D" + CRLF + CRLF
                          + "VUOI SALVARE NELL'ARCHIVIO LOCALE I" + CRLF + "PARAMETRI APPENA LETTI?");
    // The position in the array is the button index given to cmdResponse(): 0 for "Sì" and 2 for
    // "No", with no text on the middle button.
    EXPECT_EQ(p.captions, (std::array<QString, 3>{kYes, QString(), QStringLiteral("No")}));
    EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnSaveRead);
    EXPECT_FALSE(st.arc.DbConn) << "the lookup releases its connection";
    EXPECT_EQ(rowCount(), 0) << "asking stores nothing";
}

// Only a row of the same code AND Ident makes it an overwrite.
struct StoredCase {
    const char *code;
    const char *ident;
    bool overwrite;
};
// GoogleTest finds this function through the namespace of its argument, so it has to stay in the
// same namespace as StoredCase. It gives failures a readable parameter.
void PrintTo(const StoredCase &c, std::ostream *os)
{
    *os << "Code" << c.code << "_Ident" << c.ident;
}
// The test base comes from the fixture and GetParam() from WithParamInterface, so each stored row
// is tried on a new archive.
class ArchiveQuestionByStoredRow : public ParamArchivingTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(ArchiveQuestionByStoredRow, OverwriteOnlyForTheSameCodeAndIdent)
{
    const StoredCase c = GetParam();
    // The version and data of this row differ from the set just read but play no part in the
    // choice of question.
    ASSERT_TRUE(SaveParamRow(st.arc, c.code, c.ident, "3.05", "OLD").ok());
    ASSERT_TRUE(AskArchiveQuestion(st, panel));
    ASSERT_EQ(panel.shown.size(), 1);
    // Unlike the question for a new board, this text has no line break in front of "CODICE".
    const QString overwrite = QStringLiteral("CODICE: 004711") + CRLF + "IDENT: 0A1B2C3D" + CRLF + CRLF
                              + "SOVRASCRIVERE I PARAMETRI GIA' PRESENTI IN ARCHIVIO CON I NUOVI PARAMETRI APPENA LETTI?";
    if (c.overwrite)
        EXPECT_EQ(panel.shown[0].text, overwrite);
    else
        EXPECT_TRUE(panel.shown[0].text.endsWith("PARAMETRI APPENA LETTI?") && panel.shown[0].text != overwrite)
            << panel.shown[0].text.toStdString();
    EXPECT_EQ(panel.shown[0].captions[0], kYes);
    EXPECT_EQ(panel.shown[0].captions[2], QStringLiteral("No"));
    EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnSaveRead);
}

// In the second row the Ident belongs to another code, and still the plain save question appears.
// That clash is found only when the save is tried.
INSTANTIATE_TEST_SUITE_P(Rows, ArchiveQuestionByStoredRow,
                         ::testing::Values(StoredCase{"004711", "0A1B2C3D", true},
                                           StoredCase{"004712", "0A1B2C3D", false},
                                           StoredCase{"004711", "0A1B2C3E", false}),
                         [](const ::testing::TestParamInfo<StoredCase> &i) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and needs them to differ; the first becomes
                             // Code004711_Ident0A1B2C3D.
                             return std::string("Code") + i.param.code + "_Ident" + i.param.ident;
                         });

TEST_F(ParamArchivingTest, NoQuestionForAnId2SetAnEmptySetOrWhileAnotherQuestionIsOpen)
{
    struct Case {
        const char *what;
        uint8_t protocollo;
        QByteArray text;
        int16_t open;
    };
    // Each case brings one reason to refuse: the protocol, the empty set, or a panel already held
    // by another question.
    const Case cases[] = {
        {"ID2 set", 1, EveryByte(100), 0},
        {"empty ParamText", 0, QByteArray(), 0},
        {"a notice is open", 0, EveryByte(100), kWarnNotice},
        {"the duplicate question is open", 0, EveryByte(100), kWarnDuplicate},
    };
    for (const Case &c : cases) {
        panel.shown.clear();
        st.par.ParamSet.Protocollo = c.protocollo;
        st.rec.ParamText = c.text;
        // The same value is set before the call and expected after it, because a refused question
        // must leave the open one in place.
        st.arc.Panel.WarnQuestion = c.open;
        EXPECT_FALSE(AskArchiveQuestion(st, panel)) << c.what;
        EXPECT_TRUE(panel.shown.isEmpty()) << c.what;
        EXPECT_EQ(st.arc.Panel.WarnQuestion, c.open) << c.what;
    }
}

TEST_F(ParamArchivingTest, YesSavesTheSetByteForByteNoStoresNothing)
{
    ASSERT_TRUE(AskArchiveQuestion(st, panel));
    // "No" is index 2, its place in the captions. It closes the panel just as "Sì" does, but no
    // row is written.
    cmdResponse(st, panel, 2, QStringLiteral("No"));
    EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnNone);
    EXPECT_EQ(panel.hidden, 1);
    EXPECT_EQ(rowCount(), 0);

    ASSERT_TRUE(AskArchiveQuestion(st, panel));
    cmdResponse(st, panel, 0, kYes);
    EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnNone);
    EXPECT_EQ(panel.hidden, 2);
    QByteArray blob;
    ASSERT_TRUE(storedRow("004711", "0A1B2C3D", blob));
    EXPECT_EQ(blob, EveryByte(3073));
    EXPECT_EQ(panel.shown.size(), 2) << "no notice after a good save";

    // A second read of the same board, answered "Sì": the row is replaced.
    st.rec.ParamText = "NEW SET";
    ASSERT_TRUE(AskArchiveQuestion(st, panel));
    EXPECT_TRUE(panel.shown.last().text.contains("SOVRASCRIVERE"));
    cmdResponse(st, panel, 0, kYes);
    ASSERT_TRUE(storedRow("004711", "0A1B2C3D", blob));
    // The new set is much shorter than the 3073 bytes it replaces, so equality also shows that no
    // tail of the old data is left.
    EXPECT_EQ(blob, QByteArray("NEW SET"));
    EXPECT_EQ(rowCount(), 1);
}

// "Sì" stores what the question named, whatever changed in between: the
// identity boxes, the version and ParamText (an archive load, a re-encoding).
TEST_F(ParamArchivingTest, YesStoresTheSetCodeAndIdentTheQuestionNamed)
{
    // Asking takes a copy of the code, Ident, version and set. The lines below change each source
    // afterwards, and the stored row must still carry the copied values.
    ASSERT_TRUE(AskArchiveQuestion(st, panel));
    st.ex.tbMyCode = QStringLiteral("000120");
    st.ex.tbOmissis = QStringLiteral("000000A1");
    st.par.ParamSet.PeriphCode = 120;
    st.par.ParamSet.VersioneFw = "9.99";
    st.rec.ParamText = "ANOTHER BOARD'S SET";
    cmdResponse(st, panel, 0, kYes);
    // A single row in the whole table means that nothing was stored under 000120 either.
    EXPECT_EQ(rowCount(), 1);
    QByteArray blob, version;
    ASSERT_TRUE(storedRow("004711", "0A1B2C3D", blob, &version));
    EXPECT_EQ(blob, EveryByte(3073));
    EXPECT_EQ(version, QByteArray("3.10"));
    EXPECT_FALSE(st.arc.Panel.IdentDuplicato);
}

// "Sì" on a question whose set is empty stores nothing and says nothing:
// there is no set to keep, and no failure to tell.
TEST_F(ParamArchivingTest, YesOnAnEmptySetStoresNothing)
{
    // The question is opened through ShowWarn() and not AskArchiveQuestion(), so Panel.Parametri
    // is empty while ParamText still holds 3073 bytes. "Sì" must work from the panel's copy and
    // not fall back on the current set.
    ASSERT_TRUE(ShowWarn(st, panel, ArchiveQuestionPanel("004711", "0A1B2C3D", false)));
    ASSERT_TRUE(st.arc.Panel.Parametri.isEmpty());
    cmdResponse(st, panel, 0, kYes);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(panel.shown.size(), 1) << "no notice";
    EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnNone);
    EXPECT_FALSE(st.arc.Panel.IdentDuplicato);
}

// A failed copy while another question holds the panel: the status line says
// the set was not saved, and the duplicate-Ident mode is not set unseen.
TEST_F(ParamArchivingTest, FailureWithThePanelTakenIsToldOnTheStatusLine)
{
    // The same Ident under another code is what makes the copy below fail as a duplicate.
    ASSERT_TRUE(SaveParamRow(st.arc, "000001", "0A1B2C3D", "3.05", "OLD").ok());
    st.arc.Panel.WarnQuestion = kWarnLoadCopy;
    st.shell.setWarning(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    st.ex.ExchangeState = params::ExState::ClosingLineOk;
    EXPECT_FALSE(SaveProgrammedSet(st, panel));
    EXPECT_TRUE(panel.shown.isEmpty());
    EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnLoadCopy) << "the open question stays";
    EXPECT_FALSE(st.arc.Panel.IdentDuplicato);
    // The failure is added on a line of its own, so the message about the programming itself is
    // not lost.
    EXPECT_EQ(st.shell.warning(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!") + CRLF
                                      + "PARAMETRI NON SALVATI NELL'ARCHIVIO LOCALE: IDENT DUPLICATO!");
    // The step ends in Idle even though no panel could be shown.
    EXPECT_EQ(st.ex.ExchangeState, params::ExState::Idle);
}

TEST_F(ParamArchivingTest, IdentHeldByAnotherCodeAsksToResolveTheDuplicate)
{
    ASSERT_TRUE(SaveParamRow(st.arc, "000001", "0A1B2C3D", "3.05", "OLD").ok());
    // The lookup finds no row for 004711 with this Ident, so the question is asked as for a new
    // board; the duplicate shows up when "Sì" tries the save.
    ASSERT_TRUE(AskArchiveQuestion(st, panel));
    cmdResponse(st, panel, 0, kYes);

    ASSERT_EQ(panel.shown.size(), 2);
    const WarnPanel &p = panel.shown[1];
    EXPECT_EQ(p.question, kWarnDuplicate);
    EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnDuplicate);
    EXPECT_EQ(p.captions, (std::array<QString, 3>{QStringLiteral("Ok"), QString(), QStringLiteral("Annulla")}));
    EXPECT_EQ(p.text, QStringLiteral("IDENT DUPLICATO!") + CRLF
                          + "Il valore di Ident risulta già utilizzato da un'altra periferica! " + CRLF
                          + "Per salvare i parametri con le nuove impostazioni:" + CRLF
                          + "1- Aprire l'archivio parametri" + CRLF + "2- Cancellare la vecchia periferica" + CRLF
                          + "3- Salvare i parametri della nuova periferica");
    EXPECT_TRUE(st.arc.Panel.IdentDuplicato);
    EXPECT_EQ(st.arc.Panel.IdentDuplicatoValore, QStringLiteral("0A1B2C3D"));
    // The board that could not be saved is kept twice: as the number 4711 here and as the text
    // 004711 in txtCodeLista.
    EXPECT_EQ(st.arc.Panel.CodiceDuplicato, 4711);
    EXPECT_EQ(st.ex.txtCodeLista, QStringLiteral("004711"));
    QByteArray blob;
    ASSERT_TRUE(storedRow("000001", "0A1B2C3D", blob));
    EXPECT_EQ(blob, QByteArray("OLD")) << "the other board's row is untouched";
    EXPECT_EQ(rowCount(), 1);

    // "Ok": the archive window opens with the mode still set.
    cmdResponse(st, panel, 0, QStringLiteral("Ok"));
    EXPECT_EQ(panel.archiveOpened, 1);
    EXPECT_TRUE(panel.duplicateWhenOpened);
    EXPECT_TRUE(st.arc.Panel.IdentDuplicato);
    EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnNone);

    // "Annulla" leaves the mode.
    st.rec.ParamText = "AGAIN";
    // This call saves without asking first. The old row is still there, so it fails again and
    // opens the duplicate question that the next line answers.
    EXPECT_FALSE(SalvaParametriArchivio(st, panel));
    cmdResponse(st, panel, 2, QStringLiteral("Annulla"));
    EXPECT_FALSE(st.arc.Panel.IdentDuplicato);
    EXPECT_EQ(panel.archiveOpened, 1);
}

TEST_F(ParamArchivingTest, ReadOnlyArchiveIsAFailureNoticeNotADuplicate)
{
    // The row has to be written before makeReadOnly(), after which saves are refused.
    ASSERT_TRUE(SaveParamRow(st.arc, "000001", "0A1B2C3D", "3.05", "OLD").ok());
    makeReadOnly();
    st.arc.Panel.IdentDuplicato = true;   // left from an earlier duplicate
    struct Case {
        const char *what;
        const char *code;
        const char *ident;
    };
    // Overwrite of the board's own row, a new row: the file refuses the
    // write, and that is not a duplicate Ident.
    for (const Case &c : {Case{"overwrite", "000001", "0A1B2C3D"}, Case{"new row", "000009", "11111111"}}) {
        panel.shown.clear();
        st.ex.tbMyCode = QString::fromLatin1(c.code);
        st.ex.tbOmissis = QString::fromLatin1(c.ident);
        // The first pass leaves its notice open, and an open question keeps the panel, so the
        // second pass needs it freed to show its own notice.
        st.arc.Panel.WarnQuestion = kWarnNone;
        EXPECT_FALSE(SalvaParametriArchivio(st, panel)) << c.what;
        ASSERT_EQ(panel.shown.size(), 1) << c.what;
        EXPECT_EQ(panel.shown[0].question, kWarnNotice) << c.what;
        EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnNotice) << c.what;
        // A notice has only the middle button, which is why it is answered with index 1 further
        // down.
        EXPECT_EQ(panel.shown[0].captions, (std::array<QString, 3>{QString(), QStringLiteral("Ok"), QString()}))
            << c.what;
        EXPECT_TRUE(panel.shown[0].text.startsWith("ATTENZIONE: Il file dell'archivio è in sola lettura"))
            << panel.shown[0].text.toStdString();
        // In the first pass the mode starts out set, so the write failure itself has to clear it.
        EXPECT_FALSE(st.arc.Panel.IdentDuplicato) << c.what;
    }
    // Answering the notice only closes it.
    cmdResponse(st, panel, 1, QStringLiteral("Ok"));
    EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnNone);
    EXPECT_EQ(panel.archiveOpened, 0);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray blob;
    ASSERT_TRUE(storedRow("000001", "0A1B2C3D", blob));
    EXPECT_EQ(blob, QByteArray("OLD"));
}

TEST_F(ParamArchivingTest, FailedCopyAfterProgrammingEndsTheStepIdle)
{
    makeReadOnly();
    st.ex.ExchangeState = params::ExState::ClosingLineOk;
    st.ex.ProgTabIndex = 0;
    // Received text and tab index 0 are set so that the failure path has something to change: the
    // text must be emptied and the index must become 1.
    st.shell.RxWork = "left over";
    EXPECT_FALSE(SaveProgrammedSet(st, panel));
    EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnNotice);
    EXPECT_EQ(st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_TRUE(st.ex.ReadDone);
    EXPECT_TRUE(st.shell.RxWork.isEmpty());
    EXPECT_EQ(st.ex.ProgTabIndex, 1);
    // SetUp() switched all three off, so it is the failed copy that switches them on again.
    EXPECT_TRUE(st.ex.Cmd.cmdREAD && st.ex.Cmd.cmdPROG && st.ex.Cmd.qxRdWrFile) << "commands enabled";
    EXPECT_FALSE(st.arc.DbConn);
}

TEST_F(ParamArchivingTest, GoodCopyAfterProgrammingLeavesTheStepAlone)
{
    st.ex.ExchangeState = params::ExState::ClosingLineOk;
    EXPECT_TRUE(SaveProgrammedSet(st, panel));
    // Success leaves the exchange state to the caller, which can go on from ClosingLineOk; a
    // failed copy forces Idle.
    EXPECT_EQ(st.ex.ExchangeState, params::ExState::ClosingLineOk);
    EXPECT_TRUE(panel.shown.isEmpty());
    QByteArray blob;
    ASSERT_TRUE(storedRow("004711", "0A1B2C3D", blob));
    EXPECT_EQ(blob, EveryByte(3073));
}

TEST_F(ParamArchivingTest, MissingArchiveAtTheQuestionIsReportedAndNotCreated)
{
    const QString gone = dir.filePath(QStringLiteral("missing/DBZorlLocal.mdb"));
    st.arc.DbPathOverride = gone;
    // Cleared together with the new override, so that no path kept from before stands beside it.
    st.arc.DbPath.clear();
    st.ex.ExchangeState = params::ExState::ReadComplete;
    // False means that the save question was not opened, not that nothing was shown: a notice
    // about the missing file takes its place.
    EXPECT_FALSE(AskArchiveQuestion(st, panel));
    ASSERT_EQ(panel.shown.size(), 1);
    EXPECT_EQ(panel.shown[0].question, kWarnNotice);
    EXPECT_TRUE(panel.shown[0].text.startsWith("ATTENZIONE: Impossibile trovare il file")) << panel.shown[0].text.toStdString();
    EXPECT_TRUE(panel.shown[0].text.endsWith("Ripristinare il file dell'archivio nella sua cartella, poi "
                                             "leggere di nuovo la periferica per archiviarne i parametri."))
        << panel.shown[0].text.toStdString();
    EXPECT_EQ(st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_TRUE(st.ex.ReadDone);
    // If the lookup created the file, a lost archive would pass for an empty one.
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST_F(ParamArchivingTest, EveryAnswerClosesThePanelTheCopyQuestionsOnlyClose)
{
    // Index 0 with "Sì" is the answer that saves under kWarnSaveRead; for these three it must do
    // no more than close the panel.
    for (int16_t q : {kWarnCopyCode, kWarnCopyCodeAlt, kWarnNotice}) {
        st.arc.Panel.WarnQuestion = q;
        const int hiddenBefore = panel.hidden;
        cmdResponse(st, panel, 0, kYes);
        EXPECT_EQ(st.arc.Panel.WarnQuestion, kWarnNone) << q;
        EXPECT_EQ(panel.hidden, hiddenBefore + 1) << q;
    }
    // ParamText holds a full set throughout, so a save made by mistake would show up as a row.
    EXPECT_EQ(rowCount(), 0) << "no answer but question 1's saves";
    EXPECT_EQ(panel.archiveOpened, 0);
}

}  // namespace
