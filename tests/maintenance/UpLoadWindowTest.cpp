// The firmware upload window against the simulated board in process: a file
// chosen, the connection and the transfer driven by its buttons, the image
// the board rebuilt; a refused file, the block length field, a closed port,
// closing the window while the blocks go, and the version read that comes
// before the first step.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <tuple>

#include "BoardRig.h"
#include "FirmwareFiles.h"
#include "controls/QxButton.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/UpLoadWindow.h"
#include "maintenance/ui/FormTarget.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/MsgBox.h"

using testsupport::BoardRig;
using testsupport::firmwareFile;
using testsupport::writeFile;
namespace S = maintenance::UpLoadStep;
namespace TS = maintenance::TargetState;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The maintenance window hands the version read's outcome to the upload window.
class ForwardingTargetUi : public testsupport::RecordingTargetUi {
public:
    QPointer<FormUpLoad> upload;
    void upLoadVersion(const QString &vers, const QString &text) override
    {
        if (upload)
            upload->upLoadVersion(vers, text);
    }
};

class UpLoadWindowTest : public ::testing::Test {
protected:
    BoardRig rig;
    ForwardingTargetUi forward;  // the maintenance window's side, when a test installs it
    QWidget target;  // stands for the maintenance window
    QPushButton *targetClose = new QPushButton(&target);
    QPointer<FormUpLoad> w;
    QList<MsgBox::Shown> boxes;
    QStringList dialogTitles, dialogFilters;
    QString chosen;  // what the dialog answers
    QByteArray file;

    AppState &st() { return rig.st; }

