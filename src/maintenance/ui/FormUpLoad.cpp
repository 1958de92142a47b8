/*
 * Builds the firmware upload window and ties it to the engine that does the work. Clicks and timer
 * ticks go to functions of the maintenance namespace, which work on the shared st_.upl; the window
 * registers itself there as ui, and refresh() copies that state back to the labels, buttons, bar
 * and timers. Opening disables the target window and hooks the pump, and unloadStep undoes both
 * whether the window is closed or just destroyed. The widgets must exist before loadStep runs,
 * because it hands the window to the engine and then fills them.
 */
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/PlainTexts.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "AppState.h"
#include "maintenance/FirmwareFile.h"
#include "maintenance/UpLoad.h"
#include "maintenance/UpLoadWindow.h"
#include "shell/core/Pump.h"
#include "shell/ui/MsgBox.h"
#include "shell/ui/NumericField.h"
#include "shell/ui/WorkAreaFrame.h"

namespace {

namespace C = maintenance::UpLoadCmd;

// The labels break lines on CR LF as the texts are kept.
QString Shown(const QString &text)
{
    // Works on a copy, so the text held in the state keeps its CR LF.
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

const QString kCaption = QStringLiteral("  UP LOAD FIRMWARE SU PERIFERICHE NORV-GPRS-LAN");

}  // namespace

FormUpLoad::FormUpLoad(AppState &st, Pump *pump, QWidget *target, QWidget *targetClose, QWidget *parent)
    : QWidget(parent), st_(st), pump_(pump), target_(target), targetClose_(targetClose)
{
    // An accepted close also deletes the window, so the destructor runs after closeEvent has
    // unloaded; unloaded_ turns that second unloadStep into a no-op.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("formUpLoad"));
    setWindowTitle(kCaption);
    buildUi();
    ShowPlainTexts(this);
    loadStep();
}

// Covers a window deleted without a close: st_.upl.ui would otherwise point at a dead object and
// the target would stay disabled.
FormUpLoad::~FormUpLoad()
{
    unloadStep();
}

void FormUpLoad::buildUi()
{
    auto *top = new QVBoxLayout(this);
    // The window takes its size from the layout, so the user cannot resize it and it grows by
    // itself when Check1 reveals the board options.
    top->setSizeConstraint(QLayout::SetFixedSize);

    auto *Label2 = new QLabel(QStringLiteral("Procedure di UP LOAD"), this);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    top->addWidget(Label2);

    // Board kind: by the version read, or by hand with "Modo HW".
    auto *kind = new QHBoxLayout;
    Check1 = new QCheckBox(QStringLiteral("Modo HW"), this);
    labltipo = new QLabel(QStringLiteral("Tipo FW:"), this);
    kind->addWidget(Check1);
    kind->addWidget(labltipo);
    options_ = new QButtonGroup(this);
    // opbScheda has four places, so kBoardOptions must not exceed 4. The loop index is also the
    // option number given to SetBoardOption.
    for (int i = 0; i < maintenance::kBoardOptions; ++i) {
        opbScheda[size_t(i)] = new QRadioButton(maintenance::BoardOptionCaption(i), this);
        options_->addButton(opbScheda[size_t(i)], i);
        kind->addWidget(opbScheda[size_t(i)]);
        // clicked comes from the user and not from setChecked, so showing the present option in
        // Check1_Click does not write it back.
        connect(opbScheda[size_t(i)], &QRadioButton::clicked, this, [this, i] { opbScheda_Click(i); });
    }
    kind->addStretch();
    top->addLayout(kind);
    connect(Check1, &QCheckBox::clicked, this, [this] { Check1_Click(); });

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Tipo scheda e versione FW:"), this), 0, 0);
    tbVers = new QLineEdit(this);
    tbVers->setReadOnly(true);
    grid->addWidget(tbVers, 0, 1, 1, 3);
    tbNameFile = new QLineEdit(this);
    tbNameFile->setReadOnly(true);
    grid->addWidget(tbNameFile, 1, 0, 1, 4);
    top->addLayout(grid);

    auto *body = new QHBoxLayout;
    auto *buttons = new QVBoxLayout;
    const std::array<QString, 5> captions = {
        QStringLiteral("Selezione del file per Up Load"), QStringLiteral("Collegamento con la Periferica"),
        QStringLiteral("Avvio Up Load"), QStringLiteral("Reinit procedura"), QStringLiteral("Chiudi")};
    // The position of a caption is the index that cmdUpLoad_Click compares with the UpLoadCmd
    // values, so the two orders have to agree.
    for (int i = 0; i < 5; ++i) {
        cmdUpLoad[size_t(i)] = new QPushButton(captions[size_t(i)], this);
        cmdUpLoad[size_t(i)]->setObjectName(QStringLiteral("cmdUpLoad%1").arg(i));
        buttons->addWidget(cmdUpLoad[size_t(i)]);
        connect(cmdUpLoad[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdUpLoad_Click(i); });
    }
    buttons->addStretch();
    body->addLayout(buttons);

    lablUpLoad = new QLabel(this);
    lablUpLoad->setFrameShape(QFrame::Panel);
    lablUpLoad->setFrameShadow(QFrame::Sunken);
    lablUpLoad->setMinimumSize(520, 240);
    // Plain text keeps Qt from reading a message that contains tags or angle brackets as rich
    // text.
    lablUpLoad->setTextFormat(Qt::PlainText);
    lablUpLoad->setWordWrap(true);
    lablUpLoad->setMargin(6);
    body->addWidget(lablUpLoad, 1);
    top->addLayout(body);

    auto *values = new QGridLayout;
    values->addWidget(new QLabel(QStringLiteral("Lunghezza blocchi:"), this), 0, 0);
    tbBLK = new QLineEdit(this);
    tbBLK->setMaxLength(5);
    tbBLK->setFixedWidth(tbBLK->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    tbBLK->setToolTip(QStringLiteral("Blocco ROM: da 232 a 1000 (premi Enter)"));
    // The window sees the field's events before the field does; eventFilter runs the length check
    // from there.
    tbBLK->installEventFilter(this);
    values->addWidget(tbBLK, 0, 1);
    values->addWidget(new QLabel(QStringLiteral("Dimensione del file:"), this), 0, 2);
    lablSIZE = new QLabel(this);
    lablSIZE->setMinimumWidth(70);
    values->addWidget(lablSIZE, 0, 3);
    values->addWidget(new QLabel(QStringLiteral("Offset corrente:"), this), 0, 4);
    lablROM = new QLabel(this);
    lablROM->setMinimumWidth(70);
    values->addWidget(lablROM, 0, 5);
    // The empty column 6 takes the spare width, which keeps the fields packed to the left.
    values->setColumnStretch(6, 1);
    top->addLayout(values);

    progress = new QProgressBar(this);
    // A range of 0 to 0 would turn the bar into a busy indicator, so the maximum is 1 even with no
    // file.
    progress->setRange(0, 1);
    progress->setValue(0);
    top->addWidget(progress);

    auto *Label1 = new QLabel(
        QStringLiteral("(Nota: il parametro <Lunghezza blocchi> è impostato di default a \"1000\"; su alcuni vecchi "
                       "computer può essere necessario ridurre la dimensione dei blocchi fino al valore minimo di 232 "
                       "byte. Per la connessione UTILIZZARE SEMPRE CAVI USB-232 DI BUONA QUALITA'.)"),
        this);
    Label1->setWordWrap(true);
    Label1->setMaximumWidth(760);
    top->addWidget(Label1);

    TimerAttese = new QTimer(this);
    TimerAttese->setInterval(100);
    connect(TimerAttese, &QTimer::timeout, this, [this] { TimerAttese_Timer(); });
    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    // One tick loads the selected file once; the short delay lets the event loop run before the
    // load begins.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    Timer3 = new QTimer(this);
    Timer3->setInterval(50);
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3_Timer(); });
}

