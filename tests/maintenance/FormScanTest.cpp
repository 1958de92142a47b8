// The GSM scan window offscreen, against the simulated board's modem in the
// same process: what its buttons start, the grid after a survey, its
// refusals and what closing it leaves behind.
#include <gtest/gtest.h>

#include <QApplication>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include "BoardRig.h"
#include "controls/QxButton.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormTarget.h"

namespace {

using namespace maintenance;
using maintenance::ui::FormScan;
using maintenance::ui::FormTarget;
namespace TS = TargetState;

struct ScanWindow : testsupport::BoardRig {
    std::unique_ptr<FormScan> form;
    explicit ScanWindow(const QStringList &args = {QStringLiteral("--modem"), QStringLiteral("transparent")})
    {
        EXPECT_TRUE(start(args));
        openTarget();
        // The maintenance window opens the scan window once linked.
        st.maint.CmdAbilitato.fill(true);
        form = std::make_unique<FormScan>(st);
    }
    QString cell(int row, int col) const
    {
        const QTableWidgetItem *it = form->msFlex->item(row, col);
        return it ? it->text() : QString();
    }
    int level(int row) const
    {
        const QTableWidgetItem *it = form->msFlex->item(row, 1);
        return it && it->data(Qt::UserRole).isValid() ? it->data(Qt::UserRole).toInt() : -1;
    }
    bool surveyed()
    {
        form->cmdStart_Click();
        return runUntil([&] { return st.maint.StatoTarget == TS::Listening && form->cmdVista[0]->isEnabled(); }, 1000);
    }
};

TEST(FormScan, LoadsWithTheFunctionButtonsOnly)
{
    ScanWindow w;
    FormScan &f = *w.form;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("  Analisi della rete GSM-GPRS"));
    EXPECT_TRUE(w.st.shell.FormAperti.SCAN);
    EXPECT_EQ(f.label1->text(),
              QStringLiteral("LA SCANSIONE ED IL TEST DEL MODEM GSM-GPRS E' POSSIBILE SOLO SE IL MODEM RISULTA ABILITATO."));
    EXPECT_EQ(f.labelTime->text(), QStringLiteral("Ora ultimo LOG effettuato: -"));
    EXPECT_TRUE(f.cmdStart->isEnabled());
    EXPECT_TRUE(f.cmdTRANSPARENT->isEnabled());
    for (auto *b : {f.cmdCAMPO, f.cmdCELL, f.cmdAT, f.cmdSendSMS})
        EXPECT_FALSE(b->isEnabled()) << b->Caption().toStdString();
    EXPECT_FALSE(f.Text1->isEnabled());
    EXPECT_FALSE(f.Text3->isEnabled());
    EXPECT_EQ(f.LarghezzaGriglia, 9030);
    EXPECT_EQ(f.msFlex->columnCount(), 5);
    EXPECT_EQ(f.msFlex->horizontalHeaderItem(1)->text(), QStringLiteral("Campo [dBm]"));
    EXPECT_EQ(f.cmdStart->toolTip(), QStringLiteral("Analisi di tutte le celle: max 60-70 secondi"));
}

