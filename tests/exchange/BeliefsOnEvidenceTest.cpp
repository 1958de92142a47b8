// What the parameter window believes of the board (GSM-ID2 or not, the
// 4.20 and 4.28 flags and what they drive: the GPRS time's limit, the
// "always connected" choice of tab 3, "Riavvia Periferica", PROGRAM's
// refusal; the code, address and Ident) changes only when a board answers.
// A board read, then READ again over a line that fails in each way a bench
// meets: the window keeps the beliefs of the board whose set it shows, and
// PROGRAM on that board writes only what that board takes. Another board
// that answers the whole read is believed at once.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "BoardKinds.h"
#include "MainBoardRig.h"
#include "Memory.h"
#include "archive/ParamArchiving.h"
#include "editor/pages/ConnectionPage.h"

using testsupport::BoardRecords;
using testsupport::MainBoardRig;

namespace {

using Kind = testsupport::BoardKind;

const testsupport::BoardKindInfo &Info(Kind k)
{
    return testsupport::InfoOf(k);
}

// The board the cable goes to when it moves: one the window believes otherwise.
Kind OtherOf(Kind k)
{
    return k == Kind::Fw428 || k == Kind::Fw420 ? Kind::Fw310 : Kind::Fw428;
}

enum class Route {
    HandshakeUnanswered,      // the cable loose: ten handshakes unanswered
    HandshakeBadCheck,        // ten handshake replies that fail their check
    HandshakeEchoed,          // the handshake comes back byte for byte
    CutAfterHandshake,        // the board answers the handshake, then the line goes
    OtherBoardHandshakeOnly,  // the cable on another board, which answers the handshake only
    OtherBoardAnswers,        // the cable on another board, which answers the whole read
};

const char *RouteName(Route r)
{
    switch (r) {
    case Route::HandshakeUnanswered: return "HandshakeUnanswered";
    case Route::HandshakeBadCheck: return "HandshakeBadCheck";
    case Route::HandshakeEchoed: return "HandshakeEchoed";
    case Route::CutAfterHandshake: return "CutAfterHandshake";
    case Route::OtherBoardHandshakeOnly: return "OtherBoardHandshakeOnly";
    case Route::OtherBoardAnswers: return "OtherBoardAnswers";
    }
    return "";
}

const QString kOtherCode = QStringLiteral("004242");
const QString kOtherIdent = QStringLiteral("0BADCAFE");

bool StartBoard(MainBoardRig &m, Kind k, const QStringList &extra = {})
{
    return testsupport::StartBoardOfKind(m.rig, k, extra);
}

bool OtherBoard(MainBoardRig &m, Kind k)
{
    return StartBoard(m, k, {QStringLiteral("--code"), kOtherCode, QStringLiteral("--ident"), kOtherIdent});
}

ConnectionPage *Connection(MainBoardRig &m)
{
    return static_cast<ConnectionPage *>(m.w->pages[2]);
}

// What the window shows and holds of the board.
struct Beliefs {
    bool id2 = false, fw420 = false, fw428 = false;
    bool restartOffered = false;  // "Riavvia Periferica"
    bool alwaysOffered = false;   // tab 3's "always connected" choice
    QString timeTip;              // the GPRS connection time's range
    QString code, ident;          // tab 1
    uint32_t readCode = 0;        // what the requests are addressed with
    uint8_t readAddr = 0;
    std::array<uint8_t, 4> identBytes{};

    bool operator==(const Beliefs &) const = default;
    std::string text() const
    {
        return QStringLiteral("id2=%1 fw420=%2 fw428=%3 restart=%4 always=%5 tip='%6' code=%7 ident=%8 "
                              "readCode=%9 addr=%10 identBytes=%11")
            .arg(id2).arg(fw420).arg(fw428).arg(restartOffered).arg(alwaysOffered).arg(timeTip, code, ident)
            .arg(readCode).arg(readAddr)
            .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(identBytes.data()), 4).toHex()))
            .toStdString();
    }
};

Beliefs BeliefsOf(MainBoardRig &m)
{
    Beliefs b;
    const ParamState &par = m.rig.st.par;
    b.id2 = par.PerifericaID2;
    b.fw420 = par.AbilitaFw420;
    b.fw428 = par.AbilitaFw428;
    b.restartOffered = m.w->cmdBOOT->isEnabled();
    m.clickTab(3);
    ConnectionPage *page = Connection(m);
    b.alwaysOffered = page->opbLISTEN[2]->isVisibleTo(page);
    b.timeTip = page->tbMAXCONN[1]->toolTip();
    m.clickTab(1);
    b.code = m.w->tbMyCode->text();
    b.ident = m.w->tbOmissis->text();
    b.readCode = par.ParamSetRead.PeriphCode;
    b.readAddr = par.ParamSetRead.PeriphAddr;
    b.identBytes = par.ParamSet.IdentBytes;
    return b;
}