    void SetUp() override
    {
        MsgBox::setObserverForTests([this](const MsgBox::Shown &s) { boxes << s; });
    }
    void TearDown() override
    {
        MsgBox::setObserverForTests(nullptr);
        // A transfer still running refuses the close: the window goes all the same.
        if (w && !w->close())
            delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The window as the maintenance window's "Aggiornamento FW" opens it.
    void open()
    {
        w = OpenFormUpLoad(st(), &rig.pump, &target, targetClose);
        ASSERT_TRUE(w);
        w->fileChooser = [this](const QString &title, const QString &filter, const QString &) {
            dialogTitles << title;
            dialogFilters << filter;
            return chosen;
        };
    }
    // The upload window over an idle maintenance window.
    void openOverIdleTarget()
    {
        rig.plugUpLoad();
        st().shell.FormAperti.UpLoad = false;  // the window's own load step sets it
        open();
    }
    // "Modo HW" and a board option chosen by hand.
    void byHand(int option)
    {
        w->Check1->click();
        w->opbScheda[size_t(option)]->click();
    }
    // The dialog answers with a file of these bytes; then Timer1's load.
    void choose(const QByteArray &bytes, const QString &name = QStringLiteral("FW-GPRS-1.BIN"))
    {
        chosen = rig.dir.filePath(name);
        ASSERT_TRUE(writeFile(chosen, bytes));
        w->cmdUpLoad[0]->click();
        ASSERT_TRUE(w->Timer1->isActive()) << "the one-shot load follows an accepted choice";
        w->Timer1_Timer();
    }
    bool connect()
    {
        w->cmdUpLoad[1]->click();
        return rig.runUntil([this] { return w->cmdUpLoad[2]->isEnabled() && st().maint.PassoUpLoad == S::Idle; }, 1000);
    }
    int lettersWritten(char letter) const
    {
        int n = 0;
        for (const QByteArray &b : rig.port.writes)
            n += !b.isEmpty() && b[0] == letter;
        return n;
    }
    void typeBlockLength(const QString &text)
    {
        w->tbBLK->clear();
        QTest::keyClicks(w->tbBLK, text);
        QTest::keyClick(w->tbBLK, Qt::Key_Return);
    }
};

TEST_F(UpLoadWindowTest, UploadsTheChosenFileAndClosesTheMaintenanceWindowAfter)
{
    openOverIdleTarget();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("  UP LOAD FIRMWARE SU PERIFERICHE NORV-GPRS-LAN"));
    EXPECT_TRUE(w->lablUpLoad->text().startsWith(QStringLiteral("Sequenza:\n\n 1- Selezionare il file")));
    EXPECT_FALSE(target.isEnabled());
    EXPECT_FALSE(targetClose->isEnabled());
    EXPECT_EQ(st().shell.lablWarning, QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW CON UP LOAD"));
    EXPECT_EQ(w->tbBLK->text(), QStringLiteral("1000"));

    byHand(0);
    file = firmwareFile(5000, 7);
    choose(file);
    ASSERT_EQ(dialogFilters, QStringList{QStringLiteral("FW GSM-GPRS (FW-GPRS-*.BIN)")});
    EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("FILE VALIDO PRONTO PER UP LOAD.")));
    EXPECT_EQ(w->lablSIZE->text(), QStringLiteral("5000"));
    EXPECT_EQ(w->tbNameFile->text(), chosen);

    ASSERT_TRUE(connect());
    EXPECT_EQ(st().upl.lablUpLoad, QStringLiteral("TARGET PRONTO PER UP LOAD") + kCrLf + kCrLf
                                       + QStringLiteral("Per iniziare il trasferimento, click su <Avvio Up Load>"));
    // The connect window is the window's own 50 ms timer: it runs down and stops.
    ASSERT_TRUE(w->Timer3->isActive());
    EXPECT_EQ(w->Timer3->interval(), 50);
    int timer3Ticks = 0;
    while (w->Timer3->isActive() && timer3Ticks < 1000) {
        w->Timer3_Timer();
        ++timer3Ticks;
    }
    EXPECT_EQ(timer3Ticks + rig.ticks, 400) << "the rig's ticks stood in for it while connecting";
    EXPECT_EQ(st().upl.ContaConnessione, 0);

    QList<int> shown;
    QObject::connect(w->progress, &QProgressBar::valueChanged, [&shown](int v) { shown << v; });
    w->cmdUpLoad[2]->click();
    EXPECT_TRUE(st().maint.UpLoadEseguito);
    EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD FW SU PERIFERICA IN CORSO")));
    ASSERT_TRUE(rig.runUntil([this] { return st().maint.PassoUpLoad == S::Idle; }, 3000));

    const auto &boot = rig.board.bootloader();
    EXPECT_EQ(boot.uploadsCompleted(), 1);
    EXPECT_EQ(boot.image().left(file.size()), file);
    EXPECT_TRUE(w->lablUpLoad->text().startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!\n\n")));
    EXPECT_EQ(w->lablROM->text(), QStringLiteral("5000"));
    EXPECT_FALSE(w->cmdUpLoad[2]->isEnabled());
    EXPECT_EQ(shown, (QList<int>{1000, 2000, 3000, 4000, 5000})) << "the bar moves with each block";
    EXPECT_EQ(w->progress->maximum(), 5000);

    QSignalSpy timerFine(w.data(), &FormUpLoad::TimerFine);
    w->cmdUpLoad[4]->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w) << "Chiudi unloads the window";
    ASSERT_EQ(timerFine.size(), 1);
    EXPECT_EQ(timerFine[0][0].toInt(), 200);
    EXPECT_EQ(st().shell.lablWarning, QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW TERMINATA") + kCrLf
                                          + QStringLiteral("ATTENDERE ALMENO 10 SECONDI PER LA RIPARTENZA DELLA PERIFERICA!"));
    EXPECT_FALSE(st().shell.FormAperti.UpLoad);
    EXPECT_TRUE(target.isEnabled());
    EXPECT_TRUE(targetClose->isEnabled());
}

