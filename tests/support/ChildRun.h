#pragma once
// Runs one test of this test program again in a child process, with its own
// environment (a locale, a path) and, where asked, a step run in the child
// before the program starts (dropping to another user): what the process
// reads once at start, or what a test may not change in itself, is tried
// there.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>

namespace testsupport {

struct ChildRun {
    bool started = false;  // false: the program could not be run (as the user asked for)
    bool finished = false;
    int exitCode = -1;
    QByteArray output;  // standard output and error together

    bool passed() const { return finished && exitCode == 0 && output.contains("[  PASSED  ] 1 test"); }
    bool skipped() const { return output.contains("[  SKIPPED ]"); }
};

// `test` is the full name ("Suite.Name"); `env` holds the variables to add
// or change; `inChild` runs in the child between fork and exec.
inline ChildRun runTestInChild(const QString &test, const QProcessEnvironment &env,
                               std::function<void()> inChild = {})
{
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    // The child lays out its own screen: this program's screen file lives in
    // a folder of this process, which the child may not be allowed to read.
    if (all.value(QStringLiteral("QT_QPA_PLATFORM")).startsWith(QLatin1String("offscreen")))
        all.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString &k : env.keys())
        all.insert(k, env.value(k));
    QProcess child;
    child.setProcessEnvironment(all);
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (inChild)
        child.setChildProcessModifier(inChild);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    ChildRun r;
    r.finished = child.waitForFinished(60000);
    r.started = child.error() != QProcess::FailedToStart;
    r.output = child.readAll();
    r.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return r;
}

}  // namespace testsupport
