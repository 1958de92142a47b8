/*
 * Lets the user survey the GSM-GPRS cells, put the modem in test mode, poll the field level and
 * send AT commands or an SMS. A click handler checks its preconditions, hands a command to the
 * maintenance engine and locks buttons; the outcome comes back later through ScanBridge, which
 * calls the form's methods to show it and unlock them. The constructor puts the bridge in front of
 * the TargetUi already in st_.maint.ui, and unload() takes it out again. A finished survey is
 * parsed from ScanText into ScanCells, and the view buttons build the grid from those cells.
 * ModemTestMode, ModemReady and FunzioneAvviata decide what may start and how an end is reported.
 */
#include "maintenance/ui/FormScan.h"
#include "shell/ui/PlainTexts.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include "AppState.h"
#include "controls/QxButton.h"
#include "editor/pages/PageWidgets.h"
#include "controls/VbColor.h"
#include "link/Cp1252.h"
#include "link/Port.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/TargetModem.h"
#include "maintenance/TargetUi.h"

using maintenance::ui::FormScan;

namespace {

namespace TS = maintenance::TargetState;

// At 96 dpi a pixel is 15 twips (1440 to the inch). The integer division drops the remainder:
// 10920 gives 728 pixels, 1700 gives 113.
constexpr int twips(int t) { return t / 15; }

// These two captions are also the poll button's state: cmdCAMPO_Click compares the caption with
// kStartCampo to choose between start and stop, so set the caption from these constants only.
const QString kStartCampo = QStringLiteral("Start Controllo Campo");
const QString kStopCampo = QStringLiteral("Stop Controllo Campo");
const QString kModemReady = QStringLiteral("MODEM DISPONIBILE IN MODALITA' TEST");
// PortOpenedShown compares label1 with this exact text, leading line break included, to decide
// whether the banner may go. A variant written elsewhere would stay on screen after the port
// opens.
const QString kPortClosedBanner = QStringLiteral("\nPORTA SERIALE CHIUSA!");
const QString kUpLoadBanner =
    QStringLiteral("AGGIORNAMENTO FW IN CORSO: NESSUN COMANDO AL MODEM FINO AL TERMINE DEL TRASFERIMENTO.");
const QString kLoadBanner =
    QStringLiteral("LA SCANSIONE ED IL TEST DEL MODEM GSM-GPRS E' POSSIBILE SOLO SE IL MODEM RISULTA ABILITATO.");
// Widths in twips, in the order of InitGrid's headers; they add up to 8650.
const std::array<int, 5> kColumnTwips{1350, 1800, 1700, 2200, 1600};

// The engine's calls for this window; the rest go to the window that was
// installed before it (the maintenance window's).
class ScanBridge : public maintenance::TargetUi {
public:
    // The bridge owns neither object. inner may be null when no window was installed before this
    // one, which is why each forwarding call below tests it.
    ScanBridge(FormScan &form, maintenance::TargetUi *inner) : form_(form), inner_(inner) {}
    void EndWaitScan(int code) override { form_.EndWaitScan(code); }
    void scanModemReady() override { form_.ModemReadyShown(); }
    void scanLog(const QByteArray &text) override { form_.AppendLog(text); }
    void scanCommandDone() override { form_.CommandDone(); }
    void scanPortClosed() override { form_.PortClosedShown(); }
    void scanUpLoadStarted() override { form_.UpLoadStartedShown(); }
    void scanModemTestEnded(const QString &banner) override { form_.ModemTestEndedShown(banner); }
    // A close reported here and one reported by scanPortClosed reach the same method, which only
    // sets fixed states, so hearing of one close twice does no harm.
    void scanPortChanged(bool open) override
    {
        if (open)
            form_.PortOpenedShown();
        else
            form_.PortClosedShown();
    }