TEST_F(UpLoadWindowTest, ABadFileIsRefusedWithTwoBeepsAndCannotBeSent)
{
    openOverIdleTarget();
    byHand(0);
    file = firmwareFile(3000, 3);
    file[100] = char(file[100] ^ 0x01);
    choose(file);
    EXPECT_EQ(st().upl.lablUpLoad, QStringLiteral("IL FORMATO DEL FILE NON E' VALIDO!"));
    EXPECT_TRUE(st().upl.lablUpLoadCentred);
    EXPECT_EQ(w->lablSIZE->text(), QStringLiteral("-"));
    EXPECT_EQ(rig.beeper.count, 2);
    EXPECT_FALSE(w->cmdUpLoad[2]->isEnabled());

    // The selection is gone: the connection asks for a file first.
    w->cmdUpLoad[1]->click();
    EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral(" ATTENZIONE:") + kCrLf + kCrLf));
    EXPECT_EQ(st().maint.PassoUpLoad, S::Idle);
    rig.runUntil([] { return false; }, 20);
    EXPECT_EQ(lettersWritten('U'), 0);
    EXPECT_TRUE(w->cmdUpLoad[0]->isEnabled() && w->cmdUpLoad[1]->isEnabled());

    // Closed before any transfer: the maintenance window stays.
    QSignalSpy timerFine(w.data(), &FormUpLoad::TimerFine);
    w->close();
    EXPECT_EQ(timerFine.size(), 0);
    EXPECT_EQ(st().shell.lablWarning, QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW INTERROTTA"));
}

TEST_F(UpLoadWindowTest, TheBlockLengthIsEvenAndBetween232And1000)
{
    openOverIdleTarget();
    struct Case {
        const char *typed;
        bool refused;
        int32_t block;  // UpLoadBlockSize after it (from 500)
        const char *shown;
    };
    const Case cases[] = {
        {"231", true, 500, "231"},  {"232", false, 232, "232"},   {"233", false, 232, "232"},
        {"1000", false, 1000, "1000"}, {"1001", true, 500, "1001"}, {"5a01", false, 500, "500"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        typeBlockLength(QStringLiteral("500"));
        ASSERT_EQ(st().upl.UpLoadBlockSize, 500);
        boxes.clear();
        typeBlockLength(QString::fromLatin1(c.typed));
        EXPECT_EQ(st().upl.UpLoadBlockSize, c.block);
        EXPECT_EQ(w->tbBLK->text(), QString::fromLatin1(c.shown));
        ASSERT_EQ(boxes.size(), c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(boxes[0].text, QStringLiteral("La dimensione del blocco è tra 232 e 1000 byte."));
            EXPECT_EQ(boxes[0].title, QStringLiteral(" Attenzione"));
        }
    }
}

TEST_F(UpLoadWindowTest, AClosedPortIsRefusedBeforeTheConnection)
{
    openOverIdleTarget();
    byHand(0);
    choose(firmwareFile(2000, 4));
    rig.port.opened = false;
    boxes.clear();
    w->cmdUpLoad[1]->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Porta seriale chiusa!"));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Attenzione"));
    EXPECT_EQ(st().maint.PassoUpLoad, S::Idle);
    EXPECT_FALSE(w->Timer3->isActive());
    EXPECT_TRUE(rig.port.writes.isEmpty());
    EXPECT_TRUE(w->cmdUpLoad[0]->isEnabled() && w->cmdUpLoad[1]->isEnabled());
}

