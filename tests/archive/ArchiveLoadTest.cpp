// A stored parameter set loaded back into the parameter window's state: the
// same board's code, another board's code and its question, a set that does
// not decode.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <QDate>

#include "AppState.h"
#include "archive/ArchiveLoad.h"
#include "archive/ParamArchiving.h"
#include "params/CheckVariati.h"
#include "params/ParGPRS.h"
#include "params/ParamTable.h"
#include "params/Records.h"

using namespace archive;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Stands in for the panel and notes what the load asks of it: the questions in order, the calls of
// MostraGenerali and the last value given to codeBoxForeign.
class PanelSpy : public ArchivePanelUi {
public:
    QList<WarnPanel> shown;
    int generali = 0;
    // Empty until codeBoxForeign is called, so comparing it with false also proves that the call
    // came.
    std::optional<bool> foreign;
    void showWarnPanel(const WarnPanel &p) override { shown << p; }
    void MostraGenerali() override { ++generali; }
    void codeBoxForeign(bool f) override { foreign = f; }
};

class EditorSpy : public ExchangeUi {
public:
    int refreshed = 0;
    void AggiornaGsm() override { ++refreshed; }
};

// Holds two sets of one board that differ on purpose: the stored one, frozen in the blob, and the
// one the window shows. A test then changes what its case needs, such as the row's code or
// ArchiveView.
class ArchiveLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        st = std::make_unique<AppState>();
        params::InitDefaults(*st, QDate(2026, 12, 16));
        st->par.ParamSet = st->par.ParamSetDefault;
        st->par.ParamSet.VersioneFw = "3.10";
        params::DecodificaVersione(st->par);
        IniSubject(st->par, st->ex, true);
        st->ex.ui = &editor;

        // The stored set: board 000120, its own PIN, version and notice bytes.
        ParGPRS &stored = st->par.ParamSet;
        stored.ASTO = 7;
        stored.PINN = "1111";
        stored.FWnt = {9, 9, 9, 9};
        params::BuildParamBlob(*st);   // ArchiveBlob / ArchiveLen
        // Code, Ident and version are given apart from the blob, as the columns of the selected
        // row.
        st->arc.DbCodice = "000120";
        st->arc.DbIdent = "000000A1";
        st->arc.DbVersione = "3.05";

        // What the window shows now: the connected board 000120 just read.
        ParGPRS &shown = st->par.ParamSet;
        shown.ASTO = 3;
        shown.PINN = "2222";
        shown.FWnt = {1, 2, 3, 4};
        shown.VersioneFw = "3.10";
        // The set as read is what the marks are judged against: ASTO 3 here and 7 in the blob make
        // a difference, while an equal value makes none.
        st->par.ParamSetRead = shown;
        st->ex.ArchiveView = false;
        // The same code and Ident as the row's, which makes the stored set the connected board's
        // own. A test turns it into another board's by changing DbCodice and DbIdent.
        st->ex.txtCodeLista = "000120";
        st->ex.txtIDLista = "000000A1";
        st->ex.tbMyCode = "000120";
        st->ex.tbOmissis = "000000A1";
    }

    std::unique_ptr<AppState> st;
    PanelSpy panel;
    EditorSpy editor;
};