    // st.maint.ui holds one TargetUi at a time. While the bridge sits there, a call that is not
    // passed on here stops at this class and does not reach the maintenance window.
    void resetStatusLabels(int g) override { if (inner_) inner_->resetStatusLabels(g); }
    void greyConnectionLabels() override { if (inner_) inner_->greyConnectionLabels(); }
    void statusReply(const maintenance::StatusReply &r) override { if (inner_) inner_->statusReply(r); }
    void controlsChanged() override { if (inner_) inner_->controlsChanged(); }
    void showUpLoad() override { if (inner_) inner_->showUpLoad(); }
    void showScan() override { if (inner_) inner_->showScan(); }
    void WaitEndFunction(int c) override { if (inner_) inner_->WaitEndFunction(c); }
    void eventiWarning(const QString &t) override { if (inner_) inner_->eventiWarning(t); }
    void eventiIdentity(const QString &c, const QString &i) override { if (inner_) inner_->eventiIdentity(c, i); }
    void upLoadVersion(const QString &v, const QString &l) override { if (inner_) inner_->upLoadVersion(v, l); }

private:
    FormScan &form_;
    maintenance::TargetUi *inner_;
};

qxButtons_H *button(const QString &caption, QWidget *parent, const QString &tip = {})
{
    auto *b = editor::pages::CommandButton(caption, parent);
    // 15658705 is 0xEEEED1, the same value build() gives the window's background.
    b->setBackColor(15658705);
    b->setFont(QFont(QStringLiteral("Tahoma"), 8));
    if (!tip.isEmpty())
        b->setToolTip(tip);
    b->setMinimumHeight(26);
    return b;
}

void paintBackground(QWidget *w, quint32 colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, vbColor(colour));
    w->setPalette(p);
    // A plain child widget does not paint its own background by default; without this the palette
    // colour set above would not show.
    w->setAutoFillBackground(true);
}

// The modem's lines as the log shows them: CR LF, or a lone CR after a
// result code, end a line.
QString logText(const QByteArray &bytes)
{
    QByteArray b = bytes;
    // The pairs must go first. With the lone CR replaced before them, "OK\r\n" would become
    // "OK\n\n" and each line would be followed by an empty one.
    b.replace("\r\n", "\n");
    b.replace('\r', '\n');
    return Cp1252::toText(b);
}

// The characters of a text that Windows-1252 cannot hold (a "ł", an emoji),
// each once, in their order: the modem would get a "?" for them.
QString notInCodePage(const QString &text)
{
    QString out;
    // Going by code points keeps an emoji, two UTF-16 units in a QString, as one character to test
    // and report. For "łał" the result is "ł": the "a" converts and the second "ł" is already in
    // out.
    for (const char32_t c : text.toUcs4()) {
        const QString ch = QString::fromUcs4(&c, 1);
        bool lossless = true;
        Cp1252::fromText(ch, &lossless);
        if (!lossless && !out.contains(ch))
            out += ch;
    }
    return out;
}

// The five field-level pictures, levels 0..4: bars lit up to the level.
QIcon levelIcon(int level)
{
    QPixmap pm(20, 14);
    // A new pixmap's content is undefined, so it is cleared before the bars are drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    for (int i = 0; i < 4; ++i) {
        // The bars are 3, 6, 9 and 12 pixels high, stand on the bottom edge and start at x = 1, 6,
        // 11 and 16, so the last ends exactly at the 20-pixel width. Level 2 lights the first two;
        // level 0 lights none.
        const int h = 3 + 3 * i;
        p.fillRect(1 + 5 * i, 14 - h, 4, h, i < level ? QColor(0, 128, 0) : QColor(190, 190, 190));
    }
    return QIcon(pm);
}

}  // namespace

namespace maintenance::ui {

FormScan::FormScan(AppState &st, QWidget *parent) : QWidget(parent), st_(st)
{
    setWindowTitle(QStringLiteral("  Analisi della rete GSM-GPRS"));
    // Closing only hides the window and the object lives on until its owner deletes it, so
    // unload() can be reached twice: from closeEvent and from the destructor.
    setAttribute(Qt::WA_DeleteOnClose, false);
    build();
    ShowPlainTexts(this);
    // Read before the bridge is installed: read afterwards it would be the bridge itself, and
    // every forwarded call would call itself without end.
    previousUi_ = st_.maint.ui;
    bridge_ = std::make_unique<ScanBridge>(*this, previousUi_);
    st_.maint.ui = bridge_.get();
    load();
}

FormScan::~FormScan()
{
    unload();
}

// Creates the widgets and connects them; load() sets the starting texts and enabled states
// afterwards and therefore needs build() to have run. Qt's parent-child tree owns the widgets, so
// the raw pointers are never deleted by hand.
void FormScan::build()
{
    resize(twips(10920), twips(5655));
    paintBackground(this, 0xEEEED1);
    setFont(QFont(QStringLiteral("Tahoma"), 7));
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);

