// The main window under the offscreen platform: start-up, main buttons, return.
#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "PortProbes.h"
#include "TestSupport.h"
#include "maintenance/MaintStates.h"
#include "controls/QxButton.h"
#include "AppState.h"
#include "params/ParamCommands.h"
#include "shell/core/AppSettings.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

namespace {

// Runs FormContainer against a FakePort and a shared AppState, checking what a person would see
// (warning text, button faces, lamp) together with the state behind it. load() builds the window
// from whatever settings, state and port the test prepared, so preparations that start-up must
// notice come before it. A click on a function button calls the factory for its index; the window
// built there raises its flag in FormAperti, and its destructor lowers the flag and triggers the
// return that re-enables the buttons. The window works on the state by reference, so it is
// destroyed before the state is replaced.
QString label(const FormContainer &w)
{
    return w.lablWarning()->text();
}

// A stand-in function window that loads and unloads as a real one does.
class FunctionWindow : public QWidget {
public:
    // The flag is a pointer to member, so one class can play any function: the caller picks which
    // FormAperti entry counts as loaded.
    FunctionWindow(AppState &st, bool FormApertiFlags::*flag) : st_(st), flag_(flag)
    {
        st_.shell.FormAperti.*flag_ = true;
        resize(300, 200);
    }
    // The flag drops before the return callback runs, so whatever the callback does already finds
    // this window unloaded. All of it happens inside the delete, with no event loop needed.
    ~FunctionWindow() override
    {
        st_.shell.FormAperti.*flag_ = false;
        st_.shell.callAbilitaAlRientro();
    }

private:
    // Held by reference: the destructor still writes through it, so the AppState must outlive this
    // window.
    AppState &st_;
    bool FormApertiFlags::*flag_;
};

struct MainWindowFixture : ::testing::Test {
    // On the heap so that a test can swap in a fresh state between two loads. The window must be
    // reset first, since its function windows touch the old state while they are destroyed.
    std::unique_ptr<AppState> st = std::make_unique<AppState>();
    // A plain member whose address goes to the window. Assigning FakePort() to it renews the
    // contents in place, so the address stays the same.
    FakePort port;
    std::unique_ptr<FormContainer> w;

    void SetUp() override { clearSettings(); }
    // The window goes first, while state and port still exist; clearing the settings afterwards
    // also removes anything stored during the test or the closing.
    void TearDown() override
    {
        w.reset();
        clearSettings();
    }
    void load()
    {
        // make_unique builds the new window before the assignment destroys the old one, so tests
        // that load twice call w.reset() themselves first.
        w = std::make_unique<FormContainer>(*st, &port);
        // The machine's own serial devices stay out of the tests.
        PortProbe probe = testsupport::freePortsProbe([](const QString &p) { return p == QStringLiteral("/dev/ttyS0"); });
        w->setPortProbe(probe);
        // Only index 0 gets a factory here. Buttons 1 and 2 stay disabled until a test supplies
        // theirs, which also works after Form_Load.
        w->setFunctionFactory(0, [this](FormContainer &) {
            return new FunctionWindow(*st, &FormApertiFlags::ProgGPRS);
        });
        w->Form_Load();
    }
};

TEST_F(MainWindowFixture, CaptionButtonsAndFirstText)
{
    load();
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" Programmazione e Test GSM-GPRS-LAN  v.2.85"));
    EXPECT_EQ(w->qxButtons(0)->Caption(), QStringLiteral("PROGRAMMAZIONE"));
    EXPECT_EQ(w->qxButtons(1)->Caption(), QStringLiteral("MEMORIA EVENTI"));
    EXPECT_EQ(w->qxButtons(2)->Caption(), QStringLiteral("TEST E UP LOAD FW"));
    EXPECT_EQ(label(*w), QStringLiteral("Accertarsi che la porta COM sia impostata correttamente\n"
                                        "e scegliere una delle funzioni disponibili."));
    // Only the function whose window exists can start.
    EXPECT_TRUE(w->qxButtons(0)->isEnabled());
    EXPECT_FALSE(w->qxButtons(1)->isEnabled());
    EXPECT_FALSE(w->qxButtons(2)->isEnabled());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The size is fixed from above too: without this limit the window could still be dragged
    // larger although it has no maximise button.
    EXPECT_EQ(w->maximumSize(), w->size());
    EXPECT_EQ(st->shell.ColorePulsanti, 12701121u);
    EXPECT_TRUE(w->TimerAttesa().isActive());
    EXPECT_EQ(w->TimerAttesa().interval(), 50);
}

