#include "shell/ui/FormContainer.h"
#include "shell/ui/PlainTexts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "controls/QxButton.h"
#include "controls/VbColor.h"
#include "AppState.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStore.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/MaintStates.h"
#include "maintenance/UpLoad.h"
#include "params/ExchangeStates.h"
#include "shell/core/AppSettings.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/FormPropComm.h"
#include "shell/ui/MsgBox.h"
#include "shell/ui/ShellButton.h"
#include "shell/ui/WorkAreaFrame.h"

#include <optional>
#include <utility>

namespace {

constexpr int kClientW = 736;  // the design size of the window, in pixels
constexpr int kClientH = 456;
constexpr int kDesignTwipsW = 11160;  // the same width in twips
constexpr int kTopH = 44;      // first toolbar
constexpr int kSecondH = 61;   // second toolbar
// The room the largest function window (the parameter window) and its
// frame take in the work area, in the program's compact look; the windows'
// fit test opens every window in it and fails when one outgrows it.
constexpr int kWorkAreaNeedW = 920;
constexpr int kWorkAreaNeedH = 520;
// What a window manager's frame takes around the client area, at most; the
// frame actually drawn is measured once the window is shown (fitFrame).
constexpr int kFrameAllowanceW = 16;
constexpr int kFrameAllowanceH = 40;

// The size at load: the design size, grown to hold the largest function
// window, never past the screen's free area (a smaller screen keeps the work
// area's scroll bars as a fallback).
QSize LoadSize()
{
    QSize want(qMax(kClientW, kWorkAreaNeedW), qMax(kClientH, kTopH + kSecondH + kWorkAreaNeedH));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        want = want.boundedTo(screen->availableGeometry().size() - QSize(kFrameAllowanceW, kFrameAllowanceH));
    return want;
}

// A position of the design, in twips, on a window w pixels wide.
int scaled(int twips, int w)
{
    return int((qint64(twips) * w + kDesignTwipsW / 2) / kDesignTwipsW);
}

QFont buttonFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Bitstream Vera Sans"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(8.25);
    return f;
}

// A text taller than the label (a three-line text with the demo line under
// it, a refusal under an outcome) is drawn a little smaller, never clipped.
void fitLabelFont(QLabel *l, const QFont &base)
{
    const QRect box = l->contentsRect();
    QFont f = base;
    while (f.pointSizeF() > 6.5
           && QFontMetrics(f).boundingRect(box, Qt::AlignCenter | Qt::TextWordWrap, l->text()).height()
                  > box.height())
        f.setPointSizeF(f.pointSizeF() - 0.5);
    if (f != l->font())
        l->setFont(f);
}

QWidget *panel(QWidget *parent, quint32 color, const QRect &geom)
{
    auto *w = new QWidget(parent);
    w->setGeometry(geom);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, vbColor(color));
    w->setPalette(p);
    return w;
}

} // namespace

// The status lamp: a circle with a border, filled with the port's state colour.
class StatusLamp : public QWidget {
public:
    explicit StatusLamp(QWidget *parent) : QWidget(parent) {}
    quint32 color = FormContainer::LampGrey;
    void setColor(quint32 c)
    {
        if (c == color)
            return;  // the same colour again needs no repaint
        color = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() / 1.2);
        const QColor c = vbColor(color);
        g.setColorAt(0, c.lighter(150));
        g.setColorAt(1, c);
        p.setBrush(g);
        p.setPen(QPen(vbColor(vbRgb(74, 112, 139)), 2));
        p.drawEllipse(r);
    }
};

// The busy indicator: six dots on a ring, drawn from the shared state.
class BusyIndicator : public QWidget {
public:
    BusyIndicator(QWidget *parent, const ShellState &sh) : QWidget(parent), sh_(sh)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Element positions of the ring, top left of each 10-pixel dot.
        static const QPoint pos[6] = {{8, 0}, {16, 4}, {16, 13}, {8, 17}, {0, 13}, {0, 4}};
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 6; ++i) {
            if (!sh_.ShapeWaitVisible[i])
                continue;
            const bool orange = i == sh_.ShapeWaitOrange;
            p.setBrush(orange ? vbColor(vbRgb(255, 128, 0)) : vbColor(vbRgb(255, 255, 128)));
            p.setPen(QPen(vbColor(vbRgb(74, 112, 139)), 2));
            p.drawEllipse(QRectF(pos[i], QSizeF(10, 10)).adjusted(1, 1, -1, -1));
        }
    }