    auto *picture1 = new QWidget(this);
    paintBackground(picture1, 0xCDC09A);
    auto *row = new QGridLayout(picture1);
    cmdTRANSPARENT = button(QStringLiteral("Forza Modem Test"), picture1);
    cmdStart = button(QStringLiteral("Start Scansione Celle"), picture1,
                      QStringLiteral("Analisi di tutte le celle: max 60-70 secondi"));
    cmdCAMPO = button(kStartCampo, picture1, QStringLiteral("Avvia richiesta segnale di campo"));
    cmdCELL = button(QStringLiteral("Identifica Cella"), picture1,
                     QStringLiteral("Con SIM inserita, identifca la cella di lavoro"));
    cmdAT = button(QStringLiteral("Invia Comando AT"), picture1, QStringLiteral("Avvia richiesta segnale di campo"));
    cmdSendSMS = button(QStringLiteral("Send sms"), picture1);
    cmdClose = button(QStringLiteral("Chiudi"), picture1);
    label2[0] = new QLabel(QStringLiteral("Testo SMS:"), picture1);
    label2[1] = new QLabel(QStringLiteral("Telefono:"), picture1);
    label2[2] = new QLabel(QStringLiteral("Comando AT:"), picture1);
    Text1 = new QLineEdit(picture1);
    Text3 = new QLineEdit(picture1);
    Text3->setAlignment(Qt::AlignCenter);
    Text4 = new QLineEdit(picture1);
    Text1->setFixedWidth(twips(1815));
    Text3->setFixedWidth(twips(1815));
    Text4->setFixedWidth(twips(1335));
    row->addWidget(cmdTRANSPARENT, 0, 0);
    row->addWidget(cmdStart, 1, 0);
    row->addWidget(cmdCAMPO, 0, 1);
    row->addWidget(cmdCELL, 1, 1);
    row->addWidget(label2[2], 0, 2);
    row->addWidget(Text4, 0, 3);
    row->addWidget(cmdAT, 1, 3);
    row->addWidget(label2[0], 0, 4);
    row->addWidget(Text1, 0, 5);
    row->addWidget(label2[1], 1, 4);
    row->addWidget(Text3, 1, 5);
    row->addWidget(cmdSendSMS, 0, 6);
    row->addWidget(cmdClose, 1, 6);
    top->addWidget(picture1);

    label1 = new QLabel(this);
    label1->setAlignment(Qt::AlignCenter);
    label1->setWordWrap(true);
    label1->setMinimumHeight(twips(480));
    paintBackground(label1, 0xB48246);
    QPalette lp = label1->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    label1->setPalette(lp);
    top->addWidget(label1);

    auto *frame1 = new QWidget(this);
    paintBackground(frame1, 0xCDC09A);
    auto *views = new QHBoxLayout(frame1);
    const QString names[5] = {QStringLiteral("Disponibili"), QStringLiteral("A bassa priorità"),
                              QStringLiteral("A ricezione bassa"), QStringLiteral("Non disponibili"),
                              QStringLiteral("Vista log")};
    for (int i = 0; i < 5; ++i) {
        cmdVista[i] = button(names[i], frame1);
        views->addWidget(cmdVista[i]);
        // i is captured by value because the lambda runs long after the loop has ended. It is the
        // view number that cmdVista_Click gets, 4 being the log.
        connect(cmdVista[i], &qxButtons_H::Click, this, [this, i] { cmdVista_Click(i); });
    }
    cmdClear = button(QStringLiteral("Clear"), frame1);
    views->addWidget(cmdClear);
    labelTime = new QLabel(QStringLiteral("ORA ULTIMO LOG:"), frame1);
    views->addWidget(labelTime);
    top->addWidget(frame1);

    area_ = new QStackedWidget(this);
    area_->setFrameShape(QFrame::Box);  // labelSfondo
    Text2 = new QPlainTextEdit(area_);
    Text2->setReadOnly(true);
    Text2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text2->setFont(QFont(QStringLiteral("Terminal"), 9));
    QPalette tp = Text2->palette();
    tp.setColor(QPalette::Base, vbColor(0xC1CDC1));
    tp.setColor(QPalette::Text, vbColor(0x800000));
    Text2->setPalette(tp);
    Text2->setMinimumSize(twips(10380), twips(3300));
    msFlex = new QTableWidget(area_);
    msFlex->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msFlex->verticalHeader()->hide();
    auto *gridPage = new QWidget(area_);
    auto *gridRow = new QHBoxLayout(gridPage);
    // The stretches on both sides keep the grid centred, as its fixed width changes with the
    // number of rows.
    gridRow->addStretch();
    gridRow->addWidget(msFlex);
    gridRow->addStretch();
    // The order fixes the page numbers that logToFront() and gridToFront() use: 0 is the log, 1
    // the grid.
    area_->addWidget(Text2);
    area_->addWidget(gridPage);
    top->addWidget(area_, 1);

