// What may acknowledge a write: only the acknowledgement letters from the
// board the write went to commit the entry; anything else is a wrong reply
// (the entry is sent again when the wait runs out).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BoardRig.h"
#include "BoardLink.h"
#include "params/ExchangeStates.h"
#include "params/ParamTable.h"

using testsupport::BoardRig;
namespace ExState = params::ExState;

namespace {

bool fullRead(BoardRig &rig)
{
    params::cmdread_Click(rig.st);
    return rig.runUntil([&] { return rig.idle(); }, 400) && rig.st.ex.EsitoOk;
}

bool awaitingAck(const BoardRig &rig)
{
    return rig.st.ex.ExchangeState >= ExState::WriteAck && rig.st.ex.ExchangeState <= ExState::WriteLast;
}

// A frame of the board's own with any code in its header.
QByteArray frameFromCode(const BoardRig &rig, uint32_t code, char letter, const QByteArray &body)
{
    QByteArray plain;
    plain.append(char(simboard::kSync));
    plain.append(char(rig.board.address()));
    for (int i = 0; i < 4; ++i)
        plain.append(char((code >> (8 * i)) & 0xFF));
    plain.append(letter);
    plain.append(body);
    simboard::appendCrc(plain);
    return simboard::boardScramble(plain, 0x2345678u, rig.board.keys());
}

// The 19-byte plain handshake a board sends when it has restarted.
QByteArray plainHandshake(const BoardRig &rig)
{
    QByteArray h;
    h.append(char(simboard::kSync));
    h.append(char(rig.board.address()));
    for (int i = 0; i < 4; ++i)
        h.append(char((rig.board.code() >> (8 * i)) & 0xFF));
    h.append('@');
    h.append(QByteArray::fromHex("11223344"));
    const uint32_t id = rig.board.identValue();
    for (int i = 0; i < 4; ++i)
        h.append(char((id >> (8 * i)) & 0xFF));
    simboard::appendCrc(h);
    return h;
}

struct AckCase {
    const char *name;
    std::function<QByteArray(const BoardRig &)> reply;
    bool commits;
};

class WriteAcknowledgement : public ::testing::TestWithParam<AckCase> {};

TEST_P(WriteAcknowledgement, OnlyAnAcknowledgementCommits)
{
    const AckCase c = GetParam();
    BoardRig rig;
    ASSERT_TRUE(fullRead(rig));
    // An edited entry: the as-read copy shows whether the write was taken as stored.
    const auto edited = rig.st.par.ParamSetRead.ASTO + 1;
    rig.st.par.ParamSet.ASTO = edited;
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    for (int i = 0; i < 200 && !awaitingAck(rig); ++i)
        rig.tick();
    ASSERT_TRUE(awaitingAck(rig));
    const int s = rig.st.ex.ExchangeState;
    const int n = s - ExState::WriteAck;
    ASSERT_EQ(n, ParIdx::ASTO);
    rig.board.takeAll();  // the board's own "+" is replaced by the case's reply

    rig.feed(c.reply(rig));
    if (c.commits) {
        EXPECT_EQ(rig.st.ex.ExchangeState, ExState::NextAfter(s));
        EXPECT_EQ(rig.st.par.ParamSetRead.ASTO, edited);
        return;
    }
    EXPECT_EQ(rig.st.ex.ExchangeState, s);
    EXPECT_NE(rig.st.par.ParamSetRead.ASTO, edited);
    // A wrong reply is a missing acknowledgement: the entry goes out again
    // when the wait runs out.
    const int writesBefore = rig.received('W', "ASTO");
    ASSERT_TRUE(rig.runUntil([&] { return rig.st.ex.ExchangeState == ExState::WriteRequestOf(n) + 1
                                          || rig.received('W', "ASTO") > writesBefore; },
                             120));
    EXPECT_EQ(rig.received('W', "ASTO"), writesBefore + 1);
    EXPECT_EQ(rig.st.shell.RetryCount, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, WriteAcknowledgement,
    ::testing::Values(
        AckCase{"Plus", [](const BoardRig &r) { return r.boardFrame('+', {}); }, true},
        AckCase{"PositiveO", [](const BoardRig &r) { return r.boardFrame('O', {}); }, true},
        AckCase{"PlainHandshake", [](const BoardRig &r) { return plainHandshake(r); }, false},
        AckCase{"ScrambledHandshakeLetter",
                [](const BoardRig &r) { return r.boardFrame('@', QByteArray::fromHex("1122334455667788")); }, false},
        AckCase{"AnotherCode", [](const BoardRig &r) { return frameFromCode(r, r.board.code() + 1, '+', {}); }, false},
        AckCase{"UnknownLetter", [](const BoardRig &r) { return r.boardFrame('Z', {}); }, false}),
    [](const ::testing::TestParamInfo<AckCase> &i) { return std::string(i.param.name); });

// The same replies from a board that plays them (periph-sim faults): the
// entry is not taken as stored, it goes out again and the run ends well.
class WriteAnsweredWrongly : public ::testing::TestWithParam<const char *> {};

TEST_P(WriteAnsweredWrongly, IsSentAgainAndTheRunEndsWell)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"), QStringLiteral("--fault"),
                           QString::fromLatin1(GetParam())}));
    ASSERT_TRUE(rig.fullRead());
    const int mark = rig.boardLog().size();
    ASSERT_TRUE(rig.program());
    EXPECT_EQ(rig.writesReceived(mark), (QStringList{"SYNT", "YRLP", "YRLP", "TIME", "ISSW", "JAMM", "ALsm"}));
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_EQ(rig.st.par.ParamSetRead.YRLP, rig.st.par.ParamSet.YRLP);
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteAnsweredWrongly,
                         ::testing::Values("handshake-on-write=YRLP", "echo-write=YRLP", "other-code-ack=YRLP"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             std::string n = i.param;
                             n = n.substr(0, n.find('='));
                             for (char &ch : n)
                                 if (ch == '-')
                                     ch = '_';
                             return n;
                         });