// Start-up with the settings store missing, valid, and holding a non-number.
// The working folder and the manuals' folder become the program's folder only
// once the port is open: any earlier failure ends the load step before them.
TEST_F(MainWindowFixture, StartUpOpensThePortFromTheStoredSettings)
{
    // A null comm or hs means the setting is not stored, giving port 1 and mode 0. Values are
    // taken in order and the first bad one ends the step: "abc" leaves 1 and 0 although "2" was
    // valid, while "3" with "x" keeps port 3 but mode 0. The row with "4" has good settings and a
    // port that refuses to open.
    struct Case {
        const char *comm, *hs; bool openOk; bool open; quint32 lamp; int number, mode;
    } cases[] = {
        {nullptr, nullptr, true, true, FormContainer::LampOpen, 1, 0},
        {"3", "2", true, true, FormContainer::LampOpen, 3, 2},
        {"abc", "2", true, false, FormContainer::LampClosed, 1, 0},
        {"3", "x", true, false, FormContainer::LampClosed, 3, 0},
        {"4", nullptr, false, false, FormContainer::LampClosed, 4, 0},
    };
    // The working folder belongs to the whole process, so it is saved here and put back at the
    // end; otherwise later tests would run in a deleted folder.
    const QString before = QDir::currentPath();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString programFolder = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    // If both folders were the same, the folder check in the loop would pass whether or not
    // start-up changed it. Canonical paths keep symbolic links from hiding a match.
    ASSERT_NE(programFolder, QDir(elsewhere.path()).canonicalPath());
    for (const auto &c : cases) {
        // Repeated in each pass, because a pass that opens the port leaves the process in the
        // program's folder.
        QDir::setCurrent(elsewhere.path());
        BoxRecorder boxes;
        clearSettings();
        // Deliberately different from the line expected later, so that reading back 19200,n,8,1
        // proves a rewrite and not a leftover.
        AppSettings::write(QStringLiteral("Settings"), QStringLiteral("9600,e,7,2"));
        if (c.comm)
            AppSettings::write(QStringLiteral("CommPort"), QString::fromLatin1(c.comm));
        if (c.hs)
            AppSettings::write(QStringLiteral("Handshaking"), QString::fromLatin1(c.hs));
        st = std::make_unique<AppState>();
        port = FakePort();
        // Set before load(), because start-up itself opens the port.
        port.openResult = c.openOk;
        load();
        SCOPED_TRACE(c.comm ? c.comm : "(none)");
        EXPECT_EQ(port.isOpen(), c.open);
        EXPECT_EQ(st->shell.PortaAperta[0], c.open);
        EXPECT_EQ(w->lampColor(), c.lamp);
        EXPECT_EQ(port.portNumber(), c.number);
        EXPECT_EQ(port.handshaking(), c.mode);
        // The line is always 19200,n,8,1 and "Settings" is rewritten with it.
        EXPECT_EQ(port.settings(), QStringLiteral("19200,n,8,1"));
        EXPECT_EQ(AppSettings::read(QStringLiteral("Settings")), QStringLiteral("19200,n,8,1"));
        // The first text stays; a refused open is told under it with its reason.
        EXPECT_TRUE(label(*w).startsWith(QStringLiteral("Accertarsi che la porta COM")));
        // Both sides are booleans: the failure text must be there exactly when the open was
        // refused. Rows with "abc" or "x" also end with a closed port, but no open was refused, so
        // no such text appears.
        EXPECT_EQ(label(*w).contains(QStringLiteral("\nAPERTURA PORTA SERIALE FALLITA: ") + port.errorString()),
                  !c.openOk)
            << label(*w).toStdString();
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(QDir::current().canonicalPath(),
                  c.open ? programFolder : QDir(elsewhere.path()).canonicalPath());
        if (c.open)
            EXPECT_EQ(QDir(w->manualsFolder()).canonicalPath(), programFolder);
        else
            EXPECT_TRUE(w->manualsFolder().isEmpty());
        // The next pass replaces the state this window refers to, so the window has to go now.
        w.reset();
    }
    QDir::setCurrent(before);
}