// The beliefs of kind k, as far as the kind alone decides them.
void ExpectBeliefsOfKind(const Beliefs &b, Kind k, const char *when)
{
    const testsupport::BoardKindInfo &i = Info(k);
    EXPECT_EQ(b.id2, i.id2) << when << ": " << b.text();
    EXPECT_EQ(b.fw420, i.fw420) << when << ": " << b.text();
    EXPECT_EQ(b.fw428, i.fw428) << when << ": " << b.text();
    EXPECT_EQ(b.restartOffered, i.fw420) << when << ": " << b.text();
    EXPECT_EQ(b.alwaysOffered, i.fw428) << when << ": " << b.text();
    EXPECT_EQ(b.timeTip, i.fw428 ? QStringLiteral("180..32767 secondi [tipico: 180]")
                                 : QStringLiteral("180..65000 secondi [tipico: 180]"))
        << when;
}

// READ to its end; the archive question, when asked, answered "No".
bool ReadToEnd(MainBoardRig &m)
{
    MainBoardRig::click(m.w->cmdREAD);
    if (!m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 3000))
        return false;
    if (m.rig.st.arc.Panel.WarnQuestion == archive::kWarnSaveRead)
        MainBoardRig::click(m.w->cmdResponse[2]);
    return m.rig.st.ex.EsitoOk;
}

// READ over the line of `route`, to its end; the line is the board's again after.
void ReadOver(MainBoardRig &m, Kind k, Route route)
{
    auto &port = m.rig.port;
    const auto heard = port.onWrite;
    QByteArray echo;
    int sent = 0;
    switch (route) {
    case Route::HandshakeUnanswered:
        port.onWrite = nullptr;
        break;
    case Route::HandshakeBadCheck:
        ASSERT_TRUE(StartBoard(m, k, {QStringLiteral("--fault"), QStringLiteral("bad-handshakes=10")}));
        break;
    case Route::HandshakeEchoed:
        port.onWrite = [&](const QByteArray &b) { echo += b; };
        break;
    case Route::CutAfterHandshake:
        port.onWrite = [&](const QByteArray &b) {
            if (sent++ == 0)
                heard(b);
        };
        break;
    case Route::OtherBoardHandshakeOnly:
        ASSERT_TRUE(OtherBoard(m, OtherOf(k)));
        port.onWrite = [&](const QByteArray &b) {
            if (sent++ == 0)
                heard(b);
        };
        break;
    case Route::OtherBoardAnswers:
        ASSERT_TRUE(OtherBoard(m, OtherOf(k)));
        break;
    }
    MainBoardRig::click(m.w->cmdREAD);
    bool ended = false;
    for (int i = 0; i < 3000 && !ended; ++i) {
        if (!echo.isEmpty())
            m.rig.feed(std::exchange(echo, {}));
        m.rig.tick();
        ended = m.rig.idle() && m.w->cmdREAD->isEnabled();
    }
    port.onWrite = heard;
    ASSERT_TRUE(ended) << m.label().toStdString();
    if (m.rig.st.arc.Panel.WarnQuestion == archive::kWarnSaveRead)
        MainBoardRig::click(m.w->cmdResponse[2]);
    // The read ended as the route has it end.
    const char *told = route == Route::OtherBoardAnswers ? "LETTURA ESEGUITA."
                       : route == Route::HandshakeEchoed ? "LA PERIFERICA PASSA LA LINEA AL SUO MODEM"
                       : route == Route::CutAfterHandshake || route == Route::OtherBoardHandshakeOnly
                           ? "LETTURA FALLITA!"
                           : "COLLEGAMENTO FALLITO!";
    EXPECT_TRUE(m.label().startsWith(QString::fromLatin1(told))) << m.label().toStdString();
}