void FormUpLoad::loadStep()
{
    // Set before LoadUpLoad, so the engine already has its window if it needs one.
    st_.upl.ui = this;
    if (target_)
        target_->setEnabled(false);
    TimerAttese->stop();
    maintenance::LoadUpLoad(st_, QCoreApplication::applicationDirPath());
    // Read after LoadUpLoad has run, so the field starts on the block size held in the state.
    tbBLK->setText(QString::number(st_.upl.UpLoadBlockSize));
    if (targetClose_)
        targetClose_->setEnabled(false);
    {
        BloccoOpzioni = true;
        labltipo->setVisible(false);
        for (auto *o : opbScheda)
            o->setVisible(false);
        BloccoOpzioni = false;
    }
    if (pump_) {
        // The hooks capture the AppState and not the window, so they hold no pointer to a deleted
        // widget; the AppState must outlive them.
        AppState *s = &st_;
        pump_->hooks.UpLoad = [s] { maintenance::UpLoad(*s); };
        // The main window hears the port's device go; so does this window,
        // where a board waiting connected runs no step that would find out.
        prevPortClosed_ = pump_->hooks.portClosed;
        pump_->hooks.portClosed = [s, prev = prevPortClosed_] {
            if (prev)
                prev();
            maintenance::UpLoadPortGone(*s);
        };
    }
    refresh();
}