    connect(cmdTRANSPARENT, &qxButtons_H::Click, this, &FormScan::cmdTRANSPARENT_Click);
    connect(cmdStart, &qxButtons_H::Click, this, &FormScan::cmdStart_Click);
    connect(cmdCAMPO, &qxButtons_H::Click, this, &FormScan::cmdCAMPO_Click);
    connect(cmdCELL, &qxButtons_H::Click, this, &FormScan::cmdCELL_Click);
    connect(cmdAT, &qxButtons_H::Click, this, &FormScan::cmdAT_Click);
    connect(cmdSendSMS, &qxButtons_H::Click, this, &FormScan::cmdSendSMS_Click);
    connect(cmdClear, &qxButtons_H::Click, this, &FormScan::cmdClear_Click);
    // close() goes through closeEvent, so this button and the window's own close control both end
    // in unload().
    connect(cmdClose, &qxButtons_H::Click, this, &QWidget::close);
}

void FormScan::load()
{
    MaintState &mt = st_.maint;
    st_.shell.FormAperti.SCAN = true;
    labelTime->setText(QStringLiteral("Ora ultimo LOG effettuato: ") + mt.ScanLastTime);
    Text4->clear();
    Text2->clear();
    mt.ModemTestMode = false;
    mt.ModemReady = false;
    // BoardTransparent is the board's, not this window's: a board a survey
    // left transparent still is, for what remains of its 10 minutes.
    cmdCAMPO->setEnabled(false);
    cmdCELL->setEnabled(false);
    cmdAT->setEnabled(false);
    // The views have nothing to show before a survey.
    for (auto *v : cmdVista)
        v->setEnabled(false);
    // 0 means no function started in this opening; cmdStart_Click sets 1 and cmdTRANSPARENT_Click
    // sets 2. No handler puts it back to 0, so unload() sees the last one started, even if it has
    // long ended.
    FunzioneAvviata = 0;
    if (QWidget *p = parentWidget())
        move((p->width() - width()) / 2, (p->height() - height()) / 2);
    DisableSmsInput();
    // Filled once per opening and passed to ParseSurvey after each survey; cmdStart_Click empties
    // the cells but leaves this table.
    Operators = maintenance::DefaultOperators();
    msFlex->setUpdatesEnabled(false);
    InitGrid();
    msFlex->setUpdatesEnabled(true);
    setLabel1(kLoadBanner);
}

void FormScan::setLabel1(const QString &text)
{
    label1->setText(text);
}

void FormScan::logToFront()
{
    area_->setCurrentIndex(0);
}

void FormScan::gridToFront()
{
    area_->setCurrentIndex(1);
}

// Replaces the whole log with ScanText, unlike AppendLog, which adds to it. The cursor move
// scrolls to the last line.
void FormScan::showScanText()
{
    Text2->setPlainText(logText(st_.maint.ScanText));
    Text2->moveCursor(QTextCursor::End);
}

// The SMS button and the views are not in this group: EnableSmsInput and DisableSmsInput handle
// the first, and a finished survey enables the second.
void FormScan::functionButtons(bool on)
{
    for (auto *b : {cmdStart, cmdTRANSPARENT, cmdCAMPO, cmdCELL, cmdAT})
        b->setEnabled(on);
}

void FormScan::DisableSmsInput()
{
    Text1->setEnabled(false);
    Text3->setEnabled(false);
    cmdSendSMS->setEnabled(false);
}

void FormScan::EnableSmsInput()
{
    Text1->setEnabled(true);
    Text3->setEnabled(true);
    cmdSendSMS->setEnabled(true);
}