private:
    const ShellState &sh_;
};

// The work area: the function windows open here; while none is open it
// shows the program's name in the background colour's darker tone.
class WorkArea : public QMdiArea {
public:
    explicit WorkArea(QWidget *parent) : QMdiArea(parent) {}

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QMdiArea::paintEvent(e);
        if (!subWindowList().isEmpty())
            return;
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const QRect r = viewport()->rect();
        QFont big;
        big.setFamilies({QStringLiteral("DejaVu Sans")});
        big.setPointSize(26);
        big.setBold(true);
        big.setLetterSpacing(QFont::AbsoluteSpacing, 3);
        p.setFont(big);
        p.setPen(vbColor(vbRgb(172, 188, 172)));
        const QRect top(r.left(), r.center().y() - 52, r.width(), 50);
        p.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("GSM · GPRS · LAN"));
        QFont small = big;
        small.setPointSize(11);
        small.setBold(false);
        small.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        p.setFont(small);
        p.setPen(vbColor(vbRgb(150, 168, 150)));
        p.drawText(QRect(r.left(), r.center().y() + 2, r.width(), 24), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Programmazione e Test delle periferiche  ·  v.2.85"));
    }
};

FormContainer::FormContainer(AppState &st, DevicePort *port, QWidget *parent)
    : QMainWindow(parent), st_(st), port_(port), pump_(st)
{
    setWindowTitle(AppSettings::programTitle());
    buildUi();
    ShowPlainTexts(this);

    st_.link.PortaSeriale = port_;
    if (port_)
        port_->onComm = [this](int code) { pump_.onComm(code); };
    st_.shell.onWarningChanged = [this] { showWarning(); };
    st_.shell.AbilitaAlRientro = [this] { AbilitaAlRientro(); };
    // An earlier archive's index build met outside the archive window (the
    // read's question, its "Sì", an event memory stored) is told here.
    // A window open at the end may put this back after the main window has
    // gone: it then tells nothing.
    st_.arc.OnIndexBuild = [this, alive = alive_](bool building) {
        if (!*alive)
            return;
        ShellState &sh = st_.shell;
        if (building) {
            beforeIndexBuild_ = sh.warning();
            sh.setWarning(kArchiveIndexBuildText);
            label_->repaint();
        } else if (sh.warning() == kArchiveIndexBuildText) {
            sh.setWarning(beforeIndexBuild_);
        }
    };

    pump_.hooks.reenableButtons = [this] { AbilitaPulsanti(); restyleMainButtons(); };
    pump_.hooks.busyStep = [this] { busy_->update(); };
    // A device gone closes the port as "Chiudi porta" would: the lamp says so at once.
    pump_.hooks.portClosed = [this] { ColoreStato(LampClosed); };
    timer_.setInterval(50);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { pump_.tick(); });
}

FormContainer::~FormContainer()
{
    if (port_)
        port_->onComm = nullptr;
    st_.shell.onWarningChanged = nullptr;
    st_.shell.AbilitaAlRientro = nullptr;
    *alive_ = false;
    st_.arc.OnIndexBuild = nullptr;
    if (st_.link.PortaSeriale == port_)
        st_.link.PortaSeriale = nullptr;
}