TEST_F(MainWindowFixture, PortPathSettingNamesTheDevice)
{
    AppSettings::write(QStringLiteral("PortPath"), QStringLiteral("/dev/ttyUSB0"));
    load();
    EXPECT_EQ(port.path(), QStringLiteral("/dev/ttyUSB0"));
    w.reset();
    // A path given on the command line wins.
    st = std::make_unique<AppState>();
    port = FakePort();
    // The stored PortPath is still /dev/ttyUSB0 at this point, so the second load really has two
    // paths to choose between.
    port.setExplicitPath(QStringLiteral("/dev/pts/7"));
    load();
    EXPECT_EQ(port.path(), QStringLiteral("/dev/pts/7"));
}

TEST_F(MainWindowFixture, ProgrammingButtonOpensItsWindowAndReturnRestoresButtons)
{
    load();
    w->qxButtons(0)->click();
    // The function number is the button index plus one: button 0 gives 1, button 1 gives 2, button
    // 2 gives 3. Zero means that no function runs.
    EXPECT_EQ(st->shell.TipoFunzione, 1);
    EXPECT_EQ(label(*w), QStringLiteral("PROGRAMMAZIONE PARAMETRI\n"
                                        "Click su <Lettura ... > per collegarsi alla periferica"));
    EXPECT_TRUE(st->shell.FormAperti.ProgGPRS);
    // A completed click leaves Misura false; the test with a factory returning null shows it still
    // true when the click stops early.
    EXPECT_FALSE(st->shell.FormAperti.Misura);
    for (int k = 0; k < 3; ++k)
        EXPECT_FALSE(w->qxButtons(k)->isEnabled());
    EXPECT_EQ(w->qxButtons(0)->BackColor(), FormContainer::RunningFace);
    EXPECT_EQ(w->qxButtons(0)->GradientMode(), 0);
    ASSERT_EQ(w->workArea()->subWindowList().size(), 1);

    // Closed with no link and the exchange idle: the buttons come back at once.
    st->shell.LinkUp = true;  // cleared by the return
    // Deleting the frame deletes the function window inside it, whose destructor calls the return.
    // Everything is therefore finished when delete comes back, and the checks need no events.
    delete w->workArea()->subWindowList().first();
    EXPECT_EQ(label(*w), QStringLiteral("FUNZIONE DI LETTURA E PROGRAMMAZIONE PARAMETRI TERMINATA"));
    EXPECT_EQ(st->shell.TipoFunzione, 0);
    EXPECT_FALSE(st->shell.LinkUp);
    EXPECT_TRUE(w->qxButtons(0)->isEnabled());
    EXPECT_EQ(w->qxButtons(0)->BackColor(), st->shell.ColorePulsanti);
    EXPECT_EQ(w->qxButtons(0)->GradientMode(), 4);
}

TEST_F(MainWindowFixture, FunctionWindowClosingItselfTakesItsFrameAlong)
{
    load();
    w->qxButtons(0)->click();
    QWidget *f = w->workArea()->subWindowList().first()->widget();
    // With this attribute close() only posts a deferred delete, so the window is still alive when
    // close() returns.
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->close();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->workArea()->subWindowList().isEmpty());
    EXPECT_EQ(st->shell.TipoFunzione, 0);
    EXPECT_TRUE(w->qxButtons(0)->isEnabled());
}

