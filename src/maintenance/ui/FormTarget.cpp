/*
 * Builds the board window and keeps it in step with the engine state in st_.maint. Going out, a
 * button press first copies the check boxes and options into st_.maint.Target and then hands the
 * button's index to cmdread_Click; coming back, the engine calls the TargetUi methods, which
 * repaint labels or reload the controls from that same Target. The constructor registers the
 * window as st_.maint.ui and plugs the engine's steps into the pump, and unloadStep takes both
 * away again. Closing goes through closeEvent, which can refuse it, and the scan and upload
 * windows are told to close by the unloaded signal.
 */
#include "maintenance/ui/FormTarget.h"
#include "shell/ui/PlainTexts.h"
#include "shell/ui/WorkAreaFrame.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormUpLoad.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "AppState.h"
#include "controls/ColorTabBar.h"
#include "controls/QxButton.h"
#include "controls/VbColor.h"
#include "editor/pages/PageWidgets.h"
#include "maintenance/ReplyPaint.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/UpLoad.h"
#include "params/LinkOwner.h"
#include "shell/core/Pump.h"
#include "shell/ui/MsgBox.h"
#include "shell/ui/NumericField.h"

namespace maintenance::ui {

namespace {

constexpr quint32 kNormalTab = 16777184;
constexpr quint32 kSelectedTab = 8421616;

}  // namespace

// The order matters: the widgets must exist before the window is registered, and it must be
// registered before LoadTarget, so that calls the engine makes while loading find a complete
// window.
FormTarget::FormTarget(AppState &st, Pump *pump, QWidget *parent) : QWidget(parent), st_(st), pump_(pump)
{
    setObjectName(QStringLiteral("formTarget"));
    setWindowTitle(QStringLiteral(" Scheda periferica"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    ShowPlainTexts(this);
    TimerFine = new QTimer(this);
    TimerFine->setSingleShot(true);
    connect(TimerFine, &QTimer::timeout, this, [this] {
        // Set before close(), because closeEvent runs inside that call and reads the flag.
        closingByTimer_ = true;
        close();
    });
    // Nothing of an earlier opening's upload: the file is chosen again, the
    // block length is 1000 again.
    st_.upl = UpLoadState{};
    st_.maint.ui = this;
    if (pump_) {
        // The hooks capture the application state, not the window, so they hold no pointer to a
        // widget; unloadStep still clears them.
        AppState *s = &st_;
        pump_->hooks.InputOutput = [s] { InputOutput(*s); };
        pump_->hooks.Spontanea = [s] { Spontanea(*s); };
        // The scan window follows the port through the engine's window.
        pump_->hooks.portChanged = [s](bool open) { Ui(*s).scanPortChanged(open); };
    }
    LoadTarget(st_);
    // Setting opbComU[0] checked in code does not emit clicked, so the pattern that goes with it
    // is applied here explicitly.
    SetOutputPattern(0);
    framOutput->opbComU[0]->setChecked(true);
    framEvents->ShowEvent(st_, 0);
    controlsChanged();
}

// Covers a window destroyed without being closed. After a normal close, unloaded_ makes this
// second call do nothing.
FormTarget::~FormTarget()
{
    unloadStep();
}

void FormTarget::build()
{
    auto *v = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Codice:"), this), 0, 0);
    tbMyCode = editor::pages::entry(QStringLiteral("tbMyCode"), this);
    tbMyCode->setReadOnly(true);
    tbMyCode->setAlignment(Qt::AlignCenter);
    tbMyCode->setToolTip(QStringLiteral("Codice compreso tra 1 e 999999"));
    top->addWidget(tbMyCode, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Ident.:"), this), 1, 0);
    tbOmissis = editor::pages::entry(QStringLiteral("tbOmissis"), this, 90);
    tbOmissis->setReadOnly(true);
    tbOmissis->setAlignment(Qt::AlignCenter);
    top->addWidget(tbOmissis, 1, 1);
    struct Top {
        int index;
        const char *caption;
    };
    const Top tops[] = {{5, "Link"}, {11, "Lettura stato generale"}, {3, "Lettura eventi"}, {12, "Scansione rete"},
                        {10, "Aggiornamento FW"}, {7, "Set Data e Ora"}, {22, "Riavvia Periferica"}};
    // The buttons fill four columns per row starting at grid column 2. The first four (col 2 to 5)
    // land in row 0; the fifth has col 6, so (6 - 2) / 4 gives row 1 and it starts again at column
    // 2. Seven buttons leave row 1, column 5 free for "Fine"; an eighth entry would land on it.
    int col = 2;
    for (const Top &t : tops) {
        auto *b = editor::pages::CommandButton(QString::fromLatin1(t.caption), this,
                                               editor::pages::Indexed("cmdread", t.index));
        buttons_[t.index] = b;
        top->addWidget(b, (col - 2) / 4, 2 + (col - 2) % 4);
        ++col;
    }
    qxButtons_close = editor::pages::CommandButton(QStringLiteral("Fine"), this, QStringLiteral("qxButtons_close"));
    top->addWidget(qxButtons_close, 1, 5);
    lablTargetTime = editor::pages::label(QStringLiteral("lablTargetTime"), QStringLiteral("?"), this);
    top->addWidget(lablTargetTime, 0, 6, 2, 1);
    v->addLayout(top);

    lablWarn = editor::pages::label(QStringLiteral("lablWarn"), QString(), this);
    // Without this a child label shows its parent's background and the colour set next would not
    // be seen.
    lablWarn->setAutoFillBackground(true);
    SetBack(lablWarn, 0x800000);
    SetFore(lablWarn, 0xFFFFFF);
    lablWarn->setMinimumHeight(32);
    v->addWidget(lablWarn);

    tbsCAMPO = new ColorTabWidget(this);
    tbsCAMPO->setObjectName(QStringLiteral("tbsCAMPO"));
    // The pages share labels_ and buttons_, where statusLabel and cmdread later look things up.
    // They must all be built before the loop that connects the buttons, or theirs would stay dead.
    framInput = new InputsPage(labels_, buttons_, tbsCAMPO);
    framOutput = new OutputsPage(labels_, buttons_, tbsCAMPO);
    framImpianti = new PlantsPage(labels_, buttons_, tbsCAMPO);
    framControlli = new ControlsPage(labels_, buttons_, tbsCAMPO);
    framMisure = new MeasuresPage(labels_, buttons_, tbsCAMPO);
    framEvents = new EventsPage(tbsCAMPO);
    tbsCAMPO->addTab(framInput, QStringLiteral("Ingressi e Diagnostica"));
    tbsCAMPO->addTab(framOutput, QStringLiteral("Uscite e Comandi"));
    tbsCAMPO->addTab(framImpianti, QStringLiteral("Stato degli impianti"));
    tbsCAMPO->addTab(framControlli, QStringLiteral("Stati di controllo totale"));
    tbsCAMPO->addTab(framMisure, QStringLiteral("Misure analogiche"));
    tbsCAMPO->addTab(framEvents, QStringLiteral("Vista degli eventi"));
    // All six captions in full: the window grows to the strip, no arrows.
    tbsCAMPO->setElideMode(Qt::ElideNone);
    tbsCAMPO->setUsesScrollButtons(false);
    ColorTabBar *bar = tbsCAMPO->colorTabBar();
    // TabColor counts from 1 while Qt's tab index counts from 0, hence the i + 1 in the handler
    // below.
    for (int k = 1; k <= 6; ++k)
        bar->TabColor[k] = kNormalTab;
    bar->TabColor[1] = kSelectedTab;
    bar->TabTextColor = 0x800000;
    bar->TabBandColor = 13484186;
    bar->TabBodyColor = 15658705;
    tbsCAMPO->refreshColors();
    connect(tbsCAMPO, &QTabWidget::currentChanged, this, [this, bar](int i) {
        for (int k = 1; k <= 6; ++k)
            bar->TabColor[k] = kNormalTab;
        bar->TabColor[i + 1] = kSelectedTab;
        // Tab 5 is the event view, the last one added; it is filled again each time it comes to
        // the front. Inserting a tab before it would shift this number.
        if (i == 5)
            framEvents->ShowEvent(st_, framEvents->comboEv->currentIndex());
        bar->update();
    });
    v->addWidget(tbsCAMPO);

    for (auto &[index, b] : buttons_) {
        // A plain copy, since a structured binding cannot be captured by a lambda before C++20.
        const int i = index;
        connect(b, &qxButtons_H::Click, this, [this, i] {
            // The engine works from Target, not from the widgets, so the choices are refreshed
            // just before the command runs.
            takeChoices();
            cmdread_Click(st_, i);
        });
    }
    connect(qxButtons_close, &qxButtons_H::Click, this, &FormTarget::qxButtons_close_Click);
    for (int k = 0; k < 2; ++k)
        connect(framOutput->opbComU[k], &QRadioButton::clicked, this, [this, k] { SetOutputPattern(k); });
    // activated comes from the user's choice only, not from an index set in code. A choice made
    // while Occupato is set is not acted on.
    connect(framEvents->comboEv, &QComboBox::activated, this, [this](int i) {
        if (!st_.maint.Occupato)
            framEvents->ShowEvent(st_, i);
    });
    // A QLabel has no click signal, so eventFilter watches for the mouse press.
    framInput->lablEVENTI->installEventFilter(this);
    tbMyCode->installEventFilter(this);
    TimerEventi = new QTimer(this);
    TimerEventi->setInterval(350);
    connect(TimerEventi, &QTimer::timeout, this, &FormTarget::TimerEventi_Timer);
}

// Gives null for an index that has no button, so callers must test the result.
qxButtons_H *FormTarget::cmdread(int index) const
{
    const auto it = buttons_.find(index);
    return it == buttons_.end() ? nullptr : it->second;
}

// Two labels are held in fields of their own and ignore index; the others are looked up by the
// pair of label and index, with null when there is none.
QLabel *FormTarget::statusLabel(StatusLabel l, int index) const
{
    if (l == StatusLabel::lablEVENTI)
        return framInput->lablEVENTI;
    if (l == StatusLabel::lablTargetTime)
        return lablTargetTime;
    const auto it = labels_.find({l, index});
    return it == labels_.end() ? nullptr : it->second;
}

void FormTarget::SetOutputPattern(int index)
{
    // With index 0, k = 0 gives true == true, so the first output closes, and k = 1 gives false ==
    // true, so the second opens. Column 1 of opbSTATO is the closing option, column 0 the opening
    // one.
    for (int k = 0; k < 8; ++k) {
        // Index 1 opens the odd outputs and closes the even ones; index 0 the reverse.
        const bool close = (k % 2 == 0) == (index == 0);
        framOutput->opbSTATO[k][close ? 1 : 0]->setChecked(true);
    }
    takeChoices();
}

// The check boxes and options into the engine's controls, for the writes.
void FormTarget::takeChoices()
{
    // While controlsChanged is writing to the widgets they are half old, half new; reading them
    // then would overwrite the engine's values.
    if (showing_)
        return;
    TargetControls &c = st_.maint.Target;
    for (int k = 0; k < 8; ++k) {
        c.chkUS[k] = framOutput->chkUS[k]->isChecked();
        c.opbSTATOChiudi[k] = framOutput->opbSTATO[k][1]->isChecked();
    }
    for (int k = 0; k < 4; ++k) {
        c.chkI[k] = framControlli->chkI[k]->isChecked();
        // The options come in pairs and the even one of each pair is read: k = 3 looks at
        // opbCONTROL[6].
        c.opbCONTROLTotale[k] = framControlli->opbCONTROL[2 * k]->isChecked();
    }
}

void FormTarget::apply(const StatusPaint &paint)
{
    for (const LabelPaint &p : paint.labels) {
        // lablEVENTI's text is the engine's (TargetControls).
        if (p.label == StatusLabel::lablEVENTI) {
            // Of this label's paint just the foreground is used; a background in the reply is
            // ignored.
            if (p.fore)
                SetFore(framInput->lablEVENTI, *p.fore);
            continue;
        }
        PaintLabel(statusLabel(p.label, p.index), p);
    }
}

void FormTarget::resetStatusLabels(int group)
{
    apply(ResetStatusLabels(group));
}

void FormTarget::greyConnectionLabels()
{
    for (StatusLabel l : {StatusLabel::labelLink, StatusLabel::labelRegistrato, StatusLabel::labelJammer})
        if (QLabel *w = statusLabel(l, 0)) {
            QPalette p = w->palette();
            // The window's disabled text colour is used as the background of the labels, on a copy
            // of each label's palette.
            p.setColor(QPalette::Window, palette().color(QPalette::Disabled, QPalette::WindowText));
            w->setPalette(p);
        }
}

void FormTarget::statusReply(const StatusReply &reply)
{
    apply(PaintReply(reply));
}

// Copies the engine's controls to the widgets, never the other way. Of the choices only chkUS is
// written back; the output and control options keep what the user set.
void FormTarget::controlsChanged()
{
    const TargetControls &c = st_.maint.Target;
    showing_ = true;
    // The test against kCommands comes first to keep the array access in range; a button with a
    // higher index stays disabled.
    for (auto &[index, b] : buttons_)
        b->setEnabled(index < TargetControls::kCommands && c.cmdread[index]);
    if (auto *b = cmdread(15))
        b->setVisible(c.cmdread15Visible);
    tbMyCode->setText(c.tbMyCode);
    tbOmissis->setText(c.tbOmissis);
    lablWarn->setText(c.lablWarn);
    lablTargetTime->setText(c.lablTargetTime);
    framInput->lablEVENTI->setText(c.lablEVENTI.isEmpty() ? QStringLiteral(" ") : c.lablEVENTI);
    framInput->lablCount->setText(c.lablCount);
    for (int k = 0; k < 8; ++k)
        framOutput->chkUS[k]->setChecked(c.chkUS[k]);
    showing_ = false;
    // Started only when idle: start() on a running timer begins its interval again, so calls
    // arriving faster than 350 ms would keep the label from blinking.
    if (c.TimerEventi && !TimerEventi->isActive())
        TimerEventi->start();
    if (!c.TimerEventi && TimerEventi->isActive())
        TimerEventi->stop();
    // The event view is redrawn only when it is in front and the engine is back to Listening.
    if (framEvents && tbsCAMPO->currentWidget() == framEvents && st_.maint.StatoTarget == TargetState::Listening)
        framEvents->ShowEvent(st_, framEvents->comboEv->currentIndex());
}

void FormTarget::TimerEventi_Timer()
{
    QLabel *l = framInput->lablEVENTI;
    // The current colour is the blink's only memory, so each tick swaps the two values; a label
    // painted in some third colour goes to 0x800000 first.
    const bool blue = vbValue(l->palette().color(QPalette::WindowText)) == 0x800000;
    SetFore(l, blue ? 0x45FF : 0x800000);
}

void FormTarget::lablEVENTI_Click()
{
    if (!TimerEventi->isActive())
        return;
    TimerEventi->stop();
    // The engine's flag has to fall with the timer, or the next controlsChanged would start the
    // blinking again.
    st_.maint.Target.TimerEventi = false;
    SetFore(framInput->lablEVENTI, 0x800000);
    for (int k = 0; k < 4; ++k) {
        QLabel *l = statusLabel(StatusLabel::lblIMP, k);
        const int s = st_.maint.StatoImpianti[k];
        // States 1 and 2 get white text on the alarm colour, 0 and 3 the plant text on the normal
        // one. Another value gets the plant text and keeps its background.
        SetFore(l, s == 1 || s == 2 ? StatusColor::White : StatusColor::PlantText);
        if (s == 0 || s == 3)
            SetBack(l, StatusColor::PlantOk);
        else if (s == 1 || s == 2)
            SetBack(l, StatusColor::Alarm);
    }
}

bool FormTarget::eventFilter(QObject *o, QEvent *e)
{
    // The press is noted but not consumed; it still goes on to the base class.
    if (o == framInput->lablEVENTI && e->type() == QEvent::MouseButtonPress)
        lablEVENTI_Click();
    if (o == tbMyCode && NumericFieldEvent(tbMyCode, e, [this] { return tbMyCode_Validate(); }))
        return true;
    return QWidget::eventFilter(o, e);
}

bool FormTarget::tbMyCode_Validate()
{
    // SetTargetId is given only st_, so the typed text must be in Target before the call.
    st_.maint.Target.tbMyCode = tbMyCode->text();
    if (SetTargetId(st_, false))
        return true;
    MsgBox::plain(this, TextCodeRange(), QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, st_.shell.TitoloMsg);
    return false;
}

void FormTarget::qxButtons_close_Click()
{
    close();
}

void FormTarget::unloadStep()
{
    if (unloaded_)
        return;
    // Set first, so that a close or destruction reached from the steps below cannot run them
    // twice.
    unloaded_ = true;
    // The upload window's words on the board come first; the function's end
    // is said after them. Those of an upload window closed earlier have
    // given way to later ones.
    if (upLoad_)
        upLoad_->close();
    else
        st_.maint.UpLoadInAttesa = false;
    // Runs while the window is still registered, so whatever the engine reports on ending can
    // still be shown.
    UnloadTarget(st_);
    if (pump_) {
        pump_->hooks.InputOutput = nullptr;
        pump_->hooks.Spontanea = nullptr;
        pump_->hooks.portChanged = nullptr;
    }
    // Another TargetUi may have registered itself meanwhile; its registration is left alone.
    if (st_.maint.ui == this)
        st_.maint.ui = nullptr;
    st_.shell.callAbilitaAlRientro();
    if (TimerEventi)
        TimerEventi->stop();
    emit unloaded();
}

void FormTarget::showScan()
{
    auto *scan = new FormScan(st_);
    scan->setAttribute(Qt::WA_DeleteOnClose);
    // The scan window has no parent here, so this signal is what closes it along with the board
    // window.
    connect(this, &FormTarget::unloaded, scan, &QWidget::close);
    // A child window of the work area without minimise or maximise box.
    ShowBeside(this, scan, TitleBoxes::Close);
}

void FormTarget::showUpLoad()
{
    // The frame goes with the window: its title-bar boxes must not close
    // this window under a transfer.
    QWidget *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    upLoad_ = OpenFormUpLoad(st_, pump_, frame ? frame : static_cast<QWidget *>(this), qxButtons_close);
    if (!upLoad_)
        return;
    connect(upLoad_, &FormUpLoad::TimerFine, this, [this](int ms) {
        // TimerFine is single shot, and a further signal starts the wait again with the new time.
        TimerFine->setInterval(ms);
        TimerFine->start();
    });
    connect(this, &FormTarget::unloaded, upLoad_, &QWidget::close);
}

void FormTarget::upLoadVersion(const QString &tbVers, const QString &lablUpLoad)
{
    // upLoad_ is a QPointer and turns null once the upload window is deleted, so a late version
    // reply is dropped.
    if (upLoad_)
        upLoad_->upLoadVersion(tbVers, lablUpLoad);
}

void FormTarget::closeEvent(QCloseEvent *e)
{
    // The upload window goes with this one: not while it sends the image.
    if (RefuseCloseDuringTransfer(st_)) {
        // A refused close leaves everything as it was: unloadStep has not run and the hooks stay
        // in place.
        e->ignore();
        return;
    }
    // "Fine" and the title bar's close box end the function alike: linked,
    // or with a request under way, the main window's buttons come back two
    // ticks later. The close that follows a transfer does not arm it.
    if (!closingByTimer_ && !unloaded_ && (params::LinkKnownUp(st_) || st_.maint.StatoTarget != TargetState::Listening))
        st_.shell.ContaRientro = 2;
    unloadStep();
    e->accept();
}

}  // namespace maintenance::ui
