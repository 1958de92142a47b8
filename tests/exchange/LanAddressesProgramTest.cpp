// The LAN and mail addresses of tab 1 through the two vector boxes and visits
// to other tabs, by mouse through the main window: while "Ethernet" is ticked
// the boxes show what the set holds, and PROGRAM writes no address nobody
// edited (or is refused with its own text, writing nothing).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QStringList>

#include "CaseNames.h"
#include "MainBoardRig.h"
#include "editor/pages/GeneralPage.h"
#include "link/Cp1252.h"

using testsupport::BoardRecords;
using testsupport::MainBoardRig;

namespace {

// PROGRAM's refusals that a choice of the vector boxes can lead to.
const QStringList kRefusals = {
    QStringLiteral("ATTENZIONE: MODEM GSM-GPRS E LAN SONO DISABILITATI!\r\nOccorre impostare almeno un vettore valido."),
    QStringLiteral("ATTENZIONE: PARAMETRI GPRS INCONGRUENTI!\r\nControllare il campo APN. "),
    QStringLiteral("ATTENZIONE: PERCORSI DI RETE INCONGRUENTI O INCOMPLETI!\r\nControllare IP, Porta remota e Porta locale."),
    QStringLiteral("ATTENZIONE: PARAMETRI GSM INCONGRUENTI!\r\nControllare Rubrica numeri GSM. "),
};
const char *const kAddressCodes[] = {"TCPH", "TCPM", "TCPG", "TCPD", "MLip", "MLto",
                                     "MLfr", "MLus", "MLpw", "GPip", "GPfw", "GPfm"};
// What the vector boxes themselves store: the interfaces, GPRS when the modem
// goes, the diagnostic transmissions the vectors left cannot carry, and the
// keep-alive periods, where the carrier in use stands for those not in use.
const QStringList kVectorCodes = {QStringLiteral("WRKm"), QStringLiteral("GPRS"), QStringLiteral("JAMM"),
                                  QStringLiteral("ALsm"), QStringLiteral("SYNT")};

BoardRecords boardRecords(const MainBoardRig &m) { return testsupport::RecordsOf(m.rig.board.memory()); }

QStringList changedCodes(const BoardRecords &before, const BoardRecords &after)
{
    QStringList out;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            out << QString::fromLatin1(it.key());
    return out;
}

// The LAN and mail boxes show the set while Ethernet is ticked.
void expectBoxesShowTheSet(const MainBoardRig &m)
{
    auto *g = m.w->generalPage();
    if (!g->chkInterfacce[1]->isChecked())
        return;
    const auto &ps = m.rig.st.par.ParamSet;
    const QByteArray lan[4] = {ps.TCPH, ps.TCPM, ps.TCPG, ps.TCPD};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g->tbLAN[size_t(i)]->text(), Cp1252::toText(lan[i])) << "tbLAN(" << i << ")";
    const QByteArray mail[3] = {ps.MLip, ps.MLto[0], ps.MLto[1]};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g->tbDNS[size_t(i + 2)]->text(), Cp1252::toText(mail[i])) << "tbDNS(" << i + 2 << ")";
    EXPECT_EQ(g->tbFrom->text(), Cp1252::toText(ps.MLfr));
    EXPECT_EQ(g->tbUserPwd[0]->text(), Cp1252::toText(ps.MLus));
    EXPECT_EQ(g->tbUserPwd[1]->text(), Cp1252::toText(ps.MLpw));
}

