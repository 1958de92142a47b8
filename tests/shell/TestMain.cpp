// A QApplication for the whole test program, and a private settings store.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "shell/core/AppSettings.h"
#include "shell/ui/MsgBox.h"

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        static int argc = 1;
        static char name[] = "shell_tests";
        static char *argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        dir_ = new QTemporaryDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
        // Nobody answers boxes here: they take their default answer at once.
        MsgBox::setDelayOverrideForTests(0);
    }
    void TearDown() override
    {
        delete dir_;
        delete app_;
    }

private:
    QApplication *app_ = nullptr;
    QTemporaryDir *dir_ = nullptr;
};
const auto *g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace

void clearSettings()
{
    for (const char *k : {"Settings", "CommPort", "Handshaking", "Echo", "PortPath"})
        AppSettings::remove(QString::fromLatin1(k));
}