// Closed while the blocks go, the window stays: the transfer goes on to its
// end with the transfer's threshold, the status says why; then the window
// closes, the threshold is one character again and the maintenance window
// follows.
TEST_F(UpLoadWindowTest, ClosingTheWindowMidTransferIsRefusedUntilItsEnd)
{
    openOverIdleTarget();
    byHand(0);
    file = firmwareFile(20000, 9);
    choose(file);
    ASSERT_TRUE(connect());
    w->cmdUpLoad[2]->click();
    for (int i = 0; i < 3; ++i)
        rig.tick();
    ASSERT_TRUE(S::IsRunning(st().maint.PassoUpLoad));
    ASSERT_EQ(rig.port.threshold(), 6);

    QSignalSpy timerFine(w.data(), &FormUpLoad::TimerFine);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(S::IsRunning(st().maint.PassoUpLoad));
    EXPECT_EQ(rig.port.threshold(), 6);
    EXPECT_TRUE(st().shell.lablWarning.endsWith(ShellState::kCloseRefusedText)) << st().shell.lablWarning.toStdString();
    EXPECT_EQ(timerFine.size(), 0);

    ASSERT_TRUE(rig.runUntil([this] { return st().maint.PassoUpLoad == S::Idle; }, 3000));
    EXPECT_EQ(rig.board.bootloader().uploadsCompleted(), 1);
    EXPECT_EQ(rig.board.bootloader().image().left(file.size()), file);
    EXPECT_EQ(rig.port.threshold(), 1);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(timerFine.size(), 1) << "a transfer was started: the maintenance window closes too";
    EXPECT_TRUE(st().shell.lablWarning.startsWith(QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW TERMINATA")));
}

TEST_F(UpLoadWindowTest, TheFirstClickReadsTheVersionThenOpensTheDialog)
{
    rig.openTarget();
    st().maint.ui = &forward;
    ASSERT_TRUE(rig.runTarget(maintenance::Cmd::Link));
    open();
    forward.upload = w;

    w->cmdUpLoad[1]->click();
    EXPECT_EQ(st().upl.lablUpLoad, kCrLf + QStringLiteral("LETTURA VERSIONE FW ATTUALE") + kCrLf + QStringLiteral("...attendere..."));
    EXPECT_EQ(st().maint.StatoTarget, TS::ReadVERS);
    EXPECT_TRUE(w->TimerAttese->isActive());
    EXPECT_EQ(w->TimerAttese->interval(), 100);

    ASSERT_TRUE(rig.runUntil([this] { return st().maint.StatoTarget == TS::Listening; }, 500));
    EXPECT_TRUE(w->tbVers->text().startsWith(QStringLiteral("SCHEDA ")));
    EXPECT_TRUE(dialogTitles.isEmpty());
    w->TimerAttese_Timer();
    EXPECT_FALSE(w->TimerAttese->isActive());
    // A GPRS 3.10 board: the files of the GPRS and LAN board, second version.
    EXPECT_EQ(dialogFilters, QStringList{QStringLiteral("FW GSM-GPRS-LAN (FW-GLANX-*.BIN)")});

    // Known now: the next click acts at once.
    const auto reads = rig.received('R');
    chosen.clear();
    w->cmdUpLoad[0]->click();
    EXPECT_EQ(dialogFilters.size(), 2);
    EXPECT_EQ(st().upl.lablUpLoad, QStringLiteral("PROCEDURA INTERROTTA"));
    EXPECT_EQ(rig.received('R'), reads);
}

}  // namespace

TEST_F(UpLoadWindowTest, ModoHwShowsTheBoardKindAndTheChoiceSetsTheFiles)
{
    openOverIdleTarget();
    EXPECT_TRUE(w->labltipo->isHidden());
    struct Case {
        bool fw3, fw310, lan;
        int selected;  // -1: none
    };
    const Case cases[] = {
        {false, false, false, 0}, {true, false, false, 1}, {true, true, false, 2},
        {true, true, true, 3},    {false, false, true, 3}, {false, true, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fw3 << c.fw310 << c.lan);
        ParGPRS &p = st().par.ParamSet;
        p.AbilitaFw3 = c.fw3;
        p.AbilitaFw310 = c.fw310;
        p.PerifericaLAN = c.lan;
        w->Check1->click();
        ASSERT_TRUE(w->Check1->isChecked());
        EXPECT_FALSE(w->labltipo->isHidden());
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(w->opbScheda[size_t(i)]->isHidden());
            EXPECT_EQ(w->opbScheda[size_t(i)]->isChecked(), i == c.selected) << i;
        }
        EXPECT_EQ(std::tuple(p.AbilitaFw3, p.AbilitaFw310, p.PerifericaLAN), std::tuple(c.fw3, c.fw310, c.lan))
            << "showing the kind does not change it";
        w->Check1->click();
        EXPECT_TRUE(w->labltipo->isHidden());
        for (auto *o : w->opbScheda)
            EXPECT_TRUE(o->isHidden());
    }

    // A LAN-only board chosen by hand as GSM-GPRS: the dialog offers its files.
    st().par.ParamSet.PerifericaLAN = true;
    w->Check1->click();
    ASSERT_TRUE(w->opbScheda[3]->isChecked());
    w->opbScheda[0]->click();
    w->cmdUpLoad[0]->click();
    ASSERT_EQ(dialogTitles, QStringList{QStringLiteral("File per up load FW Norv GSM-GPRS")});
    EXPECT_EQ(dialogFilters, QStringList{QStringLiteral("FW GSM-GPRS (FW-GPRS-*.BIN)")});
    EXPECT_EQ(st().upl.lablUpLoad, QStringLiteral("PROCEDURA INTERROTTA")) << "the dialog was cancelled";
}

