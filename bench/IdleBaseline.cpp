// idle-baseline: the floor of what an idle window with a 50 ms tick costs.
// A bare window of the tool's size and a precise 50 ms timer that does
// nothing; bench/idle-cost.sh compares the tool's idle cost with it.
// Prints "finestra mostrata" once the window is shown, as the tool does.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.resize(736, 456);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(50);
    QObject::connect(&tick, &QTimer::timeout, [] {});
    w.show();
    QTimer::singleShot(0, [] {
        std::puts("finestra mostrata");
        std::fflush(stdout);
    });
    return app.exec();
}