TEST_F(MainWindowFixture, WindowClosedDuringAnExchangeGetsButtonsBackTwoTicksLater)
{
    load();
    w->qxButtons(0)->click();
    // Counts ticks: from 2, the first tick leaves the buttons disabled and the second brings them
    // back. The end text does not wait for the count.
    st->shell.ContaRientro = 2;  // what the close button does while linked
    delete w->workArea()->subWindowList().first();
    EXPECT_EQ(label(*w), QStringLiteral("FUNZIONE DI LETTURA E PROGRAMMAZIONE PARAMETRI TERMINATA"));
    EXPECT_FALSE(w->qxButtons(0)->isEnabled());
    // Bytes arriving after the window has gone belong to no function; the delayed return must
    // empty them so the next function starts with a clean buffer.
    st->shell.BufferRx = "late";
    w->pump().tick();
    EXPECT_FALSE(w->qxButtons(0)->isEnabled());
    w->pump().tick();
    EXPECT_TRUE(w->qxButtons(0)->isEnabled());
    EXPECT_TRUE(st->shell.BufferRx.isEmpty());
}

TEST_F(MainWindowFixture, EndTextsOfEachFunction)
{
    load();
    // The end text normally replaces the old one. After an upload it goes on a new line under it,
    // so the upload's result stays readable. With function number 0 the text is left alone, yet
    // the flags are still cleared.
    struct Case { int tipo; bool upload; const char *before, *after; } cases[] = {
        {2, false, "x", "FUNZIONE DI LETTURA EVENTI TERMINATA"},
        {3, false, "x", "FUNZIONE DI TEST TERMINATA"},
        {3, true, "AGGIORNAMENTO FW ESEGUITO", "AGGIORNAMENTO FW ESEGUITO\nFUNZIONE DI TEST TERMINATA"},
        {0, false, "unchanged", "unchanged"},
    };
    for (const auto &c : cases) {
        st->shell.TipoFunzione = int16_t(c.tipo);
        st->maint.UpLoadEseguito = c.upload;
        st->shell.AttesaInCorso = true;
        st->shell.setWarning(QString::fromLatin1(c.before));
        w->AbilitaAlRientro();
        EXPECT_EQ(label(*w), QString::fromLatin1(c.after));
        EXPECT_FALSE(st->maint.UpLoadEseguito);
        EXPECT_FALSE(st->shell.AttesaInCorso);
        EXPECT_EQ(st->shell.TipoFunzione, 0);
    }
}

TEST_F(MainWindowFixture, EventMemoryRefusedForGsmId2Board)
{
    load();
    // Without a factory button 1 would be disabled, and the click would prove nothing about the
    // refusal.
    w->setFunctionFactory(1, [](FormContainer &) { return new QWidget; });
    st->par.PerifericaID2 = true;
    w->qxButtons(1)->click();
    EXPECT_EQ(label(*w), QStringLiteral("FUNZIONE NON DISPONIBILE PER PERIFERICA DI TIPO GSM-ID2."));
    // The refusal comes before the function is started: no number is set and the buttons stay
    // usable.
    EXPECT_EQ(st->shell.TipoFunzione, 0);
    EXPECT_TRUE(w->qxButtons(1)->isEnabled());
}

TEST_F(MainWindowFixture, OtherFunctionsShowTheirTexts)
{
    load();
    w->setFunctionFactory(1, [](FormContainer &) { return new QWidget; });
    w->setFunctionFactory(2, [](FormContainer &) { return new QWidget; });
    w->qxButtons(1)->click();
    EXPECT_EQ(st->shell.TipoFunzione, 2);
    EXPECT_EQ(label(*w), QStringLiteral("LETTURA MEMORIA EVENTI\n"
                                        "Click su <Lettura ... > per collegarsi alla periferica"));
    // A plain QWidget does not report its end as FunctionWindow does, so the return is called by
    // hand; otherwise button 2 would still be disabled for the next click.
    w->AbilitaAlRientro();
    w->qxButtons(2)->click();
    EXPECT_EQ(st->shell.TipoFunzione, 3);
    EXPECT_EQ(label(*w), QStringLiteral("MANUTENZIONE, TEST E AGGIORNAMENTO FW\n"
                                        "Click su <Link> per collegarsi alla periferica"));
}

