// The archive after a run, against the simulated board: a read kept in the
// archive holds what the board sent; a programming run sends its closing line
// and keeps the programmed set.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "params/ExchangeStates.h"
#include "archive/ArchiveStore.h"
#include "archive/ParamArchiving.h"
#include "TempArchive.h"
#include "params/Records.h"

// Readable failure output for the byte lines the tests compare.
static void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '"' << b.toPercentEncoding(" ").toStdString() << '"';
}

using testsupport::BoardRig;
using namespace params;
using namespace archive;

namespace {

const QString kYes = QStringLiteral("Sì");

// The parameter window's archive hooks, without the window.
class ArchivingUi : public ExchangeUi, public ArchivePanelUi {
public:
    explicit ArchivingUi(AppState &st) : st_(st) {}
    QList<WarnPanel> shown;
    void askArchiveSave() override { AskArchiveQuestion(st_, *this); }
    void saveProgrammedSet() override { SaveProgrammedSet(st_, *this); }
    void showWarnPanel(const WarnPanel &p) override { shown << p; }

private:
    AppState &st_;
};

class ArchiveAfterRun : public ::testing::Test, protected testsupport::TempArchive {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--code"),
                               QStringLiteral("4711"), QStringLiteral("--ident"), QStringLiteral("0A1B2C3D")}));
        ASSERT_TRUE(createArchive());
        archive = path;
        rig.st.arc.DbPathOverride = archive;
        rig.st.ex.ui = &ui;
    }

    // The records of the board's three block replies, as it sent them.
    QByteArray boardBlockRecords() const
    {
        QByteArray out;
        for (const auto &o : rig.boardLog()) {
            if (o.value(QStringLiteral("dir")).toString() != QLatin1String("tx")
                || !o.value(QStringLiteral("note")).toString().startsWith(QLatin1String("block ")))
                continue;
            const QByteArray plain = QByteArray::fromHex(o.value(QStringLiteral("plain")).toString().toLatin1());
            // header (6), letter, records, closing 0, CRC (4)
            out += plain.mid(7, plain.size() - 7 - 5);
        }
        return out;
    }

    // The row of the board on the line.
    bool storedRow(QByteArray &blob, QByteArray *version = nullptr)
    {
        return TempArchive::storedRow(QStringLiteral("004711"), QStringLiteral("0A1B2C3D"), blob, version);
    }

    QList<QByteArray> toolTextLines() const
    {
        QList<QByteArray> out;
        for (const QByteArray &w : rig.port.writes)
            if (w.startsWith("OVER ") || w.startsWith("ERRO "))
                out << w;
        return out;
    }

    BoardRig rig;
    ArchivingUi ui{rig.st};
    QString archive;
};

TEST_F(ArchiveAfterRun, ReadKeptInTheArchiveHoldsWhatTheBoardSent)
{
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.st.ex.EsitoOk);
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_EQ(rig.st.arc.Panel.WarnQuestion, kWarnSaveRead);
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("CODICE: 004711\r\nIDENT: 0A1B2C3D\r\n")))
        << ui.shown[0].text.toStdString();
    EXPECT_TRUE(ui.shown[0].text.endsWith(QStringLiteral("VUOI SALVARE NELL'ARCHIVIO LOCALE I\r\nPARAMETRI APPENA LETTI?")));
    EXPECT_EQ(rowCount(), 0);

    cmdResponse(rig.st, ui, 0, kYes);
    EXPECT_EQ(rig.st.arc.Panel.WarnQuestion, kWarnNone);
    QByteArray blob, version;
    ASSERT_TRUE(storedRow(blob, &version));
    const QByteArray sent = boardBlockRecords();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(blob, sent) << "the row holds the block replies' records byte for byte";
    EXPECT_EQ(version, QByteArray("3.10"));
    EXPECT_EQ(ui.shown.size(), 1) << "no notice after a good save";

    // The next read of the same board asks to overwrite.
    ASSERT_TRUE(rig.fullRead());
    ASSERT_EQ(ui.shown.size(), 2);
    EXPECT_TRUE(ui.shown[1].text.contains(QStringLiteral("SOVRASCRIVERE I PARAMETRI GIA' PRESENTI IN ARCHIVIO")));
}

class ArchiveAfterRunClosingLine : public ArchiveAfterRun, public ::testing::WithParamInterface<bool> {};