// The acknowledgement as the line may bring it: with a status message of the
// board's own behind it or ahead of it in the same chunk, on both sides,
// behind a stray byte, or cut in two with the message behind or ahead. Each
// is told as a read reply is: every entry goes out once, every status
// message is acknowledged, and the run ends well.
struct AckOnTheLine {
    const char *name;
    int statusMessages;  // with each acknowledgement
    std::function<QList<QByteArray>(const QByteArray &ack, const QByteArray &status, const QByteArray &other)> pieces;
};

class AcknowledgementOnTheLine : public ::testing::TestWithParam<AckOnTheLine> {};

TEST_P(AcknowledgementOnTheLine, EachEntryIsWrittenOnceAndTheRunEndsWell)
{
    const AckOnTheLine c = GetParam();
    BoardRig rig;
    ASSERT_TRUE(fullRead(rig));
    const int mark = rig.boardLog().size();
    const int acksBefore = rig.received('+');
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    uint32_t nonce = 0x3456789u;
    for (int i = 0; i < 3000 && !(rig.idle() && rig.st.ex.Cmd.cmdREAD); ++i) {
        const QByteArray answer = rig.board.takeAll();
        if (!answer.isEmpty()) {
            if (!awaitingAck(rig)) {
                rig.feed(answer);
            } else {
                const QByteArray status = rig.boardFrame('-', simboard::Board::spontaneousRecords(false), ++nonce);
                const QByteArray other = rig.boardFrame('-', simboard::Board::spontaneousRecords(true), ++nonce);
                for (const QByteArray &piece : c.pieces(answer, status, other))
                    rig.feed(piece);
            }
        }
        rig.tick();
    }
    EXPECT_EQ(rig.writesReceived(mark), (QStringList{"SYNT", "YRLP", "TIME", "ISSW", "JAMM", "ALsm"}));
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_EQ(rig.st.par.ParamSetRead, rig.st.par.ParamSet);
    EXPECT_EQ(rig.received('+') - acksBefore, 6 * c.statusMessages) << "status messages acknowledged";
    ASSERT_EQ(rig.boardTextLines().size(), 1);
    EXPECT_TRUE(rig.boardTextLines()[0].startsWith(QStringLiteral("OVER ")));
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, AcknowledgementOnTheLine,
    ::testing::Values(
        AckOnTheLine{"StatusMessageBehind", 1,
                     [](const QByteArray &ack, const QByteArray &status, const QByteArray &) {
                         return QList<QByteArray>{ack + status};
                     }},
        AckOnTheLine{"StatusMessageAhead", 1,
                     [](const QByteArray &ack, const QByteArray &status, const QByteArray &) {
                         return QList<QByteArray>{status + ack};
                     }},
        AckOnTheLine{"StatusMessagesOnBothSides", 2,
                     [](const QByteArray &ack, const QByteArray &status, const QByteArray &other) {
                         return QList<QByteArray>{status + ack + other};
                     }},
        AckOnTheLine{"StrayByteBefore", 0,
                     [](const QByteArray &ack, const QByteArray &, const QByteArray &) {
                         return QList<QByteArray>{QByteArray(1, '\x00') + ack};
                     }},
        AckOnTheLine{"InTwoPiecesWithTheMessageBehind", 1,
                     [](const QByteArray &ack, const QByteArray &status, const QByteArray &) {
                         return QList<QByteArray>{ack.left(8), ack.mid(8) + status};
                     }},
        AckOnTheLine{"InTwoPiecesWithTheMessageAhead", 1,
                     [](const QByteArray &ack, const QByteArray &status, const QByteArray &) {
                         return QList<QByteArray>{status + ack.left(8), ack.mid(8)};
                     }}),
    [](const ::testing::TestParamInfo<AckOnTheLine> &i) { return std::string(i.param.name); });