// The refusal is said under the function's own text, which stays readable:
// an outcome is not lost to a click on "COM".
TEST_F(MainWindowFixture, ComWindowRefusedWhileAFunctionRuns)
{
    load();
    QTest::mouseClick(w->qxButtons(0), Qt::LeftButton);
    st->shell.setWarning(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    QTest::mouseClick(w->cmdComm(), Qt::LeftButton);
    EXPECT_FALSE(st->shell.FormAperti.PropComm);
    EXPECT_TRUE(port.isOpen());
    // The window, not a run, holds the port: named as the person opened it.
    const QString refused = QStringLiteral("PROGRAMMAZIONE ESEGUITA!\n")
                            + QStringLiteral("PORTA COM NON MODIFICABILE CON LA FINESTRA <PROGRAMMAZIONE> APERTA: "
                                             "chiuderla prima.");
    EXPECT_EQ(label(*w), refused);
    QTest::mouseClick(w->cmdComm(), Qt::LeftButton);
    EXPECT_EQ(label(*w), refused) << "said once";
}

// A wait or an upload under way is an exchange too: the port stays as it is.
TEST_F(MainWindowFixture, ComWindowRefusedDuringAWaitOrAnUpload)
{
    // Neither entry opens a function window, so the refusal here rests on the running exchange
    // alone and has its own wording.
    const std::function<void(AppState &)> runs[] = {
        [](AppState &s) { s.shell.AttesaInCorso = true; },
        [](AppState &s) { s.maint.PassoUpLoad = maintenance::UpLoadStep::First; },
    };
    for (const auto &run : runs) {
        w.reset();
        st = std::make_unique<AppState>();
        load();
        run(*st);
        w->cmdComm()->click();
        EXPECT_FALSE(st->shell.FormAperti.PropComm);
        EXPECT_TRUE(port.isOpen());
        EXPECT_EQ(w->lampColor(), FormContainer::LampOpen);
        EXPECT_TRUE(label(*w).startsWith(QStringLiteral("Accertarsi che la porta COM"))) << "the text stays";
        EXPECT_TRUE(label(*w).endsWith(QStringLiteral("\nPORTA COM NON MODIFICABILE CON UNA FUNZIONE IN CORSO: "
                                                      "attenderne la fine, poi chiuderne la finestra.")))
            << label(*w).toStdString();
    }
}

// "Apri porta" on a port that does not open: said so, and the lamp stays orange-red.
TEST_F(MainWindowFixture, FailedOpenFromTheComWindowKeepsTheLampClosed)
{
    load();
    w->cmdComm()->click();
    auto *f = w->findChild<FormPropComm *>();
    ASSERT_NE(f, nullptr);
    // Changed only after load(), so start-up opens the port normally and the refusal hits the
    // attempt made from the COM window.
    port.openResult = false;
    f->cmdOK(0)->click();
    EXPECT_FALSE(st->shell.PortaAperta[0]);
    EXPECT_EQ(w->lampColor(), FormContainer::LampClosed);
    // Here the failure replaces the label's text, whereas at start-up it is added under the first
    // text.
    EXPECT_TRUE(label(*w).startsWith(QStringLiteral("APERTURA PORTA SERIALE FALLITA!"))) << label(*w).toStdString();
}

TEST_F(MainWindowFixture, ComWindowClosesThePortAndTheLampFollows)
{
    load();
    ASSERT_EQ(w->lampColor(), FormContainer::LampOpen);
    w->cmdComm()->click();
    EXPECT_TRUE(st->shell.FormAperti.PropComm);
    EXPECT_FALSE(w->cmdComm()->isEnabled());
    EXPECT_FALSE(port.isOpen());  // closed while the window is open
    auto *f = w->findChild<FormPropComm *>();
    ASSERT_NE(f, nullptr);
    w->cmdComm()->click();  // ignored while the window is open
    EXPECT_EQ(w->findChildren<FormPropComm *>().size(), 1);
    f->cmdOK(1)->click();  // "Chiudi porta"
    EXPECT_FALSE(st->shell.FormAperti.PropComm);
    EXPECT_TRUE(w->cmdComm()->isEnabled());
    EXPECT_EQ(w->lampColor(), FormContainer::LampClosed);
    EXPECT_FALSE(st->shell.PortaAperta[0]);
}

TEST_F(MainWindowFixture, FunctionWindowThatCannotBeBuiltGivesItsErrorAndTheButtonsBack)
{
    load();
    w->setFunctionFactory(2, [](FormContainer &) -> QWidget * { return nullptr; });
    BoxRecorder boxes;
    w->qxButtons(2)->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("Errore attivazione processo 3 ErrCode:")))
        << qPrintable(boxes.shown[0].text);
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral(" Attenzione"));
    EXPECT_EQ(st->shell.TipoFunzione, 0);
    EXPECT_TRUE(w->workArea()->subWindowList().isEmpty());
    // Button 1 is left out: it has no factory in this test, so it stays disabled in any case.
    for (int k : {0, 2}) {
        EXPECT_TRUE(w->qxButtons(k)->isEnabled()) << k;
        EXPECT_EQ(w->qxButtons(k)->BackColor(), st->shell.ColorePulsanti) << k;
        EXPECT_EQ(w->qxButtons(k)->GradientMode(), 4) << k;
    }
    EXPECT_TRUE(st->shell.FormAperti.Misura);  // step 5 not reached
}