TEST_F(UpLoadWindowTest, AVersionReadWithoutAnswerLeavesTheButtonsToReadAgain)
{
    rig.openTarget();
    st().maint.ui = &forward;
    ASSERT_TRUE(rig.runTarget(maintenance::Cmd::Link));
    open();
    forward.upload = w;
    rig.port.onWrite = nullptr;  // the board hears nothing more

    w->cmdUpLoad[0]->click();
    ASSERT_EQ(st().maint.StatoTarget, TS::ReadVERS);
    ASSERT_TRUE(rig.runUntil([this] { return st().maint.StatoTarget == TS::Listening; }, 3000));
    w->TimerAttese_Timer();
    EXPECT_FALSE(w->TimerAttese->isActive());
    EXPECT_TRUE(w->tbVers->text().isEmpty());
    EXPECT_TRUE(dialogTitles.isEmpty()) << "no file dialog without a version";

    // Unanswered, the link is not known to stand: the next click links
    // first and reads again over the new link.
    w->cmdUpLoad[0]->click();
    EXPECT_EQ(st().maint.StatoTarget, TS::HandshakeSend) << "the next click links, then reads again";
    EXPECT_TRUE(st().maint.LinkPoiVersione);
    EXPECT_TRUE(w->TimerAttese->isActive());
}

// The version read is a command of its own: after an earlier request that
// timed out (no sends left) and a link that left its handshake reply
// awaited, it is still sent up to four times and its reply taken.
TEST_F(UpLoadWindowTest, AVersionReadAfterATimeOutIsACommandOfItsOwn)
{
    rig.openTarget();
    st().maint.ui = &forward;
    ASSERT_TRUE(rig.runTarget(maintenance::Cmd::Link));
    rig.port.onWrite = nullptr;  // a status read that gets no reply
    ASSERT_TRUE(rig.runTarget(maintenance::Cmd::Plants, 500));
    ASSERT_EQ(st().shell.RetryCount, 0);
    st().link.HandshakePending = true;  // as a link that timed out leaves it
    open();
    forward.upload = w;
    // The board misses the first version request and answers the second.
    int heard = 0;
    rig.port.onWrite = [this, &heard](const QByteArray &b) {
        if (heard++ > 0)
            rig.board.receive(b);
    };
    w->cmdUpLoad[0]->click();
    ASSERT_TRUE(rig.runUntil([this] { return st().maint.StatoTarget == TS::Listening; }, 500));
    // The status read went unanswered: the link is made again first (the
    // missed handshake sent again), then the version read.
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(st().upl.lablUpLoad, QStringLiteral("Lettura versione completata!\r\nE' possibile selezionare il FILE"));
    EXPECT_TRUE(w->tbVers->text().startsWith(QStringLiteral("SCHEDA ")));
}

// A board already waiting in its upload mode answers no frame: the window
// says the read failed and how to go on, and nothing runs meanwhile.
TEST_F(UpLoadWindowTest, AVersionReadThatTimesOutSaysWhatToDo)
{
    rig.openTarget();
    st().maint.ui = &forward;
    ASSERT_TRUE(rig.runTarget(maintenance::Cmd::Link));
    ASSERT_TRUE(st().shell.LinkUp);
    rig.port.onWrite = nullptr;  // reset into its upload mode since the link
    open();
    forward.upload = w;
    const int before = int(rig.port.writes.size());
    w->cmdUpLoad[1]->click();
    ASSERT_TRUE(rig.runUntil([this] { return st().maint.StatoTarget == TS::Listening; }, 3000));
    EXPECT_EQ(int(rig.port.writes.size()) - before, 4) << "sent four times, as every request";
    EXPECT_EQ(st().upl.lablUpLoad, maintenance::TextVersionNoReply());
    EXPECT_TRUE(w->lablUpLoad->text().contains(QStringLiteral("<Modo HW>")));
    EXPECT_FALSE(w->lablUpLoad->text().contains(QStringLiteral("LETTURA VERSIONE FW ATTUALE")));
    w->TimerAttese_Timer();
    EXPECT_FALSE(w->TimerAttese->isActive());
    // "Modo HW" lets the user go on without the version.
    byHand(0);
    file = firmwareFile(3000, 4);
    choose(file);
    EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("FILE VALIDO PRONTO PER UP LOAD.")));
}

