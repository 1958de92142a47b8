// A board read into the window and programmed from it with nothing edited:
// the run ends well, and what the tabs' refresh leaves marked is all that is
// written (never the LAN or mail addresses of a board whose Ethernet is off).
#include <gtest/gtest.h>

#include <memory>

#include "BoardRig.h"
#include "editor/FormProgGPRS.h"
#include "params/ExchangeStates.h"

using testsupport::BoardRig;

TEST(WindowProgram, ReadThenProgramFromTheWindowEndsWell)
{
    for (const char *profile : {"GSM 3.0x", "GPRS 3.10", "LAN"}) {
        SCOPED_TRACE(profile);
        BoardRig rig;
        ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QString::fromLatin1(profile)}));
        auto w = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(rig.fullRead());
        const bool lan = rig.st.par.ParamSet.WRKmLan;
        const int mark = rig.boardLog().size();
        rig.labels.clear();
        w->cmdPROG_Click();
        ASSERT_EQ(rig.st.ex.ExchangeState, params::ExState::WriteRequest);
        ASSERT_TRUE(rig.runUntil(
            [&] {
                return rig.st.ex.ExchangeState == params::ExState::Idle && rig.st.ex.Cmd.cmdREAD
                       && !rig.st.ex.TimerOndaEnabled;
            },
            6000));
        EXPECT_TRUE(rig.labels.contains(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << rig.labels.join(" | ").toStdString();
        const QStringList written = rig.writesReceived(mark);
        if (!lan) {
            for (const char *code : {"MLip", "MLto", "TCPH", "TCPM", "TCPG", "TCPD"})
                EXPECT_FALSE(written.contains(QString::fromLatin1(code))) << code;
        }
    }
}
