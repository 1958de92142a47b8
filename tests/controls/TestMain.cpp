// A QApplication for the whole test program.
#include "QtTestEnvironment.h"

namespace {
const auto *g_env = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("controls_tests"));
} // namespace