void FormContainer::buildUi()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto *central = new QWidget(this);
    central->setAutoFillBackground(true);
    {
        QPalette p = central->palette();
        p.setColor(QPalette::Window, vbColor(vbRgb(193, 205, 193)));
        central->setPalette(p);
    }
    setCentralWidget(central);

    const QFont bf = buttonFont();
    auto makeButton = [&](QWidget *parent, const QString &caption, const QRect &g) {
        qxButtons_H *b = ShellButton(caption, parent);
        b->setGeometry(g);
        b->setFont(bf);
        b->setHoverColorLocks(1);
        return b;
    };

    // First toolbar: port, about and manuals at the left, then the main buttons.
    QWidget *top = panel(central, vbRgb(70, 130, 180), QRect(0, 0, kClientW, kTopH));
    top->setFixedHeight(kTopH);
    QWidget *pic2 = panel(top, vbRgb(109, 150, 205), QRect(0, 1, 187, 42));
    cmdComm_ = makeButton(pic2, QStringLiteral("COM"), QRect(6, 7, 41, 28));
    cmdComm_->setToolTip(QStringLiteral("Proprietà Com"));
    lamp_ = new StatusLamp(pic2);
    lamp_->setGeometry(53, 12, 18, 18);
    lamp_->setObjectName(QStringLiteral("StatusLamp"));
    cmdCHI_ = makeButton(pic2, QStringLiteral("?"), QRect(78, 7, 41, 28));
    cmdCHI_->setToolTip(QStringLiteral("Norv Duzo"));
    cmdDoc_ = makeButton(pic2, QStringLiteral("Doc"), QRect(126, 7, 41, 28));
    cmdDoc_->setToolTip(QStringLiteral("Manuali"));
    for (int k = 0; k < 3; ++k) {
        const int x = (3000 + k * 2660) / 15;
        buttons_[k] = makeButton(top, QString::fromLatin1(kFunctionCaptions[k]), QRect(x, 8, 173, 28));
    }
    buttons_[2]->setHoverColorLocks(3);

    // Second toolbar: busy indicator and status label.
    QWidget *second = panel(central, vbRgb(70, 130, 180), QRect(0, kTopH, kClientW, kSecondH));
    second->setFixedHeight(kSecondH);
    {
        // A thin lighter edge between the two toolbars, as wide as any screen.
        auto *edge = panel(second, vbRgb(109, 150, 205), QRect(0, 0, 8192, 1));
        edge->lower();
    }
    busy_ = new BusyIndicator(second, st_.shell);
    busy_->setGeometry(48, 10, 27, 28);
    busy_->setObjectName(QStringLiteral("ShapeWait"));
    label_ = new QLabel(second);
    label_->setGeometry(88, 2, 640, 52);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    {
        QFont f;
        f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
        f.setPointSize(9);
        label_->setFont(f);
        QPalette p = label_->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        label_->setPalette(p);
    }

    // The work area in which the function windows open.
    mdi_ = new WorkArea(central);
    // The toolbars span the window; the work area takes the rest.
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(top);
    column->addWidget(second);
    column->addWidget(mdi_, 1);
    mdi_->setBackground(vbColor(vbRgb(193, 205, 193)));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    for (int k = 0; k < 3; ++k)
        connect(buttons_[k], &qxButtons_H::Click, this, [this, k] { qxButtons_Click(k); });
    connect(cmdComm_, &qxButtons_H::Click, this, &FormContainer::cmdComm_Click);
    connect(cmdCHI_, &qxButtons_H::Click, this, &FormContainer::cmdCHI_Click);
    connect(cmdDoc_, &qxButtons_H::Click, this, &FormContainer::cmdDoc_Click);

    resize(LoadSize());
    placeBands();
    lamp_->setColor(LampGrey);
}

void FormContainer::placeBands()
{
    // The design's proportions over the whole width: the main buttons share
    // the first band right of the small buttons, the ring stands at the left
    // of the second and the label is centred on the window.
    const int w = width();
    for (int k = 0; k < 3; ++k) {
        qxButtons_H *b = buttons_[k];
        const QSize old = b->size();
        b->setGeometry(scaled(3000 + k * 2660, w), 8, qMax(120, scaled(2595, w)), 28);
        // A button rebuilds its shape (and the area that takes a click) on
        // its resize event, which Qt holds back until a hidden window shows.
        if (!b->isVisible() && b->size() != old) {
            QResizeEvent re(b->size(), old);
            QCoreApplication::sendEvent(b, &re);
        }
    }
    const int ringX = qMax(48, scaled(720, w));
    busy_->move(ringX, 10);
    const int labelX = ringX + busy_->width() + 8;
    label_->setGeometry(labelX, 2, qMax(200, w - 2 * labelX), 52);
    if (labelFont_)
        fitLabelFont(label_, *labelFont_);
}

