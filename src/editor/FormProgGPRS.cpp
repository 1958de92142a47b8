#include "editor/FormProgGPRS.h"
#include "shell/ui/PlainTexts.h"
#include "shell/ui/WorkAreaFrame.h"
#include "params/ExchangeStates.h"
#include "params/CheckVariati.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/ColorTabBar.h"
#include "controls/QxButton.h"
#include "controls/VbColor.h"
#include "editor/pages/AddressFields.h"
#include "editor/pages/ConnectionPage.h"
#include "editor/pages/EditorPage.h"
#include "editor/pages/EntryBinder.h"
#include "editor/pages/GeneralPage.h"
#include "editor/pages/GsmPage.h"
#include "editor/pages/PageFactory.h"
#include "editor/pages/PageWidgets.h"
#include "editor/pages/PlantsPage.h"
#include "editor/FormFASCE.h"
#include "editor/rules/Connection.h"
#include "link/Conversions.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/TargetModem.h"
#include "link/Frames.h"
#include "link/Send.h"
#include "params/ParGPRS.h"
#include "params/ParamCommands.h"
#include "params/ParamTable.h"
#include "params/PutOffRead.h"
#include "params/ReadExchange.h"
#include "params/WriteExchange.h"
#include "AppState.h"
#include "archive/ArchiveLoad.h"
#include "shell/core/Pump.h"

namespace {

const char *const kTabCaptions[7] = {
    "Codice e percorsi di rete", "Rubrica numeri GSM", "Modalità di connessione", "Ingressi",
    "Uscite", "Impianti e fasce orarie", "Diagnostica e servizi",
};

}  // namespace

using editor::pages::CommandButton;

FormProgGPRS::FormProgGPRS(AppState &st, Pump *pump, QWidget *parent)
    : QWidget(parent), st_(st), pump_(pump)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Cartelle di programmazione parametri"));
    buildControls();
    ShowPlainTexts(this);
    // Room for the pages and for the question panel over them.
    setMinimumSize(620, 280);
    loadStep();
}

FormProgGPRS::~FormProgGPRS()
{
    unloadStep();
}