// Once the board accepted the connection, "Avvio Up Load" has the focus:
// a Space press starts the transfer and does not close the window.
TEST_F(UpLoadWindowTest, TheStartButtonTakesTheFocusWhenTheBoardIsReady)
{
    openOverIdleTarget();
    byHand(0);
    file = firmwareFile(3000, 9);
    choose(file);
    ASSERT_TRUE(connect());
    EXPECT_EQ(w->focusWidget(), w->cmdUpLoad[2]);
    QTest::keyClick(w->focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(w);
    EXPECT_TRUE(st().maint.UpLoadEseguito);
    ASSERT_TRUE(rig.runUntil([this] { return st().maint.PassoUpLoad == S::Idle; }, 3000));
    EXPECT_EQ(rig.board.bootloader().image().left(file.size()), file);
}

TEST_F(UpLoadWindowTest, AfterARefusedNewChoiceTheEarlierImageIsNotSent)
{
    openOverIdleTarget();
    byHand(0);
    choose(firmwareFile(4000, 2));
    ASSERT_TRUE(connect());
    ASSERT_TRUE(w->cmdUpLoad[2]->isEnabled());

    // A file past the limit: refused, and the length it measured is not the image's.
    chosen = rig.dir.filePath(QStringLiteral("FW-GPRS-2.BIN"));
    ASSERT_TRUE(writeFile(chosen, QByteArray(128002, 'x')));
    boxes.clear();
    w->cmdUpLoad[0]->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Il file selezionato non è nel formato corretto"));
    EXPECT_EQ(st().upl.lablUpLoad, QStringLiteral("ERRORE NELLA PROCEDURA DI LETTURA"));

    const auto written = rig.port.writes.size();
    EXPECT_FALSE(w->cmdUpLoad[2]->isEnabled()) << "nothing it could send";
    QTest::mouseClick(w->cmdUpLoad[2], Qt::LeftButton);
    rig.runUntil([] { return false; }, 50);
    EXPECT_EQ(rig.port.writes.size(), written) << "no block without an accepted file";
    EXPECT_FALSE(st().maint.UpLoadEseguito);
    EXPECT_EQ(st().upl.lablUpLoad, QStringLiteral("ERRORE NELLA PROCEDURA DI LETTURA"));
    // Nor does the transfer start without one.
    EXPECT_FALSE(maintenance::StartClick(st()));
    EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral(" ATTENZIONE:")));
    EXPECT_FALSE(w->cmdUpLoad[2]->isEnabled());
}