// The engine's report on a running function. 0 is a completed survey, 1 and 2 show the text
// received so far and empty it, 3 is a function that was not carried out, 4 and 5 are an SMS sent
// or not sent. Any other code changes nothing.
void FormScan::EndWaitScan(int code)
{
    MaintState &mt = st_.maint;
    switch (code) {
    case 0:
        mt.ScanLastTime = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        labelTime->setText(QStringLiteral("Ora ultimo LOG effettuato: ") + mt.ScanLastTime);
        setLabel1(QStringLiteral("LA PERIFERICA RESTA <TRASPARENTE> PER 10 MINUTI. IN QUESTO PERIODO, "
                                 "SE LA SIM E' PRESENTE ED IL MODEM REGISTRATO, E' POSSIBILE INVIARE SMS DI TEST."));
        // A completed survey counts as test mode: cmdCAMPO_Click may then start the poll without a
        // separate modem test, and cmdTRANSPARENT_Click returns at once.
        mt.ModemTestMode = true;
        EnableSmsInput();
        showScanText();
        functionButtons(true);
        // The report is parsed from the bytes the log shows.
        ScanCells = maintenance::ScanCellTable{};
        // ScanText must still hold the report here, so this case does not empty it as 1 and 2 do.
        // ScanCells was reset just above, so no cell of an earlier survey remains among the new
        // ones.
        maintenance::ParseSurvey(mt.ScanText, Operators, ScanCells);
        for (auto *v : cmdVista)
            v->setEnabled(true);
        break;
    case 1:
        setLabel1(QStringLiteral("\nREPORT IN CORSO"));
        showScanText();
        // Only after showScanText(), which reads ScanText.
        mt.ScanText.clear();
        break;
    case 2:
        showScanText();
        mt.ScanText.clear();
        break;
    case 3:
        setLabel1(QStringLiteral("\nSCANSIONE NON ESEGUITA!"));
        functionButtons(true);
        // A survey that failed (FunzioneAvviata 1) gives back all five function buttons; a failed
        // modem test leaves just cmdStart and cmdTRANSPARENT on. cmdTRANSPARENT_Click set
        // ModemTestMode before the outcome was known, and while it stays set that handler returns
        // early, so it is cleared to make a retry possible.
        if (FunzioneAvviata == 2 && !mt.ModemReady) {
            // The modem test did not get the modem: what needs it waits for
            // the test to succeed, and the test is offered again.
            mt.ModemTestMode = false;
            for (auto *b : {cmdCAMPO, cmdCELL, cmdAT})
                b->setEnabled(false);
        }
        break;
    case 4:
    case 5:
        st_.shell.setWarning(QString());
        // Undoes the lock cmdSendSMS_Click put on the fields, after a failure too, so the message
        // can be corrected and sent again.
        EnableSmsInput();
        setLabel1(code == 4 ? QStringLiteral("\nSMS INOLTRATO CON SUCCESSO!") : QStringLiteral("\nSMS NON INVIATO!"));
        break;
    default:
        break;
    }
}

void FormScan::ModemReadyShown()
{
    setLabel1(kModemReady);
    for (auto *b : {cmdCAMPO, cmdCELL, cmdAT, cmdSendSMS})
        b->setEnabled(true);
}

void FormScan::AppendLog(const QByteArray &text)
{
    // insertPlainText writes at the cursor and replaces a selection, and the user can move or
    // select even in a read-only log. Moving to the end first drops the selection and keeps the
    // text in order.
    Text2->moveCursor(QTextCursor::End);
    Text2->insertPlainText(logText(text));
    Text2->moveCursor(QTextCursor::End);
}

// Ends the lock that sendLine() put on the buttons before its command went out.
void FormScan::CommandDone()
{
    for (auto *b : {cmdCELL, cmdTRANSPARENT, cmdStart, cmdCAMPO, cmdAT, cmdSendSMS})
        b->setEnabled(true);
    setLabel1(kModemReady);
}

bool FormScan::portOpen() const
{
    // PortaSeriale may be null, which counts as closed.
    return st_.link.PortaSeriale && st_.link.PortaSeriale->isOpen();
}

void FormScan::PortClosedShown()
{
    // Nothing runs any more, and the modem test ended with the port: the
    // board on the line once it is open again may have restarted, or be
    // another one.
    ModemTestEndedShown(kPortClosedBanner);
}

void FormScan::ModemTestEndedShown(const QString &banner)
{
    // The survey and the modem test are offered (they check the modem, or
    // link first); what needs the modem in test mode waits for the test to
    // run again. The poll's button is back at its start.
    MaintState &mt = st_.maint;
    mt.ModemTestMode = false;
    mt.ModemReady = false;
    mt.CsqCountdown = 0;
    // The click handlers raised this flag for a reply that is no longer awaited.
    st_.shell.AttesaInCorso = false;
    // With the stop caption left on, the next click would take cmdCAMPO_Click's stop branch
    // instead of starting a poll.
    cmdCAMPO->setCaption(kStartCampo);
    for (auto *b : {cmdCAMPO, cmdCELL, cmdAT})
        b->setEnabled(false);
    cmdStart->setEnabled(true);
    cmdTRANSPARENT->setEnabled(true);
    DisableSmsInput();
    setLabel1(banner);
}

void FormScan::UpLoadStartedShown()
{
    // The board leaves its modem's test mode for its upload mode: the
    // poll's button is back at its start, what needs the test mode waits
    // for the test to run again.
    cmdCAMPO->setCaption(kStartCampo);
    // cmdStart and cmdTRANSPARENT are not touched: their handlers ask lineHeldByUpLoad() first, so
    // a click on them only shows this banner again.
    for (auto *b : {cmdCAMPO, cmdCELL, cmdAT})
        b->setEnabled(false);
    DisableSmsInput();
    setLabel1(kUpLoadBanner);
}