void FormProgGPRS::buildControls()
{
    auto *root = new QVBoxLayout(this);

    auto *frameParTop = new QFrame(this);
    frameParTop->setObjectName(QStringLiteral("frameParTop"));
    auto *top = new QHBoxLayout(frameParTop);
    cmdREAD = CommandButton(QStringLiteral("Leggi parametri"), frameParTop);
    cmdPROG = CommandButton(QStringLiteral("Scrivi parametri"), frameParTop);
    qxRdWrFile = CommandButton(QStringLiteral("Apri Archivio"), frameParTop);
    qxButtons_close = CommandButton(QStringLiteral("Fine"), frameParTop);
    cmdBOOT = CommandButton(QStringLiteral("Riavvia Periferica"), frameParTop);
    for (auto *b : {cmdREAD, cmdPROG, qxRdWrFile, cmdBOOT, qxButtons_close})
        top->addWidget(b);
    Label10 = new QLabel(frameParTop);
    Label10->setObjectName(QStringLiteral("Label10"));
    top->addWidget(Label10);
    top->addWidget(new QLabel(QStringLiteral("( N ° target programmati:"), frameParTop));
    labelNTarget = new QLabel(frameParTop);
    labelNTarget->setObjectName(QStringLiteral("labelNTarget"));
    top->addWidget(labelNTarget);
    root->addWidget(frameParTop);

    tbsPROG = new ColorTabWidget(this);
    tbsPROG->setObjectName(QStringLiteral("tbsPROG"));
    // The strip and its pages keep the program's font (Tahoma 8): a font of
    // the strip's own would reach every control of every page.
    // Seven captions in full on one row, as the original strip shows them:
    // no eliding, no scroll arrows; the window is as wide as the row.
    tbsPROG->setElideMode(Qt::ElideNone);
    tbsPROG->setUsesScrollButtons(false);
    for (int k = 0; k < 7; ++k) {
        auto *page = new QFrame;
        page->setObjectName(QStringLiteral("framePara(%1)").arg(k));
        page->setFrameShape(QFrame::NoFrame);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        framePara[k] = page;
        pages[k] = MakeEditorPage(k + 1, st_, gate_, page);
        if (pages[k])
            pageLayout->addWidget(pages[k]);
        tbsPROG->addTab(page, QString::fromUtf8(kTabCaptions[k]));
    }
    root->addWidget(tbsPROG, 1);
    if (GeneralPage *g = generalPage()) {
        tbMyCode = g->tbMyCode;
        tbOmissis = g->tbOmissis;
    }

    frameWARN = new QFrame(this);
    frameWARN->setObjectName(QStringLiteral("frameWARN"));
    frameWARN->setFrameShape(QFrame::Box);
    // Opaque, in front of the pages, so the question reads clearly.
    frameWARN->setAutoFillBackground(true);
    frameWARN->setMinimumWidth(400);
    frameWARN->setStyleSheet(QStringLiteral("#frameWARN { background: #FFFFE0; border: 2px solid #4A708B; }"));
    auto *warn = new QVBoxLayout(frameWARN);
    auto *label6 = new QLabel(QStringLiteral("ATTENZIONE"), frameWARN);
    label6->setAlignment(Qt::AlignCenter);
    QFont headFont = label6->font();
    headFont.setBold(true);
    label6->setFont(headFont);
    labelWarn = new QLabel(frameWARN);
    labelWarn->setAlignment(Qt::AlignCenter);
    labelWarn->setWordWrap(true);
    warn->addWidget(label6);
    warn->addWidget(labelWarn, 1);
    auto *answers = new QHBoxLayout;
    const char *const designed[3] = {"Sì", "No", "Annulla"};
    for (int i = 0; i < 3; ++i) {
        cmdResponse[i] = CommandButton(QString::fromUtf8(designed[i]), frameWARN);
        answers->addWidget(cmdResponse[i]);
        connect(cmdResponse[i], &qxButtons_H::Click, this, [this, i] { cmdResponse_Click(i); });
    }
    warn->addLayout(answers);
    frameWARN->hide();

    // Stored-state controls that the user never sees.
    frameGarbage = new QFrame(this);
    frameGarbage->setObjectName(QStringLiteral("frameGarbage"));
    auto *garbage = new QHBoxLayout(frameGarbage);
    txtCodeLista = new QLineEdit(frameGarbage);
    txtCodeLista->setObjectName(QStringLiteral("txtCodeLista"));
    txtIDLista = new QLineEdit(frameGarbage);
    txtIDLista->setObjectName(QStringLiteral("txtIDLista"));
    comboIP = new QComboBox(frameGarbage);
    comboIP->setObjectName(QStringLiteral("comboIP"));
    labelCALEND = new QLabel(frameGarbage);
    labelCALEND->setObjectName(QStringLiteral("labelCALEND"));
    for (QWidget *w : std::initializer_list<QWidget *>{txtCodeLista, txtIDLista, comboIP, labelCALEND})
        garbage->addWidget(w);
    frameGarbage->hide();
    connect(txtCodeLista, &QLineEdit::textChanged, this, [this](const QString &t) { st_.ex.txtCodeLista = t; });
    connect(txtIDLista, &QLineEdit::textChanged, this, [this](const QString &t) { st_.ex.txtIDLista = t; });

    // The production frame: filled by tab 1, never offered.
    FrameProduzione = new QFrame(this);
    FrameProduzione->setObjectName(QStringLiteral("FrameProduzione"));
    auto *prod = new QHBoxLayout(FrameProduzione);
    chkMISURE = new QCheckBox(QStringLiteral("Misure"), FrameProduzione);
    chkMISURE->setObjectName(QStringLiteral("chkMISURE"));
    chkEnabModem = new QCheckBox(QStringLiteral("Modem abilitato"), FrameProduzione);
    chkEnabModem->setObjectName(QStringLiteral("chkEnabModem(0)"));
    prod->addWidget(chkMISURE);
    prod->addWidget(chkEnabModem);
    FrameProduzione->hide();

    TimerOnda = new QTimer(this);
    TimerOnda->setInterval(50);
    connect(TimerOnda, &QTimer::timeout, this, [this] {
        params::TimerOnda_Timer(st_);
        holdPagesDuringRun();
    });

    // A command runs only once the field being left is accepted (and, for
    // PROGRAM, the panel lets it: cmdPROG_Click asks).
    auto command = [this](void (FormProgGPRS::*run)()) {
        return [this, run] {
            if (commitFields())
                (this->*run)();
        };
    };
    connect(cmdREAD, &qxButtons_H::Click, this, command(&FormProgGPRS::cmdread_Click));
    connect(cmdPROG, &qxButtons_H::Click, this, command(&FormProgGPRS::cmdPROG_Click));
    connect(cmdBOOT, &qxButtons_H::Click, this, command(&FormProgGPRS::cmdBOOT_Click));
    connect(qxButtons_close, &qxButtons_H::Click, this, command(&FormProgGPRS::qxButtons_close_Click));
    connect(qxRdWrFile, &qxButtons_H::Click, this, command(&FormProgGPRS::qxRdWrFile_Click));
    // The tab changes only once the field being left is accepted.
    tbsPROG->tabBar()->installEventFilter(this);
    tbsPROG->installEventFilter(this);
    connect(tbsPROG, &QTabWidget::currentChanged, this, [this](int) { tbsPROG_Click(); });
    if (auto *plants = qobject_cast<PlantsPage *>(pages[5]))
        connect(plants->cmdFASCE, &qxButtons_H::Click, this, command(&FormProgGPRS::cmdFASCE_Click));
}

