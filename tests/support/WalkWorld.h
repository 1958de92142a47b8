#pragma once
// The world of a seeded walk: the program's main window over simulated
// boards of several profiles (one on the cable, the others on the bench
// keeping their memory), the line between them stepped by the walk, a
// temporary archive that another program may hold, and the oracle: what
// the world did (which board is on the cable, what it answered and when
// the tool heard it, losses), kept apart from anything the tool believes.
//
// Everything is stepped: the 50 ms tick moves the tool's pump, the windows'
// own timers (their wall-clock firing is held back), both clocks and the
// boards; nonces come from the walk's seed. The same seed makes the same walk.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QTimerEvent>
#include <memory>
#include <random>
#include <vector>

#include "ComWindow.h"
#include "FirmwareFiles.h"
#include "MaintenanceRoutes.h"
#include "OtherProgram.h"
#include "archive/ui/FormEventi.h"
#include "maintenance/LeftWaiting.h"
#include "maintenance/ui/FormTarget.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/MsgBox.h"

namespace testsupport::walk {

// One board of the bench: its profile, the version its firmware says,
// its identity.
struct BenchBoard {
    const char *name;
    const char *profile;
    const char *version;  // "" for the profile's own
    uint32_t code;
    const char *ident;
};

inline const std::vector<BenchBoard> &Bench()
{
    static const std::vector<BenchBoard> b = {
        {"MAX", "GPRS 3.10 MAX", "", 765432, "6D5C4B3A"},
        {"LAN", "LAN", "", 654321, "5E6F7A8B"},
        {"ID2", "GSM-ID2", "", 2101, "21A0B7C4"},
        {"F428", "GPRS 4.20", "4.28", 428428, "7E6D5C4C"},
        {"G305", "GSM 3.0x", "", 30500, "30F1E2D3"},
        {"G310", "GPRS 3.10", "", 123456, "4C3B2A19"},
    };
    return b;
}

// A fault the board's firmware may commit from now on (the board restarts
// with it, keeping its memory).
inline const QStringList &BoardFaults()
{
    static const QStringList f = {QStringLiteral("missing-record=TELc"), QStringLiteral("missing-record=GPap"),
                                  QStringLiteral("missing-block=2"),     QStringLiteral("missing-block=3"),
                                  QStringLiteral("bad-crc-once=3"),      QStringLiteral("ignore-handshakes=2"),
                                  QStringLiteral("refuse-write=GPap"),   QStringLiteral("unsolicited=300")};
    return f;
}

// The rules a version text gives the tool, as the boards' documentation
// states them: GSM-ID2, 4.20 and 4.28 firmware.
struct VersionRules {
    bool id2 = false, fw420 = false, fw428 = false;
    bool operator==(const VersionRules &o) const { return id2 == o.id2 && fw420 == o.fw420 && fw428 == o.fw428; }
};
inline int LeadingNumber(const QByteArray &s)
{
    int i = 0, n = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        n = n * 10 + (s[i] - '0');
        any = true;
    }
    return any ? n : 0;
}
inline VersionRules RulesOf(const QByteArray &v)
{
    VersionRules r;
    const int maj = LeadingNumber(v.mid(0, 1)), min = LeadingNumber(v.mid(2, 2));
    auto ch = [&](int k) { return k <= v.size() ? v[k - 1] : '\0'; };
    r.id2 = true;
    if (maj < 3) {
        r.id2 = ch(4) >= 'a' && ch(4) <= 'd';
    } else {
        r.id2 = false;
        r.fw420 = maj >= 4 && min >= 20;
    }
    r.fw428 = maj >= 4 && min >= 28;
    if (ch(2) == 'l' || ch(2) == 'L') {
        r.id2 = false;
        r.fw420 = true;
        r.fw428 = false;
    }
    return r;
}
inline QString RulesText(const VersionRules &r)
{
    return QStringLiteral("{id2 %1, 4.20 %2, 4.28 %3}").arg(r.id2).arg(r.fw420).arg(r.fw428);
}

