// The launcher's refusals: no program, or a program that names no port.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "Launcher.h"

namespace {

using Failure = simlauncher::BoardProcess::Failure;

struct LaunchCase {
    const char *name;
    const char *program;
    Failure failure;
};

class LaunchFailure : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchFailure, IsReportedAndLeavesNoPath)
{
    simlauncher::BoardProcess sim;
    EXPECT_FALSE(sim.start(QString::fromLatin1(GetParam().program), {}, 2000));
    EXPECT_EQ(sim.failure(), GetParam().failure);
    EXPECT_TRUE(sim.ptyPath().isEmpty());
    EXPECT_TRUE(sim.stop(1000));
}

INSTANTIATE_TEST_SUITE_P(Programs, LaunchFailure,
                         ::testing::Values(LaunchCase{"Missing", "/nonexistent/periph-sim", Failure::NotFound},
                                           LaunchCase{"Empty", "", Failure::NotFound},
                                           // Ends at once without a line on standard output.
                                           LaunchCase{"SaysNothing", "/bin/true", Failure::NoPath}),
                         [](const ::testing::TestParamInfo<LaunchCase> &i) { return std::string(i.param.name); });

// A program that prints a line naming no terminal (a text, or a character
// device that is no line, such as "/dev/null") and serves on until its
// standard input closes, as the board does: refused, and within about the
// half second its error line is given, not the whole start time.
struct ServesOnCase {
    const char *name;
    const char *line;
};

class PrintsALineAndServesOn : public ::testing::TestWithParam<ServesOnCase> {};

TEST_P(PrintsALineAndServesOn, IsRefusedWithinItsErrorLineTime)
{
    constexpr int kStartMs = 5000;
    simlauncher::BoardProcess sim;
    QElapsedTimer t;
    t.start();
    const QString script = QStringLiteral("echo '%1'; exec cat >/dev/null").arg(QString::fromLatin1(GetParam().line));
    EXPECT_FALSE(sim.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, kStartMs));
    EXPECT_LT(t.elapsed(), 2000) << "waited for the whole start time";
    EXPECT_EQ(sim.failure(), Failure::NoPath);
    EXPECT_TRUE(sim.ptyPath().isEmpty());
    EXPECT_TRUE(sim.stop(1000));
}

INSTANTIATE_TEST_SUITE_P(Lines, PrintsALineAndServesOn,
                         ::testing::Values(ServesOnCase{"AText", "hello"}, ServesOnCase{"DevNull", "/dev/null"},
                                           ServesOnCase{"DevZero", "/dev/zero"}),
                         [](const ::testing::TestParamInfo<ServesOnCase> &i) { return std::string(i.param.name); });

}  // namespace