void FormContainer::fitFrame()
{
    const QScreen *screen = this->screen();
    if (!screen || !isVisible() || isMinimized())
        return;
    const QRect free = screen->availableGeometry();
    const QRect outer = frameGeometry();
    if (free.contains(outer))
        return;
    // The frame the window manager really drew, in place of the allowance.
    const QSize frame = outer.size() - size();
    const QSize client = size().boundedTo(free.size() - frame);
    if (client != size())
        resize(client);
    const QSize whole = client + frame;
    move(qBound(free.left(), outer.left(), free.left() + free.width() - whole.width()),
         qBound(free.top(), outer.top(), free.top() + free.height() - whole.height()));
}

void FormContainer::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // The window manager frames the window after it is mapped.
    QTimer::singleShot(0, this, &FormContainer::fitFrame);
    QTimer::singleShot(300, this, &FormContainer::fitFrame);
}

void FormContainer::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    placeBands();
}

void FormContainer::setFunctionFactory(int k, FunctionFactory f)
{
    if (k < 0 || k > 2)
        return;
    factories_[k] = std::move(f);
    // Enabled at once unless a function is running (the return enables it then).
    const bool idle = st_.shell.TipoFunzione == 0 && st_.shell.ContaRientro == 0;
    buttons_[k]->setEnabled(factories_[k] && idle && loaded_);
}

bool FormContainer::hasFunctionFactory(int k) const
{
    return k >= 0 && k <= 2 && bool(factories_[k]);
}

