// The COM port window: listing, reading the settings by position, saving, cancelling.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <set>
#include <unistd.h>

#include "PortProbes.h"
#include "MainRig.h"
#include "TestSupport.h"
#include "controls/QxButton.h"
#include "AppState.h"
#include "shell/core/AppSettings.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/FormPropComm.h"

namespace {

struct PropCommFixture : ::testing::Test {
    std::unique_ptr<AppState> st = std::make_unique<AppState>();
    FakePort port;
    std::set<QString> free{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS2")};
    std::set<QString> refused;  // there, but refused to this user
    int unloads = 0;

    void SetUp() override { clearSettings(); }
    void TearDown() override { clearSettings(); }

    std::unique_ptr<FormPropComm> open()
    {
        PortProbe probe = testsupport::freePortsProbe([this](const QString &p) { return free.count(p) > 0; });
        probe.probe = [this](const QString &p) {
            return free.count(p) ? DeviceAccess::Free : refused.count(p) ? DeviceAccess::Denied : DeviceAccess::Absent;
        };
        auto f = std::make_unique<FormPropComm>(*st, &port, nullptr, probe);
        f->onUnload = [this] { ++unloads; };
        return f;
    }
};

TEST_F(PropCommFixture, ListsFreePortsSelectsTheOneInUseAndClosesIt)
{
    port.setPortNumber(3);
    port.setSettings(QStringLiteral("19200,n,8,1"));
    port.opened = true;
    auto f = open();
    EXPECT_TRUE(st->shell.FormAperti.PropComm);
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(f->lstPorte()->count(), 2);
    EXPECT_TRUE(f->lstPorte()->item(0)->text().startsWith(QStringLiteral("COM1")));
    EXPECT_TRUE(f->lstPorte()->item(1)->text().startsWith(QStringLiteral("COM3")));
    EXPECT_EQ(f->lstPorte()->currentRow(), 1);
    EXPECT_EQ(f->PortaScelta, 3);
    EXPECT_EQ(f->PorteElencate[0], 1);
    EXPECT_EQ(f->PorteElencate[1], 3);
    EXPECT_EQ(f->PorteElencate[2], 0);
}

TEST_F(PropCommFixture, ShowsLineSettingsReadByPosition)
{
    struct Case { const char *s, *speed, *parity, *bits, *stop; } cases[] = {
        {"19200,n,8,1", "19200", "Nessuna", "8", "1"},
        {"9600,e,7,2", "9600", "Even", "7", "2"},
        {"115200,m,8,1", "115200", "Mark", "8", "1"},
        {"2400,o,5,1.5", "2400", "Odd", "5", "1,5"},
        {"19200,N,8,1", "19200", "Nessuna", "8", "1"},
        {"19200,x,8,1", "19200", "", "8", "1"},
    };
    for (const auto &c : cases) {
        port = FakePort();
        ASSERT_TRUE(port.setSettings(QString::fromLatin1(c.s))) << c.s;
        auto f = open();
        EXPECT_EQ(f->cboSpeed()->currentText(), QString::fromLatin1(c.speed)) << c.s;
        EXPECT_EQ(f->cboParity()->currentText(), QString::fromLatin1(c.parity)) << c.s;
        EXPECT_EQ(f->cboDataBits()->currentText(), QString::fromLatin1(c.bits)) << c.s;
        EXPECT_EQ(f->cboStopBits()->currentText(), QString::fromLatin1(c.stop)) << c.s;
    }
}

TEST_F(PropCommFixture, OpenPortSavesTheFourKeysAndOpens)
{
    port.setPortNumber(5);  // not free: the first listed port is proposed
    port.setSettings(QStringLiteral("19200,n,8,1"));
    BoxRecorder boxes;
    auto f = open();
    EXPECT_EQ(f->PortaScelta, 1);
    EXPECT_EQ(f->lstPorte()->currentRow(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("La porta numero <5> attualmente selezionata non è\n"
                                                  "disponibile. Sceglierne un'altra tra quelle elencate."));
    f->optFlow(2)->click();
    f->optEcho(1)->click();
    f->cmdOK(0)->click();
    EXPECT_EQ(port.portNumber(), 1);
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(st->shell.PortaAperta[0]);
    EXPECT_TRUE(st->shell.EcoAttivo);
    EXPECT_EQ(port.settings(), QStringLiteral("19200,N,8,1"));
    EXPECT_EQ(AppSettings::read(QStringLiteral("Settings")), QStringLiteral("19200,N,8,1"));
    EXPECT_EQ(AppSettings::read(QStringLiteral("CommPort")), QStringLiteral("1"));
    EXPECT_EQ(AppSettings::read(QStringLiteral("Handshaking")), QStringLiteral("2"));
    EXPECT_EQ(AppSettings::read(QStringLiteral("Echo")), QStringLiteral("True"));
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(st->shell.FormAperti.PropComm);
    EXPECT_TRUE(st->shell.warning().startsWith(QStringLiteral("PORTA SERIALE APERTA")));
    // The upper-case letter written shows "Nessuna" again next time.
    auto again = open();
    EXPECT_EQ(again->cboParity()->currentText(), QStringLiteral("Nessuna"));
}

// The port in use is kept as it is; settings, flow control and the four keys are still written.
TEST_F(PropCommFixture, OpenPortOnTheSamePortKeepsItsNumberAndSavesEachChoice)
{
    struct Case { int flow, echo; const char *hs, *eco; } cases[] = {
        {0, 0, "0", "False"}, {1, 1, "1", "True"}, {3, 0, "3", "False"}};
    for (const auto &c : cases) {
        clearSettings();
        port = FakePort();
        port.setPortNumber(3);
        port.setSettings(QStringLiteral("19200,n,8,1"));
        port.setPortNumberCalls = 0;
        auto f = open();
        EXPECT_EQ(f->PortaScelta, 3);
        f->optFlow(c.flow)->click();
        f->optEcho(c.echo)->click();
        f->cmdOK(0)->click();
        EXPECT_EQ(port.setPortNumberCalls, 0) << c.flow;
        EXPECT_EQ(port.handshaking(), c.flow);
        EXPECT_EQ(AppSettings::read(QStringLiteral("CommPort")), QStringLiteral("3"));
        EXPECT_EQ(AppSettings::read(QStringLiteral("Handshaking")), QString::fromLatin1(c.hs));
        EXPECT_EQ(AppSettings::read(QStringLiteral("Echo")), QString::fromLatin1(c.eco));
        EXPECT_EQ(AppSettings::read(QStringLiteral("Settings")), QStringLiteral("19200,N,8,1"));
        EXPECT_TRUE(port.isOpen());
    }
}

// Line settings the port refuses: its own text with the warning icon; nothing saved, the window stays.
TEST_F(PropCommFixture, RefusedLineSettingsKeepTheWindowOpen)
{
    port.setSettings(QStringLiteral("19200,n,8,1"));
    auto f = open();
    f->cboSpeed()->setCurrentIndex(-1);
    BoxRecorder boxes;
    f->cmdOK(0)->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.shown[0].text, port.errorString());
    EXPECT_EQ(unloads, 0);
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(AppSettings::read(QStringLiteral("CommPort")).isEmpty());
}

// A port that does not open is told in the window, which stays open for
// another choice; the port in use before is put back and nothing is saved.
TEST_F(PropCommFixture, OpenPortThatFailsIsReportedNotTakenForOpen)
{
    port.setSettings(QStringLiteral("19200,n,8,1"));
    port.setPortNumber(3);
    port.openResult = false;
    auto f = open();
    f->show();
    QListWidget *l = f->lstPorte();
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
    ASSERT_EQ(f->PortaScelta, 1);
    QTest::mouseClick(f->cmdOK(0), Qt::LeftButton);
    EXPECT_FALSE(st->shell.PortaAperta[0]);
    EXPECT_TRUE(st->shell.warning().startsWith(QStringLiteral("APERTURA PORTA SERIALE FALLITA!")));
    EXPECT_TRUE(st->shell.warning().contains(QStringLiteral("/dev/ttyS0")));
    EXPECT_EQ(unloads, 0);
    EXPECT_TRUE(f->lablFailure()->isVisible());
    EXPECT_TRUE(f->lablFailure()->text().contains(QStringLiteral("/dev/ttyS0: Nessun dispositivo")))
        << f->lablFailure()->text().toStdString();
    EXPECT_EQ(port.portNumber(), 3);
    EXPECT_TRUE(AppSettings::read(QStringLiteral("CommPort")).isEmpty());
    EXPECT_TRUE(AppSettings::read(QStringLiteral("Settings")).isEmpty());

    // Mended: the same button opens it, and the failure text goes.
    port.openResult = true;
    QTest::mouseClick(f->cmdOK(0), Qt::LeftButton);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.portNumber(), 1);
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(AppSettings::read(QStringLiteral("CommPort")), QStringLiteral("1"));
}

// A device the user may not open, on the real port layer: the window names
// the reason and what to do about it.
TEST_F(PropCommFixture, AccessDeniedIsToldInTheWindowWithWhatToDo)
{
    const QString denied = QStringLiteral("/sys/devices/system/cpu/online");
    SerialPort real;
    real.setExplicitPath(denied);
    PortProbe probe = testsupport::freePortsProbe([&](const QString &p) { return p == denied; });
    FormPropComm f(*st, &real, nullptr, probe);
    f.onUnload = [this] { ++unloads; };
    f.show();
    ASSERT_EQ(f.lstPorte()->count(), 1);
    QTest::mouseClick(f.cmdOK(0), Qt::LeftButton);
    EXPECT_FALSE(real.isOpen());
    EXPECT_FALSE(st->shell.PortaAperta[0]);
    EXPECT_EQ(unloads, 0);
    const QString t = f.lablFailure()->text();
    EXPECT_TRUE(f.lablFailure()->isVisible());
    EXPECT_TRUE(t.contains(denied + QStringLiteral(": accesso negato."))) << t.toStdString();
    // Joining a group helps no one who is root.
    EXPECT_EQ(t.contains(QStringLiteral("gruppo \"dialout\"")), ::geteuid() != 0) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("in uso"))) << "a refusal is no busy device: " << t.toStdString();
    QTest::mouseClick(f.cmdCancel(), Qt::LeftButton);
    EXPECT_EQ(unloads, 1);
}

