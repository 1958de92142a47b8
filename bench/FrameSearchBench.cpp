// frame-search-bench: what the reply wait's receive step (FineAttesa, where
// the frame search runs) costs on bytes that hold no frame of the board, as
// a ratio to what it costs on a clean reply. The bytes come at the line's
// pace, one chunk a step (96 bytes: 19200 baud, 50 ms), into a read waiting
// for its third block (the in-process simulated board, linked). Per case:
// the time per KB received, its ratio to the clean reply's, the longest
// step, the received bytes the steps looked at per byte (where the tool
// counts them), and for the replies with noise between them how many of the
// replies were taken. Goal: a ratio of 2 at the most, no step over 5 ms for
// 4 KB. A case that runs past --limit seconds stops there; its figures then
// cover the bytes it got through.
//
//   frame-search-bench [--limit SECONDS] [--chunk BYTES]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "BoardRig.h"
#include "params/ExchangeStates.h"
#include "params/ReadExchange.h"

using testsupport::BoardRig;

namespace {

struct Figures {
    double usPerKb = 0;
    double longestStepMs = 0;
    double lookedPerByte = -1;
    qint64 bytesDone = 0;
    int taken = 0;
    bool stopped = false;
};

// The count exists only in builds whose wait counts what it looks at.
template <class E>
long lookedOf(const E &e)
{
    if constexpr (requires { e.RxBytesLooked; })
        return e.RxBytesLooked;
    else
        return -1;
}
template <class E>
void setLooked(E &e, long v)
{
    if constexpr (requires { e.RxBytesLooked; })
        e.RxBytesLooked = v;
}

// Feeds `bytes` chunk by chunk into the waiting read restored from `base`,
// one FineAttesa a chunk. A reply taken is counted and the wait begins
// again with what came behind it.
Figures run(BoardRig &rig, const AppState &base, const QByteArray &bytes, int chunk, double limitS)
{
    Figures f;
    rig.st = base;
    const long looked0 = lookedOf(rig.st.ex);
    qint64 totalNs = 0;
    qint64 longest = 0;
    QElapsedTimer t;
    for (int at = 0; at < bytes.size(); at += chunk) {
        auto &sh = rig.st.shell;
        sh.BufferRx += bytes.mid(at, chunk);
        sh.NuoviDatiRx = true;
        sh.WaitTicks = 100;  // the wait goes on, whatever came
        t.start();
        const int r = params::FineAttesa(rig.st);
        const qint64 ns = t.nsecsElapsed();
        totalNs += ns;
        longest = std::max(longest, ns);
        f.bytesDone = std::min<qint64>(bytes.size(), at + chunk);
        if (r == 0) {
            ++f.taken;
            const QByteArray behind = rig.st.ex.RxFollowing;
            const long looked = lookedOf(rig.st.ex);
            rig.st = base;
            setLooked(rig.st.ex, looked);
            rig.st.shell.BufferRx = behind;
        }
        if (totalNs > qint64(limitS * 1e9)) {
            f.stopped = at + chunk < bytes.size();
            break;
        }
    }
    f.usPerKb = totalNs / 1e3 / (f.bytesDone / 1024.0);
    f.longestStepMs = longest / 1e6;
    const long looked = lookedOf(rig.st.ex);
    if (looked >= 0)
        f.lookedPerByte = double(looked - looked0) / double(f.bytesDone);
    return f;
}

QByteArray randomBytes(QRandomGenerator &g, int n)
{
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(g.bounded(256));
    return b;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    double limitS = 20;
    int chunk = 96;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--limit"))
            limitS = args[++i].toDouble();
        else if (args[i] == QLatin1String("--chunk"))
            chunk = std::max(1, args[++i].toInt());
    }

    BoardRig rig;
    params::cmdread_Click(rig.st);
    if (!rig.runUntil([&] { return rig.st.ex.ExchangeState == params::ExState::BlockReplyRest; }, 400)) {
        std::fprintf(stderr, "the read did not reach its third block\n");
        return 1;
    }
    const QByteArray reply = rig.board.takeAll();
    const AppState base = rig.st;

    // The clean reply, many times over for a steady figure.
    QByteArray clean;
    for (int i = 0; i < 200; ++i)
        clean += reply;
    const Figures ref = run(rig, base, clean, chunk, limitS);

    QRandomGenerator g(45);
    struct Case {
        const char *name;
        std::function<QByteArray(int)> make;
    };
    const Case cases[] = {
        {"0x16 flood", [](int n) { return QByteArray(n, char(0x16)); }},
        {"0x16 every other byte",
         [&g](int n) {
             QByteArray b = randomBytes(g, n);
             for (int i = 0; i < n; i += 2)
                 b[i] = char(0x16);
             return b;
         }},
        {"random bytes", [&g](int n) { return randomBytes(g, n); }},
        {"board header, reply",
         [&reply](int n) {
             // The linked board's own header over and over (a line echo, a
             // loop), then its reply.
             QByteArray b;
             while (b.size() < n)
                 b += reply.left(6);
             return b.left(n) + reply;
         }},
        {"replies, noise between",
         [&g, &reply](int n) {
             QByteArray b;
             while (b.size() < n)
                 b += randomBytes(g, 1 + g.bounded(24)) + reply;
             return b.left(n);
         }},
    };

    std::printf("frame search in the reply wait, %d bytes a step; clean reply (%lld bytes): %.1f us/KB, "
                "longest step %.3f ms, looked at %.1f times a byte\n",
                chunk, static_cast<long long>(reply.size()), ref.usPerKb, ref.longestStepMs, ref.lookedPerByte);
    std::printf("%-24s %6s %12s %7s %12s %8s %7s  %s\n", "case", "KB", "us/KB", "ratio", "longest ms", "looked",
                "taken", "goal");
    bool allMet = true;
    for (const Case &c : cases) {
        for (int kb : {4, 64}) {
            const QByteArray bytes = c.make(kb * 1024);
            const Figures f = run(rig, base, bytes, chunk, limitS);
            const double ratio = f.usPerKb / ref.usPerKb;
            const bool met = !f.stopped && ratio <= 2.0 && (kb != 4 || f.longestStepMs <= 5.0);
            allMet = allMet && met;
            char looked[32] = "-";
            if (f.lookedPerByte >= 0)
                std::snprintf(looked, sizeof looked, "%.1f", f.lookedPerByte);
            std::printf("%-24s %6d %12.1f %7.2f %12.3f %8s %7d  %s%s\n", c.name, kb, f.usPerKb, ratio,
                        f.longestStepMs, looked, f.taken, met ? "met" : "NOT met",
                        f.stopped ? QStringLiteral(" (stopped after %1 of %2 bytes)")
                                        .arg(f.bytesDone)
                                        .arg(bytes.size())
                                        .toLocal8Bit()
                                        .constData()
                                  : "");
        }
    }
    return allMet ? 0 : 2;
}