// A click on a function whose window is still loaded only disables the buttons.
TEST_F(MainWindowFixture, ClickWithTheWindowStillLoadedEndsAfterDisabling)
{
    load();
    // Counts only the factory for index 2. For index 0, which uses the fixture's factory, the
    // empty window list at the end shows that nothing was built.
    int built = 0;
    w->setFunctionFactory(2, [&built](FormContainer &) { ++built; return new QWidget; });
    struct Case { int k; bool FormApertiFlags::*flag; } cases[] = {
        {0, &FormApertiFlags::ProgGPRS}, {2, &FormApertiFlags::Target}};
    for (const auto &c : cases) {
        st->shell.FormAperti.*c.flag = true;
        st->shell.setWarning(QStringLiteral("prima"));
        w->qxButtons(c.k)->click();
        EXPECT_EQ(st->shell.TipoFunzione, 0) << c.k;
        EXPECT_EQ(label(*w), QStringLiteral("prima")) << c.k;
        EXPECT_FALSE(w->qxButtons(0)->isEnabled()) << c.k;
        EXPECT_FALSE(w->qxButtons(2)->isEnabled()) << c.k;
        EXPECT_EQ(w->qxButtons(c.k)->BackColor(), FormContainer::RunningFace) << c.k;
        // Lowered before the return, in the same order as FunctionWindow's destructor. No window
        // exists to do it, and the next case needs enabled buttons.
        st->shell.FormAperti.*c.flag = false;
        w->AbilitaAlRientro();
    }
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(w->workArea()->subWindowList().isEmpty());
}

TEST_F(MainWindowFixture, AboutBoxTitleAndFiveLines)
{
    load();
    BoxRecorder boxes;
    w->cmdCHI()->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral(" Norv Duzo Srl  -  COMZORL.EXE"));
    EXPECT_EQ(boxes.shown[0].icon, QMessageBox::NoIcon);
    const QStringList lines = boxes.shown[0].text.split(QLatin1Char('\n'));
    // Fatal on purpose: lines[4] below would be out of range with fewer lines.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Programma per configurare i parametri delle periferiche tipo"));
    EXPECT_EQ(lines[4], QStringLiteral("NORV DUZO predisposti a gestire le connessioni via rete."));
}

TEST_F(MainWindowFixture, ClosingTheMainWindowUnloadsTheComWindowAndClosesThePort)
{
    load();
    w->show();
    w->cmdComm()->click();
    auto *f = w->findChild<FormPropComm *>();
    ASSERT_NE(f, nullptr);
    f->show();
    w->close();
    EXPECT_FALSE(st->shell.FormAperti.PropComm);
    // The form is read after the main window has closed, so closing may unload it but must not
    // delete it on the spot.
    EXPECT_TRUE(f->unloaded());
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(st->shell.PortaAperta[0]);
    EXPECT_FALSE(w->TimerAttesa().isActive());
}

TEST_F(MainWindowFixture, MaximiseIsRefused)
{
    load();
    w->show();
    // Asks for the state directly, as a window manager might, so the missing maximise button is no
    // help here. Processing events lets a queued answer to the state change take effect.
    w->setWindowState(Qt::WindowMaximized);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->windowState() & Qt::WindowMaximized);
}

