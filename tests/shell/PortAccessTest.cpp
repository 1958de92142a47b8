// A serial device the user may not open, on the real port layer and the COM
// port window's real probe: listed, and the user told why and what to do.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppState.h"
#include "ChildRun.h"
#include "TestSupport.h"
#include "controls/QxButton.h"
#include "shell/core/SerialPort.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

namespace {

constexpr char kTest[] = "PortAccess.DeviceTheUserMayNotOpenIsListedAndToldWithDialout";
constexpr char kDeviceVar[] = "GSM_TEST_DENIED_DEVICE";
constexpr uid_t kNobody = 65534;

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    QCoreApplication::processEvents();
}

// The main window on the real serial port, whose device is `denied`, opened
// as a person opens it; its COM button; the window's verdicts.
void checkDeniedDevice(const QString &denied)
{
    const int fd = ::open(QFile::encodeName(denied).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        GTEST_SKIP() << denied.toStdString() << " opens for this user: no refusal to show";
    }
    ASSERT_EQ(errno, EACCES) << denied.toStdString();

    clearSettings();
    BoxRecorder boxes;
    AppState st;
    SerialPort port;
    port.setExplicitPath(denied);  // as --port or the stored "PortPath" name it
    FormContainer main(st, &port);  // the real probe: none is handed in
    main.Form_Load();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The start stays silent: the port is closed, the lamp orange-red, no box.
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(main.lampColor(), FormContainer::LampClosed);
    EXPECT_TRUE(boxes.shown.empty());
    const QString startText = st.shell.warning();

    click(main.cmdComm());
    auto *w = main.workArea()->findChild<FormPropComm *>();
    ASSERT_NE(w, nullptr);
    int row = -1;
    for (int i = 0; i < int(w->entries().size()); ++i)
        if (w->entries()[i].path == denied)
            row = i;
    ASSERT_GE(row, 0) << "the device is not listed";
    EXPECT_EQ(w->lstPorte()->item(row)->text(), denied + QStringLiteral("  - accesso negato"));
    EXPECT_EQ(w->lstPorte()->currentRow(), row);

    // The listing says it, in a box that stays until answered.
    ASSERT_EQ(boxes.shown.size(), 1u);
    const MsgBox::Shown &box = boxes.shown[0];
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_TRUE(box.text.startsWith(denied)) << box.text.toStdString();
    for (const char *part : {": accesso negato.\n", "gruppo \"dialout\"", "usermod -a -G dialout",
                             "poi uscire e rientrare nella sessione."})
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(part))) << part << " in " << box.text.toStdString();

    // So does the window, while the device is chosen.
    EXPECT_TRUE(w->lablFailure()->isVisible());
    EXPECT_TRUE(w->lablFailure()->text().startsWith(denied + QStringLiteral(": accesso negato.")))
        << w->lablFailure()->text().toStdString();

    // "Apri porta" tries it: refused, said with the path; the window stays.
    click(w->cmdOK(0));
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(st.shell.PortaAperta[0]);
    EXPECT_FALSE(w->unloaded());
    EXPECT_EQ(st.shell.warning(), QStringLiteral("APERTURA PORTA SERIALE FALLITA!\r\n") + denied
                                      + QStringLiteral(": accesso negato."));
    EXPECT_TRUE(w->lablFailure()->text().contains(QStringLiteral("\"dialout\"")));

    // "Annulla": the status the main window had.
    click(w->cmdCancel());
    EXPECT_TRUE(w->unloaded());
    EXPECT_EQ(st.shell.warning(), startText);
    EXPECT_EQ(main.lampColor(), FormContainer::LampClosed);
    main.close();
}

// The device: a pseudo-terminal of this test, closed to everyone. Root
// passes every permission check, so as root the check runs in this program
// started again as the unprivileged "nobody".
TEST(PortAccess, DeviceTheUserMayNotOpenIsListedAndToldWithDialout)
{
    const QByteArray given = qgetenv(kDeviceVar);
    if (!given.isEmpty()) {
        checkDeniedDevice(QString::fromLocal8Bit(given));
        return;
    }
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    ASSERT_EQ(::chmod(QFile::encodeName(slave).constData(), 0), 0);
    if (::geteuid() != 0) {
        checkDeniedDevice(slave);
    } else {
        QProcessEnvironment env;
        env.insert(QString::fromLatin1(kDeviceVar), slave);
        const testsupport::ChildRun child =
            testsupport::runTestInChild(QString::fromLatin1(kTest), env, [] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                    ::_exit(97);
            });
        if (!child.started || child.exitCode == 97 || child.skipped()) {
            ::close(master);
            GTEST_SKIP() << "this test program cannot run as the unprivileged user \"nobody\", or no "
                            "device refuses that user: "
                         << child.output.right(400).toStdString();
        }
        EXPECT_TRUE(child.passed()) << child.output.toStdString();
    }
    ::close(master);
}

}  // namespace