// Right after the maintenance window opens, with no Link: the first button
// links, then reads the version; on a silent board the text names the Link
// and still leads to "Modo HW".
TEST_F(UpLoadWindowTest, AggiornamentoFwBeforeALinkLinksFirst)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent board" : "board in normal mode");
        ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
        if (silent)
            rig.port.onWrite = nullptr;
        st().shell.TipoFunzione = 3;
        st().shell.FormAperti.ProgGPRS = false;
        st().shell.LinkUp = false;
        QPointer<maintenance::ui::FormTarget> formTarget = new maintenance::ui::FormTarget(st(), &rig.pump);
        formTarget->show();
        QTest::mouseClick(formTarget->cmdread(maintenance::Cmd::UpLoad), Qt::LeftButton);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<FormUpLoad *>(top); f && f->isVisible())
                w = f;
        ASSERT_TRUE(w);
        w->fileChooser = [this](const QString &title, const QString &filter, const QString &) {
            dialogTitles << title;
            dialogFilters << filter;
            return chosen;
        };
        dialogFilters.clear();
        auto handshakesWritten = [this] {
            int n = 0;
            for (const QByteArray &b : rig.port.writes)
                n += b.size() == 19 && b[6] == '@';
            return n;
        };
        const int handshakes = handshakesWritten();

        QTest::mouseClick(w->cmdUpLoad[0], Qt::LeftButton);
        EXPECT_EQ(st().maint.StatoTarget, TS::HandshakeSend) << "a Link first, not the version read";
        EXPECT_TRUE(w->lablUpLoad->text().contains(QStringLiteral("LINK CON LA PERIFERICA E LETTURA VERSIONE FW ATTUALE")));
        ASSERT_TRUE(rig.runUntil([this] { return st().maint.StatoTarget == TS::Listening; }, 2000));
        w->TimerAttese_Timer();
        EXPECT_FALSE(w->TimerAttese->isActive());
        if (!silent) {
            EXPECT_EQ(handshakesWritten(), handshakes + 1);
            EXPECT_TRUE(st().shell.LinkUp);
            EXPECT_TRUE(w->tbVers->text().startsWith(QStringLiteral("SCHEDA GSM-GPRS-ETHERNET versione ")))
                << w->tbVers->text().toStdString();
            EXPECT_EQ(dialogFilters, QStringList{QStringLiteral("FW GSM-GPRS-LAN (FW-GLANX-*.BIN)")})
                << "then the file, as after any version read";
        } else {
            EXPECT_EQ(handshakesWritten(), handshakes + 4) << "sent four times, as every request";
            EXPECT_TRUE(w->tbVers->text().isEmpty());
            EXPECT_TRUE(dialogFilters.isEmpty());
            EXPECT_EQ(st().upl.lablUpLoad, maintenance::TextLinkNoReply());
            EXPECT_TRUE(w->lablUpLoad->text().startsWith(QStringLiteral("Link con la periferica fallito: nessuna risposta!")));
            EXPECT_TRUE(w->lablUpLoad->text().contains(QStringLiteral("SPUNTARE <Modo HW>")));
            // The board waits in its upload mode: chosen by hand, it goes on.
            byHand(0);
            choose(firmwareFile(3000, 5));
            EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("FILE VALIDO PRONTO PER UP LOAD.")));
        }
        w->close();
        delete formTarget;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// "Avvio Up Load" over a transfer's life: offered only when a checked file
// is chosen and the board has accepted the connection, never while the
// blocks go; the name box and the size show the file that would be sent.
TEST_F(UpLoadWindowTest, AvvioUpLoadIsOfferedOnlyWhereItCanAct)
{
    openOverIdleTarget();
    auto expect = [this](const char *moment, bool avvio, const QString &name, const QString &size) {
        SCOPED_TRACE(moment);
        EXPECT_EQ(w->cmdUpLoad[2]->isEnabled(), avvio);
        EXPECT_EQ(w->tbNameFile->text(), name);
        EXPECT_EQ(w->lablSIZE->text(), size);
    };
    expect("opened", false, QString(), QString());
    byHand(0);
    const QByteArray first = firmwareFile(3000, 1);
    choose(first, QStringLiteral("FW-GPRS-1.BIN"));
    const QString firstPath = chosen;
    expect("chosen", false, firstPath, QStringLiteral("3000"));
    QTest::mouseClick(w->cmdUpLoad[1], Qt::LeftButton);
    expect("connecting", false, firstPath, QStringLiteral("3000"));
    ASSERT_TRUE(rig.runUntil([this] { return st().maint.PassoUpLoad == S::Idle; }, 1000));
    expect("connected", true, firstPath, QStringLiteral("3000"));

    chosen.clear();
    QTest::mouseClick(w->cmdUpLoad[0], Qt::LeftButton);
    expect("a new choice cancelled", false, QString(), QStringLiteral("-"));

    QByteArray bad = firmwareFile(2000, 2);
    bad[50] = char(bad[50] ^ 0x10);
    choose(bad, QStringLiteral("FW-GPRS-2.BIN"));
    ASSERT_EQ(st().upl.lablUpLoad, QStringLiteral("IL FORMATO DEL FILE NON E' VALIDO!"));
    expect("a new choice refused", false, QString(), QStringLiteral("-"));

    file = firmwareFile(4000, 3);
    choose(file, QStringLiteral("FW-GPRS-3.BIN"));
    expect("chosen again while connected", true, chosen, QStringLiteral("4000"));

    QTest::mouseClick(w->cmdUpLoad[2], Qt::LeftButton);
    rig.tick();
    ASSERT_TRUE(S::IsRunning(st().maint.PassoUpLoad));
    expect("sending", false, chosen, QStringLiteral("4000"));
    QTest::mouseClick(w->cmdUpLoad[2], Qt::LeftButton);  // does nothing
    ASSERT_TRUE(rig.runUntil([this] { return st().maint.PassoUpLoad == S::Idle; }, 3000));
    expect("done", false, chosen, QStringLiteral("4000"));
    EXPECT_EQ(lettersWritten('W'), 4) << "each block once: the transfer never started over";
    EXPECT_EQ(rig.board.bootloader().image().left(file.size()), file);

    // Another board waiting, connected, then it stops answering in the middle.
    ASSERT_TRUE(rig.start({}));
    ASSERT_TRUE(connect());
    expect("connected again", true, chosen, QStringLiteral("4000"));
    QTest::mouseClick(w->cmdUpLoad[2], Qt::LeftButton);
    rig.tick();
    rig.port.onWrite = nullptr;
    ASSERT_TRUE(rig.runUntil([this] { return st().maint.PassoUpLoad == S::Idle; }, 3000));
    ASSERT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("RETRY DI BLOCCO FALLITA!")));
    expect("failed", false, chosen, QStringLiteral("4000"));
    EXPECT_TRUE(w->cmdUpLoad[1]->isEnabled()) << "the connection is made again first";
}

