/*
 * Shows a board's event memory, one event at a time, read from the board over the serial link or
 * taken from a row of the local archive. A board read runs in the maintenance engine, which
 * reports back through WaitEndFunction; a finished read is stored by saveRead and then shown. A
 * stored memory arrives through WaitReadDataBase, is decoded into the same st_.events and replaces
 * what was shown. One timer serves both the delayed start and the wait between linking and asking
 * for the events. Whichever way the window ends, unload takes down the engine's window, the
 * archive window and the shell's flags.
 */
#include "archive/ui/FormEventi.h"
#include "shell/ui/PlainTexts.h"
#include "shell/ui/WorkAreaFrame.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "AppState.h"
#include "archive/ArchiveLoad.h"
#include "archive/ArchiveStore.h"
#include "archive/ui/EventLabels.h"
#include "archive/EventRecords.h"
#include "controls/QxButton.h"
#include "shell/ui/NamedWidgets.h"
#include "link/Conversions.h"
#include "link/Port.h"
#include "maintenance/MaintStates.h"
#include "maintenance/TargetEngine.h"
#include "maintenance/ui/FormTarget.h"
#include "maintenance/ui/TargetPages.h"
#include "params/LinkOwner.h"

namespace archive::ui {

namespace {

using widgets::Indexed;
using maintenance::ui::SetBack;
using maintenance::ui::SetFore;

const QString kCrLf = QStringLiteral("\r\n");
// Counted in ticks of TimerWait, which fires every 50 ms: 6 ticks hold the read buttons back for
// about 300 ms after opening, and 3 ticks put about 150 ms between a finished link and the request
// for the events.
constexpr int kStartTicks = 6;
constexpr int kRereadTicks = 3;

// A sunken, centred field for a shown value. The background fill is switched on because a plain
// QLabel does not paint its own background, so a colour set on it would not appear.
QLabel *box(const QString &name, QWidget *parent, int width = 80)
{
    auto *l = widgets::label(name, QString(), parent);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAutoFillBackground(true);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(width);
    return l;
}

}  // namespace

// The widgets must exist before anything below touches them, so build comes first, and the timer
// starts last, once the boxes and the countdown are set. The list and the first event are filled
// by TimerWait_Timer, not here.
FormEventi::FormEventi(AppState &st, Pump *pump, QWidget *parent, FormDBMSH::FileChooser archiveChooser)
    : QWidget(parent), st_(st), pump_(pump), chooser_(std::move(archiveChooser))
{
    setObjectName(QStringLiteral("formEventi"));
    setWindowTitle(QStringLiteral(" Eventi"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    ShowPlainTexts(this);

    // 1, 3. The main window centres it in its work area when it shows it.
    st_.shell.FormAperti.Eventi = true;
    // Both reads stay off until the start countdown has filled the event list; a read before that
    // would work on an empty selector.
    enableReads(false);
    // 4. The maintenance window, hidden: its engine does the link and the read.
    if (!st_.shell.FormAperti.Target) {
        // Made without a parent, so unload has to delete it. The eventiUi pointer is its way back
        // to this window and must be cleared before either of the two goes.
        target_ = new maintenance::ui::FormTarget(st_, pump_);
        target_->eventiUi = this;
    }
    // 5.
    selecting_ = false;
    QString code, ident;
    LastBoardRead(st_, code, ident);
    tbMyCode->setText(code);
    tbOmissis->setText(ident);
    // 6.
    startCountdown_ = kStartTicks;
    st_.shell.setWarning(QString());
    TimerWait->start();
}

// Covers a window deleted without being closed. After a normal close, unload has already run and
// its flag makes this call do nothing.
FormEventi::~FormEventi()
{
    unload();
}

maintenance::ui::FormTarget *FormEventi::target() const
{
    return target_.data();
}

// Creates the widgets from top to bottom and connects them at the end: comboEv is made inside
// buildEventFrame, so its connection has to come after that call.
void FormEventi::build()
{
    auto *v = new QVBoxLayout(this);

    auto *top = new QGridLayout;
    cmdread[0] = widgets::CommandButton(QStringLiteral("Lettura eventi della periferica"), this,
                                              Indexed("cmdread", 0));
    cmdread[1] = widgets::CommandButton(QStringLiteral("Ricerca eventi in archivio locale"), this,
                                              Indexed("cmdread", 1));
    qxButtons_close = widgets::CommandButton(QStringLiteral("Fine"), this, QStringLiteral("qxButtons_close"));
    top->addWidget(cmdread[0], 0, 0);
    top->addWidget(cmdread[1], 1, 0);
    top->addWidget(new QLabel(QStringLiteral("Codice periferica:"), this), 0, 1);
    tbMyCode = widgets::entry(QStringLiteral("tbMyCode"), this);
    tbMyCode->setReadOnly(true);
    tbMyCode->setMaxLength(6);
    tbMyCode->setAlignment(Qt::AlignCenter);
    tbMyCode->setToolTip(QStringLiteral("Codice compreso tra 1 e 999999"));
    top->addWidget(tbMyCode, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Ident.:"), this), 1, 1);
    tbOmissis = widgets::entry(QStringLiteral("tbOmissis"), this, 90);
    tbOmissis->setReadOnly(true);
    tbOmissis->setMaxLength(8);
    tbOmissis->setAlignment(Qt::AlignCenter);
    tbOmissis->setToolTip(QStringLiteral("8 DIGIT HEX TIPO: 11ABEF33"));
    top->addWidget(tbOmissis, 1, 2);
    top->addWidget(qxButtons_close, 0, 3, 2, 1);
    v->addLayout(top);

    lablWarn = widgets::label(QStringLiteral("lablWarn"), QString(), this);
    lablWarn->setAlignment(Qt::AlignCenter);
    lablWarn->setAutoFillBackground(true);
    SetBack(lablWarn, 0x800000);
    SetFore(lablWarn, 0xFFFFFF);
    lablWarn->setMinimumHeight(32);
    v->addWidget(lablWarn);

    framEvents = buildEventFrame();
    v->addWidget(framEvents);

    // The error panel of a failed save, over the event frame.
    frameWARNEv = new QFrame(this);
    frameWARNEv->setObjectName(QStringLiteral("frameWARNEv"));
    frameWARNEv->setFrameShape(QFrame::Box);
    frameWARNEv->setAutoFillBackground(true);
    auto *w = new QVBoxLayout(frameWARNEv);
    auto *title = new QLabel(QStringLiteral("ATTENZIONE"), frameWARNEv);
    title->setAlignment(Qt::AlignCenter);
    w->addWidget(title);
    labelWarnEv = widgets::label(QStringLiteral("labelWarnEv"), QString(), frameWARNEv);
    labelWarnEv->setAlignment(Qt::AlignCenter);
    w->addWidget(labelWarnEv);
    cmdResponse[0] = widgets::CommandButton(QStringLiteral("Ok"), frameWARNEv, Indexed("cmdResponse", 0));
    w->addWidget(cmdResponse[0], 0, Qt::AlignHCenter);
    v->addWidget(frameWARNEv);
    frameWARNEv->hide();

    TimerWait = new QTimer(this);
    // The tick on which kStartTicks and kRereadTicks are counted; changing it stretches or
    // shortens both waits.
    TimerWait->setInterval(50);
    connect(TimerWait, &QTimer::timeout, this, &FormEventi::TimerWait_Timer);
    for (int i = 0; i < 2; ++i)
        connect(cmdread[i], &qxButtons_H::Click, this, [this, i] { cmdread_Click(i); });
    connect(qxButtons_close, &qxButtons_H::Click, this, &FormEventi::qxButtons_close_Click);
    connect(cmdResponse[0], &qxButtons_H::Click, this, [this] { cmdResponse_Click(0); });
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so code that
    // moves the selector has to call ShowEvent itself.
    connect(comboEv, &QComboBox::activated, this, [this](int) { comboEv_Click(); });
}

QFrame *FormEventi::buildEventFrame()
{
    auto *f = new QFrame(this);
    f->setObjectName(QStringLiteral("framEvents"));
    f->setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(f);
    // The captions go through fromUtf8 because some hold characters outside ASCII, such as the
    // degree sign in "N° eventi:".
    auto caption = [f](const char *text) { return new QLabel(QString::fromUtf8(text), f); };

    Label1 = box(QStringLiteral("Label1"), f, 120);
    lablNEv = box(QStringLiteral("lablNEv"), f);
    comboEv = widgets::combo(QStringLiteral("comboEv"), {}, f);
    lablDataEv = box(QStringLiteral("lablDataEv"), f, 120);
    lablRESET = box(QStringLiteral("lablRESET"), f);
    lablNTX = box(QStringLiteral("lablNTX"), f);
    g->addWidget(caption("Lettura eventi del:"), 0, 0);
    g->addWidget(Label1, 0, 1, 1, 2);
    g->addWidget(caption("N° eventi:"), 0, 3);
    g->addWidget(lablNEv, 0, 4);
    g->addWidget(caption("Selezione evento:"), 0, 5);
    g->addWidget(comboEv, 0, 6, 1, 2);
    g->addWidget(caption("Data evento selezionato:"), 1, 0);
    g->addWidget(lablDataEv, 1, 1, 1, 2);
    g->addWidget(caption("Evento di RESET:"), 1, 3);
    g->addWidget(lablRESET, 1, 4);
    g->addWidget(caption("N° di retry:"), 1, 5);
    g->addWidget(lablNTX, 1, 6);

    g->addWidget(caption("Stato degli ingressi:"), 2, 0, 1, 2);
    for (int k = 0; k < 8; ++k) {
        lblINPe[k] = box(Indexed("lblINPe", k), f, 60);
        g->addWidget(lblINPe[k], 3, k);
    }
    g->addWidget(caption("Diagnostica:"), 4, 0, 1, 2);
    for (int k = 0; k < 5; ++k) {
        lblDiae[k] = box(Indexed("lblDiae", k), f, 70);
        g->addWidget(lblDiae[k], 5, k);
    }
    // Row 6 + k holds threshold and plant k + 1, so the four pairs take rows 6 to 9 and leave row
    // 10 for the connection states.
    for (int k = 0; k < 4; ++k) {
        lblSogliae[k] = box(Indexed("lblSogliae", k), f);
        lblIMPe[k] = box(Indexed("lblIMPe", k), f, 100);
        lblIMPe[k]->setMinimumHeight(34);
        g->addWidget(new QLabel(QStringLiteral("Soglia misura %1").arg(k + 1), f), 6 + k, 0, 1, 2);
        g->addWidget(lblSogliae[k], 6 + k, 2);
        g->addWidget(new QLabel(QStringLiteral("Impianto %1").arg(k + 1), f), 6 + k, 4);
        g->addWidget(lblIMPe[k], 6 + k, 5, 1, 2);
    }
    // The extra 1 after the first pair skips column 2, lining the captions up with those of the
    // top rows: k = 0 uses columns 0 and 1, k = 1 uses 3 and 4, k = 2 uses 5 and 6.
    const char *const conn[3] = {"LAN:", "REGISTRAZIONE:", "JAMMER:"};
    for (int k = 0; k < 3; ++k) {
        labelConne[k] = box(Indexed("labelConne", k), f, 30);
        g->addWidget(caption(conn[k]), 10, 2 * k + (k > 0 ? 1 : 0));
        g->addWidget(labelConne[k], 10, 2 * k + 1 + (k > 0 ? 1 : 0));
    }
    return f;
}

void FormEventi::enableReads(bool on)
{
    cmdread[0]->setEnabled(on);
    cmdread[1]->setEnabled(on);
}

// Entry i stands for slot i of the event table but is labelled from 1, so "E 1" is index 0. The
// list's index can therefore be used directly as the slot number.
void FormEventi::FillEventList()
{
    comboEv->clear();
    for (int i = 0; i < kEventSlots; ++i)
        comboEv->addItem(QStringLiteral("E %1").arg(i + 1));
}

// Runs the two countdowns, the start one first: while it is above zero the reread countdown is not
// touched.
void FormEventi::TimerWait_Timer()
{
    if (startCountdown_ > 0) {
        if (--startCountdown_ == 0) {
            FillEventList();
            selected_ = 0;
            comboEv->setCurrentIndex(0);
            ShowEvent(selected_);
            TimerWait->stop();
            enableReads(true);
            st_.shell.setWarning(QStringLiteral("GESTIONE MEMORIA EVENTI"));
        }
        return;
    }
    // The test for a value above zero comes before the decrement, so an idle countdown stays at 0
    // and never goes negative.
    if (rereadCountdown_ > 0 && --rereadCountdown_ == 0) {
        // The link goes on with the version read: asking for the events in
        // the middle of it would take its reply for theirs.
        if (st_.maint.StatoTarget != maintenance::TargetState::Listening) {
            // Put back to 1, the countdown reaches 0 again at the next tick, so the engine's state
            // is looked at every 50 ms until it is listening.
            rereadCountdown_ = 1;
            return;
        }
        // Stopped before the read is started, since the wait is over; WaitEndFunction starts the
        // timer again if another link has to come first.
        TimerWait->stop();
        cmdread_Click(0);
    }
}

// Index 0 reads the board, index 1 opens the archive. The board read may pass here twice: the
// first time it makes the link, then WaitEndFunction and the timer call it again and, with the
// link up, it asks for the events.
void FormEventi::cmdread_Click(int index)
{
    lablWarn->clear();
    if (index == 0) {
        // Checked before anything is emptied, so with the port closed the events on show are kept.
        if (!st_.link.PortaSeriale || !st_.link.PortaSeriale->isOpen()) {
            st_.shell.setWarning(QStringLiteral("PORTA SERIALE CHIUSA!"));
            return;
        }
        maintenance::TargetControls &c = st_.maint.Target;
        c.tbMyCode = tbMyCode->text();
        c.tbOmissis = tbOmissis->text();
        // Emptied before the request, so events of the earlier memory are not left looking like
        // the answer to this read. The "?" below stands in the count's place until an event is
        // shown again.
        for (int n = 0; n < kEventSlots; ++n) {
            st_.events.EventTable[n].Stato = kEventEmpty;
            ShowEvent(n);
        }
        Label1->clear();
        lablNEv->setText(QStringLiteral("?"));
        if (!target_)
            return;
        enableReads(false);
        // Set first: the engine may answer before cmdread_Click returns.
        st_.shell.AttesaInCorso = true;
        // The link's owner says whether the events can be asked for now; a
        // link down (a loss, a read unanswered) is made first, so a board
        // swapped on the line is read, and stored, as itself.
        maintenance::cmdread_Click(st_, params::LinkKnownUp(st_) ? maintenance::Cmd::Events : maintenance::Cmd::Link);
        return;
    }
    if (index == 1) {
        if (st_.shell.FormAperti.DBMSH)
            return;
        // Must be set before the window is created: its load step looks at this value, and 3 makes
        // it list the events table, with saving and deleting switched off.
        st_.arc.ChiamanteArchivio = 3;
        // A window of the work area beside this one, not a child of it:
        // disabling the viewer must leave the archive window usable.
        auto *w = new FormDBMSH(st_, this, nullptr, chooser_);
        // Its load step may already have failed and closed it (archive missing).
        if (!st_.shell.FormAperti.DBMSH) {
            w->deleteLater();
            return;
        }
        archiveWindow_ = w;
        // Set after the check above, so a window whose load failed is disposed of by deleteLater
        // alone.
        w->setAttribute(Qt::WA_DeleteOnClose);
        ShowBeside(this, w, TitleBoxes::Close);
        setEnabled(false);
        cmdread[1]->setEnabled(false);
        qxButtons_close->setEnabled(false);
        st_.shell.setWarning(QString());
    }
}

// Undoes what opening the archive switched off. The two buttons were disabled one by one, and Qt
// keeps such a child disabled when its parent is enabled again, so each needs its own call.
void FormEventi::archiveWindowClosed()
{
    setEnabled(true);
    cmdread[1]->setEnabled(true);
    qxButtons_close->setEnabled(true);
}

void FormEventi::comboEv_Click()
{
    // Keeps a selection that arrives while another is being shown from starting a second one
    // inside it.
    if (selecting_)
        return;
    selecting_ = true;
    // An empty selector reports index -1, which becomes 0; choosing "E 3" gives index 2, the third
    // slot.
    selected_ = std::clamp(comboEv->currentIndex(), 0, kEventSlots - 1);
    ShowEvent(selected_);
    selecting_ = false;
}

// Takes the engine's end of a step, by code: 3 and 7 drop the link and any reread still pending, 5
// leads on to the events, 6 ends the read and stores it. Other codes change nothing here.
void FormEventi::WaitEndFunction(int code)
{
    switch (code) {
    case 3:
    case 7:
        // The board did not answer as asked: the next read links first.
        params::LinkGone(st_);
        rereadCountdown_ = 0;
        st_.shell.AttesaInCorso = false;
        enableReads(true);
        break;
    case 5:
        // With the link up, the wait flag and the disabled buttons are left as they are, because
        // the read goes on by itself after the countdown.
        if (params::LinkKnownUp(st_)) {
            rereadCountdown_ = kRereadTicks;
            TimerWait->start();
        } else {
            enableReads(true);
        }
        break;
    case 6:
        st_.shell.AttesaInCorso = false;
        enableReads(true);
        // No text means nothing to store: the buttons are already back on, and no row is written.
        if (st_.rec.ParamText.isEmpty())
            return;
        saveRead();
        break;
    default:
        break;
    }
}

// A completed read into tabEventi, then shown with the time of the reading.
void FormEventi::saveRead()
{
    // Taken once, so the time written in the row and the time shown above the events are the same.
    const QDateTime now = st_.link.Clock();
    // The memory belongs to the board that gave it: the code and Ident of
    // its link, not what the boxes show (a stored memory shown in between
    // leaves that row's board there while the link stays up).
    QString code, ident;
    LinkedBoard(st_, code, ident);
    tbMyCode->setText(code);
    tbOmissis->setText(ident);
    const ArchiveResult r = InsertEventRow(st_.arc, code, ident, st_.rec.ParamText, now);
    if (!r.ok()) {
        // Said in words, with what to do about it: no engine number.
        QString text;
        if (r.Kind == ArchiveFailure::FileNotFound)
            text = QStringLiteral("NON E' STATA IDENTIFICATA LA TABELLA") + kCrLf +
                   QStringLiteral("PER IL SALVATAGGIO EVENTI.") + kCrLf +
                   QStringLiteral("Nome tabella cercata: <%1>. ").arg(st_.arc.DbFileName) + r.Description;
        else
            text = ArchiveFailureWords(r, QStringLiteral("EVENTI NON SALVATI NELL'ARCHIVIO LOCALE."),
                                       QStringLiteral("ripetere la lettura."));
        labelWarnEv->setText(text);
        cmdResponse[0]->show();
        frameWARNEv->show();
        ReleaseArchive(st_.arc);
        st_.shell.AttesaInCorso = false;
        // The status tells the read and the save each: the engine's step end
        // shows this text once the read has ended.
        st_.maint.TestoStatoTarget += kCrLf + QStringLiteral("SALVATAGGIO IN ARCHIVIO NON ESEGUITO!");
    }
    // The decoded events stay shown even when the row could not be stored.
    Label1->setText(ArchiveDateText(now));
    ShowEvent(selected_);
}

void FormEventi::cmdResponse_Click(int)
{
    frameWARNEv->hide();
}

void FormEventi::eventiWarning(const QString &text)
{
    lablWarn->setText(text);
}

void FormEventi::eventiIdentity(const QString &code, const QString &ident)
{
    tbMyCode->setText(code);
    tbOmissis->setText(ident);
}

// Shows a memory taken from the archive, with the record's bytes in st_.rec and its date, code and
// Ident in st_.arc. A result of 0 leaves the window as it is.
void FormEventi::WaitReadDataBase(int16_t result)
{
    if (result == 0)
        return;
    const RecordState &rec = st_.rec;
    // Holds the length within the blob, so the view made from it cannot run past the end: -1
    // becomes 0, and a length above the blob's size becomes that size.
    const int len = std::clamp(rec.ArchiveLen, 0, int(rec.ArchiveBlob.size()));
    // A memory longer than EventRaw is refused and the events shown stay;
    // a shorter one leaves no event of an earlier memory behind.
    if (!LoadEventRaw(st_.events, QByteArrayView(rec.ArchiveBlob.data(), len))) {
        lablWarn->setText(QStringLiteral("EVENTI ARCHIVIATI NON CARICATI: %1 BYTE INVECE DI %2,").arg(len).arg(kEventRawSize) +
                          kCrLf + QStringLiteral("NON E' UNA MEMORIA EVENTI. RESTANO GLI EVENTI GIA' VISUALIZZATI."));
        return;
    }
    st_.events.EventCount = 0;
    DecodeEvents(st_.events);
    // From here the boxes name the stored row's board, not the linked one; saveRead therefore asks
    // the link for the code and Ident instead of reading them here.
    Label1->setText(st_.arc.DbData);
    tbMyCode->setText(st_.arc.DbCodice);
    tbOmissis->setText(st_.arc.DbIdent);
    selected_ = std::clamp(comboEv->currentIndex(), 0, kEventSlots - 1);
    ShowEvent(selected_);
}

// The slot number is clamped again here, so callers may pass any value. The namespace on the inner
// call is needed: within the class, plain ShowEvent means this method.
void FormEventi::ShowEvent(int n)
{
    EventLabels l{lablNEv, lablDataEv, lablRESET, lablNTX, lblINPe, lblDiae, lblSogliae, lblIMPe, labelConne};
    ShowEventView(l, archive::ShowEvent(st_.events, std::clamp(n, 0, kEventSlots - 1), ViewerCaptions()));
}

void FormEventi::qxButtons_close_Click()
{
    st_.shell.AttesaInCorso = false;
    if (params::LinkKnownUp(st_) || st_.maint.StatoTarget != maintenance::TargetState::Listening)
        st_.shell.ContaRientro = 2;
    close();
}

// Reached from closeEvent and from the destructor, so it has to run its steps once. The shell
// hears of the end after both dependent windows are gone, and the unloaded signal comes last, with
// the flags already lowered.
void FormEventi::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    // Stopped first, so no tick can start a read while the windows are being deleted.
    TimerWait->stop();
    if (archiveWindow_)
        delete archiveWindow_.data();
    if (target_) {
        // Cleared before the delete, so the engine's window cannot call back into this one while
        // it is being destroyed.
        target_->eventiUi = nullptr;
        delete target_.data();
    }
    st_.shell.callAbilitaAlRientro();
    st_.shell.FormAperti.Eventi = false;
    st_.shell.AttesaInCorso = false;
    emit unloaded();
}

void FormEventi::closeEvent(QCloseEvent *e)
{
    unload();
    e->accept();
}

}  // namespace archive::ui
