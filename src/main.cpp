/*
 * Starts the desktop tool: it prepares Qt, reads the command line, chooses between a real serial
 * port and the simulated board, then opens the main window and runs the event loop. The
 * application state, port, beeper and simulator process are locals of main, and the window and its
 * function windows work on them by reference or pointer. The path and the archive name are
 * therefore settled before the window is built, and the port and the simulator are shut down only
 * after the loop has ended.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "AppState.h"
#include "DemoBoard.h"
#include "Launcher.h"
#include "archive/ArchiveSchema.h"
#include "shell/core/AppSettings.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/AppLook.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/QtBeeper.h"
#include "editor/FormProgGPRS.h"
#include "maintenance/ui/FormTarget.h"
#include "archive/ui/FormEventi.h"

namespace {

// The program's icon: a board with its antenna, drawn rather than shipped.
QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing uses a 64 by 64 grid at every size: at 16 pixels the factor is 0.25, so the
        // 52-unit board comes out 13 pixels wide. Drawing each size anew avoids shrinking one
        // bitmap.
        p.scale(size / 64.0, size / 64.0);
        p.setPen(QPen(QColor(40, 62, 90), 3));
        p.setBrush(QColor(70, 130, 180));
        p.drawRoundedRect(QRectF(6, 22, 52, 36), 6, 6);
        p.drawLine(QPointF(46, 22), QPointF(46, 6));
        p.setBrush(QColor(0, 238, 0));
        p.setPen(QPen(QColor(40, 62, 90), 2));
        p.drawEllipse(QRectF(14, 33, 12, 12));
        p.setPen(QPen(QColor(255, 255, 255), 3));
        p.drawLine(QPointF(32, 36), QPointF(50, 36));
        p.drawLine(QPointF(32, 44), QPointF(46, 44));
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before programIcon, since a QPixmap needs a running GUI application object.
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppSettings::programTitle().trimmed());
    QApplication::setWindowIcon(programIcon());
    look::Install(app);

    QCommandLineParser cli;
    cli.setApplicationDescription(AppSettings::programTitle().trimmed());
    cli.addHelpOption();
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Percorso del dispositivo seriale."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Collega la periferica simulata."));
    const QCommandLineOption simOpt(QStringLiteral("sim"), QStringLiteral("Programma della periferica simulata."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption simArgOpt(QStringLiteral("sim-arg"),
                                       QStringLiteral("Argomento passato alla periferica simulata."),
                                       QStringLiteral("ARG"));
    cli.addOptions({portOpt, demoOpt, simOpt, simArgOpt});
    // Ends the program itself on --help, an unknown option or a missing value, so in those cases
    // no state, port or simulator has been created yet.
    cli.process(app);

    auto st = std::make_unique<AppState>();
    SerialPort port;
    QtBeeper beeper;
    // Beeps does nothing while this pointer is null. The link does not own the beeper, which has
    // to live as long as the link may ring it.
    st->link.beeper = &beeper;

    if (cli.isSet(portOpt))
        port.setExplicitPath(cli.value(portOpt));

    // With no port configured the tool talks to the simulated board.
    const bool configured = cli.isSet(portOpt) || !AppSettings::read(QStringLiteral("CommPort")).isEmpty()
                            || !AppSettings::read(QStringLiteral("PortPath")).isEmpty();
    simlauncher::BoardProcess sim;
    // --demo prevails over --port and over stored settings: the path set above is replaced once
    // the simulated board is attached, and stays if attaching fails. --sim and --sim-arg alone do
    // not select the demo; they are read only inside this branch.
    const bool demo = cli.isSet(demoOpt) || !configured;
    if (demo) {
        QString program = cli.value(simOpt);
        // The default is looked up from the executable's folder and not from the current one: a
        // program in /x/bin finds /x/sim/periph-sim.
        if (program.isEmpty())
            program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../sim/periph-sim"));
        // The load step moves the working folder: a restart from the COM window needs the whole path.
        program = QFileInfo(program).absoluteFilePath();
        // Said on screen, and its sets kept out of the real archive, whether
        // or not the board starts: the COM window can start it again.
        if (simlauncher::attachDemoBoard(st->shell, sim, program, cli.values(simArgOpt)))
            port.setExplicitPath(st->shell.SimulatedBoardPath);
        else
            qWarning("periph-sim non avviato: %s", qPrintable(st->shell.SimulatedBoardFailure));
        st->arc.DbFileName = QString::fromLatin1(ArchiveSchema::kSimFileName);
    }

    // Declared after the state, port, beeper and simulator, so it is destroyed before them and its
    // references stay valid to the end.
    FormContainer w(*st, &port);
    // The function windows; a main button stays disabled until its window exists.
    w.setFunctionFactory(FormContainer::Programmazione, [&st](FormContainer &fc) -> QWidget * {
        return new FormProgGPRS(*st, &fc.pump());
    });
    // Like the other two factories, this one captures st by reference, that is the local
    // unique_ptr, so it may run only while main has not returned.
    w.setFunctionFactory(FormContainer::MemoriaEventi, [&st](FormContainer &fc) -> QWidget * {
        return new archive::ui::FormEventi(*st, &fc.pump());
    });
    w.setFunctionFactory(FormContainer::TestUpLoad, [&st](FormContainer &fc) -> QWidget * {
        return new maintenance::ui::FormTarget(*st, &fc.pump());
    });
    w.Form_Load();
    // Centres the window in the part of the primary screen left free by panels, before show() so
    // that it need not move once visible.
    w.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, w.size(),
                                      app.primaryScreen()->availableGeometry()));
    w.show();
    // bench/idle-cost.sh times the start up to this line.
    if (qEnvironmentVariableIsSet("GSM_REPORT_SHOWN"))
        QTimer::singleShot(0, [] { std::puts("finestra mostrata"); std::fflush(stdout); });

    // The result is kept so that the clean-up below runs before main returns it.
    const int rc = app.exec();
    // The port is closed first, so the tool lets go of the device before the simulated board
    // behind it is stopped. The stop call is made with or without a demo.
    port.close();
    sim.stop(1000);
    return rc;
}
