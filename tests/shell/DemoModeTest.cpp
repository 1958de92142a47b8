// Demo mode (the simulated board on a pseudo-terminal) in the main window:
// the status label says so while the board's port is open, the texts stay
// whole under that line, and opening a real port ends demo mode.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <memory>

#include "PortProbes.h"
#include "AppState.h"
#include "TestSupport.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStore.h"
#include "controls/QxButton.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

namespace {

const QString kSimPath = QStringLiteral("/dev/pts/9");

struct DemoFixture : ::testing::Test {
    std::unique_ptr<AppState> st = std::make_unique<AppState>();
    FakePort port;
    std::unique_ptr<FormContainer> w;
    int stops = 0;
    bool boardGone = false;  // the simulated board's pseudo-terminal went with its process

    void SetUp() override { clearSettings(); }
    void TearDown() override
    {
        w.reset();
        clearSettings();
    }
    // Start-up as with no port configured: the simulated board on its
    // pseudo-terminal, its own archive file.
    void loadDemo(bool simulated = true)
    {
        port.setExplicitPath(kSimPath);
        if (simulated) {
            st->shell.PerifericaSimulata = true;
            st->shell.SimulatedBoardPath = kSimPath;
            st->shell.stopSimulatedBoard = [this] { ++stops; };
            st->arc.DbFileName = QString::fromLatin1(ArchiveSchema::kSimFileName);
        }
        w = std::make_unique<FormContainer>(*st, &port);
        PortProbe probe = testsupport::freePortsProbe([this](const QString &p) {
            return p == QStringLiteral("/dev/ttyS0") || (p == kSimPath && !boardGone) || p == QStringLiteral("/dev/pts/11");
        });
        w->setPortProbe(probe);
        w->Form_Load();
    }
    QString label() const { return w->lablWarning()->text(); }
    bool demoLine() const { return label().endsWith(QLatin1Char('\n') + FormContainer::kSimulataText); }

    // "COM", the line of `path` clicked, then "Apri porta" or "Chiudi porta".
    FormPropComm *comWindow()
    {
        QTest::mouseClick(w->cmdComm(), Qt::LeftButton);
        // The window of an earlier click may still wait for its deletion.
        for (FormPropComm *f : w->findChildren<FormPropComm *>())
            if (!f->unloaded())
                return f;
        return nullptr;
    }
    void choose(FormPropComm *f, const QString &path)
    {
        QListWidget *l = f->lstPorte();
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text().contains(path))
                QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
    }
};

// The line follows the port: shown while the simulated board's port is
// open, gone while the COM window holds it closed and after "Chiudi porta",
// back when the board's port is opened again. A real board never has it.
TEST_F(DemoFixture, DemoLineShowsOnlyWhileTheSimulatedBoardsPortIsOpen)
{
    loadDemo();
    ASSERT_TRUE(port.isOpen());
    EXPECT_TRUE(demoLine()) << label().toStdString();
    st->shell.setWarning(QStringLiteral("LETTURA PARAMETRI FALLITA!"));
    EXPECT_EQ(label(), QStringLiteral("LETTURA PARAMETRI FALLITA!\n") + FormContainer::kSimulataText);

    FormPropComm *f = comWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(demoLine()) << "the port is closed while the COM window is open";
    QTest::mouseClick(f->cmdOK(1), Qt::LeftButton);   // "Chiudi porta"
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(label().contains(QStringLiteral("SIMULATA"))) << label().toStdString();
    EXPECT_TRUE(st->shell.PerifericaSimulata) << "closing is no other port";
    EXPECT_EQ(stops, 0);

    f = comWindow();
    ASSERT_NE(f, nullptr);
    // The board is listed as what it is, its path beside its name.
    QStringList lines;
    for (int i = 0; i < f->lstPorte()->count(); ++i)
        lines << f->lstPorte()->item(i)->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("Periferica simulata   (") + kSimPath + QLatin1Char(')')))
        << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(lines.contains(kSimPath)) << lines.join(QLatin1Char('|')).toStdString();
    choose(f, kSimPath);
    QTest::mouseClick(f->cmdOK(0), Qt::LeftButton);   // "Apri porta" on the board's port
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(demoLine()) << label().toStdString();
    EXPECT_EQ(stops, 0);

    w.reset();
    st = std::make_unique<AppState>();
    port = FakePort();
    loadDemo(false);
    st->shell.setWarning(QStringLiteral("LETTURA PARAMETRI FALLITA!"));
    EXPECT_EQ(label(), QStringLiteral("LETTURA PARAMETRI FALLITA!"));
}

