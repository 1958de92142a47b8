// The main of every test program: one application object (offscreen unless
// the run chose a platform), the settings store and the per-user folders in
// places of the run's own, and message boxes that nobody answers taking
// their default answer at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "shell/ui/MsgBox.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    MsgBox::setDelayOverrideForTests(0);
    return RUN_ALL_TESTS();
}