// While the COM window holds the port closed the port is known to be closed:
// a read started meanwhile is refused at once instead of sending handshakes
// into it. "Annulla" gives back the state the port really reopened in.
TEST_F(MainWindowFixture, ComWindowHoldingThePortClosedMakesAReadFailAtOnce)
{
    for (const bool reopens : {true, false}) {
        clearSettings();
        // Start-up must succeed in both passes, so the port is renewed: the pass before may have
        // left it refusing to open.
        port = FakePort();
        st = std::make_unique<AppState>();
        load();
        ASSERT_TRUE(st->shell.PortaAperta[0]);
        w->cmdComm()->click();
        auto *f = w->findChild<FormPropComm *>();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(st->shell.PortaAperta[0]);
        st->ex.Cmd.cmdREAD = true;
        params::cmdread_Click(*st);
        EXPECT_EQ(label(*w), QStringLiteral("PORTA SERIALE CHIUSA!"));
        // The message alone is not enough: an empty write list proves that the read stopped before
        // sending a byte.
        EXPECT_TRUE(port.writes.empty());
        port.openResult = reopens;
        f->cmdCancel()->click();
        EXPECT_EQ(port.isOpen(), reopens);
        EXPECT_EQ(st->shell.PortaAperta[0], reopens) << reopens;
        w.reset();
    }
}

// Closed by its frame's close box, the function window goes with its frame,
// unloads and gives the main buttons back.
TEST_F(MainWindowFixture, FrameClosedByItsCloseBoxTakesTheWindowAlong)
{
    load();
    w->show();
    w->qxButtons(0)->click();
    ASSERT_EQ(w->workArea()->subWindowList().size(), 1);
    w->workArea()->subWindowList().first()->close();
    // Deferred deletes are sent explicitly, as processEvents() alone may leave them waiting
    // outside a running event loop. Several rounds are made because one deletion can post another.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->workArea()->subWindowList().isEmpty());
    EXPECT_FALSE(st->shell.FormAperti.ProgGPRS);
    EXPECT_TRUE(w->qxButtons(0)->isEnabled());
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    // Returns false so that the event still reaches the widget: the filter counts paints without
    // suppressing them.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Idle ticks repaint neither the busy indicator nor the lamp; a step of a
// wait repaints the indicator, a change of the port's state the lamp.
TEST_F(MainWindowFixture, IdleTicksRepaintNeitherTheBusyIndicatorNorTheLamp)
{
    load();
    w->show();
    QCoreApplication::processEvents();
    // Showing the window causes paints of its own; they are used up before the filters go in, so
    // the counts start from a settled window.
    QCoreApplication::processEvents();
    QWidget *busy = w->findChild<QWidget *>(QStringLiteral("ShapeWait"));
    QWidget *lamp = w->findChild<QWidget *>(QStringLiteral("StatusLamp"));
    ASSERT_NE(busy, nullptr);
    ASSERT_NE(lamp, nullptr);
    // These locals are destroyed before the window. Qt drops a destroyed filter object from the
    // widget it watches, so no removal is needed.
    PaintCounter busyPaints, lampPaints;
    busy->installEventFilter(&busyPaints);
    lamp->installEventFilter(&lampPaints);

    for (int i = 0; i < 20; ++i)
        w->pump().tick();
    w->EnabComm();  // the port's state is what the lamp shows already
    QCoreApplication::processEvents();
    EXPECT_EQ(busyPaints.paints, 0);
    EXPECT_EQ(lampPaints.paints, 0);

    st->shell.AttesaInCorso = true;
    w->pump().tick();
    QCoreApplication::processEvents();
    // At least one, not exactly one: Qt may merge several update requests into one paint or the
    // platform may add its own.
    EXPECT_GE(busyPaints.paints, 1);

    port.close();
    // The port was closed behind the window's back, so EnabComm() is called to bring the lamp into
    // line with it.
    w->EnabComm();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->lampColor(), FormContainer::LampClosed);
    EXPECT_GE(lampPaints.paints, 1);
}

} // namespace