TEST_F(ArchiveLoadTest, TheConnectedBoardsOwnSetMarksOnlyWhatDiffers)
{
    // The -1 starts the load; a 0, tried at the end, leaves everything alone.
    WaitReadDataBase(*st, panel, -1);
    const ParGPRS &p = st->par.ParamSet;
    EXPECT_EQ(p.ASTO, 7);
    EXPECT_EQ(p.PINN, "2222") << "the connected board's SIM PIN stays";
    EXPECT_EQ(p.FWnt, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(st->par.ParamSetRead.ASTO, 3) << "the set as it was before the load";
    EXPECT_TRUE(st->par.ParamTable[ParIdx::ASTO].Modified);
    EXPECT_FALSE(st->par.ParamTable[ParIdx::TXNr].Modified);
    EXPECT_FALSE(st->par.ParamTable[ParIdx::PINN].Modified);
    // The whole table is checked and not just the changed entry, so a mark too many fails as well
    // as one missing.
    for (int i = 0; i < st->par.ParamTableLen; ++i)
        EXPECT_EQ(st->par.ParamTable[size_t(i)].Modified, i == ParIdx::ASTO || i == ParIdx::YRLP)
            << "only ASTO differs (the leap-year flag is always sent), entry " << i;
    EXPECT_TRUE(panel.shown.isEmpty());
    EXPECT_EQ(st->arc.Panel.WarnQuestion, kWarnNone);
    EXPECT_EQ(st->ex.tbMyCode, "000120");
    EXPECT_EQ(editor.refreshed, 1);
    EXPECT_EQ(panel.generali, 1);
    EXPECT_TRUE(st->shell.lablWarning.isEmpty());

    // Nothing happens for 0.
    st->par.ParamSet.ASTO = 1;
    WaitReadDataBase(*st, panel, 0);
    EXPECT_EQ(st->par.ParamSet.ASTO, 1);
}

TEST_F(ArchiveLoadTest, InConsultationTheStoredVersionAndPinApply)
{
    // With this flag alone changed, the version goes from 3.10 to 3.05 and the PIN from 2222 to
    // 1111, both of which stay put when a board is connected.
    st->ex.ArchiveView = true;
    WaitReadDataBase(*st, panel, -1);
    EXPECT_EQ(st->par.ParamSet.VersioneFw, "3.05");
    EXPECT_EQ(st->par.ParamSet.PINN, "1111");
    EXPECT_EQ(st->par.ParamSet.FWnt, (std::array<uint8_t, 4>{1, 2, 3, 4})) << "FWnt always stays";
    EXPECT_EQ(st->shell.lablWarning, ConsultationText());
    // The literal start guards against ConsultationText itself being empty or changed, which the
    // comparison above would not notice.
    EXPECT_TRUE(st->shell.lablWarning.startsWith("PARAMETRI MOSTRATI SOLO PER CONSULTAZIONE."));
}

TEST_F(ArchiveLoadTest, AnotherBoardsSetAsksAndEitherAnswerMarksTheWholeSet)
{
    st->arc.DbCodice = "000777";
    st->arc.DbIdent = "000000B2";
    // Both answers run on one fixture, so the pass clears what the last one left. The code box is
    // not reset: Sì, which has to leave 000120 there, goes before No, which puts 000777 in its
    // place.
    for (const QString &answer : {QStringLiteral("Sì"), QStringLiteral("No")}) {
        SCOPED_TRACE(answer.toStdString());
        panel.shown.clear();
        // A question still open would keep the next one from being shown.
        st->arc.Panel.WarnQuestion = kWarnNone;
        for (auto &d : st->par.ParamTable)
            d.Modified = false;
        // Without this the 7 loaded for the first answer would still be there, and the check on
        // ASTO would pass even if the second load did nothing.
        st->par.ParamSet = st->par.ParamSetRead;
        WaitReadDataBase(*st, panel, -1);
        ASSERT_EQ(panel.shown.size(), 1);
        EXPECT_EQ(st->arc.Panel.WarnQuestion, kWarnLoadCopy);
        EXPECT_EQ(panel.shown[0].text,
                  "Copia parametri dalla periferica con codice:" + CRLF + "        000777" + CRLF +
                      "sulla periferica con codice:" + CRLF + "        000120" + CRLF +
                      "Se la risposta è <No>, il <Codice> mostrato sarà quello della periferica letta dall'archivio." +
                      CRLF + "Se la risposta è <Sì>, verrà mantenuto il <Codice> originale." + CRLF +
                      "NOTA: PIN E IDENT RESTANO INVARIATI!");
        EXPECT_EQ(panel.shown[0].captions, (std::array<QString, 3>{"Sì", QString(), "No"}));
        EXPECT_EQ(st->par.ParamSet.ASTO, 7) << "the values are shown before the answer";
        // No mark is set while the question is open; the answer then marks the whole set, equal
        // values included.
        EXPECT_FALSE(st->par.ParamTable[ParIdx::ASTO].Modified);

        // The number is the position of the button among the three captions: 0 is Sì, 2 is No, and
        // the middle one is empty.
        cmdResponse(*st, panel, answer == "Sì" ? 0 : 2, answer);
        EXPECT_EQ(st->arc.Panel.WarnQuestion, kWarnNone);
        for (int i = 0; i < st->par.ParamTableLen; ++i)
            EXPECT_TRUE(st->par.ParamTable[size_t(i)].Modified) << i;
        if (answer == "Sì") {
            EXPECT_EQ(st->ex.tbMyCode, "000120");
            EXPECT_EQ(st->ex.tbOmissis, "000000A1");
            EXPECT_EQ(st->par.ParamSet.PeriphCode, 120u);
            EXPECT_EQ(panel.foreign, false);
        } else {
            EXPECT_EQ(st->ex.tbMyCode, "000777");
            EXPECT_EQ(st->ex.tbOmissis, "000000B2");
            EXPECT_EQ(panel.foreign, true);
        }
    }
}

TEST_F(ArchiveLoadTest, ASetThatDoesNotDecodeIsReportedAndTheSetBeforeKept)
{
    // A record of an unknown code at the front.
    const char bad[] = "ZZZZ\x00\x01\x01\x00\x05";
    // Nine bytes, without the literal's closing NUL: the code, two bytes, the length 1 with its
    // low byte first, and one byte of data. The record is well formed, so it is the unknown code
    // that stops the decoding.
    std::copy(bad, bad + 9, st->rec.ArchiveBlob.begin());
    WaitReadDataBase(*st, panel, -1);
    ASSERT_EQ(panel.shown.size(), 1);
    EXPECT_EQ(st->arc.Panel.WarnQuestion, kWarnLoadNotValid);
    EXPECT_EQ(panel.shown[0].text, "I parametri selezionati dal file archivio" + CRLF +
                                       "della periferica con codice: 000120" + CRLF + "non sono validi !");
    EXPECT_EQ(panel.shown[0].captions, (std::array<QString, 3>{QString(), "Ok", QString()}));
    EXPECT_EQ(st->par.ParamSetRead.ASTO, 3);
    EXPECT_EQ(st->par.ParamSet.FWnt, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(panel.generali, 0);

    // A question already open is not covered by another.
    panel.shown.clear();
    // Any question already open counts, here one that has nothing to do with loading: the load
    // that fails again must neither show its message nor replace the number.
    st->arc.Panel.WarnQuestion = kWarnDuplicate;
    WaitReadDataBase(*st, panel, -1);
    EXPECT_TRUE(panel.shown.isEmpty());
    EXPECT_EQ(st->arc.Panel.WarnQuestion, kWarnDuplicate);
}

// The stored set decodes its first records, then one that runs past the
// blob's end: nothing of it reaches the editor.
TEST_F(ArchiveLoadTest, ASetThatFailsHalfWayLeavesTheWorkingSetAsItWas)
{
    const ParGPRS shown = st->par.ParamSet;
    const ParGPRS read = st->par.ParamSetRead;
    // A mark set beforehand shows that the failed load keeps the marks, and does not merely leave
    // them all cleared.
    st->par.ParamTable[ParIdx::TXNr].Modified = true;
    const auto marks = st->par.ParamTable;
    const bool id2 = st->par.PerifericaID2;
    st->ex.ArchiveView = true;   // the stored version would apply too
    // The bytes stay and the length shrinks by one, so the last record announces one byte more
    // than is left. The records before it decode well, which is what could leave a set half
    // changed.
    st->rec.ArchiveLen -= 1;     // the last record is cut
    WaitReadDataBase(*st, panel, -1);
    ASSERT_EQ(panel.shown.size(), 1);
    EXPECT_EQ(st->arc.Panel.WarnQuestion, kWarnLoadNotValid);
    EXPECT_TRUE(st->par.ParamSet == shown) << "ASTO " << int(st->par.ParamSet.ASTO) << " version "
                                           << st->par.ParamSet.VersioneFw.toStdString();
    EXPECT_TRUE(st->par.ParamSetRead == read);
    for (size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(st->par.ParamTable[i].Modified, marks[i].Modified) << i;
    EXPECT_EQ(st->par.PerifericaID2, id2);
    EXPECT_TRUE(st->shell.lablWarning.isEmpty());
}

// A set saved and loaded back is the set saved, every field, the server
// ports included, with two servers and with one.
TEST_F(ArchiveLoadTest, ASetSavedAndLoadedBackIsTheSetSaved)
{
    for (bool id3 : {true, false}) {
        SCOPED_TRACE(id3 ? "ID3" : "one server");
        // A reference to the working set, so the load changes it too; saved below is a copy and
        // keeps the values as they were.
        ParGPRS &p = st->par.ParamSet;
        p.AbilitaID3 = id3;
        // Run again after AbilitaID3 has changed and before the blob is built, so that the set
        // written fits the number of servers.
        IniSubject(st->par, st->ex, true);
        p.Porta = {"80", "1000", "443", ""};
        p.ASTO = 5;
        params::BuildParamBlob(*st);
        const ParGPRS saved = p;

        // The window shows something else meanwhile; with one server the
        // second port is no part of the set (GPpt names one element).
        p.Porta = {"1", "2", id3 ? "3" : "443", "4"};
        p.ASTO = 9;
        st->par.ParamSetRead = p;
        WaitReadDataBase(*st, panel, -1);
        EXPECT_EQ(p.Porta, saved.Porta);
        // Every parameter's value, as the change check judges them against
        // the set saved: none differs (the leap-year flag is always marked).
        ParamState check = st->par;
        check.ParamSetRead = saved;
        params::ControllaVariati(check, true);
        for (int e = 0; e < check.ParamTableLen; ++e)
            EXPECT_EQ(check.ParamTable[size_t(e)].Modified, e == ParIdx::YRLP) << "entry " << e;
        EXPECT_TRUE(panel.shown.isEmpty());
    }
}

// Rows of the earlier tool carry the ports zero-padded, as the board does:
// they load as they always did.
TEST_F(ArchiveLoadTest, AStoredSetWithPaddedPortsStillLoads)
{
    ParGPRS &p = st->par.ParamSet;
    p.Porta = {"80", "1000", "443", "2000"};
    params::BuildParamBlob(*st);
    QByteArray text = st->rec.ParamText;
    // Replaces the first record with this code, header and data. The header has eight bytes: the
    // code, two bytes, then the length with its low byte first. Twelve bytes of data give the
    // length bytes 0C 00; the high one is fixed at 0, so the data must stay under 256 bytes.
    const auto replaceRecord = [&text](const QByteArray &code, const QByteArray &data) {
        const int at = int(text.indexOf(code));
        ASSERT_GE(at, 0);
        const int len = uint8_t(text[at + 6]) | uint8_t(text[at + 7]) << 8;
        QByteArray rec = code + QByteArray("\x00\x02", 2);
        rec.append(char(data.size()));
        rec.append('\0');
        text.replace(at, 8 + len, rec + data);
    };
    // The literal is split after the NUL because digits that follow \0 would be read as part of
    // the escape, and the zeros of 00443 would be lost. Five digits and a NUL, twice, make the 12
    // bytes.
    replaceRecord("GPpt", QByteArray("00080\0" "00443\0", 12));
    replaceRecord("GPpr", QByteArray("01000\0" "02000\0", 12));
    ASSERT_TRUE(params::BlobFromParamText(*st, text));
    p.Porta = {"1", "2", "3", "4"};
    st->par.ParamSetRead = p;
    WaitReadDataBase(*st, panel, -1);
    EXPECT_TRUE(panel.shown.isEmpty());
    // The padding stays, so 80 comes back as 00080. GPpt fills the first and third elements and
    // GPpr the second and fourth.
    EXPECT_EQ(p.Porta, (std::array<QByteArray, 4>{"00080", "01000", "00443", "02000"}));
}

}  // namespace