// Runs once, in a fixed order: the timers stop first so that no tick reaches a half-closed window,
// the engine loses its ui pointer before UnloadUpLoad, and the signals go out last, when target
// and hooks are restored.
void FormUpLoad::unloadStep()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    Timer1->stop();
    Timer3->stop();
    TimerAttese->stop();
    if (target_)
        target_->setEnabled(true);
    if (targetClose_)
        targetClose_->setEnabled(true);
    // Cleared only if it still names this window, so another one registered meanwhile is not
    // detached.
    if (st_.upl.ui == this)
        st_.upl.ui = nullptr;
    const bool transferStarted = maintenance::UnloadUpLoad(st_);
    if (pump_) {
        // The saved hook goes back over whatever is there, so nothing else may chain portClosed
        // while this window is open.
        pump_->hooks.UpLoad = nullptr;
        pump_->hooks.portClosed = prevPortClosed_;
    }
    if (transferStarted)
        emit TimerFine(maintenance::kTimerFineMs);
    emit unloaded();
}

void FormUpLoad::closeEvent(QCloseEvent *e)
{
    // "Chiudi" and the close box alike: a transfer is never cut, the board
    // would wait in its upload mode with part of its image. The window stays
    // to show the outcome.
    if (maintenance::RefuseCloseDuringTransfer(st_)) {
        e->ignore();
        return;
    }
    unloadStep();
    e->accept();
}

void FormUpLoad::cmdUpLoad_Click(int index)
{
    // From the first block to the end nothing here stops the transfer.
    if (maintenance::RefuseButtonDuringTransfer(st_, index))
        return;
    // The engine is told whether the board is chosen by hand and whether a version is already
    // shown. When it wants the version read first, this click is not carried out; TimerAttese
    // polls for the end of the wait and then makes a Select click itself.
    if (maintenance::VersionFirst(st_, Check1->isChecked(), index, !tbVers->text().isEmpty())) {
        TimerAttese->start();
        return;
    }
    switch (index) {
    case C::Select: maintenance::SelectFile(st_); break;
    case C::Connect: maintenance::ConnectClick(st_); break;
    case C::Start: maintenance::StartClick(st_); break;
    case C::Reinit: maintenance::ReinitUpLoad(st_); break;
    // close() passes through closeEvent, so it can still be refused.
    case C::Close: close(); break;
    default: break;
    }
}

// Shows or hides the options for choosing the board by hand. BloccoOpzioni is held throughout, so
// opbScheda_Click ignores anything the changes here might set off.
void FormUpLoad::Check1_Click()
{
    BloccoOpzioni = true;
    const bool hw = Check1->isChecked();
    labltipo->setVisible(hw);
    for (auto *o : opbScheda)
        o->setVisible(hw);
    if (hw) {
        // The selection shows the present flags and does not change them.
        const int k = maintenance::BoardOptionOf(st_.par.ParamSet);
        if (k >= 0) {
            opbScheda[size_t(k)]->setChecked(true);
        } else {
            // An exclusive group does not let its checked button be cleared, so exclusivity is
            // lifted while all are unchecked. This is the case where the flags match no option and
            // BoardOptionOf gives a negative number.
            options_->setExclusive(false);
            for (auto *o : opbScheda)
                o->setChecked(false);
            options_->setExclusive(true);
        }
    }
    BloccoOpzioni = false;
}

void FormUpLoad::opbScheda_Click(int index)
{
    if (BloccoOpzioni)
        return;
    maintenance::SetBoardOption(st_.par.ParamSet, index);
}

// The message box takes the focus from tbBLK, which can ask for a second check while the first is
// still open. validating_ makes the nested call answer true at once, so one wrong value gives one
// box.
bool FormUpLoad::tbBLK_Validate()
{
    if (validating_)
        return true;
    validating_ = true;
    const bool ok = maintenance::BlockLengthRule(tbBLK->text(), st_.upl.UpLoadBlockSize);
    // On success the field is rewritten from the stored size, so text and state agree; on failure
    // the text is left for the user to correct.
    if (ok)
        tbBLK->setText(QString::number(st_.upl.UpLoadBlockSize));
    else
        messageBox(maintenance::TextBlockLengthRange(), st_.shell.TitoloMsg);
    validating_ = false;
    return ok;
}

bool FormUpLoad::eventFilter(QObject *o, QEvent *e)
{
    // While its box is open a check is not started again (tbBLK_Validate).
    if (o == tbBLK && NumericFieldEvent(tbBLK, e, [this] { return tbBLK_Validate(); }))
        return true;
    return QWidget::eventFilter(o, e);
}

void FormUpLoad::Timer1_Timer()
{
    Timer1->stop();
    maintenance::LoadSelectedFile(st_);
}

// The flag is tested after the engine's step, because that step may be the one that clears it; the
// timer then stops without waiting for a refresh.
void FormUpLoad::Timer3_Timer()
{
    maintenance::Timer3_Timer(st_);
    if (!st_.upl.Timer3Enabled)
        Timer3->stop();
}