TEST_F(PropCommFixture, CancelReopensOnlyAPortThatWasOpenAndSavesNothing)
{
    port.setSettings(QStringLiteral("19200,n,8,1"));
    port.opened = true;
    auto f = open();
    f->optEcho(1)->click();
    f->cmdCancel()->click();
    EXPECT_TRUE(port.isOpen());
    EXPECT_FALSE(st->shell.EcoAttivo);
    EXPECT_TRUE(AppSettings::read(QStringLiteral("CommPort")).isEmpty());
    EXPECT_TRUE(AppSettings::read(QStringLiteral("Echo")).isEmpty());
    EXPECT_EQ(unloads, 1);

    port.opened = false;
    const int before = port.openCalls;
    auto g = open();
    g->cmdCancel()->click();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.openCalls, before);
}

TEST_F(PropCommFixture, ClosePortLeavesItClosed)
{
    port.setSettings(QStringLiteral("19200,n,8,1"));
    port.opened = true;
    st->shell.PortaAperta[0] = true;
    auto f = open();
    f->cmdOK(1)->click();
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(st->shell.PortaAperta[0]);
    EXPECT_EQ(unloads, 1);
}

TEST_F(PropCommFixture, NoFreePortMeansOpenDoesNothing)
{
    free.clear();
    port.setSettings(QStringLiteral("19200,n,8,1"));
    BoxRecorder boxes;
    auto f = open();
    EXPECT_EQ(f->lstPorte()->count(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral(" Attenzione"));
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Non esistono porte disponibili per la connessione\n"
                                                  "con la periferica."));
    EXPECT_EQ(boxes.shown[0].delayMs, -1);  // stays until answered
    f->cmdOK(0)->click();
    EXPECT_EQ(unloads, 0);
    EXPECT_TRUE(AppSettings::read(QStringLiteral("CommPort")).isEmpty());
    f->cmdCancel()->click();
    EXPECT_EQ(unloads, 1);
}

