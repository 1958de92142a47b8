#include "shell/ui/FormPropComm.h"
#include "shell/ui/PlainTexts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/QxButton.h"
#include "AppState.h"
#include "params/LinkOwner.h"
#include "shell/core/AppSettings.h"
#include "shell/core/Pump.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/MsgBox.h"
#include "shell/ui/ShellButton.h"

#include <algorithm>

namespace {

QStringList systemDevices()
{
    QStringList out;
    for (const QSerialPortInfo &i : QSerialPortInfo::availablePorts()) {
        const QString n = i.portName();
        if (n.startsWith(QLatin1String("ttyS")) || n.startsWith(QLatin1String("ttyUSB"))
            || n.startsWith(QLatin1String("ttyACM")))
            out << i.systemLocation();
    }
    return out;
}

// A pseudo-terminal does not outlive the program that made it.
bool isPty(const QString &path)
{
    return path.startsWith(QLatin1String("/dev/pts/"));
}

constexpr int kListWidth = 170;  // the port list as designed; wider only for longer lines
// The room the message lines keep whether they show or not, so that the
// buttons under them stay where the mouse is: the device and flow note,
// the red line of why a port is not opened.
constexpr int kNoteLines = 3;
constexpr int kFailureLines = 4;

// Keeps a label's room at `lines` lines of its font, or at what its text
// needs at its width once that is more (a room never shrinks back).
void keepRoom(QLabel *l, int lines)
{
    const QMargins m = l->contentsMargins();
    const int room = lines * l->fontMetrics().lineSpacing() + m.top() + m.bottom();
    const int need = l->text().isEmpty() ? 0 : l->heightForWidth(l->width());
    l->setFixedHeight(std::max({room, need, l->minimumHeight()}));
}

const QString kNotOpened = QStringLiteral("Porta non aperta.\n");

qxButtons_H *commandButton(const QString &caption, QWidget *parent)
{
    qxButtons_H *b = ShellButton(caption, parent);
    b->setMinimumSize(96, 28);
    return b;
}

} // namespace