// Not a plain query: when the answer is true it has already put up the banner, so callers just
// return. They test it last in their conditions, so the banner appears only when nothing else
// stopped the click.
bool FormScan::lineHeldByUpLoad()
{
    if (!maintenance::UpLoadHoldsLine(st_))
        return false;
    setLabel1(kUpLoadBanner);
    return true;
}

void FormScan::PortOpenedShown()
{
    // The port is open again: the closed-port banner goes.
    if (label1->text() == kPortClosedBanner)
        setLabel1(kLoadBanner);
}

void FormScan::InitGrid()
{
    msFlex->clear();
    msFlex->setColumnCount(5);
    // An empty view keeps this one blank row, since ShowView stops after InitGrid when its list is
    // empty.
    msFlex->setRowCount(1);
    // clear() removes the header items too, so the headers are set again each time, once the
    // columns exist.
    msFlex->setHorizontalHeaderLabels({QStringLiteral("Operatore"), QStringLiteral("Campo [dBm]"),
                                       QStringLiteral("Tipo"), QStringLiteral("Banda [MHz]"),
                                       QStringLiteral("Id Cella")});
    int sum = 0;
    for (int c = 0; c < 5; ++c) {
        msFlex->setColumnWidth(c, twips(kColumnTwips[c]));
        sum += kColumnTwips[c];
    }
    // 380 + 8650 = 9030 twips, which makes 602 pixels. ShowView uses the same value, so it must be
    // computed before a view is shown.
    LarghezzaGriglia = 380 + sum;
    msFlex->setFixedWidth(twips(LarghezzaGriglia));
    const int rowH = msFlex->verticalHeader()->defaultSectionSize();
    // Room for the header and eight rows of default height; longer lists scroll.
    msFlex->setFixedHeight(msFlex->horizontalHeader()->sizeHint().height() + 8 * rowH);
}

void FormScan::SetLevelIcon(int row, int level)
{
    // The item must already be in column 1, so ShowView puts the level's text there first. Without
    // an item, or with a level outside 0..4, the cell simply gets no icon.
    QTableWidgetItem *it = msFlex->item(row, 1);
    if (!it || level < 0 || level > 4)
        return;
    it->setIcon(levelIcon(level));
    // Keeps the number with the item, as it cannot be read back from the picture.
    it->setData(Qt::UserRole, level);
}

void FormScan::ShowView(int view)
{
    QList<maintenance::ViewRow> list = maintenance::ViewList(ScanCells, view);
    InitGrid();
    if (list.isEmpty())
        return;
    // The grid's descending sort on operator and level, done on the list.
    maintenance::SortViewRows(list);
    // Set before the items are placed: setItem needs the row to exist, and InitGrid left only one.
    msFlex->setRowCount(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        const maintenance::ViewRow &r = list[i];
        auto put = [&](int col, const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
            auto *it = new QTableWidgetItem(text);
            it->setTextAlignment(align);
            // The table takes ownership of the item, and the next clear() deletes it.
            msFlex->setItem(i, col, it);
        };
        put(0, Cp1252::toText(r.Operatore));
        put(1, Cp1252::toText(r.RxLev), Qt::AlignCenter);
        SetLevelIcon(i, maintenance::LevelOf(r.RxLev));
        put(2, maintenance::StatusWords(r.CellStatus));
        put(3, maintenance::BandText(r.Arfcn));
        // "Id Cella" shows the cell's identifier.
        put(4, Cp1252::toText(r.CellId.trimmed()));
    }
    // Counts the header as a row. Seven cells give 8, no scrolling, and 9030 - 330 = 8700 twips or
    // 580 pixels; eight cells give 9 and the full 602 pixels, the extra 22 leaving room for the
    // scroll bar.
    const bool scrolls = list.size() + 1 > 8;
    msFlex->setFixedWidth(twips(scrolls ? LarghezzaGriglia : LarghezzaGriglia - 330));
}

void FormScan::cmdStart_Click()
{
    // The checks come before any change, so a refused click leaves the log, the cells and the
    // buttons as they were.
    if (!st_.shell.FormAperti.Target || lineHeldByUpLoad())
        return;
    if (!portOpen()) {
        // Nothing would start: no buttons left off, no busy indicator for good.
        setLabel1(kPortClosedBanner);
        return;
    }
    st_.maint.ModemTestMode = false;
    functionButtons(false);
    setLabel1(QString());
    // The view buttons may still be on from an earlier survey; emptying the table keeps them from
    // listing its cells while the new one runs.
    ScanCells = maintenance::ScanCellTable{};
    InitGrid();
    Text2->clear();
    logToFront();
    maintenance::cmdread_Click(st_, maintenance::Cmd::ModemSurvey);
    FunzioneAvviata = 1;
    st_.shell.AttesaInCorso = true;
}