void FormUpLoad::TimerAttese_Timer()
{
    if (!maintenance::VersionWaitOver(st_))
        return;
    TimerAttese->stop();
    // Saved before VersionWaitEnded, which works on the same state; VersionNotRead needs the value
    // from before that call.
    const bool linkedFirst = st_.upl.VersionLinked;
    maintenance::VersionWaitEnded(st_);
    // With a version now in tbVers, the repeated click tells VersionFirst that one is present. An
    // empty field means the read gave nothing.
    if (!tbVers->text().isEmpty())
        cmdUpLoad_Click(C::Select);
    else
        maintenance::VersionNotRead(st_, linkedFirst);
}

// A null vers leaves tbVers alone, while an empty but not null one clears it. The difference
// matters because an empty tbVers counts as no version read.
void FormUpLoad::upLoadVersion(const QString &vers, const QString &text)
{
    if (!vers.isNull())
        tbVers->setText(vers);
    st_.upl.lablUpLoad = text;
    st_.upl.lablUpLoadCentred = false;
    refresh();
}

void FormUpLoad::messageBox(const QString &text, const QString &title)
{
    MsgBox::plain(this, text, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, title);
}

QString FormUpLoad::chooseFile(const QString &title, const QString &filter, const QString &folder)
{
    if (fileChooser)
        return fileChooser(title, filter, folder);
    // Qt takes the folder before the filter, the reverse of this method's order. A cancelled
    // dialog gives an empty string.
    return QFileDialog::getOpenFileName(this, title, folder, filter);
}

// Repaints from st_.upl alone, so callers change the state and then call this; text set straight
// on one of these labels is lost at the next refresh.
void FormUpLoad::refresh()
{
    const UpLoadState &u = st_.upl;
    lablUpLoad->setText(Shown(u.lablUpLoad));
    lablUpLoad->setAlignment((u.lablUpLoadCentred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    lablROM->setText(u.lablROM);
    lablSIZE->setText(u.lablSIZE);
    tbNameFile->setText(u.tbNameFile);
    // The buttons going off first: the focus a disabled one passes on never
    // rests on one about to go off (during a transfer it reaches "Chiudi").
    for (size_t i = 0; i < cmdUpLoad.size(); ++i)
        if (!u.cmdUpLoad[i])
            cmdUpLoad[i]->setEnabled(false);
    for (size_t i = 0; i < cmdUpLoad.size(); ++i)
        if (u.cmdUpLoad[i])
            cmdUpLoad[i]->setEnabled(true);

    // The bar follows the offset being sent (lablROM), out of the file's length.
    const int size = std::max(1, int(u.fw.FwFileSize));
    bool isNumber = false;
    const int offset = u.lablROM.toInt(&isNumber);
    progress->setRange(0, size);
    // With a file of 50000 bytes and lablROM at "12500" the bar stands at a quarter. Text that is
    // not a number, or no file, gives 0, and an offset past the end is held at the file's length.
    progress->setValue(isNumber && u.fw.FwFileSize > 0 ? std::clamp(offset, 0, size) : 0);

    startTimersAsTheEngineSays();
}

// Starting a running QTimer begins its interval again, so frequent refreshes could put off a tick
// endlessly; hence the isActive tests. TimerAttese is not handled here, since cmdUpLoad_Click
// starts it.
void FormUpLoad::startTimersAsTheEngineSays()
{
    const UpLoadState &u = st_.upl;
    if (u.Timer1Enabled && !Timer1->isActive())
        Timer1->start();
    if (!u.Timer1Enabled)
        Timer1->stop();
    if (u.Timer3Enabled && !Timer3->isActive())
        Timer3->start();
    if (!u.Timer3Enabled)
        Timer3->stop();
}

void FormUpLoad::focusButton(int index)
{
    // The button is enabled first: a disabled one passes the focus on
    // (to "Chiudi", where a Space would break the procedure off).
    refresh();
    // An index outside the array moves no focus, but the refresh has still been done.
    if (index >= 0 && index < int(cmdUpLoad.size()))
        cmdUpLoad[size_t(index)]->setFocus();
}

FormUpLoad *OpenFormUpLoad(AppState &st, Pump *pump, QWidget *target, QWidget *targetClose)
{
    if (st.shell.FormAperti.UpLoad)
        return nullptr;
    // The window is made without a parent and deletes itself on close, so a caller that keeps the
    // pointer must drop it at unloaded() or hold it in a QPointer.
    auto *w = new FormUpLoad(st, pump, target, targetClose);
    // A fixed-size tool window: no minimise or maximise.
    ShowBeside(target, w, TitleBoxes::Close);
    return w;
}