// The archive file as another program reads it: every row by its ID.
struct ArchiveView {
    QMap<qint64, QByteArray> params;  // tabParam: Codice|Ident then the blob
    QMap<qint64, QByteArray> events;  // tabEventi: the event memory
    bool read = false;
};

struct World : MaintenanceRig {
    static constexpr qint64 kTickUs = 50'000;

    // The oracle: what the world did.
    struct Oracle {
        int onCable = 0;               // bench board on the cable
        bool adapterIn = true;         // the adapter plugged in (the port may still be closed)
        int deafTicks = 0;             // the line carries nothing for this many ticks
        int slowTicks = 0, slowRate = 0;  // the line hands at most slowRate bytes a tick
        int holdSteps = 0;             // another program holds the archive file
        long lossSerial = 0;           // adapter pulls, port reopenings, cable moves
        // Evidence the tool has heard (a reply of the board's, delivered whole).
        int lastVersionBoard = -1;     // the board whose version reply the tool last heard
        QByteArray lastVersion;
        bool handshakeHeard = false;   // a handshake reply heard since the last loss
        int uploadBoard = -1;          // accepted the upload's connection, no loss since
        int transparentBoard = -1;     // passes the line to its modem, no loss since
        long ticks = 0;
    } o;

    std::vector<std::unique_ptr<simboard::Board>> parked;  // the bench, off the cable
    std::vector<QString> faultOf;      // the fault each board plays ("" none)
    QMap<int, QList<QByteArray>> writes;  // the write frames each board received, plain
    QStringList boxes;                 // the message boxes of the present step
    QByteArray line;                   // what the board sent and the line has not handed yet
    QList<QByteArray> pendingEvidence; // "V:<board>:<version>", "H:<board>" sent, not yet heard
    std::mt19937 boardRandom;
    std::mt19937 nonces;
    std::unique_ptr<OtherProgram> holder;
    QString firmwarePath;
    QSqlDatabase look;                 // the archive as another program reads it
    QString lookName;

    static QDateTime Base() { return QDateTime(QDate(2026, 3, 2), QTime(10, 0)); }
    QDateTime now() const { return Base().addMSecs(o.ticks * (kTickUs / 1000)); }

    ~World()
    {
        // The main window closes after this object's members are gone
        // (its base closes it): nothing it calls may reach them.
        MsgBox::setObserverForTests([](const MsgBox::Shown &) {});
        rig.port.onWrite = nullptr;
        rig.board.onLog = nullptr;
        const QDateTime at = now();
        rig.st.link.Clock = [at] { return at; };
        rig.st.link.NonceSource = [] { return 1u; };
        holder.reset();
        if (look.isValid()) {
            look.close();
            look = {};
            QSqlDatabase::removeDatabase(lookName);
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<FormUpLoad *>(w))
                w->close();
    }

    simboard::BoardOptions optionsOf(int id, const simboard::Memory *memory = nullptr,
                                      const simboard::Memory *status = nullptr)
    {
        const BenchBoard &b = Bench()[id];
        simboard::ProfileInfo info;
        simboard::profileByName(QString::fromLatin1(b.profile), info);
        if (*b.version)
            info.version = b.version;
        info.code = b.code;
        info.identHex = QString::fromLatin1(b.ident);
        simboard::BoardOptions opt = simboard::optionsForProfile(info, Base().date());
        opt.events = simboard::eventMemory(Base().date());
        if (memory)
            opt.memory = *memory;
        if (status)
            opt.status = *status;
        opt.random = [this] { return uint32_t(boardRandom() % 536870910u) + 1; };
        opt.clock = [this] { return now(); };
        if (!faultOf[id].isEmpty()) {
            QString error;
            opt.faults.add(faultOf[id], error);
        }
        return opt;
    }