void FormProgGPRS::loadStep()
{
    st_.ex.ui = this;
    cmdBOOT->setEnabled(false);
    comboIP->hide();
    FrameProduzione->hide();
    labelCALEND->hide();
    fitTabs();

    // The count of the last opening's programming is not this opening's.
    st_.par.labelNTarget.clear();
    labelNTarget->clear();
    // Shared state, defaults, the identity fields, the parameter table.
    params::LoadExchangeState(st_);
    identityBoxesChanged();
    Label10->setText(QStringLiteral("Rete GPRS"));
    IniListe();
    currentTab_ = st_.ex.ProgTabIndex;

    MostraGenerali();
    if (GsmPage *g = gsmPage())
        g->lblScheda2->setText(QStringLiteral("\r\nSCHEDA SOLO LAN\r\n\r\nI parametri gsm-gprs non sono applicabili!"));

    {
        editor::EventGate::Scope quiet(gate_);  // the tab strip is written here
        ColoraCartelle();
        previousTab_ = 1;
        normalTabColor_ = tbsPROG->colorTabBar()->TabColor[1];
        tbsPROG->colorTabBar()->TabColor[1] = kSelectedTab;
        tbsPROG->setCurrentIndex(0);
        showPage(1);
    }
    if (st_.ex.ProgTabIndex != 1)
        selectTab(st_.ex.ProgTabIndex);

    if (pump_) {
        // A step may start or end a run: the pages follow.
        pump_->hooks.ReadParamID3 = [this] {
            params::ReadParamID3(st_);
            holdPagesDuringRun();
        };
        pump_->hooks.WriteParamID3 = [this] {
            params::WriteParamID3(st_);
            holdPagesDuringRun();
        };
        // The read a busy board put off, when due: its rule decides, told
        // of an edit still in a field.
        pump_->hooks.cmdread_Click = [this] {
            params::PutOffReadDue(st_, editUnderWay());
            holdPagesDuringRun();
        };
    }
}

bool FormProgGPRS::editUnderWay() const
{
    for (EditorPage *p : pages)
        if (p && editor::pages::EntryFieldsEdited(p))
            return true;
    return false;
}

bool FormProgGPRS::runUnderWay() const
{
    // The engine's own word: a run whose end the outcome timer has still to
    // show (and then its closing line and archive copy) is still under way.
    return st_.ex.UnderWay();
}

void FormProgGPRS::holdPagesDuringRun()
{
    // An edit made while a run sends the set would be shown and archived but
    // never reach the board: the pages take none until the run has ended.
    // Closing would leave the board half programmed: "Fine" waits too.
    const bool held = runUnderWay();
    if (held == pagesHeld_)
        return;
    pagesHeld_ = held;
    for (EditorPage *p : pages)
        if (p)
            p->setEnabled(!held);
    qxButtons_close->setEnabled(st_.ex.Cmd.qxButtons_close && !held);
}