// A board read, then ASTO and RPTO edited: what the board held before the
// run, and RPTO as read.
struct TwoEdits {
    BoardRig rig;
    testsupport::BoardRecords before;
    int32_t oldRpto = 0;
    bool ready()
    {
        if (!fullRead(rig))
            return false;
        before = testsupport::RecordsOf(rig.board.memory());
        oldRpto = rig.st.par.ParamSetRead.RPTO;
        rig.st.par.ParamSet.ASTO = uint8_t(rig.st.par.ParamSetRead.ASTO + 1);
        rig.st.par.ParamSet.RPTO = oldRpto + 10;
        return true;
    }
};

// PROGRAM with ASTO edited: the board's acknowledgement of its first send is
// held back past the wait, so ASTO goes out again; both acknowledgements are
// held, the late one first.
void bothAcknowledgementsHeld(BoardRig &rig, QByteArray &lateAck, QByteArray &resendAck)
{
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    for (int i = 0; i < 200 && rig.received('W', "ASTO") == 0; ++i)
        rig.tick();
    ASSERT_EQ(rig.st.ex.ExchangeState, ExState::WriteAckOf(ParIdx::ASTO));
    lateAck = rig.board.takeAll();
    ASSERT_FALSE(lateAck.isEmpty());
    for (int i = 0; i < 200 && rig.received('W', "ASTO") == 1; ++i)
        rig.tick();
    ASSERT_EQ(rig.received('W', "ASTO"), 2) << "sent again once the wait ran out";
    resendAck = rig.board.takeAll();
    ASSERT_FALSE(resendAck.isEmpty());
}