TEST(FormScan, SurveyFillsTheViews)
{
    ScanWindow w;
    FormScan &f = *w.form;
    ASSERT_TRUE(w.surveyed());
    EXPECT_EQ(f.FunzioneAvviata, 1);
    EXPECT_TRUE(w.st.maint.ModemTestMode);
    EXPECT_FALSE(w.st.maint.ModemReady);
    EXPECT_TRUE(f.label1->text().startsWith(QStringLiteral("LA PERIFERICA RESTA <TRASPARENTE> PER 10 MINUTI.")));
    EXPECT_TRUE(f.labelTime->text().startsWith(QStringLiteral("Ora ultimo LOG effettuato: ")));
    EXPECT_NE(w.st.maint.ScanLastTime, QStringLiteral("-"));
    EXPECT_TRUE(f.Text2->toPlainText().contains(QStringLiteral("Network survey ended")));
    EXPECT_TRUE(f.Text1->isEnabled());
    EXPECT_TRUE(f.cmdSendSMS->isEnabled());
    for (auto *b : {f.cmdStart, f.cmdTRANSPARENT, f.cmdCAMPO, f.cmdCELL, f.cmdAT})
        EXPECT_TRUE(b->isEnabled());

    f.cmdVista_Click(0);  // "Disponibili": the two Tim cells, stronger first
    ASSERT_EQ(f.msFlex->rowCount(), 2);
    EXPECT_EQ(w.cell(0, 0), QStringLiteral("Tim"));
    EXPECT_EQ(w.cell(0, 1), QStringLiteral("-75"));
    EXPECT_EQ(w.level(0), 4);
    EXPECT_EQ(w.cell(0, 2), QStringLiteral("Disponibile"));
    EXPECT_EQ(w.cell(0, 3), QStringLiteral("GSM 900      (902)"));
    EXPECT_EQ(w.cell(0, 4), QStringLiteral("1A2B"));
    EXPECT_EQ(w.cell(1, 1), QStringLiteral("-90"));
    EXPECT_EQ(w.level(1), 3);
    EXPECT_EQ(w.cell(1, 3), QStringLiteral("GSM 1800    (1748)"));
    // Few rows: no room kept for the scroll bar.
    EXPECT_EQ(f.msFlex->width(), (9030 - 330) / 15);

    f.cmdVista_Click(3);  // "Non disponibili", with the cell heard too weakly to decode
    ASSERT_EQ(f.msFlex->rowCount(), 2);
    EXPECT_EQ(w.cell(0, 0), QStringLiteral("2221"));
    EXPECT_EQ(w.cell(0, 2), QStringLiteral("Non disponib."));
    EXPECT_EQ(w.level(0), 0);
    EXPECT_EQ(w.cell(1, 0), QStringLiteral("-"));
    EXPECT_EQ(w.cell(1, 1), QStringLiteral("-99"));

    // Every cell of the report is in one of the views.
    int rows = 0;
    for (int view = 0; view < 4; ++view) {
        f.cmdVista_Click(view);
        if (!w.cell(0, 3).isEmpty())
            rows += f.msFlex->rowCount();
    }
    EXPECT_EQ(rows, int(simboard::Modem::surveyLines().size()));

    f.cmdVista_Click(2);  // "A ricezione bassa": E-GSM channel 1000
    ASSERT_EQ(f.msFlex->rowCount(), 1);
    EXPECT_EQ(w.cell(0, 0), QStringLiteral("Wind"));
    EXPECT_EQ(w.cell(0, 3), QStringLiteral("E-GSM 900   (885)"));

    // After a survey the window is in test mode: "Forza Modem Test" does nothing.
    const int before = int(w.board.modem().commands().size());
    f.cmdTRANSPARENT_Click();
    for (int i = 0; i < 10; ++i)
        w.tick();
    EXPECT_EQ(w.board.modem().commands().size(), before);
    EXPECT_EQ(f.FunzioneAvviata, 1);

    // In test mode without a ready modem the poll changes only the caption.
    f.cmdCAMPO_Click();
    EXPECT_EQ(f.cmdCAMPO->Caption(), QStringLiteral("Stop Controllo Campo"));
    for (int i = 0; i < 80; ++i)
        w.tick();
    EXPECT_EQ(w.board.modem().commands().count("AT+CSQ"), 0);
    f.cmdCAMPO_Click();
    EXPECT_EQ(f.cmdCAMPO->Caption(), QStringLiteral("Start Controllo Campo"));
}

TEST(FormScan, ModemTestSendsTheCommandBox)
{
    ScanWindow w;
    FormScan &f = *w.form;
    f.cmdTRANSPARENT_Click();
    ASSERT_TRUE(w.runUntil([&] { return w.st.maint.ModemReady; }, 200));
    EXPECT_EQ(f.FunzioneAvviata, 2);
    EXPECT_EQ(f.label1->text(), QStringLiteral("MODEM DISPONIBILE IN MODALITA' TEST"));
    for (auto *b : {f.cmdCAMPO, f.cmdCELL, f.cmdAT, f.cmdSendSMS})
        EXPECT_TRUE(b->isEnabled());

    f.cmdAT_Click();
    EXPECT_EQ(f.label1->text(), QStringLiteral("ATTENZIONE: NON E' STATO IMPOSTATO NESSUN COMANDO DA INVIARE !"));
    f.Text4->setText(QStringLiteral("ATI"));
    w.st.shell.BufferRx.clear();
    f.cmdAT_Click();
    EXPECT_EQ(f.label1->text(), QStringLiteral("INVIO COMANDO AT GENERICO"));
    EXPECT_FALSE(f.cmdAT->isEnabled());
    ASSERT_TRUE(w.runUntil([&] { return f.cmdAT->isEnabled(); }, 40));
    EXPECT_TRUE(f.Text2->toPlainText().endsWith(QStringLiteral("\nATI\nATI\n0\n")));
    EXPECT_EQ(f.label1->text(), QStringLiteral("MODEM DISPONIBILE IN MODALITA' TEST"));
}