// A LAN-only board: "Ethernet" unticked, another tab looked at, tab 1 again
// (the box is ticked again), PROGRAM: the board keeps every address.
TEST(LanOnlyAddresses, EthernetUntickedThenATabVisitKeepsEveryAddress)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("LAN")));
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    // What the tabs correct by themselves reaches the board once, here.
    ASSERT_TRUE(m.program()) << m.label().toStdString();
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    auto *g = m.w->generalPage();
    const BoardRecords before = boardRecords(m);
    ASSERT_TRUE(g->chkInterfacce[1]->isChecked());

    MainBoardRig::click(g->chkInterfacce[1]);
    ASSERT_FALSE(g->chkInterfacce[1]->isChecked());
    m.clickTab(3);
    m.clickTab(1);
    ASSERT_EQ(m.w->tbsPROG->currentIndex(), 0);
    // The board's one vector is on again, and so are its addresses.
    EXPECT_TRUE(g->chkInterfacce[1]->isChecked());
    EXPECT_EQ(g->tbLAN[0]->text(), QStringLiteral("192.168.1.50"));
    EXPECT_EQ(g->tbLAN[1]->text(), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(g->tbLAN[2]->text(), QStringLiteral("192.168.1.254"));
    EXPECT_EQ(g->tbLAN[3]->text(), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(g->tbDNS[2]->text(), QStringLiteral("smtp.example.it"));
    EXPECT_EQ(g->tbDNS[3]->text(), QStringLiteral("centrale@example.it"));
    EXPECT_EQ(g->tbDNS[4]->text(), QStringLiteral("tecnico@example.it"));

    ASSERT_TRUE(m.program()) << m.label().toStdString();
    EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_EQ(changedCodes(before, boardRecords(m)), QStringList());
}

// One person's route: the boxes clicked in this order, another tab looked
// at after each click, then tab 1 again.
struct Route {
    std::vector<int> clicks;  // chkInterfacce index
    int visited;              // tab looked at after each click
};

std::string RouteName(const Route &r)
{
    std::string s;
    for (int c : r.clicks)
        s += c == 0 ? "Gsm," : "Eth,";
    return s + "tab" + std::to_string(r.visited);
}

class VectorRoutesProgram : public ::testing::TestWithParam<const char *> {};

// Every route of up to two clicks over the boxes a person can click: PROGRAM
// is refused with its own text and writes nothing, or it runs and the board
// changes only in what the boxes store.
TEST_P(VectorRoutesProgram, WritesOnlyWhatTheBoxesStore)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QString::fromLatin1(GetParam())));
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    // What the tabs correct by themselves reaches the board once, here.
    ASSERT_TRUE(m.program()) << m.label().toStdString();
    auto *g = m.w->generalPage();
    std::vector<int> open;
    for (int i = 0; i < 2; ++i)
        if (g->chkInterfacce[size_t(i)]->isEnabled())
            open.push_back(i);
    ASSERT_FALSE(open.empty());

    std::vector<Route> routes;
    for (int visited : {2, 3}) {
        routes.push_back({{}, visited});
        for (int a : open) {
            routes.push_back({{a}, visited});
            for (int b : open)
                routes.push_back({{a, b}, visited});
        }
    }
    for (const Route &route : routes) {
        SCOPED_TRACE(RouteName(route));
        ASSERT_TRUE(m.read()) << m.label().toStdString();
        const BoardRecords before = boardRecords(m);
        for (int box : route.clicks) {
            MainBoardRig::click(g->chkInterfacce[size_t(box)]);
            expectBoxesShowTheSet(m);
            m.clickTab(route.visited);
            m.clickTab(1);
            expectBoxesShowTheSet(m);
        }
        const std::array<bool, 2> ticks = {g->chkInterfacce[0]->isChecked(), g->chkInterfacce[1]->isChecked()};
        const int writes = m.rig.received('W');
        if (!m.program()) {
            EXPECT_TRUE(kRefusals.contains(m.label())) << m.label().toStdString();
            EXPECT_EQ(m.rig.received('W'), writes);
            EXPECT_EQ(boardRecords(m), before);
            continue;
        }
        EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
        const QStringList changed = changedCodes(before, boardRecords(m));
        for (const QString &code : changed)
            EXPECT_TRUE(kVectorCodes.contains(code)) << code.toStdString() << " written";
        for (const char *code : kAddressCodes)
            EXPECT_EQ(boardRecords(m).value(code), before.value(code)) << code;
        // A new read shows the boxes as they were programmed.
        ASSERT_TRUE(m.read()) << m.label().toStdString();
        EXPECT_EQ(g->chkInterfacce[0]->isChecked(), ticks[0]);
        EXPECT_EQ(g->chkInterfacce[1]->isChecked(), ticks[1]);
        expectBoxesShowTheSet(m);
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, VectorRoutesProgram,
                         ::testing::Values("GSM 3.0x", "GPRS 3.10", "LAN", "GPRS 4.20"), testsupport::CaseName());

}  // namespace