void FormProgGPRS::IniListe()
{
    // The lists of the window itself; each page fills its own at build.
    const QSignalBlocker b(comboIP);
    comboIP->clear();
    comboIP->addItems(editor::ComboIPItems());
}

void FormProgGPRS::fitTabs()
{
    // The strip's minimum holds every caption in full (no eliding, no
    // arrows); the window grows to it.
    const int strip = tbsPROG->tabBar()->minimumSizeHint().width();
    setMinimumWidth(qMax(620, strip + 40));
    // The pages are laid out in full, as the original fixed-size window.
    setMinimumSize(minimumSize().expandedTo(layout()->sizeHint()));
    resize(size().expandedTo(minimumSize()));
}

void FormProgGPRS::ColoraCartelle()
{
    ColorTabBar *bar = tbsPROG->colorTabBar();
    for (int k = 1; k <= 7; ++k)
        bar->TabColor[k] = kNormalTab;
    bar->TabTextColor = 8388608;
    bar->TabBandColor = 13484186;
    bar->TabBodyColor = 15658705;
    tbsPROG->refreshColors();
}

void FormProgGPRS::unloadStep()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    // The archive window answers this window: it cannot outlive it.
    if (archiveWindow_)
        delete archiveWindow_.data();
    st_.shell.FormAperti.ProgGPRS = false;
    // What the panel asked about is left with the window.
    archive::AskPanel(st_, *this, archive::PanelCommand::Leave);
    st_.arc.QuestionBeforeRun = {};
    params::DropPutOffRead(st_);
    if (fasce_)
        fasce_->close();
    if (pump_) {
        pump_->hooks.ReadParamID3 = nullptr;
        pump_->hooks.WriteParamID3 = nullptr;
        pump_->hooks.cmdread_Click = nullptr;
    }
    if (st_.ex.ui == this)
        st_.ex.ui = nullptr;
    st_.shell.callAbilitaAlRientro();
    st_.ex.TimerOndaEnabled = false;
    if (TimerOnda)
        TimerOnda->stop();
    emit unloaded();
}

void FormProgGPRS::closeEvent(QCloseEvent *e)
{
    // "Fine" and the title bar's close box end the function alike; while a
    // run is under way "Fine" is disabled and the close box refused.
    if (!unloaded_) {
        if (runUnderWay()) {
            e->ignore();
            return;
        }
        if (st_.shell.LinkUp || st_.ex.ExchangeState != params::ExState::Idle)
            st_.shell.ContaRientro = 2;
        params::ForgetVersionFlags(st_.par);
    }
    unloadStep();
    e->accept();
}

void FormProgGPRS::qxButtons_close_Click()
{
    close();
}

void FormProgGPRS::cmdFASCE_Click()
{
    // The calendar disables this window: an edit left unjudged here would
    // be skipped as a disabled field, and lost.
    if (st_.shell.FormAperti.FASCE || !commitFields() || !askPanel(archive::PanelCommand::Calendar))
        return;
    if (FormFASCE *f = OpenFormFASCE(st_, this, qxButtons_close)) {
        fasce_ = f;
        // The calendar gives the window back as it closes; a run under way
        // keeps what it holds ("Fine" among them).
        connect(f, &FormFASCE::unloaded, this, [this] {
            if (!unloaded_)
                commandsChanged();
        });
    }
}

void FormProgGPRS::cmdread_Click()
{
    // A board the modem test left transparent would pass the handshakes to
    // its modem: refused at once, with what to do.
    if (st_.ex.Cmd.cmdREAD && maintenance::RefusedForModemTest(st_))
        return;
    // So would a board waiting in its upload mode: refused once, with the way back.
    if (st_.ex.Cmd.cmdREAD && maintenance::RefusedForUpLoadMode(st_))
        return;
    params::cmdread_Click(st_);
    holdPagesDuringRun();
}