struct SmsInput {
    const char *name;
    const char *number;
    const char *text;
    bool portOpen;
    const char *banner;  // label1 after "Send sms"
};

class FormScanSms : public ::testing::TestWithParam<SmsInput> {};

TEST_P(FormScanSms, RefusesOrSends)
{
    const SmsInput &c = GetParam();
    ScanWindow w;
    FormScan &f = *w.form;
    f.cmdTRANSPARENT_Click();
    ASSERT_TRUE(w.runUntil([&] { return w.st.maint.ModemReady; }, 200));
    f.EnableSmsInput();
    f.Text3->setText(QString::fromLatin1(c.number));
    f.Text1->setText(QString::fromLatin1(c.text));
    w.port.opened = c.portOpen;
    f.cmdSendSMS_Click();
    if (*c.banner) {
        EXPECT_EQ(f.label1->text(), QString::fromUtf8(c.banner));
        EXPECT_EQ(w.st.maint.StatoTarget, TS::Listening);
        EXPECT_TRUE(f.Text1->isEnabled());
        for (int i = 0; i < 20; ++i)
            w.tick();
        for (const QByteArray &cmd : w.board.modem().commands())
            EXPECT_FALSE(cmd.startsWith("AT+CMGS") || cmd.startsWith("ATD")) << cmd.constData();
        EXPECT_TRUE(w.board.modem().smsSent().isEmpty());
        return;
    }
    EXPECT_FALSE(f.Text1->isEnabled());
    ASSERT_TRUE(w.runUntil([&] { return f.Text1->isEnabled(); }, 400));
    EXPECT_EQ(f.label1->text(), QStringLiteral("\nSMS INOLTRATO CON SUCCESSO!"));
    EXPECT_EQ(w.board.modem().smsSent(), (QList<QByteArray>{"Ciao\r\n"}));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, FormScanSms,
    ::testing::Values(SmsInput{"ShortNumber", "3331234", "Ciao", true, "\nNumero di telefono errato o mancante!"},
                      SmsInput{"NoText", "33312345", "", true, "\nNon c'è nessun testo da trasmettere!"},
                      SmsInput{"PortClosed", "33312345", "Ciao", false, "\nPORTA SERIALE CHIUSA!"},
                      // A line end or Ctrl-Z would let the rest reach the modem as a command.
                      SmsInput{"CarriageReturnInNumber", "33312345\rATD112;", "Ciao", true,
                               "\nNumero di telefono con caratteri non ammessi (a capo o Ctrl-Z)!"},
                      SmsInput{"LineFeedInNumber", "33312345\nATD112;", "Ciao", true,
                               "\nNumero di telefono con caratteri non ammessi (a capo o Ctrl-Z)!"},
                      SmsInput{"CtrlZInText", "33312345", "Ciao\x1a" "ATD112;", true,
                               "\nTesto dell'SMS con caratteri non ammessi (a capo o Ctrl-Z)!"},
                      SmsInput{"LineEndInText", "33312345", "Ciao\r\nATD112;", true,
                               "\nTesto dell'SMS con caratteri non ammessi (a capo o Ctrl-Z)!"},
                      SmsInput{"Sent", "33312345", "Ciao", true, ""}),
    [](const auto &tp) { return std::string(tp.param.name); });

TEST(FormScan, FreeCommandWithALineEndIsRefused)
{
    ScanWindow w;
    FormScan &f = *w.form;
    f.cmdTRANSPARENT_Click();
    ASSERT_TRUE(w.runUntil([&] { return w.st.maint.ModemReady; }, 200));
    for (const char *command : {"ATI\rATD112;", "ATI\nATD112;", "ATI\x1a"}) {
        f.Text4->setText(QString::fromLatin1(command));
        f.cmdAT_Click();
        EXPECT_EQ(f.label1->text(),
                  QStringLiteral("ATTENZIONE: IL COMANDO CONTIENE CARATTERI NON AMMESSI (A CAPO O CTRL-Z) !"));
        EXPECT_EQ(w.st.maint.StatoTarget, TS::Listening);
        EXPECT_TRUE(f.cmdAT->isEnabled());
    }
    for (int i = 0; i < 40; ++i)
        w.tick();
    EXPECT_EQ(w.board.modem().commands(), (QList<QByteArray>{"AT"}));
}

TEST(FormScan, ClosingStopsTheEngineAndReminds)
{
    ScanWindow w;
    FormScan &f = *w.form;
    maintenance::TargetUi *before = &w.targetUi;
    f.cmdStart_Click();
    ASSERT_TRUE(w.runUntil([&] { return w.st.maint.StatoTarget == TS::SurveyEnded; }, 400));
    w.st.link.HandshakeLetter = '#';
    f.close();
    EXPECT_EQ(w.st.maint.StatoTarget, TS::Listening);
    EXPECT_EQ(w.st.link.HandshakeLetter, '@');
    EXPECT_FALSE(w.st.shell.FormAperti.SCAN);
    EXPECT_FALSE(w.st.maint.ModemTestMode);
    EXPECT_FALSE(w.st.shell.AttesaInCorso);
    EXPECT_EQ(w.st.shell.lablWarning,
              QStringLiteral("SCANSIONE RETE TERMINATA.  RICORDARSI DI PREMERE IL\r\n"
                             "PULSANTE DI RESET DELLA PERIFERICA PER TORNARE ALLE NORMALI FUNZIONI."));
    EXPECT_EQ(w.st.maint.ui, before);
    EXPECT_TRUE(w.st.maint.Target.cmdread[Cmd::Link]);
}

TEST(FormScan, OpenedByTheMaintenanceWindowAndClosedWithIt)
{
    testsupport::BoardRig rig;
    rig.st.shell.TipoFunzione = 3;
    rig.st.shell.FormAperti.ProgGPRS = false;
    auto *target = new maintenance::ui::FormTarget(rig.st, &rig.pump);
    target->show();
    QTest::mouseClick(target->cmdread(Cmd::Scan), Qt::LeftButton);
    // A window of its own beside the maintenance window (in the main
    // window's work area when there is one), not a child of it.
    FormScan *scan = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<FormScan *>(w); f && f->isVisible())
            scan = f;
    ASSERT_NE(scan, nullptr);
    EXPECT_FALSE(target->isAncestorOf(scan));
    EXPECT_TRUE(rig.st.shell.FormAperti.SCAN);
    EXPECT_NE(rig.st.maint.ui, static_cast<maintenance::TargetUi *>(target));  // the scan window hears the engine
    scan->close();
    EXPECT_EQ(rig.st.maint.ui, static_cast<maintenance::TargetUi *>(target));

    QTest::mouseClick(target->cmdread(Cmd::Scan), Qt::LeftButton);
    ASSERT_TRUE(rig.st.shell.FormAperti.SCAN);
    delete target;
    EXPECT_FALSE(rig.st.shell.FormAperti.SCAN);
    EXPECT_EQ(rig.st.maint.ui, nullptr);
}

TEST(FormScan, GridKeepsRoomForTheScrollBarFromEightRows)
{
    ScanWindow w;
    FormScan &f = *w.form;
    for (int rows : {7, 8}) {
        f.ScanCells = ScanCellTable{};
        for (int i = 0; i < rows; ++i)
            f.ScanCells[i] = {"Tim", "-80", "", QByteArray::number(i + 1), "CELL_SUITABLE", ""};
        f.ShowView(0);
        EXPECT_EQ(f.msFlex->rowCount(), rows);
        EXPECT_EQ(f.msFlex->width(), (rows == 7 ? 9030 - 330 : 9030) / 15) << rows;
    }
}

}  // namespace

namespace {

// Modem text of n characters, as a modem left transparent says on its own.
QByteArray modemText(int n)
{
    QByteArray t = QByteArrayLiteral("\r\n+CREG: 1,\"5A3C\",\"00B1\"");
    while (t.size() < n - 2)
        t.append(' ');
    return t.left(n - 2) + QByteArrayLiteral("\r\n");
}

}  // namespace

// The scan window closed, the board stays transparent for its 10 minutes:
// what its modem says meanwhile, even of a frame's length, starts no
// handshake into the modem. After them the line is the board's again.
TEST(FormScan, ModemTextAfterTheWindowClosedStartsNoHandshake)
{
    ScanWindow w;
    ASSERT_TRUE(w.surveyed());
    w.form->close();
    ASSERT_FALSE(w.st.shell.FormAperti.SCAN);
    const int handshakes = w.countHandshakesSent();
    for (int n : {int(w.st.link.LenRxSync), int(w.st.link.LenRxSpont), w.st.link.LenRxSpont + 12}) {
        SCOPED_TRACE(n);
        w.passTime(60'000'000LL);
        w.feed(modemText(n));
        for (int k = 0; k < 10; ++k)
            w.tick();
        EXPECT_EQ(w.st.maint.StatoTarget, TS::Listening);
        EXPECT_EQ(w.countHandshakesSent(), handshakes);
        w.st.shell.BufferRx.clear();
    }
    w.passTime(10 * 60'000'000LL);
    w.feed(modemText(w.st.link.LenRxSync));
    w.tick();
    EXPECT_NE(w.st.maint.StatoTarget, TS::Listening) << "a SYNC's length after the 10 minutes starts a new link";
}

namespace {

// A person's click in the middle of a button.
void press(QWidget *b)
{
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
}

// The maintenance window as "TEST E UP LOAD FW" opens it, over a board whose
// modem is reached only through the "#" handshake. `boardArgs`: periph-sim's.
struct TargetAndScan : testsupport::BoardRig {
    QPointer<FormTarget> target;
    QPointer<FormScan> scan;
    explicit TargetAndScan(const QStringList &boardArgs = {})
    {
        EXPECT_TRUE(start(boardArgs));
        openWindow();
    }
    ~TargetAndScan() { delete target; }
    // "TEST E UP LOAD FW".
    void openWindow()
    {
        st.shell.TipoFunzione = 3;
        st.shell.FormAperti.ProgGPRS = false;
        target = new FormTarget(st, &pump);
        target->show();
    }
    // "Scansione rete", then "Start Scansione Celle" until the views are offered.
    bool surveyed()
    {
        press(target->cmdread(Cmd::Scan));
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<FormScan *>(w); f && f->isVisible())
                scan = f;
        if (!scan)
            return false;
        press(scan->cmdStart);
        return runUntil([&] { return st.maint.StatoTarget == TS::Listening && scan->cmdVista[0]->isEnabled(); }, 2000);
    }
};

}  // namespace

// The scan closed with "Chiudi" and the board reset as the status asks: what
// it sends passes the frame check, so it is the board's, not the modem's,
// though the 10 minutes have not run out. "Fine" and a new opening do not
// reset the board: within its 10 minutes modem text is still no frame, and
// no handshake goes into the modem.
TEST(FormScan, TheBoardsFramesAfterAScanAreAnsweredAndAFreshOpeningTakesFrames)
{
    // The board speaks frames again at once, as one reset meanwhile would,
    // while the tool still counts its 10 minutes.
    TargetAndScan w({QStringLiteral("--modem"), QStringLiteral("answers-frames")});
    ASSERT_TRUE(w.surveyed());
    ASSERT_TRUE(w.st.maint.BoardTransparent);
    press(w.scan->cmdClose);
    ASSERT_FALSE(w.st.shell.FormAperti.SCAN);

    w.board.sendStatusMessage(false);
    ASSERT_TRUE(w.runUntil([&] { return w.board.acksSeen() == 1 && w.st.maint.StatoTarget == TS::Listening; }, 200));
    EXPECT_EQ(w.st.maint.ContaSpontanee, 1);
    EXPECT_EQ(w.st.maint.Target.lablCount, QStringLiteral("1"));

    const int handshakes = w.countHandshakesSent();
    const int seen = w.board.handshakesSeen();
    w.board.sendSync();
    w.tick();
    w.tick();
    EXPECT_NE(w.st.maint.StatoTarget, TS::Listening) << "the SYNC starts a new link";
    ASSERT_TRUE(w.runUntil([&] { return w.st.maint.StatoTarget == TS::Listening; }, 200));
    EXPECT_EQ(w.countHandshakesSent(), handshakes + 1);
    EXPECT_EQ(w.board.handshakesSeen(), seen + 1);
    EXPECT_EQ(w.st.maint.Target.lablTIMO, QStringLiteral("Rx Sync OK!"));

    // Left transparent again by a second scan, then "Fine" and a new opening:
    // the window's close is no reset of the board, so modem text of a
    // SYNC's length is still the modem's.
    ASSERT_TRUE(w.surveyed());
    press(w.scan->cmdClose);
    press(w.target->qxButtons_close);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.st.shell.FormAperti.Target);
    ASSERT_FALSE(w.target);
    w.openWindow();
    w.feed(modemText(w.st.link.LenRxSync));
    w.tick();
    w.tick();
    EXPECT_EQ(w.st.maint.StatoTarget, TS::Listening) << "modem text is no SYNC";
    EXPECT_NE(w.st.shell.warning(), QStringLiteral("Messaggio di SYNC: avviato nuova procedura di scambio"));
}

namespace {

// A periodic activity of the scan window, and the moment the adapter goes.
struct Periodic {
    const char *name;
    QStringList modem;                               // periph-sim's modem options
    std::function<void(ScanWindow &)> start;         // the person's clicks
    std::function<bool(const ScanWindow &)> cutAt;   // the moment of the loss
};

void forceModemTest(ScanWindow &w)
{
    press(w.form->cmdTRANSPARENT);
}

void pollFieldStrength(ScanWindow &w)
{
    press(w.form->cmdTRANSPARENT);
    ASSERT_TRUE(w.runUntil([&] { return w.st.maint.ModemReady; }, 200));
    press(w.form->cmdCAMPO);
}

void startSurvey(ScanWindow &w)
{
    press(w.form->cmdStart);
}

const QStringList kTransparent{QStringLiteral("--modem"), QStringLiteral("transparent")};

class ScanPortGone : public ::testing::TestWithParam<Periodic> {};

}  // namespace

// The adapter pulled under each periodic activity of the scan window: it
// stops, nothing more is written, the status keeps the closed-port text and
// the window says the port is closed.
TEST_P(ScanPortGone, StopsAndKeepsTheClosedPortText)
{
    const Periodic &c = GetParam();
    ScanWindow w(c.modem);
    c.start(w);
    ASSERT_TRUE(w.runUntil([&] { return c.cutAt(w); }, 2000)) << w.st.maint.StatoTarget;

    w.port.opened = false;
    w.pump.onComm(Pump::EventDeviceGone);
    const auto written = w.port.writes.size();
    const QString log = w.form->Text2->toPlainText();
    for (int i = 0; i < 100; ++i)
        w.tick();
    EXPECT_TRUE(w.st.shell.warning().contains(QStringLiteral("PORTA SERIALE CHIUSA: DISPOSITIVO SCOLLEGATO!")))
        << w.st.shell.warning().toStdString();
    EXPECT_EQ(w.port.writes.size(), written);
    EXPECT_TRUE(w.port.refused.isEmpty()) << w.port.refused.first().toStdString();
    EXPECT_EQ(w.st.maint.StatoTarget, TS::Listening);
    EXPECT_FALSE(w.st.shell.AttesaInCorso);
    EXPECT_EQ(w.form->label1->text(), QStringLiteral("\nPORTA SERIALE CHIUSA!"));
    EXPECT_EQ(w.form->cmdCAMPO->Caption(), QStringLiteral("Start Controllo Campo"));
    EXPECT_EQ(w.form->Text2->toPlainText(), log) << "no more AT+CSQ in the log";
}

INSTANTIATE_TEST_SUITE_P(
    EachActivity, ScanPortGone,
    ::testing::Values(
        Periodic{"FieldStrengthAwaitingItsAnswer", kTransparent, pollFieldStrength,
                 [](const ScanWindow &w) { return w.st.maint.StatoTarget == TS::CsqReply; }},
        Periodic{"FieldStrengthBetweenTwoPolls", kTransparent, pollFieldStrength,
                 [](const ScanWindow &w) { return w.st.maint.StatoTarget == TS::Listening && w.st.maint.CsqCountdown == 10; }},
        Periodic{"SurveyReport", kTransparent, startSurvey,
                 [](const ScanWindow &w) { return w.st.maint.StatoTarget == TS::SurveyEnded; }},
        Periodic{"SurveyCommandRepeated",
                 {QStringLiteral("--modem"), QStringLiteral("transparent"), QStringLiteral("--modem"),
                  QStringLiteral("refuse-survey=3")},
                 startSurvey,
                 [](const ScanWindow &w) {
                     return w.st.maint.StatoTarget == TS::SurveyStart && w.st.maint.ContaAttesaTarget2 > 20;
                 }},
        Periodic{"ModemTestCheck", kTransparent, forceModemTest,
                 [](const ScanWindow &w) { return w.st.maint.StatoTarget == TS::ModemReplyTest; }},
        Periodic{"ModemTestSwitchingTheModem", {}, forceModemTest,
                 [](const ScanWindow &w) { return w.st.maint.StatoTarget == TS::HandshakeReply; }}),
    [](const auto &tp) { return std::string(tp.param.name); });

// What Windows-1252 cannot hold would reach the modem as "?": the window
// refuses it, naming the characters, and sends nothing.
TEST(FormScan, TextsTheCodePageCannotHoldAreRefused)
{
    ScanWindow w;
    FormScan &f = *w.form;
    press(f.cmdTRANSPARENT);
    ASSERT_TRUE(w.runUntil([&] { return w.st.maint.ModemReady; }, 200));
    const auto commands = w.board.modem().commands();
    const auto written = w.port.writes.size();

    f.Text4->setText(QStringLiteral("AT+CPBW=1,\"Łukasz\""));
    press(f.cmdAT);
    EXPECT_EQ(f.label1->text(), QStringLiteral("ATTENZIONE: IL COMANDO CONTIENE CARATTERI NON TRASMISSIBILI AL MODEM (Ł) !"));

    f.Text3->setText(QStringLiteral("3331234567"));
    f.Text1->setText(QStringLiteral("Ciao ł \U0001F600 ł"));
    press(f.cmdSendSMS);
    EXPECT_EQ(f.label1->text(), QStringLiteral("\nTesto dell'SMS con caratteri non trasmissibili (ł\U0001F600)!"));
    EXPECT_TRUE(f.cmdSendSMS->isEnabled()) << "nothing started";

    f.Text3->setText(QStringLiteral("333\u2012123456"));
    f.Text1->setText(QStringLiteral("Caffè €5"));  // both held by the code page
    press(f.cmdSendSMS);
    EXPECT_EQ(f.label1->text(), QStringLiteral("\nNumero di telefono con caratteri non trasmissibili (\u2012)!"));

    for (int i = 0; i < 40; ++i)
        w.tick();
    EXPECT_EQ(w.board.modem().commands(), commands);
    EXPECT_EQ(w.port.writes.size(), written);
    EXPECT_EQ(w.st.maint.StatoTarget, TS::Listening);
}

// With the port closed the scan window starts nothing: the survey and the
// modem test stay offered (what needs the modem test waits for it to run
// again), no busy indicator runs for good, nothing is written.
TEST(FormScan, WithThePortClosedNothingStarts)
{
    ScanWindow w;
    FormScan &f = *w.form;
    press(f.cmdTRANSPARENT);
    ASSERT_TRUE(w.runUntil([&] { return w.st.maint.ModemReady; }, 200));
    w.port.opened = false;
    w.pump.onComm(Pump::EventDeviceGone);
    w.tick();
    f.Text4->setText(QStringLiteral("ATI"));
    // The loss ended the modem test: what needs it is not offered.
    for (auto *off : {f.cmdCELL, f.cmdAT, f.cmdCAMPO})
        EXPECT_FALSE(off->isEnabled()) << off->Caption().toStdString();
    EXPECT_FALSE(w.st.maint.ModemTestMode);
    for (qxButtons_H *b : {f.cmdTRANSPARENT, f.cmdStart}) {
        SCOPED_TRACE(b->Caption().toStdString());
        press(b);
        EXPECT_EQ(f.label1->text(), QStringLiteral("\nPORTA SERIALE CHIUSA!"));
        EXPECT_EQ(w.st.maint.StatoTarget, TS::Listening);
        EXPECT_FALSE(w.st.shell.AttesaInCorso);
        for (auto *on : {f.cmdStart, f.cmdTRANSPARENT})
            EXPECT_TRUE(on->isEnabled()) << on->Caption().toStdString();
        for (auto *off : {f.cmdCELL, f.cmdAT, f.cmdCAMPO})
            EXPECT_FALSE(off->isEnabled()) << off->Caption().toStdString();
    }
    for (int i = 0; i < 100; ++i)
        w.tick();
    EXPECT_TRUE(w.port.refused.isEmpty());
    EXPECT_EQ(w.st.maint.StatoTarget, TS::Listening);
}
