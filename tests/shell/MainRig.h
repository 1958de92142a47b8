#pragma once
// The program's main window with its three function windows, built as main()
// builds it, shown centred on the screen, with a temporary archive and a fake
// port; and a person's click.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include "PortProbes.h"
#include "AppState.h"
#include "FakePort.h"
#include "TempArchive.h"
#include "archive/ui/FormEventi.h"
#include "editor/FormProgGPRS.h"
#include "maintenance/ui/FormTarget.h"
#include "shell/ui/FormContainer.h"

namespace testsupport {

// The program's main window with its three functions, as main() builds it.
struct MainRig : testsupport::TempArchive {
    AppState st;
    FakePort port;
    FormContainer main{st, &port};

    MainRig()
    {
        EXPECT_TRUE(createArchive());
        st.arc.DbPathOverride = path;
        PortProbe probe = testsupport::freePortsProbe([](const QString &) { return false; });
        main.setPortProbe(probe);
        main.setFunctionFactory(FormContainer::Programmazione,
                                [](FormContainer &fc) -> QWidget * { return new FormProgGPRS(fc.state(), &fc.pump()); });
        main.setFunctionFactory(FormContainer::MemoriaEventi,
                                [](FormContainer &fc) -> QWidget * {
                                    return new archive::ui::FormEventi(fc.state(), &fc.pump());
                                });
        main.setFunctionFactory(FormContainer::TestUpLoad,
                                [](FormContainer &fc) -> QWidget * {
                                    return new maintenance::ui::FormTarget(fc.state(), &fc.pump());
                                });
        main.Form_Load();
        main.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, main.size(),
                                             QGuiApplication::primaryScreen()->availableGeometry()));
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
    }
    ~MainRig() { main.close(); }

    void click(QWidget *b)
    {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        QCoreApplication::processEvents();
    }
    template <class T>
    T *open() const
    {
        return main.workArea()->findChild<T *>();
    }
};

}  // namespace testsupport