void FormProgGPRS::cmdPROG_Click()
{
    // A question that PROGRAM must not pass refuses it; any other panel
    // closes only once the run starts (params::cmdPROG_Click), so a PROGRAM
    // refused by its own checks leaves the question as it was.
    const archive::PanelVerdict v = archive::PanelRule(st_, archive::PanelCommand::Program);
    if (v.act == archive::PanelAct::Refuse) {
        st_.shell.setWarning(v.words);
        return;
    }
    if (maintenance::RefusedForModemTest(st_) || maintenance::RefusedForUpLoadMode(st_))
        return;
    const ArchiveState::PanelPending asked = st_.arc.Panel;
    if (params::cmdPROG_Click(st_))
        st_.arc.QuestionBeforeRun = asked;
    holdPagesDuringRun();
}

QString FormProgGPRS::readWaitsFor() const
{
    const archive::PanelVerdict v = archive::PanelRule(st_, archive::PanelCommand::PutOffRead);
    return v.act == archive::PanelAct::Refuse ? v.words : QString();
}

void FormProgGPRS::programmedOk()
{
    // The run archives the programmed set itself.
    st_.arc.QuestionBeforeRun = {};
}

bool FormProgGPRS::askPanel(archive::PanelCommand c)
{
    QString words;
    if (archive::AskPanel(st_, *this, c, &words))
        return true;
    st_.shell.setWarning(words);
    return false;
}

void FormProgGPRS::cmdBOOT_Click()
{
    params::cmdBOOT_Click(st_);
    holdPagesDuringRun();
}

bool FormProgGPRS::commitFields()
{
    for (EditorPage *p : pages)
        if (p && !p->commitFocused())
            return false;
    return true;
}

bool FormProgGPRS::eventFilter(QObject *o, QEvent *e)
{
    // Qt changes the tab on the press itself: the field is judged before.
    bool changesTab = false;
    if (o == tbsPROG->tabBar()) {
        changesTab = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick
                     || e->type() == QEvent::Wheel || e->type() == QEvent::KeyPress;
    } else if (o == tbsPROG && e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        changesTab = (k->modifiers() & Qt::ControlModifier)
                     && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_PageUp
                         || k->key() == Qt::Key_PageDown);
    }
    if (changesTab && (!commitFields() || !askPanel(archive::PanelCommand::TabStrip)))
        return true;
    return QWidget::eventFilter(o, e);
}

void FormProgGPRS::selectTab(int k)
{
    if (k < 1 || k > 7)
        return;
    if (tbsPROG->currentIndex() == k - 1)
        tbsPROG_Click();
    else
        tbsPROG->setCurrentIndex(k - 1);  // runs the tab change
}

void FormProgGPRS::tbsPROG_Click()
{
    if (NoEventi())
        return;
    currentTab_ = tbsPROG->currentIndex() + 1;
    ColorTabBar *bar = tbsPROG->colorTabBar();
    bar->TabColor[previousTab_] = normalTabColor_;
    bar->TabColor[currentTab_] = kSelectedTab;
    previousTab_ = currentTab_;
    showPage(currentTab_);
    MostraPagina(currentTab_);
    bar->update();
    st_.ex.ProgTabIndex = int16_t(currentTab_);
}

void FormProgGPRS::showPage(int k)
{
    for (int i = 0; i < 7; ++i)
        framePara[i]->setEnabled(i == k - 1);
}

void FormProgGPRS::MostraPagina(int k)
{
    // The filler rule: a filler that finds NoEventi set writes nothing.
    if (k < 1 || k > 7 || NoEventi() || !pages[size_t(k - 1)])
        return;
    editor::EventGate::Scope quiet(gate_);
    pages[size_t(k - 1)]->fill();
}

GeneralPage *FormProgGPRS::generalPage() const
{
    return qobject_cast<GeneralPage *>(pages[0]);
}

GsmPage *FormProgGPRS::gsmPage() const
{
    return qobject_cast<GsmPage *>(pages[1]);
}

void FormProgGPRS::commandsChanged()
{
    const auto &c = st_.ex.Cmd;
    cmdREAD->setEnabled(c.cmdREAD);
    cmdPROG->setEnabled(c.cmdPROG);
    cmdBOOT->setEnabled(c.cmdBOOT);
    qxRdWrFile->setEnabled(c.qxRdWrFile);
    qxButtons_close->setEnabled(c.qxButtons_close && !runUnderWay());
    labelNTarget->setText(st_.par.labelNTarget);
    holdPagesDuringRun();
    // The commands back after a run that did not end well: the set as read
    // is offered again.
    if (c.cmdREAD && st_.ex.ExchangeState == params::ExState::Idle)
        archive::AskAgainAfterRun(st_, *this);
}

