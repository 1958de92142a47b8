// A QApplication for the whole test program, and a private settings store.
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "QtTestEnvironment.h"
#include "TestSupport.h"
#include "shell/core/AppSettings.h"
#include "shell/ui/MsgBox.h"

namespace {
class ShellEnvironment : public QtTestEnvironment {
public:
    ShellEnvironment() : QtTestEnvironment("shell_tests") {}
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        QtTestEnvironment::SetUp();
        dir_ = new QTemporaryDir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
        // Nobody answers boxes here: they take their default answer at once.
        MsgBox::setDelayOverrideForTests(0);
    }
    void TearDown() override
    {
        delete dir_;
        QtTestEnvironment::TearDown();
    }

private:
    QTemporaryDir *dir_ = nullptr;
};
const auto *g_env = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);
} // namespace

void clearSettings()
{
    for (const char *k : {"Settings", "CommPort", "Handshaking", "Echo", "PortPath"})
        AppSettings::remove(QString::fromLatin1(k));
}
