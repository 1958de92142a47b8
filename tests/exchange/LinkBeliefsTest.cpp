// What a Link learns of the board (GSM-ID2 or not, the 4.20 flag that
// offers "Riavvia Periferica") is that board's until another board answers:
// the maintenance window's Link and the event viewer's read (which links
// first) learn it from the version reply and keep it through a Link that
// fails before the board answers: ten handshakes unanswered, replies that
// fail their check, the line gone right after the handshake. Another board
// that answers is believed at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardKinds.h"
#include "CaseNames.h"
#include "MaintenanceRoutes.h"
#include "maintenance/TargetEngine.h"

using testsupport::BoardKind;
using testsupport::MaintenanceRig;

namespace {

enum class Window { Maintenance, EventViewer };

enum class Route { HandshakeUnanswered, HandshakeBadCheck, CutAfterHandshake, OtherBoardAnswers };

const char *RouteName(Route r)
{
    switch (r) {
    case Route::HandshakeUnanswered: return "HandshakeUnanswered";
    case Route::HandshakeBadCheck: return "HandshakeBadCheck";
    case Route::CutAfterHandshake: return "CutAfterHandshake";
    case Route::OtherBoardAnswers: return "OtherBoardAnswers";
    }
    return "";
}

BoardKind OtherOf(BoardKind k)
{
    return k == BoardKind::Fw420 ? BoardKind::Fw310 : BoardKind::Fw420;
}

struct Beliefs {
    bool id2 = false, fw420 = false;
    bool restartOffered = false;  // the maintenance window's "Riavvia Periferica"
    bool operator==(const Beliefs &) const = default;
    std::string text() const
    {
        return "id2=" + std::to_string(id2) + " fw420=" + std::to_string(fw420)
               + " restart=" + std::to_string(restartOffered);
    }
};

struct Rig : MaintenanceRig {
    Window window = Window::Maintenance;

    bool open(Window w, BoardKind k)
    {
        window = w;
        if (!createArchive() || !testsupport::StartBoardOfKind(rig, k) || !loadMain())
            return false;
        return w == Window::Maintenance ? openMaintenance() : openEventi() != nullptr;
    }
    // The window's command that links: "Link", or the viewer's
    // "Lettura eventi della periferica" (which links first when the link
    // is down, as it is after a request the board did not answer).
    void linkAgain()
    {
        if (window == Window::Maintenance) {
            ASSERT_TRUE(command(maintenance::Cmd::Link));
            return;
        }
        const int before = testsupport::HandshakesWritten(rig.port.writes);
        for (int i = 0; i < 2 && testsupport::HandshakesWritten(rig.port.writes) == before; ++i) {
            ASSERT_TRUE(viewer && viewer->cmdread[0]->isEnabled());
            click(viewer->cmdread[0]);
            // Over when the read is offered again and the engine listens
            // (a link whose version never came leaves the viewer's idle
            // timer running).
            ASSERT_TRUE(runViewer([&] {
                return viewer->cmdread[0]->isEnabled() && !rig.st.shell.AttesaInCorso
                       && rig.st.maint.StatoTarget == maintenance::TargetState::Listening;
            }))
                << label().toStdString();
        }
        ASSERT_GT(testsupport::HandshakesWritten(rig.port.writes), before) << "the read linked";
    }
    Beliefs beliefs() const
    {
        Beliefs b;
        b.id2 = rig.st.par.PerifericaID2;
        b.fw420 = rig.st.par.AbilitaFw420;
        if (window == Window::Maintenance)
            b.restartOffered = target->cmdread(maintenance::Cmd::Restart)->isEnabled();
        return b;
    }
    Beliefs beliefsOf(BoardKind k) const
    {
        const auto &i = testsupport::InfoOf(k);
        return {i.id2, i.fw420, window == Window::Maintenance && i.fw420};
    }
};

struct Case {
    std::string name;
    Window window;
    BoardKind kind;
    Route route;
};

std::vector<Case> Cases()
{
    std::vector<Case> out;
    for (Window w : {Window::Maintenance, Window::EventViewer})
        for (BoardKind k : {BoardKind::Fw420, BoardKind::GsmId2, BoardKind::Fw310})
            for (Route r : {Route::HandshakeUnanswered, Route::HandshakeBadCheck, Route::CutAfterHandshake,
                            Route::OtherBoardAnswers})
                out.push_back({std::string(w == Window::Maintenance ? "Link_" : "EventRead_")
                                   + testsupport::InfoOf(k).name + "_" + RouteName(r),
                               w, k, r});
    return out;
}

class LinkBeliefs : public ::testing::TestWithParam<Case> {};

TEST_P(LinkBeliefs, AreTheLastAnsweringBoards)
{
    const Case &c = GetParam();
    Rig m;
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.open(c.window, c.kind));
    m.linkAgain();
    if (::testing::Test::HasFatalFailure())
        return;
    const Beliefs first = m.beliefs();
    EXPECT_TRUE(first == m.beliefsOf(c.kind)) << "learned: " << first.text();

    auto &port = m.rig.port;
    const auto heard = port.onWrite;
    bool cut = false;
    switch (c.route) {
    case Route::HandshakeUnanswered:
        port.onWrite = nullptr;
        break;
    case Route::HandshakeBadCheck:
        ASSERT_TRUE(testsupport::StartBoardOfKind(m.rig, c.kind, {QStringLiteral("--fault"), QStringLiteral("bad-handshakes")}));
        break;
    case Route::CutAfterHandshake:
        // The board hears one handshake and nothing else (the viewer's
        // request on the link it believed up goes unanswered first).
        port.onWrite = [&](const QByteArray &b) {
            if (!cut && testsupport::HandshakesWritten({b}) == 1) {
                heard(b);
                cut = true;
            }
        };
        break;
    case Route::OtherBoardAnswers:
        ASSERT_TRUE(testsupport::StartBoardOfKind(m.rig, OtherOf(c.kind),
                                                  {QStringLiteral("--code"), testsupport::kOtherCode,
                                                   QStringLiteral("--ident"), testsupport::kOtherIdent}));
        break;
    }
    m.linkAgain();
    port.onWrite = heard;
    if (::testing::Test::HasFatalFailure())
        return;
    const Beliefs after = m.beliefs();
    const Beliefs expected = c.route == Route::OtherBoardAnswers ? m.beliefsOf(OtherOf(c.kind)) : first;
    EXPECT_TRUE(after == expected) << "expected " << expected.text() << ", now " << after.text();
    EXPECT_EQ(m.rig.st.shell.LinkUp, c.route == Route::OtherBoardAnswers);
}

INSTANTIATE_TEST_SUITE_P(Routes, LinkBeliefs, ::testing::ValuesIn(Cases()), testsupport::CaseName{});

}  // namespace