// The echo choice is taken before "Apri porta" stops on an empty list: the
// window stays open and nothing else is saved, but "On" holds.
TEST_F(PropCommFixture, EchoChosenOnAMachineWithNoFreePortIsKept)
{
    free.clear();
    auto f = open();
    ASSERT_EQ(f->lstPorte()->count(), 0);
    ASSERT_FALSE(st->shell.EcoAttivo);
    f->show();
    QTest::mouseClick(f->optEcho(1), Qt::LeftButton);
    ASSERT_TRUE(f->EcoScelto);
    QTest::mouseClick(f->cmdOK(0), Qt::LeftButton);
    EXPECT_TRUE(st->shell.EcoAttivo);
    EXPECT_EQ(unloads, 0) << "the window stays open";
    EXPECT_TRUE(AppSettings::read(QStringLiteral("Echo")).isEmpty()) << "nothing saved";
}

// A device named by its path has no number: the box names the path.
TEST_F(PropCommFixture, MissingPortNamedByPathIsSaidWithoutANumber)
{
    port.setSettings(QStringLiteral("19200,n,8,1"));
    port.setExplicitPath(QStringLiteral("/dev/pts/3"));   // gone: not among the free ports
    BoxRecorder boxes;
    auto f = open();
    EXPECT_EQ(f->lstPorte()->currentRow(), 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("La porta </dev/pts/3> attualmente selezionata non è\n"
                                                  "disponibile. Sceglierne un'altra tra quelle elencate."));
}

TEST_F(PropCommFixture, PathInUseIsListedAndKept)
{
    free.insert(QStringLiteral("/dev/ttyUSB0"));
    port.setSettings(QStringLiteral("19200,n,8,1"));
    port.setExplicitPath(QStringLiteral("/dev/ttyUSB0"));
    auto f = open();
    ASSERT_EQ(f->lstPorte()->count(), 3);
    EXPECT_EQ(f->lstPorte()->currentRow(), 2);
    f->cmdOK(0)->click();
    EXPECT_EQ(port.path(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(AppSettings::read(QStringLiteral("PortPath")), QStringLiteral("/dev/ttyUSB0"));
}

// On the simulated board's pseudo-terminal no port number is kept, so the
// next start still offers the simulated board.
TEST_F(PropCommFixture, SimulatedBoardPathSavesNoPortNumber)
{
    free.insert(QStringLiteral("/dev/pts/7"));
    port.setSettings(QStringLiteral("19200,n,8,1"));
    port.setExplicitPath(QStringLiteral("/dev/pts/7"));
    auto f = open();
    f->cmdOK(0)->click();
    EXPECT_EQ(port.path(), QStringLiteral("/dev/pts/7"));
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(AppSettings::read(QStringLiteral("CommPort")).isEmpty());
    EXPECT_TRUE(AppSettings::read(QStringLiteral("PortPath")).isEmpty());
    EXPECT_EQ(AppSettings::read(QStringLiteral("Handshaking")), QStringLiteral("0"));
}

// "Apri porta" from a port at 1.5 stop bits: the list shows "1,5", and the
// settings go back to the port and the store as "1.5", so the port takes
// them and opens, and the next opening shows "1,5" again.
TEST_F(PropCommFixture, OpenPortKeepsOneAndAHalfStopBits)
{
    port.setSettings(QStringLiteral("2400,o,5,1.5"));
    BoxRecorder boxes;
    auto f = open();
    ASSERT_EQ(f->cboStopBits()->currentText(), QStringLiteral("1,5"));
    f->cmdOK(0)->click();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(unloads, 1);
    EXPECT_EQ(port.settings(), QStringLiteral("2400,O,5,1.5"));
    EXPECT_EQ(AppSettings::read(QStringLiteral("Settings")), QStringLiteral("2400,O,5,1.5"));
    EXPECT_TRUE(port.isOpen());
    EXPECT_TRUE(st->shell.PortaAperta[0]);
    auto again = open();
    EXPECT_EQ(again->cboStopBits()->currentText(), QStringLiteral("1,5"));
    EXPECT_EQ(again->cboDataBits()->currentText(), QStringLiteral("5"));
}

// Devices the user may not open are listed, marked, in list order. Which is
// chosen and what is said: the port in use when listed, else the first one
// the user may open; the access box only when the chosen one refuses.
TEST_F(PropCommFixture, RefusedDevicesAreListedAndToldOnlyWhenChosen)
{
    struct Case {
        const char *name;
        int inUse;
        std::set<QString> free, denied;
        int row;             // chosen line
        const char *box;     // start of the one box shown, or null for none
    } cases[] = {
        {"in use and refused", 1, {"/dev/ttyS2"}, {"/dev/ttyS0"}, 0, "/dev/ttyS0: accesso negato."},
        {"in use elsewhere, one free", 5, {"/dev/ttyS2"}, {"/dev/ttyS0"}, 1, "La porta numero <5>"},
        {"none free", 5, {}, {"/dev/ttyS0", "/dev/ttyS3"}, 0, "/dev/ttyS0, /dev/ttyS3: accesso negato."},
        {"in use and free", 3, {"/dev/ttyS2"}, {"/dev/ttyS0"}, 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        free = c.free;
        refused = c.denied;
        port = FakePort();
        port.setPortNumber(c.inUse);
        BoxRecorder boxes;
        auto f = open();
        ASSERT_EQ(f->lstPorte()->count(), int(c.free.size() + c.denied.size()));
        for (int i = 0; i < f->lstPorte()->count(); ++i) {
            const auto &e = f->entries()[i];
            EXPECT_EQ(e.denied, c.denied.count(e.path) > 0) << e.path.toStdString();
            EXPECT_EQ(f->lstPorte()->item(i)->text().endsWith(QStringLiteral("  - accesso negato")), e.denied);
            EXPECT_EQ(f->PorteElencate[i], e.number);
        }
        EXPECT_EQ(f->lstPorte()->currentRow(), c.row);
        EXPECT_EQ(f->PortaScelta, f->entries()[c.row].number);
        EXPECT_EQ(f->lablFailure()->isVisibleTo(f.get()), f->entries()[c.row].denied);
        if (!c.box) {
            EXPECT_TRUE(boxes.shown.empty());
            continue;
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QString::fromUtf8(c.box))) << boxes.shown[0].text.toStdString();
    }
}

// Choosing a refused line says so in the window at once; choosing a free one clears it.
TEST_F(PropCommFixture, ChoosingARefusedLineSaysWhyAtOnce)
{
    refused = {QStringLiteral("/dev/ttyS1")};
    port.setPortNumber(1);
    auto f = open();
    f->show();
    QListWidget *l = f->lstPorte();
    ASSERT_EQ(l->count(), 3);
    ASSERT_FALSE(f->lablFailure()->isVisible());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(1)).center());
    EXPECT_TRUE(f->lablFailure()->isVisible());
    EXPECT_EQ(f->lablFailure()->text(), accessDeniedText({QStringLiteral("/dev/ttyS1")}));
    EXPECT_TRUE(f->lablFailure()->text().startsWith(QStringLiteral("/dev/ttyS1: accesso negato.")))
        << f->lablFailure()->text().toStdString();
    EXPECT_EQ(f->lablFailure()->text().contains(QStringLiteral("\"dialout\"")), ::geteuid() != 0);
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(2)).center());
    EXPECT_FALSE(f->lablFailure()->isVisible());
}

