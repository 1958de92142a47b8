// PROGRAM's address save takes the addresses from the working set, never
// from what the address boxes show: on a LAN board, a LAN box and a mail box
// that the program emptied (a write of its own, not a person's edit) leave
// every address at the board as it was.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "MainBoardRig.h"
#include "editor/pages/GeneralPage.h"

using testsupport::BoardRecords;
using testsupport::MainBoardRig;

namespace {

TEST(AddressSaveFromTheSet, BoxesEmptiedByTheProgramWriteNoAddress)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("LAN")));
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    // What the tabs correct by themselves reaches the board once, here.
    ASSERT_TRUE(m.program()) << m.label().toStdString();
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    auto *g = m.w->generalPage();
    ASSERT_TRUE(g->chkInterfacce[1]->isChecked());
    ASSERT_EQ(g->tbLAN[3]->text(), QStringLiteral("192.168.1.1"));
    ASSERT_EQ(g->tbDNS[3]->text(), QStringLiteral("centrale@example.it"));
    const BoardRecords before = testsupport::RecordsOf(m.rig.board.memory());
    const int from = int(m.rig.log.size());

    g->tbLAN[3]->clear();
    g->tbDNS[3]->clear();
    ASSERT_TRUE(m.program()) << m.label().toStdString();
    EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    for (const char *code : {"TCPH", "TCPM", "TCPG", "TCPD", "MLip", "MLto"}) {
        EXPECT_FALSE(m.rig.writesReceived(from).contains(QString::fromLatin1(code))) << code << " written";
        EXPECT_EQ(testsupport::RecordsOf(m.rig.board.memory()).value(code), before.value(code)) << code;
    }
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    EXPECT_EQ(g->tbLAN[3]->text(), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(g->tbDNS[3]->text(), QStringLiteral("centrale@example.it"));
}

}  // namespace