void FormProgGPRS::AggiornaGsm()
{
    AggiornaGsmThen({});
}

void FormProgGPRS::AggiornaGsmThen(const std::function<void()> &after)
{
    if (after)
        afterRefresh_.push_back(after);
    // While the gate is closed every filler would return at once. A read
    // that ends under a help box (which holds it) refreshes the pages as
    // soon as the box is gone, so no page keeps showing the old set; what
    // was to follow the refresh follows it then, whichever request it was
    // that waited.
    if (NoEventi()) {
        gate_.deferUntilOpen([this] { AggiornaGsmThen({}); });
        return;
    }
    // The seven fillers in tab order, each under its own filler rule.
    for (int k = 1; k <= 7; ++k)
        MostraPagina(k);
    // Then the tab last shown is selected; only a change of selection runs the tab change.
    const int t = st_.ex.ProgTabIndex >= 1 && st_.ex.ProgTabIndex <= 7 ? st_.ex.ProgTabIndex : 1;
    if (tbsPROG->currentIndex() != t - 1)
        tbsPROG->setCurrentIndex(t - 1);
    const auto pending = std::move(afterRefresh_);
    afterRefresh_.clear();
    for (const auto &run : pending)
        run();
}

void FormProgGPRS::AbilitaCartelle()
{
    tbsPROG->setEnabled(true);
    for (auto *p : framePara)
        p->setEnabled(true);
}

void FormProgGPRS::clearGsmChoice()
{
    if (GeneralPage *g = generalPage())
        g->clearGsmChoice();
}

void FormProgGPRS::markReadColours()
{
    if (GeneralPage *g = generalPage())
        g->markReadColours();
}

void FormProgGPRS::identityBoxesChanged()
{
    if (GeneralPage *g = generalPage())
        g->showIdentityFields();
    if (txtCodeLista->text() != st_.ex.txtCodeLista)
        txtCodeLista->setText(st_.ex.txtCodeLista);
    if (txtIDLista->text() != st_.ex.txtIDLista)
        txtIDLista->setText(st_.ex.txtIDLista);
}


void FormProgGPRS::timerOndaChanged(bool enabled)
{
    if (enabled)
        TimerOnda->start();
    else
        TimerOnda->stop();
}

bool FormProgGPRS::askQuestion(int question, const QString &text, const std::array<QString, 3> &captions)
{
    if (st_.arc.Panel.WarnQuestion != 0)
        return false;
    labelWarn->setText(text);
    for (int i = 0; i < 3; ++i) {
        cmdResponse[i]->hide();
        if (!captions[i].isEmpty()) {
            cmdResponse[i]->setCaption(captions[i]);
            cmdResponse[i]->show();
        }
    }
    st_.arc.Panel.WarnQuestion = int16_t(question);
    frameWARN->adjustSize();
    frameWARN->move((width() - frameWARN->width()) / 2, (height() - frameWARN->height()) / 2);
    frameWARN->show();
    frameWARN->raise();
    // The keyboard answers at once: the first answer offered is the
    // default; the focus goes back where it was once the panel closes.
    QWidget *had = focusWidget();
    if (had && !frameWARN->isAncestorOf(had))
        focusBeforePanel_ = had;
    for (qxButtons_H *b : cmdResponse)
        if (!b->isHidden()) {
            b->setFocus(Qt::OtherFocusReason);
            break;
        }
    return true;
}

void FormProgGPRS::cmdResponse_Click(int index)
{
    // An answer may open the archive window or refresh every page: the field
    // being edited is judged first, so its edit is stored or refused with
    // its box, never lost.
    if (!commitFields())
        return;
    // The answer handler closes the panel and acts on the question shown.
    archive::cmdResponse(st_, *this, index, cmdResponse[size_t(index)]->Caption());
}

void FormProgGPRS::askArchiveSave()
{
    archive::AskArchiveQuestion(st_, *this);
}

void FormProgGPRS::closePanel()
{
    archive::AskPanel(st_, *this, archive::PanelCommand::Read);
}

