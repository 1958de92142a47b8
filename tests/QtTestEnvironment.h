#pragma once
// One QApplication for a whole test program, offscreen unless the run chose
// a platform. A program registers one with AddGlobalTestEnvironment; one
// that needs more set-up around the application derives from it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>

class QtTestEnvironment : public ::testing::Environment {
public:
    explicit QtTestEnvironment(const char *programName) : name_(programName) {}

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps argc and argv: they live as long as this object.
        argv_[0] = name_.data();
        app_ = new QApplication(argc_, argv_);
    }
    void TearDown() override
    {
        delete app_;
        app_ = nullptr;
    }

private:
    QByteArray name_;
    int argc_ = 1;
    char *argv_[2] = {nullptr, nullptr};
    QApplication *app_ = nullptr;
};