void FormScan::cmdTRANSPARENT_Click()
{
    MaintState &mt = st_.maint;
    if (!st_.shell.FormAperti.Target || mt.ModemTestMode || lineHeldByUpLoad())
        return;
    if (!portOpen()) {
        setLabel1(kPortClosedBanner);
        return;
    }
    logToFront();
    // EndWaitScan(3) reads this to tell whether the test got the modem, so a value left from an
    // earlier test must not survive into this one.
    mt.ModemReady = false;
    cmdCAMPO->setEnabled(false);
    // Set before the outcome is known; it also makes a second click return while the test runs.
    // EndWaitScan(3) or ModemTestEndedShown takes it back when the test fails or ends.
    mt.ModemTestMode = true;
    setLabel1(QString());
    maintenance::cmdread_Click(st_, maintenance::Cmd::ModemTest);
    FunzioneAvviata = 2;
    st_.shell.AttesaInCorso = true;
    mt.CsqCountdown = 0;
}

void FormScan::cmdCAMPO_Click()
{
    // One button both starts and stops the poll, its caption telling which. Only the start needs
    // test mode and a free line; a stop is accepted in any state.
    if (cmdCAMPO->Caption() == kStartCampo) {
        if (!st_.maint.ModemTestMode || lineHeldByUpLoad())
            return;
        logToFront();
        cmdCAMPO->setCaption(kStopCampo);
        // cmdTRANSPARENT needs no lock here: the poll starts only with ModemTestMode set, and that
        // button's handler returns while it is.
        for (auto *b : {cmdStart, cmdCELL, cmdAT})
            b->setEnabled(false);
        maintenance::StartCsqPoll(st_);
        st_.shell.setWarning(QString());
        setLabel1(QStringLiteral("CONTROLLO SEGNALE DI CAMPO"));
        return;
    }
    cmdTRANSPARENT->setEnabled(true);
    cmdCAMPO->setCaption(kStartCampo);
    for (auto *b : {cmdStart, cmdCELL, cmdAT})
        b->setEnabled(true);
    maintenance::StopCsqPoll(st_);
    // The poll may have been started on ModemTestMode alone, which a finished survey sets as well,
    // so the ready banner comes back only if ModemReady holds.
    if (st_.maint.ModemReady)
        setLabel1(kModemReady);
    st_.shell.setWarning(QString());
}

// Sends one line that already carries its CR LF. Both refusals come before the buttons are locked,
// because the lock is lifted by the engine's report (CommandDone), which would not follow a line
// that was never sent.
void FormScan::sendLine(const QByteArray &line, const QString &banner)
{
    // With the port closed nothing goes out and nothing is waited for.
    if (!portOpen()) {
        setLabel1(kPortClosedBanner);
        return;
    }
    if (lineHeldByUpLoad())
        return;
    for (auto *b : {cmdCELL, cmdTRANSPARENT, cmdStart, cmdCAMPO, cmdAT})
        b->setEnabled(false);
    logToFront();
    // The leading CR LF, which logText turns into a line break, starts the echoed command on a
    // line of its own.
    AppendLog(QByteArrayLiteral("\r\n") + line);
    setLabel1(banner);
    maintenance::SendScanCommand(st_, line);
}

void FormScan::cmdCELL_Click()
{
    sendLine(QByteArrayLiteral("AT#MONI\r\n"), QStringLiteral("IDENTIFICA LA CELLA DI RIFERIMENTO"));
}

void FormScan::cmdAT_Click()
{
    if (Text4->text().isEmpty()) {
        setLabel1(QStringLiteral("ATTENZIONE: NON E' STATO IMPOSTATO NESSUN COMANDO DA INVIARE !"));
        return;
    }
    // The conversion reports through this flag whether a character was lost. A lossy command is
    // refused, and the banner lists the characters concerned.
    bool lossless = true;
    const QByteArray command = Cp1252::fromText(Text4->text(), &lossless);
    if (!lossless) {
        setLabel1(QStringLiteral("ATTENZIONE: IL COMANDO CONTIENE CARATTERI NON TRASMISSIBILI AL MODEM (")
                  + notInCodePage(Text4->text()) + QStringLiteral(") !"));
        return;
    }
    if (maintenance::BreaksModemLine(command)) {
        setLabel1(QStringLiteral("ATTENZIONE: IL COMANDO CONTIENE CARATTERI NON AMMESSI (A CAPO O CTRL-Z) !"));
        return;
    }
    // The line ending is added after BreaksModemLine has looked at the typed text, so the check
    // never meets the handler's own CR LF.
    sendLine(command + QByteArrayLiteral("\r\n"), QStringLiteral("INVIO COMANDO AT GENERICO"));
}