// The adapter pulled at each step of the upload, the connection included:
// it ends at once, with one box and the closed-port text, nothing more is
// written and "Avvio Up Load" is not offered.
TEST_F(UpLoadWindowTest, APortLostAtAnyStepEndsTheUploadAtOnce)
{
    struct Cut {
        const char *name;
        bool silentBoard;  // the board never accepts U
        int16_t step;      // the step to pull the adapter in
    };
    for (const Cut c : {Cut{"connecting, before the first U", true, S::Connect},
                        Cut{"connecting, U awaited", true, S::ConnectReply}, Cut{"sending a block", false, S::BlockReply}}) {
        SCOPED_TRACE(c.name);
        if (w)
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(rig.start({}));
        openOverIdleTarget();
        byHand(0);
        choose(firmwareFile(9000, 6));
        if (c.silentBoard)
            rig.port.onWrite = nullptr;
        else
            rig.port.onWrite = [this](const QByteArray &b) { rig.board.receive(b); };
        QTest::mouseClick(w->cmdUpLoad[1], Qt::LeftButton);
        if (!c.silentBoard) {
            ASSERT_TRUE(rig.runUntil([this] { return w->cmdUpLoad[2]->isEnabled(); }, 1000));
            QTest::mouseClick(w->cmdUpLoad[2], Qt::LeftButton);
        }
        ASSERT_TRUE(rig.runUntil([&] { return st().maint.PassoUpLoad == c.step; }, 2000));
        boxes.clear();
        rig.port.opened = false;
        rig.pump.onComm(Pump::EventDeviceGone);
        rig.tick();
        EXPECT_EQ(st().maint.PassoUpLoad, S::Idle);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Porta seriale chiusa!"));
        EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("PORTA SERIALE CHIUSA! PROCEDURA INTERROTTA!")))
            << st().upl.lablUpLoad.toStdString();
        EXPECT_FALSE(w->cmdUpLoad[2]->isEnabled());
        EXPECT_TRUE(w->cmdUpLoad[0]->isEnabled() && w->cmdUpLoad[1]->isEnabled());
        EXPECT_FALSE(w->Timer3->isActive());
        EXPECT_FALSE(st().shell.AttesaInCorso);
        rig.runUntil([] { return false; }, 400);
        EXPECT_EQ(boxes.size(), 1);
        EXPECT_TRUE(rig.port.refused.isEmpty());
        EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("PORTA SERIALE CHIUSA!")))
            << "no time-out told over it";
        rig.port.opened = true;
    }
}