void FormProgGPRS::saveProgrammedSet()
{
    archive::SaveProgrammedSet(st_, *this);
}

void FormProgGPRS::showWarnPanel(const archive::WarnPanel &p)
{
    askQuestion(p.question, p.text, p.captions);
}

void FormProgGPRS::hideWarnPanel()
{
    const bool hadFocus = frameWARN->isAncestorOf(focusWidget());
    frameWARN->hide();
    QWidget *back = focusBeforePanel_;
    focusBeforePanel_.clear();
    if (hadFocus && back && back->isVisible() && back->isEnabled())
        back->setFocus(Qt::OtherFocusReason);
}

void FormProgGPRS::openArchiveWindow()
{
    qxRdWrFile_Click();
}

void FormProgGPRS::qxRdWrFile_Click()
{
    if (st_.shell.FormAperti.DBMSH)
        return;
    // The archive window disables this one: the field being edited is
    // judged first (from every route: the button, the duplicate notice's
    // "Ok"), and the panel says what may go on under it.
    if (!commitFields() || !askPanel(archive::PanelCommand::OpenArchive))
        return;
    st_.rec.ArchiveMode = false;
    st_.arc.ChiamanteArchivio = 1;
    // A window of the work area beside this one: disabling this one must not
    // disable it too.
    archiveWindow_ = new FormDBMSH(st_, this, nullptr, archiveChooser_);
    archiveWindow_->setAttribute(Qt::WA_DeleteOnClose);
    ShowBeside(this, archiveWindow_, TitleBoxes::Close);
    setEnabled(false);
    st_.ex.Cmd.qxButtons_close = st_.ex.Cmd.qxRdWrFile = false;
    commandsChanged();
    // A read put off meanwhile says it now waits for this window.
    if (!params::TellPutOffRead(st_))
        st_.shell.setWarning(QString());
}

void FormProgGPRS::archiveWindowClosed()
{
    // The duplicate-Ident mode lives as long as the archive window it
    // opened; a question left open under it stays to be answered.
    st_.arc.Panel.IdentDuplicato = false;
    setEnabled(true);
    // What the archive window took; "Apri Archivio" stays with a run under
    // way, which gives it back at its end ("Fine" waits for the run anyway).
    st_.ex.Cmd.qxButtons_close = true;
    if (!runUnderWay())
        st_.ex.Cmd.qxRdWrFile = true;
    commandsChanged();
    // A read put off that was told to wait for this window, and is not due
    // yet, says when it starts now.
    const auto &off = st_.ex.PutOff;
    if (off.Armed && off.WaitingFor == params::PutOffReadState::Wait::Archive && st_.shell.ContaRilettura > 1)
        params::TellPutOffRead(st_);
}

void FormProgGPRS::WaitReadDataBase(int16_t result)
{
    archive::WaitReadDataBase(st_, *this, result);
}

void FormProgGPRS::codeBoxForeign(bool foreign)
{
    GeneralPage *g = generalPage();
    if (!g)
        return;
    QPalette p = g->tbMyCode->palette();
    p.setColor(QPalette::Base, foreign ? vbColor(archive::kForeignCodeColor) : g->tbPIN->palette().color(QPalette::Base));
    g->tbMyCode->setPalette(p);
}

// The address boxes sit on tab 1; without it the stored addresses are
// judged as they are.
bool FormProgGPRS::CheckQuery()
{
    if (GeneralPage *g = generalPage())
        return g->addresses->CheckQuery();
    return editor::ServersAcceptable(st_.par.ParamSet);
}

// The LAN boxes show the set while Ethernet is in use, and are empty
// otherwise; every edit of theirs reached the set when it was left.
bool FormProgGPRS::CheckIpLan()
{
    return editor::LanBoxesAcceptable(editor::BoxesFromParamSet(st_.par.ParamSet));
}

void FormProgGPRS::SalvaIndirizzi()
{
    // The channel of tab 1 (formProgGPRS.SalvaCanale) goes into ParamSet
    // first, then the server and LAN boxes.
    if (GeneralPage *g = generalPage()) {
        g->SalvaCanale();
        g->addresses->SalvaIndirizzi();
    }
}