void FormScan::cmdSendSMS_Click()
{
    // Counts every character typed, a "+" or a space included: "+391234" has 7 and is refused, 8
    // characters pass. What the characters are is not checked here beyond the two tests below.
    if (Text3->text().size() < 8) {
        setLabel1(QStringLiteral("\nNumero di telefono errato o mancante!"));
        return;
    }
    bool lossless = true;
    const QByteArray number = Cp1252::fromText(Text3->text(), &lossless);
    if (!lossless) {
        setLabel1(QStringLiteral("\nNumero di telefono con caratteri non trasmissibili (") + notInCodePage(Text3->text())
                  + QStringLiteral(")!"));
        return;
    }
    if (maintenance::BreaksModemLine(number)) {
        setLabel1(QStringLiteral("\nNumero di telefono con caratteri non ammessi (a capo o Ctrl-Z)!"));
        return;
    }
    if (Text1->text().isEmpty()) {
        setLabel1(QStringLiteral("\nNon c'è nessun testo da trasmettere!"));
        return;
    }
    // lossless is still true at this point, since a number that lost a character has already
    // returned, so the flag can serve again for the text.
    const QByteArray text = Cp1252::fromText(Text1->text(), &lossless);
    if (!lossless) {
        setLabel1(QStringLiteral("\nTesto dell'SMS con caratteri non trasmissibili (") + notInCodePage(Text1->text())
                  + QStringLiteral(")!"));
        return;
    }
    if (maintenance::BreaksModemLine(text)) {
        setLabel1(QStringLiteral("\nTesto dell'SMS con caratteri non ammessi (a capo o Ctrl-Z)!"));
        return;
    }
    if (!portOpen()) {
        setLabel1(kPortClosedBanner);
        return;
    }
    if (lineHeldByUpLoad())
        return;
    // Only after all the refusals, so a rejected message stays editable. The fields stay locked
    // until EndWaitScan reports 4 or 5, or another report enables them.
    DisableSmsInput();
    maintenance::StartSms(st_, number, text);
}

void FormScan::cmdClear_Click()
{
    // Clears the display only: ScanText and ScanCells stay, so the views still list the last
    // survey.
    Text2->clear();
}

void FormScan::cmdVista_Click(int index)
{
    if (index == 4) {
        logToFront();
        return;
    }
    ShowView(index);
    gridToFront();
}

void FormScan::closeEvent(QCloseEvent *e)
{
    unload();
    e->accept();
}

// Runs its body once, whichever of closeEvent and the destructor comes first; a second pass could
// overwrite states and texts set since. The TargetUi is put back only if the bridge is still the
// installed one, so one installed later by someone else stays.
void FormScan::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    MaintState &mt = st_.maint;
    ShellState &sh = st_.shell;
    sh.AttesaInCorso = false;
    // Leaves the engine idle, so it does not carry on with a step whose window is gone.
    mt.StatoTarget = TS::Listening;
    st_.link.HandshakeLetter = '@';
    if (FunzioneAvviata == 0) {
        // Back to the maintenance window's caption while it stays; closing
        // with it, the function's end has been said and stays.
        if (sh.FormAperti.Target)
            sh.setWarning(QStringLiteral("MANUTENZIONE, TEST E AGGIORNAMENTO FW"));
    } else if (sh.FormAperti.Target) {
        maintenance::RestoreCmdIO(st_);
        // A restart (or the refusal that took the board as reset) ended
        // the transparent mode: its own words stay. With the maintenance
        // window gone, the main window's status carries the reminder.
        if (maintenance::ModemTestHoldsBoard(st_))
            sh.setWarning(maintenance::TextResetReminder(st_, FunzioneAvviata == 1
                                                                  ? QStringLiteral("SCANSIONE RETE TERMINATA.")
                                                                  : QStringLiteral("TEST MODEM TERMINATO.")));
    }
    mt.ModemTestMode = false;
    // BoardTransparent stays: the board keeps passing the line to its modem
    // for its 10 minutes, and what its modem says meanwhile is no frame.
    sh.FormAperti.SCAN = false;
    // The window that was there before gets the engine back, unless it is
    // itself closing (this window closes with it).
    if (st_.maint.ui == bridge_.get())
        st_.maint.ui = sh.FormAperti.Target ? previousUi_ : nullptr;
}

}  // namespace maintenance::ui