void FormContainer::Form_Load()
{
    ShellState &sh = st_.shell;

    // 1. Capability flags of this build.
    st_.par.AbilitaFw420 = false;
    VarianteEthernet = true;
    VarianteModulo = false;
    st_.par.PerifericaID2 = false;
    // 2, 3. No maximise; never larger than at load.
    initialSize_ = size();
    setMaximumSize(initialSize_);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // 4. The work area the child windows centre themselves on, in twips.
    sh.FormAperti.Misura = true;
    // Laid out before it is measured: the window is not shown yet.
    if (layout())
        layout()->activate();
    if (QLayout *column = centralWidget()->layout())
        column->activate();
    sh.LarghezzaArea = mdi_->width() * 15;
    sh.AltezzaArea = mdi_->height() * 15;
    // 5 - 9.
    sh.ColorePulsanti = buttons_[0]->BackColor();
    for (auto *b : buttons_)
        b->setEnabled(false);
    sh.setWarning(QStringLiteral("Accertarsi che la porta COM sia impostata correttamente\r\n"
                                 "e scegliere una delle funzioni disponibili."));
    loaded_ = true;
    AbilitaPulsanti();
    for (auto *b : buttons_) {
        if (b->isEnabled()) {
            b->setFocus();  // the first available function, not the port button
            break;
        }
    }
    ColoreStato(LampClosed);

    timer_.start();

    // 10 - 18: any failure ends the load step silently; the port stays closed.
    if (!port_)
        return;
    port_->setSettings(QStringLiteral("19200,n,8,1"));
    AppSettings::write(QStringLiteral("Settings"), port_->settings());

    if (port_->explicitPath().isEmpty()) {
        const QString path = AppSettings::read(QStringLiteral("PortPath")).trimmed();
        if (!path.isEmpty())
            port_->setExplicitPath(path);
    }
    const QString comm = AppSettings::read(QStringLiteral("CommPort"));
    if (!comm.isEmpty()) {
        bool ok = false;
        const int n = comm.trimmed().toInt(&ok);
        if (!ok || n < 1 || n > 255)
            return;
        port_->setPortNumber(n);
    }
    const QString hs = AppSettings::read(QStringLiteral("Handshaking"));
    if (!hs.isEmpty()) {
        bool ok = false;
        const int mode = hs.trimmed().toInt(&ok);
        if (!ok || !port_->setHandshaking(mode))
            return;
    }
    // Demo mode whose board did not start: no other port stands in for it.
    if (sh.PerifericaSimulata && !sh.simulatedBoardAlive()) {
        sh.setWarning(sh.warning() + QStringLiteral("\r\n") + sh.simulatedBoardNotStartedText());
        return;
    }
    if (!port_->open()) {
        // Said under the first text, not left to the lamp alone: the whole
        // reason, with what will make the next try succeed.
        sh.setWarning(sh.warning() + QStringLiteral("\r\nAPERTURA PORTA SERIALE FALLITA: ")
                      + QString(port_->errorString()).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        return;
    }
    sh.PortaAperta[0] = port_->isOpen();
    if (sh.PortaAperta[0])
        ColoreStato(LampOpen);
    showWarning();  // the demo line, now that the board's port is open
    if (port_->handshaking() == 1)
        sh.setWarning(sh.warning()
                      + QStringLiteral("\r\nControllo di flusso Xon/Xoff attivo: i byte 0x11 e 0x13 non passano."));
    const QString dir = QCoreApplication::applicationDirPath();
    QDir::setCurrent(dir);
    manualsFolder_ = dir;
}

void FormContainer::AbilitaPulsanti()
{
    for (int k = 0; k < 3; ++k)
        buttons_[k]->setEnabled(bool(factories_[k]));
}

void FormContainer::restyleMainButtons()
{
    for (auto *b : buttons_) {
        b->setFontStyle(0);
        b->setBackColor(st_.shell.ColorePulsanti);
        b->setGradientMode(4);
    }
}

void FormContainer::ColoreStato(quint32 color)
{
    lamp_->setColor(color);
    if (port_)
        lamp_->setToolTip(QStringLiteral("%1  %2%3")
                              .arg(port_->path(), port_->settings(),
                                   port_->handshaking() == 1 ? QStringLiteral("  Xon/Xoff") : QString()));
}

quint32 FormContainer::lampColor() const
{
    return lamp_->color;
}

bool FormContainer::boardWriteUnderWay() const
{
    namespace X = params::ExState;
    const ShellState &sh = st_.shell;
    const ExchangeVars &ex = st_.ex;
    const int s = ex.ExchangeState;
    // From the first write request to the closing line, sent once the
    // outcome timer has shown the run's end.
    const bool program = sh.FormAperti.ProgGPRS
                         && (X::IsWriteState(s) || s == X::ClosingLineOk || s == X::ClosingLineFailed
                             || (ex.TimerOndaEnabled && ex.ProgDone));
    return program || maintenance::TransferUnderWay(st_);
}

void FormContainer::showWarning()
{
    QString t = st_.shell.warning();
    // Kept under every text while the simulated board is on the line, so no
    // one takes it for a real one.
    if (simulatedBoardOnLine())
        t += QStringLiteral("\r\n") + FormContainer::kSimulataText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    label_->setText(t);
    if (!labelFont_)
        labelFont_ = label_->font();
    fitLabelFont(label_, *labelFont_);
    // A run's end is told here: a refusal it caused may have ended with it.
    tellComWindow();
}

QMdiSubWindow *FormContainer::showInWorkArea(QWidget *w, TitleBoxes boxes)
{
    return ShowInWorkArea(mdi_, w, boxes);
}

void FormContainer::qxButtons_Click(int k)
{
    if (k < 0 || k > 2)
        return;
    ShellState &sh = st_.shell;
    // 1. No event memory for a GSM-ID2 board.
    if (k == 1 && st_.par.PerifericaID2) {
        sh.setWarning(QStringLiteral("FUNZIONE NON DISPONIBILE PER PERIFERICA DI TIPO GSM-ID2."));
        return;
    }
    // 2, 3. Every button off; the clicked one marks the running function.
    for (auto *b : buttons_)
        b->setEnabled(false);
    restyleMainButtons();
    buttons_[k]->setGradientMode(0);
    buttons_[k]->setBackColor(RunningFace);

    // 4.
    if (k == 0 && sh.FormAperti.ProgGPRS)
        return;
    if (k == 2 && sh.FormAperti.Target)
        return;
    static const char *const texts[3] = {
        "PROGRAMMAZIONE PARAMETRI\r\nClick su <Lettura ... > per collegarsi alla periferica",
        "LETTURA MEMORIA EVENTI\r\nClick su <Lettura ... > per collegarsi alla periferica",
        "MANUTENZIONE, TEST E AGGIORNAMENTO FW\r\nClick su <Link> per collegarsi alla periferica"};
    sh.TipoFunzione = int16_t(k + 1);
    sh.setWarning(QString::fromLatin1(texts[k]));
    QWidget *w = factories_[k] ? factories_[k](*this) : nullptr;
    if (!w) {
        const int tipo = sh.TipoFunzione;
        MsgBox::plain(this, QStringLiteral("Errore attivazione processo %1 ErrCode:%2").arg(tipo).arg(1),
                      QMessageBox::Critical);
        // Not left with every button off and no window to close.
        sh.TipoFunzione = 0;
        AbilitaPulsanti();
        restyleMainButtons();
        return;
    }
    // The maintenance window and the event viewer have no maximise box.
    showInWorkArea(w, k == Programmazione ? TitleBoxes::MinMaxClose : TitleBoxes::MinClose);

    // 5. The measuring window has done its work.
    if (sh.FormAperti.Misura)
        sh.FormAperti.Misura = false;
}

void FormContainer::AbilitaAlRientro()
{
    ShellState &sh = st_.shell;
    sh.AttesaInCorso = false;
    switch (sh.TipoFunzione) {
    case 1:
        sh.setWarning(QStringLiteral("FUNZIONE DI LETTURA E PROGRAMMAZIONE PARAMETRI TERMINATA"));
        break;
    case 2:
        sh.setWarning(QStringLiteral("FUNZIONE DI LETTURA EVENTI TERMINATA"));
        break;
    case 3:
        sh.setWarning(maintenance::TextTestEnded(st_));
        st_.maint.UpLoadEseguito = false;
        st_.maint.UpLoadInAttesa = false;
        break;
    default:
        break;
    }
    sh.TipoFunzione = 0;
    if (sh.ContaRientro == 0) {
        AbilitaPulsanti();
        restyleMainButtons();
    }
    sh.LinkUp = false;
    // The window that held the port has closed.
    tellComWindow();
}

void FormContainer::cmdCHI_Click()
{
    // A child window of the work area: only its close box, whatever the
    // window manager would draw around a box of its own.
    QMessageBox *box = MsgBox::child(
        QStringLiteral("Programma per configurare i parametri delle periferiche tipo\n"
                       "norv T5.NOD (GSM-GPRS-IP/LAN) in protocollo ID3 e dei moduli\n"
                       "NORVX-LAN 8+8. A seconda della tipologia, periferiche e moduli\n"
                       "si collegano in GPRS e/o via LAN a sistemi di centralizzazione\n"
                       "NORV DUZO predisposti a gestire le connessioni via rete."),
        QMessageBox::NoIcon, QStringLiteral(" Norv Duzo Srl  -  COMZORL.EXE"));
    if (!box)
        return;
    if (aboutBox_)
        aboutBox_->close();  // one at a time
    aboutBox_ = box;
    showInWorkArea(box, TitleBoxes::Close);
    box->setFocus();
}

void FormContainer::cmdDoc_Click()
{
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Documentazione tecnica Norv Duzo"),
                                                   manualsFolder_,
                                                   QStringLiteral("Manuali, note e schede (*.PDF *.pdf)"));
    if (f.isEmpty())
        return;  // cancelled
    QDesktopServices::openUrl(QUrl::fromLocalFile(f));
}

void FormContainer::closeEvent(QCloseEvent *e)
{
    // Closing now would leave the board half written (a set without its
    // closing line, a board left in its upload mode): the run ends first.
    if (boardWriteUnderWay()) {
        st_.shell.addWarningLine(FormContainer::kCloseRefusedText);
        e->ignore();
        return;
    }
    // A board left in a state it does not leave by itself (its upload mode,
    // the modem test's transparency): the person is told what to do before
    // the words on screen go with the program, and chooses.
    const maintenance::LeftIn left = maintenance::BoardLeftIn(st_);
    if (left != maintenance::LeftIn::Nothing
        && MsgBox::plain(this, maintenance::TextCloseQuestion(st_, left), QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes) {
        e->ignore();
        return;
    }
    // Every other window runs its own unload step first.
    if (auto *f = qobject_cast<FormPropComm *>(propComm_.data()))
        f->unload();
    mdi_->closeAllSubWindows();
    timer_.stop();
    if (port_ && port_->isOpen())
        port_->close();
    st_.shell.PortaAperta[0] = false;
    e->accept();
}

void FormContainer::changeEvent(QEvent *e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        setWindowState(windowState() & ~Qt::WindowMaximized);
}