// "Annulla" after an "Apri porta" that failed, in the main window: the port
// comes back as the window found it (its path or number, line settings and
// flow control), open, with the lamp green and the status label as it was.
TEST(PropCommCancel, AfterAFailedOpenPutsThePortAndTheStatusBack)
{
    struct Case { const char *name, *key, *value; } cases[] = {
        {"numbered port", "CommPort", "3"},
        {"device named by its path", "PortPath", "/dev/ttyUSB0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearSettings();
        AppSettings::write(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        AppSettings::write(QStringLiteral("Handshaking"), QStringLiteral("0"));
        testsupport::MainRig rig;
        rig.main.setPortProbe(testsupport::freePortsProbe([](const QString &p) {
            return p == QStringLiteral("/dev/ttyS0") || p == QStringLiteral("/dev/ttyS2")
                   || p == QStringLiteral("/dev/ttyUSB0");
        }));
        ASSERT_TRUE(rig.port.isOpen());
        const QString path = rig.port.path(), explicitPath = rig.port.explicitPath();
        const int number = rig.port.portNumber();
        const QString settings = rig.port.settings();
        const QString status = rig.main.lablWarning()->text();

        rig.click(rig.main.cmdComm());
        auto *w = rig.open<FormPropComm>();
        ASSERT_NE(w, nullptr);
        QListWidget *l = w->lstPorte();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
        ASSERT_EQ(w->PortaScelta, 1);
        rig.click(w->optFlow(1));
        rig.port.openResult = false;
        rig.click(w->cmdOK(0));
        ASSERT_TRUE(rig.main.lablWarning()->text().startsWith(QStringLiteral("APERTURA PORTA SERIALE FALLITA!")));

        rig.port.openResult = true;
        rig.click(w->cmdCancel());
        EXPECT_FALSE(rig.st.shell.FormAperti.PropComm);
        EXPECT_EQ(rig.port.path(), path);
        EXPECT_EQ(rig.port.explicitPath(), explicitPath);
        EXPECT_EQ(rig.port.portNumber(), number);
        EXPECT_EQ(rig.port.settings(), settings);
        EXPECT_EQ(rig.port.handshaking(), 0);
        EXPECT_TRUE(rig.port.isOpen());
        EXPECT_TRUE(rig.st.shell.PortaAperta[0]);
        EXPECT_EQ(rig.main.lampColor(), FormContainer::LampOpen);
        EXPECT_EQ(rig.main.lablWarning()->text(), status);
    }
    clearSettings();
}

} // namespace
