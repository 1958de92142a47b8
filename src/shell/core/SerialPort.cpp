#include "shell/core/SerialPort.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "shell/core/DeviceHold.h"
#include "shell/core/Pump.h"

bool splitLineSettings(const QString &s, LineSettings &out)
{
    // Positions from the end: stop bits last (three characters for "1.5"),
    // then data bits, parity letter and the speed before them.
    const int L = int(s.size());
    const int d = s.contains(QLatin1Char('.')) ? 2 : 0;
    const int speedLen = L - d - 6;
    if (speedLen < 1)
        return false;
    out.speed = s.left(speedLen);
    out.parity = s.at(L - d - 4 - 1);
    out.dataBits = QString(s.at(L - d - 2 - 1));
    out.stopBits = d ? s.right(3) : s.right(1);
    return true;
}

QString devicePathForNumber(int n)
{
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

SerialPort::SerialPort(QObject *parent) : QObject(parent)
{
    connect(&port_, &QSerialPort::readyRead, this, &SerialPort::onReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialPort::onError);
}

SerialPort::~SerialPort() = default;

QString SerialPort::path() const
{
    return explicitPath_.isEmpty() ? devicePathForNumber(number_) : explicitPath_;
}

void SerialPort::setPortNumber(int n)
{
    number_ = n;
}

void SerialPort::setExplicitPath(const QString &path)
{
    explicitPath_ = path;
}

bool SerialPort::setSettings(const QString &settings)
{
    LineSettings ls;
    if (!splitLineSettings(settings, ls)) {
        error_ = QStringLiteral("Impostazioni di linea non valide: \"%1\"").arg(settings);
        return false;
    }
    bool ok = false;
    const int baud = ls.speed.trimmed().toInt(&ok);
    const int bits = ls.dataBits.toInt();
    const QString stop = ls.stopBits;
    const QChar p = ls.parity.toLower();
    if (!ok || baud <= 0 || bits < 5 || bits > 8
        || QStringLiteral("eonms").indexOf(p) < 0
        || !(stop == QLatin1String("1") || stop == QLatin1String("2") || stop == QLatin1String("1.5"))
        || (settings.count(QLatin1Char(',')) != 3)) {
        error_ = QStringLiteral("Impostazioni di linea non valide: \"%1\"").arg(settings);
        return false;
    }
    // 1.5 stop bits exist only on 5-bit characters (see applyLine).
    if (stop == QLatin1String("1.5") && bits != 5) {
        error_ = QStringLiteral("1,5 bit di stop solo con 5 bit di dati: \"%1\"").arg(settings);
        return false;
    }
    settings_ = settings;
    if (port_.isOpen())
        applyLine();
    return true;
}

bool SerialPort::setHandshaking(int mode)
{
    if (mode < 0 || mode > 3) {
        error_ = QStringLiteral("Controllo di flusso non valido: %1").arg(mode);
        return false;
    }
    handshaking_ = mode;
    if (port_.isOpen())
        applyLine();
    return true;
}

void SerialPort::setThreshold(int chars)
{
    threshold_ = chars < 1 ? 1 : chars;
}

void SerialPort::applyLine()
{
    LineSettings ls;
    splitLineSettings(settings_, ls);
    port_.setBaudRate(ls.speed.trimmed().toInt());
    port_.setDataBits(static_cast<QSerialPort::DataBits>(ls.dataBits.toInt()));
    switch (ls.parity.toLower().toLatin1()) {
    case 'e': port_.setParity(QSerialPort::EvenParity); break;
    case 'o': port_.setParity(QSerialPort::OddParity); break;
    case 'm': port_.setParity(QSerialPort::MarkParity); break;
    case 's': port_.setParity(QSerialPort::SpaceParity); break;
    default: port_.setParity(QSerialPort::NoParity); break;
    }
    // termios has no 1.5 stop bits (QSerialPort quietly runs one instead):
    // on 5-bit characters the UART makes 1.5 stop bits from the two-stop flag.
    if (ls.stopBits == QLatin1String("2") || ls.stopBits == QLatin1String("1.5"))
        port_.setStopBits(QSerialPort::TwoStop);
    else
        port_.setStopBits(QSerialPort::OneStop);
    // Only one flow control fits QSerialPort; "both" keeps the hardware one,
    // which does not eat bytes of the binary frames.
    switch (handshaking_) {
    case 1: port_.setFlowControl(QSerialPort::SoftwareControl); break;
    case 2:
    case 3: port_.setFlowControl(QSerialPort::HardwareControl); break;
    default: port_.setFlowControl(QSerialPort::NoFlowControl); break;
    }
}

bool SerialPort::open()
{
    if (port_.isOpen())
        return true;
    port_.setPortName(path());
    losing_ = false;
    // Another program's hold is respected whatever its form; the serial
    // layer's own check would take some of them for stale and replace them.
    const DeviceHoldCheck hold(path());
    if (hold.heldElsewhere()) {
        error_ = hold.markedByEarlierRun() ? markedByEarlierRunText(path(), hold.leftoverLock())
                                           : busyDeviceText({path()});
        return false;
    }
    if (!hold.leftoverLock().isEmpty()) {
        error_ = leftoverLockText(path(), hold.leftoverLock(), hold.leftoverOfEarlierRun());
        return false;
    }
    if (!port_.open(QIODevice::ReadWrite)) {
        error_ = openFailureText(path(), port_.error(), port_.errorString());
        return false;
    }
#ifdef Q_OS_UNIX
    // This program's hold in the form programs that write no lock file look
    // for: an exclusive flock on the open device, let go as the port closes
    // (on a loss too). A program that took one since the look holds it.
    if (::flock(int(port_.handle()), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        port_.close();
        port_.clearError();
        error_ = busyDeviceText({path()});
        return false;
    }
#endif
    applyLine();
    // A pseudo-terminal has no modem lines: failing to set them is no open failure.
    port_.setDataTerminalReady(true);
    if (handshaking_ < 2)
        port_.setRequestToSend(true);
    port_.clearError();
    error_.clear();
    return true;
}

void SerialPort::close()
{
    if (port_.isOpen())
        port_.close();
}

bool SerialPort::isOpen() const
{
    return port_.isOpen();
}

qint64 SerialPort::write(const QByteArray &bytes)
{
    if (!port_.isOpen())
        return -1;
    const qint64 n = port_.write(bytes);
    port_.flush();
    return n;
}

QByteArray SerialPort::readAll()
{
    return port_.readAll();
}

void SerialPort::onError(QSerialPort::SerialPortError e)
{
    // Failures of open() are told by open() itself; line errors stay ignored.
    if (e == QSerialPort::NoError || !port_.isOpen() || losing_ || !deviceGone(e))
        return;
    // Closed from the event loop, not from inside the port's own notifier.
    losing_ = true;
    QMetaObject::invokeMethod(this, &SerialPort::lose, Qt::QueuedConnection);
}

bool SerialPort::deviceGone(QSerialPort::SerialPortError e)
{
    if (e == QSerialPort::ResourceError)
        return true;
    if (e != QSerialPort::ReadError && e != QSerialPort::WriteError)
        return false;
    // A failed read or write: gone when the device node went away or the
    // line was hung up (a pulled adapter, a far end that closed).
    if (!QFileInfo::exists(port_.portName().startsWith(QLatin1Char('/')) ? port_.portName() : path()))
        return true;
#ifdef Q_OS_UNIX
    pollfd p{static_cast<int>(port_.handle()), POLLIN, 0};
    if (p.fd >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
#endif
    return false;
}

void SerialPort::lose()
{
    if (!port_.isOpen()) {
        losing_ = false;
        return;
    }
    error_ = QStringLiteral("%1: dispositivo scollegato").arg(path());
    port_.close();
    port_.clearError();
    losing_ = false;
    if (onComm)
        onComm(Pump::EventDeviceGone);
}

void SerialPort::onReadyRead()
{
    if (port_.bytesAvailable() < threshold_)
        return;
    if (onComm)
        onComm(2);
}

QString openFailureText(const QString &path, QSerialPort::SerialPortError e, const QString &systemText)
{
    switch (e) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("%1: dispositivo non trovato.\nCollegare l'adattatore e riaprire la porta.").arg(path);
    case QSerialPort::PermissionError:
        return heldByAnotherProgram(path) ? busyDeviceText({path}) : accessDeniedText({path});
    case QSerialPort::OpenError:
        return QStringLiteral("%1: porta già aperta.").arg(path);
    default:
        return QStringLiteral("%1: apertura non riuscita (%2).").arg(path, systemText);
    }
}

namespace {

// The name to put in the command the user is told to run.
QString userName()
{
#ifdef Q_OS_UNIX
    if (const passwd *pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    return QStringLiteral("NOME_UTENTE");
}

} // namespace

namespace {

// "/dev/ttyS0, /dev/ttyS1 e altre 3": a box stays readable on a machine with a dozen serial nodes.
QString namedPaths(const QStringList &paths)
{
    constexpr int kNamed = 4;
    QString named = QStringList(paths.mid(0, kNamed)).join(QStringLiteral(", "));
    if (paths.size() > kNamed)
        named += QStringLiteral(" e altre %1").arg(paths.size() - kNamed);
    return named;
}

bool runAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

} // namespace

bool heldByAnotherProgram(const QString &path)
{
#ifdef Q_OS_UNIX
    // The serial layer refused the open. A plain open tells why: it goes
    // through where another program holds the device's lock file, and fails
    // with EBUSY where it holds the line for its exclusive use; a permission
    // refusal fails here too.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EBUSY;
#else
    Q_UNUSED(path);
    return false;
#endif
}

QString accessDeniedText(const QStringList &paths)
{
    const bool one = paths.size() == 1;
    const QString head = namedPaths(paths) + QStringLiteral(": accesso negato.");
    // Joining a group changes nothing for root: the system refuses for another reason.
    if (runAsRoot())
        return head;
    return head
           + QStringLiteral("\nL'utente non ha il permesso di %1: aggiungerlo al gruppo \"dialout\" "
                            "(sudo usermod -a -G dialout %2), poi uscire e rientrare nella sessione.")
                 .arg(one ? QStringLiteral("usarla") : QStringLiteral("usarle"), userName());
}

QString busyDeviceText(const QStringList &paths)
{
    const bool one = paths.size() == 1;
    return namedPaths(paths)
           + (one ? QStringLiteral(": in uso da un altro programma.\nChiudere quel programma, poi premere \"Apri porta\".")
                  : QStringLiteral(": in uso da altri programmi.\nChiudere quei programmi, poi premere \"Apri porta\"."));
}

namespace {

// A path as the shell takes it, quoted where it holds more than plain characters.
QString shellWord(const QString &path)
{
    static const QString plain = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./-+:,");
    for (const QChar c : path)
        if (!plain.contains(c))
            return QLatin1Char('\'') + QString(path).replace(QLatin1String("'"), QLatin1String("'\\''"))
                   + QLatin1Char('\'');
    return path;
}

QString removeCommand(const QString &lockFile)
{
    return QStringLiteral("sudo rm ") + shellWord(lockFile);
}

} // namespace

QString markedByEarlierRunText(const QString &path, const QString &leftoverLock)
{
    if (!leftoverLock.isEmpty())
        return path
               + QStringLiteral(": ancora riservata da un'esecuzione di questo programma terminata senza chiuderla, "
                                "che ha lasciato il file di blocco %1.\n"
                                "Far rimuovere il file da un amministratore (%2), scollegare e ricollegare "
                                "l'adattatore, poi premere \"Apri porta\".")
                     .arg(leftoverLock, removeCommand(leftoverLock));
    return path
           + QStringLiteral(": ancora riservata da un'esecuzione di questo programma terminata senza chiuderla.\n"
                            "Scollegare e ricollegare l'adattatore, poi premere \"Apri porta\".");
}

QString leftoverLockText(const QString &path, const QString &lockFile, bool earlierRun)
{
    const QString who = earlierRun ? QStringLiteral("un'esecuzione di questo programma, terminata")
                                   : QStringLiteral("un programma ora terminato");
    return path
           + QStringLiteral(": bloccata dal file %1, lasciato da %2 senza chiudere la porta; "
                            "questo utente non può rimuoverlo.\n"
                            "Farlo rimuovere da un amministratore (%3), poi premere \"Apri porta\".")
                 .arg(lockFile, who, removeCommand(lockFile));
}

QString heldDeviceOwnText(const QString &path)
{
    const DeviceHoldCheck hold(path);
    if (hold.markedByEarlierRun())
        return markedByEarlierRunText(path, hold.leftoverLock());
    if (hold.heldElsewhere() || hold.leftoverLock().isEmpty())
        return {};
    return leftoverLockText(path, hold.leftoverLock(), hold.leftoverOfEarlierRun());
}

DeviceAccess probeDevice(const QString &path)
{
    const DeviceHoldCheck hold(path);
    if (hold.heldElsewhere())
        return DeviceAccess::Busy;
    if (!hold.leftoverLock().isEmpty())
        return DeviceAccess::Leftover;
    QSerialPort p;
    p.setPortName(path);
    if (p.open(QIODevice::ReadWrite)) {
        p.close();
        return DeviceAccess::Free;
    }
    // A node the user may not open says nothing of what is behind it: it is
    // listed, so the user is told why it cannot be used.
    if (p.error() != QSerialPort::PermissionError)
        return DeviceAccess::Absent;
    return heldByAnotherProgram(path) ? DeviceAccess::Busy : DeviceAccess::Denied;
}
