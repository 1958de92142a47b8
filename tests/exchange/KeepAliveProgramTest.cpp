// The keep-alive periods of tab 3 on every kind of board: each control that
// is open is edited as a person does, PROGRAM, and a new read shows the
// edited value back, which is what the board holds. A control whose value
// programming would not send is closed.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <array>
#include <memory>

#include "BoardRig.h"
#include "CaseNames.h"
#include "Memory.h"
#include "controls/QxButton.h"
#include "editor/FormProgGPRS.h"
#include "editor/pages/ConnectionPage.h"
#include "params/ExchangeStates.h"
#include "shell/ui/MsgBox.h"

using testsupport::BoardRig;

namespace {

// The four SYNT elements the board keeps (one record of Len 2 before 3.10).
std::array<int, 4> BoardSynt(const simboard::Board &b)
{
    const QByteArray d = b.memory().find("SYNT")->data;
    std::array<int, 4> out{-1, -1, -1, -1};
    for (int i = 0; i < 4 && 2 * i + 1 < d.size(); ++i)
        out[size_t(i)] = uint8_t(d[2 * i]) | (uint8_t(d[2 * i + 1]) << 8);
    return out;
}

struct Board {
    const char *name;
    simboard::Profile profile;
    bool id2;
    int gprs;  // -1: as the profile has it; else the GPRS record's flag
    int lan;   // -1: as the profile has it; else WRKm's LAN bit
};

class KeepAliveProgram : public ::testing::TestWithParam<Board> {
protected:
    void SetUp() override { MsgBox::setObserverForTests([this](const MsgBox::Shown &s) { boxes << s.text; }); }
    void TearDown() override { MsgBox::setObserverForTests(nullptr); }

    bool programAndReadBack()
    {
        rig.labels.clear();
        QTest::mouseClick(w->cmdPROG, Qt::LeftButton);
        if (rig.st.ex.ExchangeState != params::ExState::WriteRequest)
            return false;
        const bool programmed = rig.runUntil(
            [&] { return rig.st.ex.ExchangeState == params::ExState::Idle && rig.st.ex.Cmd.cmdREAD && !rig.st.ex.TimerOndaEnabled; },
            6000);
        if (!programmed || !rig.labels.contains(QStringLiteral("PROGRAMMAZIONE ESEGUITA!")))
            return false;
        return rig.fullRead() && rig.st.ex.EsitoOk;
    }

    void activate()
    {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    BoardRig rig;
    std::unique_ptr<FormProgGPRS> w;
    QStringList boxes;
};

TEST_P(KeepAliveProgram, WhatTheTabShowsIsWhatTheBoardHolds)
{
    const Board &b = GetParam();
    simboard::Memory mem = simboard::profileMemory(b.profile);
    if (b.id2)
        mem.find("IDNR")->data = QByteArray(1, char(0xAA));
    if (b.gprs >= 0)
        mem.find("GPRS")->data = QByteArray(1, char(b.gprs ? 0xAA : 0x55));
    if (b.lan >= 0) {
        auto &wrkm = mem.find("WRKm")->data;
        wrkm[0] = char((uint8_t(wrkm[0]) & ~0x01) | (b.lan ? 0x01 : 0x00));
    }
    QString profile;
    for (const auto &p : simboard::profiles())
        if (p.profile == b.profile)
            profile = p.name;
    ASSERT_TRUE(rig.startWithMemory(profile, mem));
    w = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    ASSERT_TRUE(rig.fullRead() && rig.st.ex.EsitoOk);
    w->selectTab(3);
    auto *conn = static_cast<ConnectionPage *>(w->pages[2]);

    // Each open control takes a period of its own, typed or picked.
    const std::array<int, 4> typed{25, 45, 5, 12};  // minutes, minutes, hours, hours
    std::array<bool, 4> edited{};
    for (int i = 0; i < 4; ++i) {
        QLineEdit *f = conn->txtVivo[size_t(i)];
        if (!f->isEnabled() || !f->isVisible())
            continue;
        edited[size_t(i)] = true;
        activate();
        f->setFocus(Qt::MouseFocusReason);
        f->selectAll();
        QTest::keyClicks(f, QString::number(typed[size_t(i)]));
        ASSERT_TRUE(w->commitFields()) << boxes.join(" | ").toStdString();
    }
    const bool pick = conn->comboPing->isEnabled();
    const int item = conn->comboPing->currentIndex() == 12 ? 13 : 12;  // every 7 or 8 hours
    if (pick) {
        conn->comboPing->setCurrentIndex(item);
        emit conn->comboPing->activated(item);
    }
    ASSERT_TRUE(pick || edited[0] || edited[1] || edited[2]) << "no keep-alive control open";

    ASSERT_TRUE(programAndReadBack()) << rig.labels.join(" | ").toStdString();
    w->selectTab(3);
    const std::array<int, 4> held = BoardSynt(rig.board);
    for (int i = 0; i < 4; ++i) {
        if (!edited[size_t(i)])
            continue;
        SCOPED_TRACE(i);
        const int minutes = i >= 2 ? typed[size_t(i)] * 60 : typed[size_t(i)];
        EXPECT_EQ(held[size_t(i)], minutes);
        EXPECT_EQ(conn->txtVivo[size_t(i)]->text(), QString::number(typed[size_t(i)]));
    }
    if (pick) {
        // The one period the board keeps for the list is the one it shows.
        const int minutes = 60 * (item - 5);
        const size_t element = b.id2 && b.profile != simboard::Profile::Gsm30x ? 2 : 0;
        EXPECT_EQ(held[element], minutes);
        EXPECT_EQ(conn->comboPing->currentIndex(), item);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Boards, KeepAliveProgram,
    ::testing::Values(Board{"Id2Fw310GsmOnly", simboard::Profile::Gprs310, true, 0, 0},
                      Board{"Id2Fw310Gprs", simboard::Profile::Gprs310, true, 1, 0},
                      Board{"Id3Fw310GprsOn", simboard::Profile::Gprs310, false, 1, 0},
                      Board{"Id3Fw310GprsOff", simboard::Profile::Gprs310, false, 0, 0},
                      Board{"Id3Fw310LanAndGprs", simboard::Profile::Gprs310, false, 1, 1},
                      Board{"Id3Fw310LanOnly", simboard::Profile::Gprs310, false, 0, 1},
                      Board{"Before310", simboard::Profile::Gsm30x, false, -1, -1},
                      Board{"LanBoard", simboard::Profile::Lan, false, -1, -1}),
    testsupport::CaseName());

}  // namespace
