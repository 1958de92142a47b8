// The launcher's refusals: no program, or a program that names no port.
#include <gtest/gtest.h>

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

}  // namespace