    // The bench built, board `first` on the cable, the main window loaded
    // with its three functions; the walk's seed behind every nonce.
    bool build(uint32_t seed, int first)
    {
        boardRandom.seed(seed * 7919u + 1);
        nonces.seed(seed * 104729u + 3);
        faultOf.assign(Bench().size(), QString());
        for (size_t i = 0; i < Bench().size(); ++i)
            parked.push_back(std::make_unique<simboard::Board>(optionsOf(int(i))));
        o.onCable = first;
        rig.board = std::move(*parked[first]);
        parked[first].reset();
        wireBoard();
        rig.port.onWrite = [this](const QByteArray &b) {
            if (o.adapterIn && o.deafTicks == 0)
                rig.board.receive(b);
        };
        rig.st.link.NonceSource = [this] { return uint32_t(nonces() % 536870910u) + 1; };
        rig.st.link.Clock = [this] { return now(); };
        firmwarePath = rig.dir.filePath(QStringLiteral("FW-GPRS-1.BIN"));
        if (!createArchive() || !writeFile(firmwarePath, firmwareFile(3000, 5)) || !loadMain())
            return false;
        const QString archivePath = path;
        main->setFunctionFactory(FormContainer::Programmazione, [archivePath](FormContainer &fc) -> QWidget * {
            auto *w = new FormProgGPRS(fc.state(), &fc.pump());
            w->setArchiveFileChooser([archivePath](QWidget *) { return archivePath; });
            return w;
        });
        main->setFunctionFactory(FormContainer::MemoriaEventi, [archivePath](FormContainer &fc) -> QWidget * {
            return new archive::ui::FormEventi(fc.state(), &fc.pump(), nullptr,
                                               [archivePath](QWidget *) { return archivePath; });
        });
        main->setFunctionFactory(FormContainer::TestUpLoad, [](FormContainer &fc) -> QWidget * {
            return new maintenance::ui::FormTarget(fc.state(), &fc.pump());
        });
        qApp->installEventFilter(&timers);
        MsgBox::setObserverForTests([this](const MsgBox::Shown &m) {
            boxes << m.text;
            if (qEnvironmentVariableIsSet("WALK_TRACE"))
                std::printf("  box: %s\n", qPrintable(QString(m.text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        });
        static int serial = 0;
        lookName = QStringLiteral("walk-look-%1").arg(++serial);
        look = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lookName);
        look.setDatabaseName(path);
        look.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        return look.open();
    }

    // Each board tells the oracle what it sends; a reply becomes evidence
    // once the line has handed it over whole.
    void wireBoard()
    {
        const int id = o.onCable;
        rig.board.onLog = [this, id](const simboard::LogEntry &e) {
            rig.log << e;
            if (e.dir == QLatin1String("rx") && e.letter == 'W')
                writes[id] << e.plain;
            if (e.dir != QLatin1String("tx"))
                return;
            if (e.code == "VERS")
                pendingEvidence << "V:" + QByteArray::number(id) + ':' + versionOf(id);
            else if (e.letter == '@' || e.letter == '#')
                pendingEvidence << "H:" + QByteArray::number(id);
        };
    }
    QByteArray versionOf(int id) const
    {
        const simboard::Board &b = id == o.onCable ? rig.board : *parked[id];
        const simboard::Record *r = b.memory().find("VERS");
        QByteArray v = r ? r->data : QByteArray();
        const int nul = v.indexOf('\0');
        return nul >= 0 ? v.left(nul) : v;
    }
    simboard::Board &board(int id) { return id == o.onCable ? rig.board : *parked[id]; }

    // The windows' own timers fire only when the walk's tick says so.
    struct HeldTimers : QObject {
        World *w = nullptr;
        bool firing = false;
        static bool isWindowTimer(QObject *obj)
        {
            auto *t = qobject_cast<QTimer *>(obj);
            QObject *p = t ? t->parent() : nullptr;
            return p && QByteArray(p->metaObject()->className()).contains("Form")
                   && !qobject_cast<FormContainer *>(p);
        }
        bool eventFilter(QObject *obj, QEvent *e) override
        {
            return e->type() == QEvent::Timer && !firing && isWindowTimer(obj);
        }
    } timers;

    void fireWindowTimers()
    {
        timers.w = this;
        QList<QPointer<QTimer>> due;
        // Each timer counts its own time (a property of the object, so a
        // timer made where a deleted one was starts afresh).
        for (QWidget *top : roots())
            for (QTimer *t : top->findChildren<QTimer *>()) {
                if (!HeldTimers::isWindowTimer(t))
                    continue;
                if (!t->isActive()) {
                    t->setProperty("walkElapsedMs", 0);
                    continue;
                }
                int ms = t->property("walkElapsedMs").toInt() + int(kTickUs / 1000);
                if (ms >= std::max(50, t->interval())) {
                    ms = 0;
                    due << t;
                }
                t->setProperty("walkElapsedMs", ms);
            }
        for (const QPointer<QTimer> &t : due)
            if (t && t->isActive()) {
                timers.firing = true;
                QTimerEvent ev(t->timerId());
                QCoreApplication::sendEvent(t, &ev);
                timers.firing = false;
            }
    }

    // The windows on screen in a fixed order: the main window (with its
    // work area), then any window of its own, by class name.
    QList<QWidget *> roots() const
    {
        QList<QWidget *> out{main.get()};
        QList<QWidget *> others;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != main.get() && w->isVisible() && !qobject_cast<QMessageBox *>(w))
                others << w;
        std::sort(others.begin(), others.end(), [](QWidget *a, QWidget *b) {
            return QByteArray(a->metaObject()->className()) < QByteArray(b->metaObject()->className());
        });
        return out + others;
    }

    // One 50 ms tick: the main window's pump, the windows' timers, the line.
    void tick()
    {
        ++o.ticks;
        rig.tickPump();
        fireWindowTimers();
        deliver();
        if (o.deafTicks > 0)
            --o.deafTicks;
        if (o.slowTicks > 0)
            --o.slowTicks;
        noteUploadMode();
        QCoreApplication::processEvents();
        settle();
    }
    void deliver()
    {
        QByteArray out = rig.board.takeDue();
        if (!o.adapterIn || o.deafTicks > 0 || !rig.port.isOpen()) {
            if (!out.isEmpty() || !line.isEmpty())
                pendingEvidence.clear();
            line.clear();
            return;
        }
        line += out;
        if (line.isEmpty()) {
            promoteEvidence();
            return;
        }
        const int n = o.slowTicks > 0 ? std::min<int>(o.slowRate, line.size()) : line.size();
        const QByteArray now = line.left(n);
        line.remove(0, n);
        rig.feed(now);
        if (line.isEmpty())
            promoteEvidence();
    }
    void promoteEvidence()
    {
        for (const QByteArray &e : pendingEvidence) {
            const QList<QByteArray> p = e.split(':');
            if (p[0] == "V") {
                o.lastVersionBoard = p[1].toInt();
                o.lastVersion = p.value(2);
            } else {
                o.handshakeHeard = true;
            }
        }
        pendingEvidence.clear();
    }
    void noteUploadMode()
    {
        if (rig.board.transparent()) {
            if (o.transparentBoard < 0 && rig.port.isOpen() && o.adapterIn)
                o.transparentBoard = o.onCable;
        } else if (o.transparentBoard == o.onCable) {
            o.transparentBoard = -1;
        }
        if (rig.board.bootloader().active()) {
            if (o.uploadBoard < 0 && rig.port.isOpen() && o.adapterIn)
                o.uploadBoard = o.onCable;
        } else if (o.uploadBoard == o.onCable) {
            o.uploadBoard = -1;
        }
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A change of the line: what was said before need not hold. Only a
    // loss of the port is the tool's to learn of (a cable moved or a board
    // restarted is not).
    void loss(bool portLost = false)
    {
        ++o.lossSerial;
        if (portLost)
            o.handshakeHeard = false;
        o.uploadBoard = -1;
        o.transparentBoard = -1;
        line.clear();
        pendingEvidence.clear();
    }

    // The world's steps.
    void moveCable(int to)
    {
        if (to == o.onCable || to < 0 || to >= int(parked.size()))
            return;
        const qint64 t = rig.board.nowUs();
        auto here = std::make_unique<simboard::Board>(std::move(rig.board));
        rig.board = std::move(*parked[to]);
        parked[to].reset();
        parked[o.onCable] = std::move(here);
        o.onCable = to;
        rig.board.setNowUs(t);
        wireBoard();
        loss();
    }
    void pullAdapter()
    {
        o.adapterIn = false;
        loss(true);
        pullAdapterOut();
        cutLine();
        QCoreApplication::processEvents();
    }
    // The adapter back in: the system lists its device again, free.
    void plugAdapter()
    {
        o.adapterIn = true;
        const QString path = rig.port.path();
        PortProbe probe;
        probe.probe = [path](const QString &p) { return p == path ? DeviceAccess::Free : DeviceAccess::Absent; };
        probe.devices = [path] { return QStringList{path}; };
        main->setPortProbe(probe);
    }
    void pullAdapterOut()
    {
        main->setPortProbe(freePortsProbe([](const QString &) { return false; }));
    }
    // "COM", the device's line, "Apri porta", as far as the windows let.
    void reopenFromCom()
    {
        FormPropComm *f = comWindow();
        if (!f && main->cmdComm()->isEnabled()) {
            QTest::mouseClick(main->cmdComm(), Qt::LeftButton);
            QCoreApplication::processEvents();
            f = comWindow();
        }
        if (!f)
            return;
        QListWidget *l = f->lstPorte();
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text().contains(rig.port.path())) {
                QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
                break;
            }
        if (f->cmdOK(0)->isEnabled() && f->cmdOK(0)->isVisible())
            QTest::mouseClick(f->cmdOK(0), Qt::LeftButton);
        QCoreApplication::processEvents();
        settle();
        if (rig.port.isOpen())
            loss(true);
    }
    // The board restarts playing `fault` ("" none), keeping its memory.
    void restartWithFault(const QString &fault)
    {
        const qint64 t = rig.board.nowUs();
        faultOf[o.onCable] = fault;
        const simboard::Memory mem = rig.board.memory(), status = rig.board.status();
        rig.board = simboard::Board(optionsOf(o.onCable, &mem, &status));
        rig.board.setNowUs(t);
        wireBoard();
        loss();
    }
    void statusMessage(bool longForm, bool ahead)
    {
        if (!rig.board.linked())
            return;
        const QByteArray before = rig.board.takeAll();
        rig.board.sendStatusMessage(longForm);
        const QByteArray msg = rig.board.takeAll();
        line = ahead ? msg + line + before : line + before + msg;
    }
    void holdArchive(int steps, bool exclusive)
    {
        if (holder)
            return;
        holder = std::make_unique<OtherProgram>(path);
        holder->exec(exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE"));
        o.holdSteps = steps;
    }
    void stepHold()
    {
        if (holder && --o.holdSteps <= 0) {
            holder->exec(QStringLiteral("COMMIT"));
            holder.reset();
        }
    }

    // The archive file as it is now (a file held by another program may not
    // be readable: then nothing is compared).
    ArchiveView archive()
    {
        ArchiveView v;
        QSqlQuery q(look);
        if (!q.exec(QStringLiteral("SELECT ID, Codice, Ident, Parametri FROM tabParam")))
            return v;
        while (q.next())
            v.params.insert(q.value(0).toLongLong(), q.value(1).toString().toLatin1() + '|'
                                                         + q.value(2).toString().toLatin1() + '|'
                                                         + q.value(3).toByteArray());
        QSqlQuery e(look);
        if (!e.exec(QStringLiteral("SELECT ID, Eventi FROM tabEventi")))
            return v;
        while (e.next())
            v.events.insert(e.value(0).toLongLong(), e.value(1).toByteArray());
        v.read = true;
        return v;
    }
};

}  // namespace testsupport::walk