// The board acknowledges an entry so late that the tool has sent it again,
// then acknowledges the second send too; the next entry's frame never
// reaches it. The second acknowledgement, come before that entry went out,
// answers the resend: it is dropped, never taken for the next entry, so the
// run does not end well and nothing is stored as the board's that it does
// not hold.
TEST(LateAcknowledgement, TheResendsAnswerIsNotTakenForTheNextEntry)
{
    TwoEdits t;
    ASSERT_TRUE(t.ready());
    BoardRig &rig = t.rig;
    const testsupport::BoardRecords &before = t.before;
    const auto oldRpto = t.oldRpto;
    // Every send of RPTO is lost on the line.
    rig.port.onWrite = [&rig](const QByteArray &b) {
        if (rig.st.ex.ExchangeState != ExState::WriteRequestOf(ParIdx::RPTO))
            rig.board.receive(b);
    };
    QByteArray lateAck, resendAck;
    bothAcknowledgementsHeld(rig, lateAck, resendAck);
    if (::testing::Test::HasFatalFailure())
        return;

    rig.feed(lateAck);
    ASSERT_EQ(rig.st.ex.ExchangeState, ExState::WriteRequestOf(ParIdx::RPTO)) << "ASTO taken as stored";
    rig.feed(resendAck);
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle() && rig.st.ex.Cmd.cmdREAD; }, 2000));

    EXPECT_FALSE(rig.labels.contains(QStringLiteral("PROGRAMMAZIONE ESEGUITA!")));
    EXPECT_TRUE(rig.labels.last().startsWith(QStringLiteral("PROGRAMMAZIONE FALLITA!"))) << rig.labels.last().toStdString();
    EXPECT_EQ(rig.received('W', "RPTO"), 0);
    // The as-read copy and the archive keep what the board holds.
    EXPECT_EQ(testsupport::RecordsOf(rig.board.memory()).value("RPTO"), before.value("RPTO"));
    EXPECT_EQ(rig.st.par.ParamSetRead.RPTO, oldRpto);
    EXPECT_EQ(rig.st.par.ParamSetRead.ASTO, rig.st.par.ParamSet.ASTO);
    EXPECT_EQ(rig.ui.savedSets, 0) << "no programmed set stored";
}


// The same late acknowledgement and resend, but the resend's acknowledgement
// comes some ticks after the first (or in the same chunk), when the next
// entry's frame could have gone out and been lost on the line. The next
// entry waits for it, or for the resend's whole reply wait: it is taken for
// the entry sent twice, never for the next one. Whatever the gap and
// whatever the line does to the next entry's sends, "PROGRAMMAZIONE
// ESEGUITA!" is said only when the board holds every edited value.
struct SecondAckCase {
    std::string name;
    int rptoSendsLost;  // sends of the next entry that never reach the board
    int gapTicks = 2;   // between the two acknowledgements; -1: in one chunk
};

class SecondAcknowledgement : public ::testing::TestWithParam<SecondAckCase> {};