TEST_P(ArchiveAfterRunClosingLine, ProgrammingSendsTheClosingLineAndArchivesTheProgrammedSet)
{
    const bool listen = GetParam();
    ASSERT_TRUE(rig.fullRead());
    cmdResponse(rig.st, ui, 0, kYes);
    QByteArray asRead;
    ASSERT_TRUE(storedRow(asRead));

    auto &p = rig.st.par.ParamSet;
    const uint8_t cltr = uint8_t(p.CLTR == 5 ? 6 : 5);
    p.CLTR = cltr;
    p.GPls = listen;
    ASSERT_TRUE(rig.program());
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));

    const QByteArray line = QByteArray("OVER 004711 0A1B2C3D 000") + (listen ? " L" : " D");
    EXPECT_EQ(toolTextLines(), QList<QByteArray>{line + "\r\n"}) << "what the tool wrote";
    EXPECT_EQ(rig.boardTextLines(), QStringList{QString::fromLatin1(line)}) << "what the board received";

    // The programmed set replaced the row kept after the read.
    EXPECT_EQ(rowCount(), 1);
    QByteArray programmed;
    ASSERT_TRUE(storedRow(programmed));
    EXPECT_EQ(programmed, rig.st.rec.ParamText);
    EXPECT_NE(programmed, asRead);
    // Walked back, it holds the value that was programmed.
    p.CLTR = uint8_t(cltr + 1);
    p.GPls = !listen;
    ASSERT_TRUE(params::BlobFromParamText(rig.st, programmed));
    ASSERT_TRUE(params::WalkArchiveBlob(rig.st));
    EXPECT_EQ(p.CLTR, cltr);
    EXPECT_EQ(p.GPls, listen);
    EXPECT_EQ(rig.st.arc.Panel.WarnQuestion, kWarnNone) << "no notice after a good copy";
}

INSTANTIATE_TEST_SUITE_P(ListenMode, ArchiveAfterRunClosingLine, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Listen" : "Direct"; });

// A programmed set whose Ident another code holds in the archive: the
// closing line still goes out, the duplicate question is asked, nothing is
// overwritten and the exchange is idle with its commands enabled.
TEST_F(ArchiveAfterRun, CopyRefusedForAnIdentOfAnotherCodeAsksToResolveIt)
{
    {
        ArchiveState other;
        other.DbPathOverride = archive;
        ASSERT_TRUE(SaveParamRow(other, "000001", "0A1B2C3D", "3.05", "OTHER BOARD").ok());
    }
    ASSERT_TRUE(rig.fullRead());
    cmdResponse(rig.st, ui, 2, QStringLiteral("No"));
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == params::ExState::ClosingLineOk; }, 6000));
    rig.tick();
    // The failed copy ended the step at once: no pause state after it.
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_TRUE(rig.st.ex.Cmd.cmdREAD);
    const QByteArray mode = rig.st.par.ParamSet.GPls ? " L" : " D";
    EXPECT_EQ(toolTextLines(), QList<QByteArray>{"OVER 004711 0A1B2C3D 000" + mode + "\r\n"});
    EXPECT_EQ(rig.st.arc.Panel.WarnQuestion, kWarnDuplicate);
    EXPECT_EQ(ui.shown.last().captions[0], QStringLiteral("Ok"));
    EXPECT_EQ(ui.shown.last().captions[2], QStringLiteral("Annulla"));
    EXPECT_TRUE(rig.st.arc.Panel.IdentDuplicato);
    EXPECT_EQ(rig.st.arc.Panel.IdentDuplicatoValore, QStringLiteral("0A1B2C3D"));
    EXPECT_EQ(rig.st.arc.Panel.CodiceDuplicato, 4711);
    EXPECT_EQ(rowCount(), 1);
    // The exchange stays idle: nothing more happens on later ticks.
    for (int i = 0; i < 10; ++i)
        rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_TRUE(rig.st.ex.Cmd.cmdREAD && rig.st.ex.Cmd.cmdPROG);
}

// The port closed when the closing line is due: no line, no archive copy,
// and the status says so under the run's outcome instead of leaving
// "PROGRAMMAZIONE ESEGUITA!" alone.
TEST_F(ArchiveAfterRun, PortClosedAtTheClosingLineIsSaid)
{
    ASSERT_TRUE(rig.fullRead());
    cmdResponse(rig.st, ui, 2, QStringLiteral("No"));
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == params::ExState::ClosingLineOk; }, 6000));
    ASSERT_EQ(rig.st.shell.warning(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    rig.port.close();
    rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_EQ(rig.st.shell.warning(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!\r\n"
                                                     "PORTA SERIALE CHIUSA: RIGA DI CHIUSURA NON INVIATA, "
                                                     "PARAMETRI NON ARCHIVIATI."));
    EXPECT_TRUE(toolTextLines().isEmpty());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(rig.st.ex.Cmd.cmdREAD && rig.st.ex.Cmd.cmdPROG);

    // After a failed run (state 304) only the line is missing.
    rig.st.shell.setWarning(QStringLiteral("PROGRAMMAZIONE FALLITA! CONTROLLARE LA CONNESSIONE!"));
    rig.st.ex.ExchangeState = params::ExState::ClosingLineFailed;
    rig.tick();
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_EQ(rig.st.shell.warning(), QStringLiteral("PROGRAMMAZIONE FALLITA! CONTROLLARE LA CONNESSIONE!\r\n"
                                                     "PORTA SERIALE CHIUSA: RIGA DI CHIUSURA NON INVIATA."));
    EXPECT_TRUE(toolTextLines().isEmpty());
}

}  // namespace