// A real port opened from the COM window ends demo mode for the session:
// the real archive, no demo line, the simulated board stopped. A real port
// that does not open leaves demo mode as it was.
TEST_F(DemoFixture, RealPortOpenedEndsDemoMode)
{
    loadDemo();
    FormPropComm *f = comWindow();
    ASSERT_NE(f, nullptr);
    port.openResult = false;
    choose(f, QStringLiteral("/dev/ttyS0"));
    QTest::mouseClick(f->cmdOK(0), Qt::LeftButton);
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(st->shell.PerifericaSimulata);
    EXPECT_EQ(stops, 0);

    port.openResult = true;
    f = comWindow();
    ASSERT_NE(f, nullptr);
    choose(f, QStringLiteral("/dev/ttyS0"));
    ASSERT_EQ(f->PortaScelta, 1);
    QTest::mouseClick(f->cmdOK(0), Qt::LeftButton);
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(port.path(), QStringLiteral("/dev/ttyS0"));
    EXPECT_FALSE(st->shell.PerifericaSimulata);
    EXPECT_EQ(stops, 1) << "the simulated board is stopped";
    EXPECT_EQ(st->arc.DbFileName, QString::fromLatin1(ArchiveSchema::kFileName));
    EXPECT_TRUE(ArchiveDefaultPath(st->arc).endsWith(QStringLiteral("/DBZorlLocal.mdb")))
        << ArchiveDefaultPath(st->arc).toStdString();
    EXPECT_FALSE(label().contains(QStringLiteral("SIMULATA"))) << label().toStdString();
    st->shell.setWarning(QStringLiteral("LETTURA TERMINATA"));
    EXPECT_EQ(label(), QStringLiteral("LETTURA TERMINATA"));

    // Closing and opening ports later changes nothing more.
    f = comWindow();
    ASSERT_NE(f, nullptr);
    QTest::mouseClick(f->cmdCancel(), Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(st->shell.PerifericaSimulata);
}

using DemoModeFailingPort = DemoFixture;

// In demo mode a real port that does not open leaves everything as it was:
// "Annulla" goes back to the simulated board, and the COM window lists and
// chooses its pseudo-terminal again.
TEST_F(DemoModeFailingPort, SimulatedBoardStaysListedAndChosen)
{
    loadDemo();
    FormPropComm *f = comWindow();
    ASSERT_NE(f, nullptr);
    port.openResult = false;
    choose(f, QStringLiteral("/dev/ttyS0"));
    ASSERT_EQ(f->PortaScelta, 1);
    QTest::mouseClick(f->cmdOK(0), Qt::LeftButton);
    ASSERT_FALSE(f->unloaded());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.explicitPath(), kSimPath);
    port.openResult = true;
    QTest::mouseClick(f->cmdCancel(), Qt::LeftButton);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.path(), kSimPath);
    EXPECT_TRUE(st->shell.PerifericaSimulata);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(demoLine()) << label().toStdString();
    EXPECT_TRUE(AppSettings::read(QStringLiteral("CommPort")).isEmpty());

    f = comWindow();
    ASSERT_NE(f, nullptr);
    const int row = f->lstPorte()->currentRow();
    ASSERT_GE(row, 0);
    EXPECT_TRUE(f->lstPorte()->item(row)->text().contains(kSimPath));
    EXPECT_EQ(f->PathScelto, kSimPath);
    QTest::mouseClick(f->cmdOK(0), Qt::LeftButton);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.path(), kSimPath);
    EXPECT_TRUE(demoLine()) << label().toStdString();
}

// The simulated board's process ended: the COM window offers to start it
// again, chosen in place of its dead path, and demo mode goes on on the
// new board's pseudo-terminal.
TEST_F(DemoModeFailingPort, EndedSimulatedBoardIsStartedAgainFromTheComWindow)
{
    const QString newPath = QStringLiteral("/dev/pts/11");
    int restarts = 0;
    st->shell.restartSimulatedBoard = [&] {
        ++restarts;
        return newPath;
    };
    loadDemo();
    boardGone = true;
    port.opened = false;  // the device went with the board
    FormPropComm *f = comWindow();
    ASSERT_NE(f, nullptr);
    const int row = f->lstPorte()->currentRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(f->lstPorte()->item(row)->text(), QStringLiteral("Periferica simulata (da riavviare)"));
    QTest::mouseClick(f->cmdOK(0), Qt::LeftButton);
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.path(), newPath);
    EXPECT_TRUE(st->shell.PerifericaSimulata);
    EXPECT_EQ(st->shell.SimulatedBoardPath, newPath);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(demoLine()) << label().toStdString();
    EXPECT_TRUE(AppSettings::read(QStringLiteral("PortPath")).isEmpty());
}

// Under the demo line the longest status texts (three lines) still show
// whole: the label's text fits its height, in the designed font when it can.
TEST_F(DemoFixture, ThreeLineTextsStayWholeUnderTheDemoLine)
{
    loadDemo();
    QLabel *l = w->lablWarning();
    const QFont designed = l->font();
    const auto fits = [l] {
        const QRect box = l->contentsRect();
        return QFontMetrics(l->font()).boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, l->text()).height()
               <= box.height();
    };
    const QString texts[] = {
        QStringLiteral("PERIFERICA DI TIPO GSM-ID2 PROGRAMMABILE SOLO CON <NORVGSM.EXE>.\r\n"
                       "PER TRASFORMARLA IN PERIFERICA <GSM-GPRS ID3> OCCORRE PRIMA\r\n"
                       "AGGIORNARE IL FIRMWARE CON LA FUNZIONE DI <TEST E UP LOAD FW>."),
        QStringLiteral("PROGRAMMAZIONE ESEGUITA!\r\nPORTA SERIALE CHIUSA: RIGA DI CHIUSURA NON INVIATA, "
                       "PARAMETRI NON ARCHIVIATI.\r\nPORTA COM NON MODIFICABILE CON UNA FUNZIONE IN CORSO"),
    };
    for (const QString &t : texts) {
        st->shell.setWarning(t);
        ASSERT_TRUE(demoLine());
        EXPECT_TRUE(fits()) << label().toStdString();
    }
    st->shell.setWarning(QStringLiteral("SINCRONISMO INIZIALE IN CORSO\r\n...attendere..."));
    EXPECT_TRUE(fits());
    EXPECT_EQ(l->font(), designed) << "a text that fits keeps the designed size";
}

}  // namespace