TEST_P(SecondAcknowledgement, IsTakenForTheEntrySentTwice)
{
    TwoEdits t;
    ASSERT_TRUE(t.ready());
    BoardRig &rig = t.rig;
    const testsupport::BoardRecords &before = t.before;
    const auto oldRpto = t.oldRpto;
    int lost = 0;
    rig.port.onWrite = [&rig, &lost](const QByteArray &b) {
        if (rig.st.ex.ExchangeState == ExState::WriteRequestOf(ParIdx::RPTO) && lost < GetParam().rptoSendsLost) {
            ++lost;
            return;
        }
        rig.board.receive(b);
    };
    QByteArray lateAck, resendAck;
    bothAcknowledgementsHeld(rig, lateAck, resendAck);
    if (::testing::Test::HasFatalFailure())
        return;

    if (GetParam().gapTicks < 0) {
        rig.feed(lateAck + resendAck);
    } else {
        rig.feed(lateAck);
        for (int i = 0; i < GetParam().gapTicks; ++i)
            rig.tick();
        rig.feed(resendAck);
    }
    ASSERT_TRUE(rig.runUntil([&] { return rig.idle() && rig.st.ex.Cmd.cmdREAD; }, 3000));

    const testsupport::BoardRecords held = testsupport::RecordsOf(rig.board.memory());
    const bool boardHoldsRpto = held.value("RPTO") != before.value("RPTO");
    const bool told = rig.labels.contains(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
    EXPECT_NE(held.value("ASTO"), before.value("ASTO"));
    EXPECT_EQ(rig.st.par.ParamSetRead.ASTO, rig.st.par.ParamSet.ASTO);
    if (GetParam().rptoSendsLost >= 3) {
        EXPECT_FALSE(told) << "the next entry never reached the board";
        EXPECT_FALSE(boardHoldsRpto);
        EXPECT_EQ(rig.st.par.ParamSetRead.RPTO, oldRpto) << "the as-read copy keeps what the board holds";
        EXPECT_EQ(rig.ui.savedSets, 0) << "no programmed set stored";
    } else {
        EXPECT_TRUE(told) << rig.labels.last().toStdString();
        EXPECT_TRUE(boardHoldsRpto);
        EXPECT_EQ(rig.st.par.ParamSetRead.RPTO, rig.st.par.ParamSet.RPTO);
    }
}

std::vector<SecondAckCase> secondAckCases()
{
    std::vector<SecondAckCase> out{{"EverySendLost", 3}, {"FirstSendLost", 1}};
    for (int gap : {0, 5, 6, 20, 90, -1}) {
        const std::string g = gap < 0 ? "OneChunk" : "Gap" + std::to_string(gap);
        out.push_back({g + "EverySendLost", 3, gap});
        out.push_back({g + "FirstSendLost", 1, gap});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(NextFrame, SecondAcknowledgement, ::testing::ValuesIn(secondAckCases()),
                         testsupport::CaseName{});

// A status message of the board's own ahead of every acknowledgement, both
// coming at the line's pace (1 and 8 bytes a tick): the acknowledgement's
// grace is counted from the message's end and from each of its bytes, so
// every entry is written once, every message acknowledged once, and the run
// ends well.
class StatusAheadAtLinePace : public ::testing::TestWithParam<int> {};

TEST_P(StatusAheadAtLinePace, EachEntryIsWrittenOnce)
{
    const int perTick = GetParam();
    BoardRig rig;
    ASSERT_TRUE(fullRead(rig));
    const int mark = rig.boardLog().size();
    const int acksBefore = rig.received('+');
    ASSERT_TRUE(params::cmdPROG_Click(rig.st));
    uint32_t nonce = 0x4567890u;
    QByteArray line;  // on its way to the tool
    for (int i = 0; i < 5000 && !(rig.idle() && rig.st.ex.Cmd.cmdREAD && line.isEmpty()); ++i) {
        const QByteArray answer = rig.board.takeAll();
        if (!answer.isEmpty() && awaitingAck(rig))
            line += rig.boardFrame('-', simboard::Board::spontaneousRecords(false), ++nonce);
        line += answer;
        rig.feed(line.left(perTick));
        line.remove(0, perTick);
        rig.tick();
    }
    EXPECT_EQ(rig.writesReceived(mark), (QStringList{"SYNT", "YRLP", "TIME", "ISSW", "JAMM", "ALsm"}));
    EXPECT_EQ(rig.labels.last(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!")) << rig.labels.last().toStdString();
    EXPECT_EQ(rig.st.par.ParamSetRead, rig.st.par.ParamSet);
    EXPECT_EQ(rig.received('+') - acksBefore, 6) << "each status message acknowledged once";
}

INSTANTIATE_TEST_SUITE_P(BytesATick, StatusAheadAtLinePace, ::testing::Values(1, 8),
                         [](const ::testing::TestParamInfo<int> &i) { return "Bytes" + std::to_string(i.param); });

}  // namespace