FormPropComm::FormPropComm(AppState &st, DevicePort *port, QWidget *parent, PortProbe probe,
                           const std::function<void(FormPropComm *)> &place)
    : QDialog(parent), st_(st), port_(port), probe_(std::move(probe))
{
    if (!probe_.probe) {
        probe_.probe = probeDevice;
        if (!probe_.ownText)
            probe_.ownText = heldDeviceOwnText;
    }
    if (!probe_.devices)
        probe_.devices = systemDevices;
    setWindowTitle(QStringLiteral(" Porta di comunicazione"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildUi();
    ShowPlainTexts(this);
    // Load step.
    st_.shell.FormAperti.PropComm = true;
    if (place)
        place(this);
    CaricaProprieta();
}

FormPropComm::~FormPropComm()
{
    // Destroyed without its buttons (the main window closing): still unload.
    if (!unloaded_) {
        unloaded_ = true;
        st_.shell.FormAperti.PropComm = false;
    }
}

void FormPropComm::buildUi()
{
    auto *root = new QGridLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setHorizontalSpacing(10);
    root->setVerticalSpacing(8);
    root->setSizeConstraint(QLayout::SetFixedSize);

    auto *boxPorts = new QGroupBox(QStringLiteral("Porte disponibili"), this);
    auto *vp = new QVBoxLayout(boxPorts);
    lst_ = new QListWidget(boxPorts);
    lst_->setFixedSize(kListWidth, 150);
    vp->addWidget(lst_);
    root->addWidget(boxPorts, 0, 0, 2, 1);

    auto *boxLine = new QGroupBox(QStringLiteral("Linea"), this);
    auto *gl = new QGridLayout(boxLine);
    auto addCombo = [&](int row, const QString &label, const QStringList &items) {
        auto *c = new QComboBox(boxLine);
        c->addItems(items);
        // Shown, not chosen: the lists hold the line settings in force.
        c->setFocusPolicy(Qt::NoFocus);
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        c->setFixedWidth(96);
        gl->addWidget(new QLabel(label, boxLine), row, 0);
        gl->addWidget(c, row, 1);
        return c;
    };
    cboSpeed_ = addCombo(0, QStringLiteral("Bit per secondo:"),
                         {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800",
                          "38400", "56000", "57600", "115200", "128000", "256000"});
    cboDataBits_ = addCombo(1, QStringLiteral("Bit di dati:"), {"4", "5", "6", "7", "8"});
    cboParity_ = addCombo(2, QStringLiteral("Parità:"), {"Even", "Odd", "Nessuna", "Mark", "Space"});
    cboStopBits_ = addCombo(3, QStringLiteral("Bit di stop:"), {"1", "1,5", "2"});
    for (QComboBox *c : {cboSpeed_, cboDataBits_, cboParity_, cboStopBits_})
        c->setCurrentIndex(-1);
    root->addWidget(boxLine, 0, 1);

    auto *side = new QVBoxLayout;
    auto *boxFlow = new QGroupBox(QStringLiteral("Controllo di flusso"), this);
    auto *vf = new QVBoxLayout(boxFlow);
    const char *flows[4] = {"Nessuno", "Xon/Xoff", "RTS", "Xon/RTS"};
    for (int i = 0; i < 4; ++i) {
        optFlow_[i] = new QRadioButton(QString::fromLatin1(flows[i]), boxFlow);
        vf->addWidget(optFlow_[i]);
        connect(optFlow_[i], &QRadioButton::clicked, this, [this, i] { optFlow_Click(i); });
    }
    side->addWidget(boxFlow);
    auto *boxEcho = new QGroupBox(QStringLiteral("Eco"), this);
    auto *he = new QHBoxLayout(boxEcho);
    optEcho_[0] = new QRadioButton(QStringLiteral("Off"), boxEcho);
    optEcho_[1] = new QRadioButton(QStringLiteral("On"), boxEcho);
    for (int i = 0; i < 2; ++i) {
        he->addWidget(optEcho_[i]);
        connect(optEcho_[i], &QRadioButton::clicked, this, [this, i] { optEcho_Click(i); });
    }
    side->addWidget(boxEcho);
    side->addStretch();
    root->addLayout(side, 0, 2, 2, 1);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lablNote"));
    note_->setWordWrap(true);
    note_->setFixedWidth(220);
    note_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note_->setStyleSheet(QStringLiteral("color: #2f4f6f;"));
    keepRoom(note_, kNoteLines);
    root->addWidget(note_, 1, 1, Qt::AlignTop);

    failure_ = new QLabel(this);
    failure_->setObjectName(QStringLiteral("lablFailure"));
    failure_->setWordWrap(true);
    failure_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    failure_->setStyleSheet(QStringLiteral("color: #c00000;"));
    // As wide as the window, never widening it; its room kept while hidden.
    QSizePolicy sp(QSizePolicy::Ignored, QSizePolicy::Fixed);
    sp.setRetainSizeWhenHidden(true);
    failure_->setSizePolicy(sp);
    keepRoom(failure_, kFailureLines);
    failure_->hide();
    root->addWidget(failure_, 2, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    cmdOK_[0] = commandButton(QStringLiteral("Apri porta"), this);
    cmdOK_[1] = commandButton(QStringLiteral("Chiudi porta"), this);
    cmdCancel_ = commandButton(QStringLiteral("Annulla"), this);
    buttons->addWidget(cmdOK_[0]);
    buttons->addWidget(cmdOK_[1]);
    buttons->addWidget(cmdCancel_);
    root->addLayout(buttons, 3, 0, 1, 3);
    connect(cmdOK_[0], &qxButtons_H::Click, this, [this] { cmdOK_Click(0); });
    connect(cmdOK_[1], &qxButtons_H::Click, this, [this] { cmdOK_Click(1); });
    connect(cmdCancel_, &qxButtons_H::Click, this, &FormPropComm::cmdCancel_Click);
    connect(lst_, &QListWidget::currentRowChanged, this, &FormPropComm::lstPorte_Click);
}

DeviceAccess FormPropComm::ProvaPorta(const QString &path)
{
    return probe_.probe ? probe_.probe(path) : DeviceAccess::Absent;
}

void FormPropComm::ElencaPorte()
{
    // A device the user may not open is listed too, marked, so that choosing
    // it says why it cannot be used.
    const auto mark = [](const Entry &e) {
        return e.denied                ? QStringLiteral("  - accesso negato")
               : e.busy                ? QStringLiteral("  - in uso")
               : e.leftover ? QStringLiteral("  - file di blocco rimasto")
                            : QString();
    };
    const auto take = [this](Entry &e, DeviceAccess a) {
        e.denied = a == DeviceAccess::Denied;
        e.busy = a == DeviceAccess::Busy;
        e.leftover = a == DeviceAccess::Leftover;
        if ((e.busy || e.leftover) && probe_.ownText)
            e.ownText = probe_.ownText(e.path);
    };
    // The simulated board is its process: once that has ended, its old
    // pseudo-terminal may be another program's, and is neither probed nor listed.
    const ShellState &sh = st_.shell;
    const bool boardAlive = sh.simulatedBoardAlive();
    const QString deadBoardPath = sh.PerifericaSimulata && !boardAlive ? sh.SimulatedBoardPath : QString();
    int listed = 0;
    for (int n = 1; n <= 16; ++n) {
        const QString path = devicePathForNumber(n);
        const DeviceAccess a = ProvaPorta(path);
        if (a == DeviceAccess::Absent)
            continue;
        entries_.push_back({n, path, QStringLiteral("COM%1").arg(n)});
        take(entries_.back(), a);
        PorteElencate[listed++] = n;
        lst_->addItem(entries_.back().text + QStringLiteral("   (") + path + QLatin1Char(')') + mark(entries_.back()));
    }
    // Devices named by path: adapters the system reports, and the path in use.
    QStringList extra = probe_.devices ? probe_.devices() : QStringList();
    if (port_ && !port_->explicitPath().isEmpty())
        extra << port_->explicitPath();
    for (const QString &path : extra) {
        bool known = false;
        for (const Entry &e : entries_)
            known = known || e.path == path;
        if (known || (!deadBoardPath.isEmpty() && path == deadBoardPath))
            continue;
        const DeviceAccess a = ProvaPorta(path);
        if (a == DeviceAccess::Absent)
            continue;
        // The simulated board by its name: its path is no device of the machine.
        const bool board = boardAlive && path == sh.SimulatedBoardPath;
        entries_.push_back({0, path, board ? QStringLiteral("Periferica simulata   (%1)").arg(path) : path});
        take(entries_.back(), a);
        lst_->addItem(entries_.back().text + mark(entries_.back()));
    }
    // In demo mode a simulated board whose process ended (or never started)
    // can be started again from here.
    if (sh.PerifericaSimulata && sh.restartSimulatedBoard) {
        bool there = false;
        for (const Entry &e : entries_)
            there = there || (boardAlive && e.path == sh.SimulatedBoardPath);
        if (!there) {
            entries_.push_back({0, sh.SimulatedBoardPath, QStringLiteral("Periferica simulata (da riavviare)"), true});
            lst_->addItem(entries_.back().text);
        }
    }
}

void FormPropComm::CaricaProprieta()
{
    // 1. The port stays closed while the window is open, and is known to be
    // closed: a read started meanwhile is refused at once instead of sending
    // its handshakes into a closed port.
    loading_ = true;
    const struct Loaded {
        bool &f;
        ~Loaded() { f = false; }
    } loaded{loading_};
    PortaEraAperta = port_ && port_->isOpen();
    found_ = {};
    if (port_)
        found_ = {port_->explicitPath(), port_->portNumber(), port_->settings(), port_->handshaking(),
                  st_.shell.warning()};
    warningChanged_ = false;
    if (PortaEraAperta)
        port_->close();
    if (port_)
        st_.shell.PortaAperta[0] = port_->isOpen();

    // 2. Probe the ports.
    PorteElencate.fill(0);
    entries_.clear();
    lst_->blockSignals(true);
    lst_->clear();
    ElencaPorte();
    lst_->blockSignals(false);
    fitListWidth();
    fitFrame(true);

    // 4. The line settings in force, read by position.
    const QString s = port_ ? port_->settings() : QStringLiteral("19200,n,8,1");
    LineSettings ls;
    if (splitLineSettings(s, ls)) {
        cboSpeed_->setCurrentIndex(cboSpeed_->findText(ls.speed));
        static const QString letters = QStringLiteral("eonms");
        const int pi = letters.indexOf(ls.parity.toLower());
        cboParity_->setCurrentIndex(pi);  // -1 selects nothing
        cboDataBits_->setCurrentIndex(cboDataBits_->findText(ls.dataBits));
        QString stop = ls.stopBits;
        stop.replace(QLatin1Char('.'), QLatin1Char(','));
        cboStopBits_->setCurrentIndex(cboStopBits_->findText(stop));
    }

    // 5. The port in use.
    if (entries_.empty()) {
        MsgBox::plain(this, QStringLiteral("Non esistono porte disponibili per la connessione\ncon la periferica."));
    } else {
        int row = -1;
        int firstFree = -1;
        // In demo mode the port in use is the simulated board, whatever path it once had.
        const bool demo = st_.shell.PerifericaSimulata;
        for (int i = 0; i < int(entries_.size()); ++i) {
            const Entry &e = entries_[i];
            if (firstFree < 0 && e.usable())
                firstFree = i;
            if (demo && e.restart)
                row = i;
            else if (row < 0 && port_ && (port_->explicitPath().isEmpty() ? (e.number == port_->portNumber())
                                                                          : (e.path == port_->explicitPath())))
                row = i;
        }
        const bool inUseListed = row >= 0;
        if (!inUseListed)
            row = firstFree >= 0 ? firstFree : 0;
        lst_->blockSignals(true);
        lst_->setCurrentRow(row);
        lst_->blockSignals(false);
        lstPorte_Click(row);
        if (!entries_[row].usable()) {
            // Nothing the user may open is chosen: why, and what to do.
            tellUnusable();
        } else if (!inUseListed) {
            // A device named by its path has no number to give.
            const bool byPath = port_ && !port_->explicitPath().isEmpty();
            const QString name = byPath ? QStringLiteral("La porta <%1>").arg(port_->explicitPath())
                                        : QStringLiteral("La porta numero <%1>").arg(port_ ? port_->portNumber() : 0);
            MsgBox::plain(this, name + QStringLiteral(" attualmente selezionata non è\n"
                                                      "disponibile. Sceglierne un'altra tra quelle elencate."));
        }
    }

    // 6. Flow control and echo.
    const int flow = port_ ? port_->handshaking() : 0;
    if (flow >= 0 && flow < 4) {
        optFlow_[flow]->setChecked(true);
        optFlow_Click(flow);
    }
    const int echo = st_.shell.EcoAttivo ? 1 : 0;
    optEcho_[echo]->setChecked(true);
    optEcho_Click(echo);
}

void FormPropComm::lstPorte_Click(int row)
{
    if (row < 0 || row >= int(entries_.size()))
        return;
    PortaScelta = entries_[row].number;
    PathScelto = entries_[row].number ? QString() : entries_[row].path;
    refusedPath_.clear();  // a new choice has its own words
    showFlowNote();
    // A device that cannot be used says why as soon as it is chosen.
    showFailure(unusableText(entries_[row]));
}

QString FormPropComm::unusableText(const Entry &e) const
{
    if (e.denied)
        return accessDeniedText({e.path});
    if (!e.ownText.isEmpty())
        return e.ownText;
    if (e.busy || e.leftover)
        return busyDeviceText({e.path});
    // A simulated board that did not start: its own reason.
    if (e.restart && !st_.shell.SimulatedBoardFailure.isEmpty())
        return st_.shell.simulatedBoardNotStartedText();
    return {};
}

void FormPropComm::fitFrame(bool centre)
{
    // The window's size is fixed by its layout: its frame follows it, so the buttons stay whole.
    layout()->activate();
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!frame)
        return;
    frame->adjustSize();
    if (centre && frame->mdiArea()) {
        const QSize room = frame->mdiArea()->viewport()->size();
        frame->move(qMax(0, (room.width() - frame->width()) / 2), qMax(0, (room.height() - frame->height()) / 2));
    }
}

void FormPropComm::fitListWidth()
{
    // Every line whole ("COM1   (/dev/ttyS0)  - accesso negato", a long device path).
    const QFontMetrics fm(lst_->font());
    int need = kListWidth;
    for (int i = 0; i < lst_->count(); ++i)
        need = qMax(need, fm.horizontalAdvance(lst_->item(i)->text()) + 2 * lst_->frameWidth() + 2 * fm.averageCharWidth()
                              + lst_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lst_));
    lst_->setFixedWidth(need);
}

void FormPropComm::tellUnusable()
{
    // The device in use first: that is the one the user came for. Each cause
    // has its own advice: a program to close, or a permission to ask for.
    QStringList busy, denied, own;
    bool ownFirst = false;
    const QString inUse = port_ ? port_->path() : QString();
    for (const Entry &e : entries_) {
        // A cause with words of its own (the file a lock left) is said alone.
        if (!e.ownText.isEmpty()) {
            ownFirst = ownFirst || e.path == inUse;
            e.path == inUse ? own.prepend(e.ownText) : own.append(e.ownText);
            continue;
        }
        QStringList *to = e.busy || e.leftover ? &busy : e.denied ? &denied : nullptr;
        if (to)
            e.path == inUse ? to->prepend(e.path) : to->append(e.path);
    }
    QStringList parts;
    const bool deniedFirst = !denied.isEmpty() && denied.first() == inUse;
    if (!busy.isEmpty())
        parts << busyDeviceText(busy);
    if (!denied.isEmpty())
        deniedFirst ? parts.prepend(accessDeniedText(denied)) : parts.append(accessDeniedText(denied));
    parts = ownFirst ? own + parts : parts + own;
    MsgBox::plain(this, parts.join(QStringLiteral("\n\n")), QMessageBox::Warning);
}

void FormPropComm::optFlow_Click(int index)
{
    FlussoScelto = index;
    showFlowNote();
}

void FormPropComm::optEcho_Click(int index)
{
    EcoScelto = index == 1;
}

void FormPropComm::showFlowNote()
{
    QString t;
    const int row = lst_->currentRow();
    const bool restart = row >= 0 && row < int(entries_.size()) && entries_[row].restart;
    // The board to be started has no device yet: its new one is known once it runs.
    if (port_ && !restart) {
        const QString path = PathScelto.isEmpty() ? (PortaScelta ? devicePathForNumber(PortaScelta) : port_->path())
                                                  : PathScelto;
        t = QStringLiteral("Dispositivo: %1").arg(path);
    }
    if (FlussoScelto == 1)
        t += QStringLiteral("\nXon/Xoff: i byte 0x11 e 0x13 dei frame verrebbero filtrati.");
    else if (FlussoScelto == 3)
        t += QStringLiteral("\nXon/RTS: viene usato il solo controllo RTS/CTS.");
    note_->setText(t);
    keepRoom(note_, kNoteLines);
}

QString FormPropComm::lineSettingsFromLists() const
{
    QString stop = cboStopBits_->currentText().trimmed();
    stop.replace(QLatin1Char(','), QLatin1Char('.'));  // 1,5 stop bits are written "1.5"
    return cboSpeed_->currentText().trimmed() + QLatin1Char(',') + cboParity_->currentText().left(1) + QLatin1Char(',')
           + cboDataBits_->currentText().trimmed() + QLatin1Char(',') + stop;
}

void FormPropComm::cmdOK_Click(int index)
{
    if (!port_)
        return;
    ShellState &sh = st_.shell;
    if (index == 1) {
        // "Chiudi porta".
        port_->close();
        sh.PortaAperta[0] = port_->isOpen();
        sh.setWarning(QStringLiteral("PORTA SERIALE CHIUSA\r\nAprirla dalla finestra <COM> per collegarsi alla periferica."));
        unload();
        return;
    }

    // "Apri porta".
    sh.EcoAttivo = EcoScelto;
    if (entries_.empty())
        return;

    showFailure(QString());
    refusedPath_.clear();
    if (restartChosen()) {
        const QString path = sh.restartSimulatedBoard();
        if (path.isEmpty()) {
            // No other port stands in for the board: said with the board's own reason.
            sh.setWarning(QStringLiteral("APERTURA PORTA SERIALE FALLITA!\r\n") + sh.simulatedBoardNotStartedText());
            warningChanged_ = true;
            showFailure(sh.simulatedBoardNotStartedText());
            return;
        }
        sh.SimulatedBoardPath = path;
        PathScelto = path;
        entries_[lst_->currentRow()].path = path;
    }

    // When the new choice cannot be opened, the port is put back as the
    // window found it: the port in use stays listed and chosen (in demo mode
    // the simulated board's), with its own line settings and flow control.
    const bool samePort = PathScelto.isEmpty() ? (port_->explicitPath().isEmpty() && PortaScelta == port_->portNumber())
                                               : PathScelto == port_->explicitPath();
    if (!samePort) {
        if (PathScelto.isEmpty()) {
            port_->setExplicitPath(QString());
            port_->setPortNumber(PortaScelta);
        } else {
            port_->setExplicitPath(PathScelto);
        }
    }
    if (const QString why = openRefused ? openRefused(port_->path()) : QString(); !why.isEmpty()) {
        // Said while it holds: once it no longer does, the words go.
        refusedPath_ = port_->path();
        putPortBack();
        sh.setWarning(why);
        warningChanged_ = true;
        showFailure(kNotOpened + why);
        return;
    }
    const QString line = lineSettingsFromLists();
    if (!port_->setSettings(line)) {
        const QString why = port_->errorString();
        putPortBack();
        MsgBox::plain(this, why, QMessageBox::Warning);
        return;
    }
    if (!port_->setHandshaking(FlussoScelto)) {
        const QString why = port_->errorString();
        putPortBack();
        MsgBox::plain(this, why, QMessageBox::Warning);
        return;
    }

    // A port that did not open is said so here, with why and what to do, and
    // never taken for open; the window stays open for another choice.
    const bool ok = port_->open();
    sh.PortaAperta[0] = port_->isOpen();
    // A path that does not outlive this run: a pseudo-terminal, the simulated board's own.
    const auto passes = [&sh](const QString &path) {
        return isPty(path) || (sh.PerifericaSimulata && path == sh.SimulatedBoardPath);
    };
    if (!ok || !sh.PortaAperta[0]) {
        const QString why = port_->errorString();
        putPortBack();
        sh.setWarning(QStringLiteral("APERTURA PORTA SERIALE FALLITA!\r\n") + why.section(QLatin1Char('\n'), 0, 0));
        warningChanged_ = true;
        showFailure(kNotOpened + why);
        return;
    }

    // Only a port that opened is kept for the next start.
    AppSettings::write(QStringLiteral("Settings"), port_->settings());
    // The simulated board's pseudo-terminal is no numbered port: saving a
    // number for it would make the next start look for a board on COM1.
    if (!passes(port_->path()))
        AppSettings::write(QStringLiteral("CommPort"), QString::number(port_->portNumber()));
    AppSettings::write(QStringLiteral("Handshaking"), QString::number(port_->handshaking()));
    AppSettings::write(QStringLiteral("Echo"), EcoScelto ? QStringLiteral("True") : QStringLiteral("False"));
    if (!PathScelto.isEmpty() && !passes(PathScelto))
        AppSettings::write(QStringLiteral("PortPath"), PathScelto);
    else if (PathScelto.isEmpty())
        AppSettings::remove(QStringLiteral("PortPath"));

    sh.setWarning(QStringLiteral("PORTA SERIALE APERTA: %1\r\n%2").arg(port_->path(), port_->settings()));
    unload();
}

bool FormPropComm::restartChosen() const
{
    const ShellState &sh = st_.shell;
    if (!sh.restartSimulatedBoard)
        return false;
    const int row = lst_->currentRow();
    if (row >= 0 && row < int(entries_.size()) && entries_[row].restart)
        return true;
    // The board ended while the window was open: its old path is not the board any more.
    return sh.PerifericaSimulata && !PathScelto.isEmpty() && PathScelto == sh.SimulatedBoardPath
           && !sh.simulatedBoardAlive();
}

void FormPropComm::refusalMayHaveEnded()
{
    if (unloaded_ || refusedPath_.isEmpty())
        return;
    const QString why = openRefused ? openRefused(refusedPath_) : QString();
    if (why.isEmpty()) {
        refusedPath_.clear();
        showFailure(QString());
    } else if (failure_->text() != kNotOpened + why) {
        showFailure(kNotOpened + why);  // what holds it now
    }
}

void FormPropComm::showFailure(const QString &text)
{
    failure_->setText(text);
    failure_->setVisible(!text.isEmpty());
    keepRoom(failure_, kFailureLines);
    // While the window loads it is still centred; later it keeps its place.
    fitFrame(loading_);
}

void FormPropComm::putPortBack()
{
    if (!port_)
        return;
    port_->setExplicitPath(found_.explicitPath);
    if (port_->portNumber() != found_.number)
        port_->setPortNumber(found_.number);
    port_->setSettings(found_.settings);
    port_->setHandshaking(found_.handshaking);
}

void FormPropComm::cmdCancel_Click()
{
    // The port and the status as they were: a failed "Apri porta" leaves nothing behind.
    putPortBack();
    ShellState &sh = st_.shell;
    // A simulated board that ended meanwhile left its path to whoever takes it next.
    const bool deadBoard = port_ && sh.PerifericaSimulata && port_->path() == sh.SimulatedBoardPath
                           && !sh.simulatedBoardAlive();
    if (PortaEraAperta && port_ && !deadBoard)
        port_->open();
    if (port_)
        sh.PortaAperta[0] = port_->isOpen();
    if (PortaEraAperta && port_ && !port_->isOpen()) {
        // The port the window found open is not open again: said, never left
        // under the status it had while open.
        if (deadBoard || !QFileInfo::exists(port_->path())) {
            // Its device went while the window was open: told as the pump tells a loss.
            params::LinkGone(st_);
            sh.setWarning(Pump::deviceGoneText());
        } else {
            sh.setWarning(QStringLiteral("APERTURA PORTA SERIALE FALLITA!\r\n")
                          + port_->errorString().section(QLatin1Char('\n'), 0, 0));
        }
    } else if (warningChanged_) {
        sh.setWarning(found_.warning);
    }
    unload();
}

void FormPropComm::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    st_.shell.FormAperti.PropComm = false;
    if (onUnload)
        onUnload();
    close();
}

void FormPropComm::closeEvent(QCloseEvent *e)
{
    // No close box: only the window's own buttons close it.
    if (!unloaded_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void FormPropComm::keyPressEvent(QKeyEvent *e)
{
    // Escape would close the dialog without its unload step: treat it as "Annulla".
    if (e->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}
