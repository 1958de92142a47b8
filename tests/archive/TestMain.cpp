// The SQL driver plugin is loaded only with an application object: one for
// the whole test program.
#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            app_ = new QCoreApplication(argc_, argv_);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[14] = "archive_tests";
    char *argv_[2] = {name_, nullptr};
    QCoreApplication *app_ = nullptr;
};

::testing::Environment *const kQtEnv = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace
