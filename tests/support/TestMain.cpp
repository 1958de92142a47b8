// The main of every test program: one application object, the settings
// store and the per-user folders in places of the run's own. Programs with
// windows get a QApplication (offscreen unless the run chose a platform) and
// message boxes that, with nobody to answer them, take their default answer
// at once; the others a QCoreApplication, which starts far quicker.
#include <gtest/gtest.h>

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef TEST_WITH_WIDGETS
#include <QApplication>
#include "shell/ui/MsgBox.h"
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifdef TEST_WITH_WIDGETS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QStandardPaths::setTestModeEnabled(true);
    TestApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
#ifdef TEST_WITH_WIDGETS
    MsgBox::setDelayOverrideForTests(0);
#endif
    return RUN_ALL_TESTS();
}