// The GPRS connection time of tab 3 typed over and left with Tab.
void TypeGprsTime(MainBoardRig &m, const QString &text)
{
    m.clickTab(3);
    QLineEdit *f = Connection(m)->tbMAXCONN[1];
    ASSERT_TRUE(f->isEnabled());
    MainBoardRig::click(f);
    QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f, text);
    QTest::keyClick(f, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

int U16At(const QByteArray &d, int i)
{
    return int(uint8_t(d[2 * i])) | (int(uint8_t(d[2 * i + 1])) << 8);
}

struct Case {
    std::string name;
    Kind kind;
    Route route;
};

std::vector<Case> Cases()
{
    std::vector<Case> out;
    for (Kind k : {Kind::Fw428, Kind::Fw420, Kind::GsmId2, Kind::Fw310})
        for (Route r : {Route::HandshakeUnanswered, Route::HandshakeBadCheck, Route::HandshakeEchoed,
                        Route::CutAfterHandshake, Route::OtherBoardHandshakeOnly, Route::OtherBoardAnswers})
            out.push_back({std::string(Info(k).name) + "_" + RouteName(r), k, r});
    return out;
}

class BeliefsOnEvidence : public ::testing::TestWithParam<Case> {};

TEST_P(BeliefsOnEvidence, AreThoseOfTheBoardShownAndProgramWritesWhatItTakes)
{
    const Case &c = GetParam();
    MainBoardRig m;
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.createArchive() && StartBoard(m, c.kind) && m.loadMain() && m.openProgrammazione());
    ASSERT_TRUE(ReadToEnd(m)) << m.label().toStdString();
    const Beliefs first = BeliefsOf(m);
    ExpectBeliefsOfKind(first, c.kind, "after the first read");

    ReadOver(m, c.kind, c.route);
    if (::testing::Test::HasFatalFailure())
        return;
    const Beliefs after = BeliefsOf(m);
    const bool moved = c.route == Route::OtherBoardAnswers;
    const Kind shown = moved ? OtherOf(c.kind) : c.kind;
    ExpectBeliefsOfKind(after, shown, "after the READ");
    if (moved) {
        EXPECT_EQ(after.code, kOtherCode);
        EXPECT_EQ(after.ident, kOtherIdent);
    } else {
        Beliefs expected = first;
        if (c.route == Route::OtherBoardHandshakeOnly) {
            // The handshake named the board on the line (tab 1 shows it
            // over the set read, an ID2 set by its ID2 code); its version
            // never came, so nothing else of it is known.
            simboard::ProfileInfo other;
            ASSERT_TRUE(simboard::profileByName(QString::fromLatin1(Info(OtherOf(c.kind)).profile), other));
            if (!Info(c.kind).id2)
                expected.code = kOtherCode;
            expected.ident = kOtherIdent;
            expected.readCode = kOtherCode.toUInt();
            expected.readAddr = other.address;
            expected.identBytes = {0x0B, 0xAD, 0xCA, 0xFE};
        }
        EXPECT_TRUE(after == expected) << "expected " << expected.text() << "\nnow " << after.text();
    }

    // PROGRAM, with the GPRS connection time raised past the 4.28 limit.
    const testsupport::BoardKindInfo &board = Info(shown);
    const BoardRecords before = testsupport::RecordsOf(m.rig.board.memory());
    const int mark = m.rig.boardLog().size();
    // The echo is the board's modem: the first command after it is refused
    // once with the reset's words and writes nothing; the repeat goes to the
    // board (the cable put right).
    if (c.route == Route::HandshakeEchoed) {
        MainBoardRig::click(m.w->cmdPROG);
        ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 6000));
        EXPECT_TRUE(m.label().contains(QStringLiteral("PREMERE IL PULSANTE DI RESET"))) << m.label().toStdString();
        EXPECT_EQ(m.rig.writesReceived(mark), QStringList{});
    }
    if (board.id2) {
        MainBoardRig::click(m.w->cmdPROG);
        EXPECT_TRUE(m.label().startsWith(QStringLiteral("PERIFERICA DI TIPO GSM-ID2"))) << m.label().toStdString();
        EXPECT_EQ(m.rig.writesReceived(mark), QStringList{});
        return;
    }
    const int dtto = m.rig.st.par.ParamSet.DTTO[1];
    const int boardDtto = U16At(m.rig.board.memory().find("DTTO")->data, 1);
    TypeGprsTime(m, QStringLiteral("40000"));
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(m.rig.st.par.ParamSet.DTTO[1], board.fw428 ? dtto : 40000) << "taken only where the board holds it";
    MainBoardRig::click(m.w->cmdPROG);
    ASSERT_TRUE(m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 6000));
    const BoardRecords now = testsupport::RecordsOf(m.rig.board.memory());
    if (c.route == Route::OtherBoardHandshakeOnly) {
        EXPECT_TRUE(m.label().startsWith(QStringLiteral("LA PERIFERICA COLLEGATA NON È QUELLA LETTA!")))
            << m.label().toStdString();
        EXPECT_EQ(m.rig.writesReceived(mark), QStringList{});
        return;
    }
    EXPECT_TRUE(m.label().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << m.label().toStdString();
    QStringList changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (before.value(it.key()) != it.value())
            changed << QString::fromLatin1(it.key());
    EXPECT_EQ(changed, board.fw428 ? QStringList{} : QStringList{QStringLiteral("DTTO")});
    const int held = U16At(m.rig.board.memory().find("DTTO")->data, 1);
    EXPECT_EQ(held, board.fw428 ? boardDtto : 40000);
    EXPECT_LE(held, board.fw428 ? 32767 : 65000) << "a value this board takes";
}

INSTANTIATE_TEST_SUITE_P(Routes, BeliefsOnEvidence, ::testing::ValuesIn(Cases()), testsupport::CaseName{});

}  // namespace
