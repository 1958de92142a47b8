// The main of every test program: one application object, the settings
// store, the per-user folders and the device lock folder in places of the
// run's own. Programs with
// windows get a QApplication (offscreen unless the run chose a platform) and
// message boxes that, with nobody to answer them, take their default answer
// at once; the others a QCoreApplication, which starts far quicker.
// Windows are measured as a person sees them: the program's font, look and
// language, on a 1024x768 laptop screen less a 40 px taskbar (the smallest
// free area the windows must fit; the window fit tests try the others).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef TEST_WITH_WIDGETS
#include <QApplication>
#include <QFile>
#include "ScreenArea.h"
#include "shell/core/DeviceHold.h"
#include "shell/ui/AppLook.h"
#include "shell/ui/MsgBox.h"
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// A table whose row gtest can only print as its bytes ("4-byte object
// <...>"): a failing row would not say which case it is.
class RowsPrintAsBytes : public ::testing::Test {
public:
    RowsPrintAsBytes(std::string suite, std::string example) : suite_(std::move(suite)), example_(std::move(example)) {}
    void TestBody() override
    {
        ADD_FAILURE() << "the rows of " << suite_ << " print as bytes, not as their case (" << example_
                      << "): give the row type a `name` member, or a PrintTo beside it";
    }

private:
    std::string suite_, example_;
};

// Every table of the program prints its case: one failing test per table that does not.
void checkTablesPrintTheirCases()
{
    const ::testing::UnitTest &u = *::testing::UnitTest::GetInstance();
    std::map<std::string, std::string> bytes;  // suite -> one of its rows
    for (int i = 0; i < u.total_test_suite_count(); ++i) {
        const ::testing::TestSuite *s = u.GetTestSuite(i);
        for (int j = 0; j < s->total_test_count(); ++j) {
            const ::testing::TestInfo *t = s->GetTestInfo(j);
            if (t->value_param() && std::string(t->value_param()).find("-byte object <") != std::string::npos)
                bytes.emplace(s->name(), std::string(t->name()) + " = " + t->value_param());
        }
    }
    for (const auto &entry : bytes) {
        const std::string suite = entry.first;
        const std::string example = entry.second;
        std::string name = suite;
        for (char &c : name)
            if (c == '/')
                c = '_';
        ::testing::RegisterTest("TablesPrintTheirCases", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [suite, example]() -> RowsPrintAsBytes * { return new RowsPrintAsBytes(suite, example); });
    }
}

}  // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    checkTablesPrintTheirCases();
#ifdef TEST_WITH_WIDGETS
    QTemporaryDir screens;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        // One screen of a common field laptop.
        const QString config = screens.filePath(QStringLiteral("screen-1024x768.json"));
        QFile f(config);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1024, "height": 768,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1.0}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
#endif
    QStandardPaths::setTestModeEnabled(true);
    TestApplication app(argc, argv);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
#ifdef TEST_WITH_WIDGETS
    MsgBox::setDelayOverrideForTests(0);
    // The busy check reads lock files in a folder of this run's own: a lock
    // another test program leaves in the machine's folder never names a
    // device of this one. A test that must read the real folder says so.
    QTemporaryDir locks;
    setDeviceLockFolders({locks.path()});
    look::Install(app);
    if (platform.isEmpty() || platform == "offscreen")
        testsupport::ScreenArea::set(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 728));
#endif
    return RUN_ALL_TESTS();
}
