// What the board sends on its own while the maintenance engine is idle:
// status messages acknowledged, its own handshake answered, a SYNC relinked,
// and texts that are not frames of its dropped or kept for later.
#include <gtest/gtest.h>

#include "LinkedTarget.h"

namespace {

using namespace maintenance;
namespace TS = TargetState;

using Linked = testsupport::LinkedTarget;

// Follows one message through its whole path: examined on a tick, acknowledged two ticks later,
// then a pause before idle. Each form gets a new rig, so the counts start from zero.
TEST(TargetSpontaneous, StatusMessageIsCountedShownAndAcknowledged)
{
    for (const bool longForm : {false, true}) {
        Linked rig;
        AppState &st = rig.st;
        rig.board.sendStatusMessage(longForm);
        const QByteArray msg = rig.board.takeAll();
        // The two lengths the idle examination has to tell apart: 39 bytes for the short form, 79
        // for the long one.
        ASSERT_EQ(msg.size(), longForm ? 79 : 39);
        rig.feed(msg);
        // The receive event leaves it to the tick.
        EXPECT_EQ(st.maint.ContaSpontanee, 0);
        rig.tick();
        // A single tick examines, counts and shows the message, but only prepares the
        // acknowledgement.
        EXPECT_EQ(st.maint.StatoTarget, TS::SendAck);
        EXPECT_EQ(st.maint.ContaSpontanee, 1);
        EXPECT_EQ(st.maint.Target.lablCount, QStringLiteral("1"));
        EXPECT_EQ(rig.beeper.count, 3);
        EXPECT_TRUE(st.maint.Target.TimerEventi);
        // The board's plant 1 reports itself spontaneously, armed normally.
        EXPECT_EQ(st.maint.Target.lablEVENTI, QStringLiteral("SPONTANEA IMPIANTI!"));
        EXPECT_EQ(st.maint.StatoImpianti[0], 3);
        // The sender's code is kept apart from ParamSet.PeriphCode, which a status message must
        // not change.
        EXPECT_EQ(st.maint.SpontPeriphCode, rig.board.code());
        ASSERT_FALSE(rig.targetUi.replies.isEmpty());
        EXPECT_EQ(rig.targetUi.replies.last().State, TS::Listening);
        // Only the long form brings the input record with it.
        EXPECT_EQ(st.maint.StatusRecords.contains("INst"), longForm);

        // Two ticks later the acknowledgement goes out, addressed to the sender.
        rig.tick();
        EXPECT_EQ(rig.board.acksSeen(), 0);
        rig.tick();
        EXPECT_EQ(rig.board.acksSeen(), 1);
        EXPECT_EQ(st.maint.StatoTarget, TS::AckSent);
        EXPECT_EQ(st.shell.lablWarning, QStringLiteral("Trasmissione acknowledge"));
        // Back to idle only when the 4 s after it have passed.
        for (int i = 0; i < 79; ++i)
            rig.tick();
        // 79 ticks after the acknowledgement the engine still waits and the 80th releases it: 4 s
        // over 80 ticks makes 50 ms a tick.
        EXPECT_EQ(st.maint.StatoTarget, TS::AckSent);
        rig.tick();
        EXPECT_EQ(st.maint.StatoTarget, TS::Listening);
    }
}

// Two short messages make 78 bytes, one less than a single long one, and a long and a short make
// 118. The first message therefore has to be split off by its own extent, not by the length of the
// whole text.
TEST(TargetSpontaneous, TwoMessagesInOneTextAreBothAcknowledged)
{
    for (const bool longFirst : {false, true}) {
        Linked rig;
        AppState &st = rig.st;
        rig.board.sendStatusMessage(longFirst);
        rig.board.sendStatusMessage(false);
        rig.feed(rig.board.takeAll());
        // The limit leaves room for the pause of about 80 ticks that follows an acknowledgement.
        ASSERT_TRUE(rig.runUntil([&] { return rig.board.acksSeen() == 2; }, 400)) << longFirst;
        EXPECT_EQ(st.maint.ContaSpontanee, 2);
        EXPECT_EQ(st.maint.Target.lablCount, QStringLiteral("2"));
        ASSERT_TRUE(rig.runUntil([&] { return st.maint.StatoTarget == TS::Listening; }, 200));
        // Neither the queue nor the receive buffer may keep a copy, or a message would be
        // acknowledged again; the count of 2 is checked once more after the return to idle.
        EXPECT_TRUE(st.maint.SpontaneeInAttesa.isEmpty());
        EXPECT_TRUE(st.shell.BufferRx.isEmpty());
        EXPECT_EQ(rig.board.acksSeen(), 2);
    }
}

// Commands write to the code in ParamSet, so a message from a board with another code must not
// redirect them. The values 777 and 3 are set by hand to make an overwrite visible.
TEST(TargetSpontaneous, StatusMessageLeavesTheCodeWritesGoTo)
{
    Linked rig;
    AppState &st = rig.st;
    // The code of the board under test as the window holds it.
    st.par.ParamSet.PeriphCode = 777;
    st.par.ParamSet.PeriphAddr = 3;
    rig.board.sendStatusMessage(false);
    rig.feed(rig.board.takeAll());
    ASSERT_TRUE(rig.runUntil([&] { return rig.board.acksSeen() == 1; }, 100));
    EXPECT_EQ(st.maint.SpontPeriphCode, rig.board.code());
    EXPECT_EQ(st.par.ParamSet.PeriphCode, 777u);
    EXPECT_EQ(st.par.ParamSet.PeriphAddr, 3);
}

// The cut at 40 leaves a first piece one byte longer than a complete short message, so reaching 39
// bytes is not enough to take it. The piece stays in BufferRx until the other 39 bytes complete
// the 79.
TEST(TargetSpontaneous, MessageInTwoPiecesIsExaminedWhole)
{
    Linked rig;
    rig.board.sendStatusMessage(true);
    const QByteArray msg = rig.board.takeAll();
    rig.feed(msg.left(40));
    rig.tick();
    EXPECT_EQ(rig.st.maint.ContaSpontanee, 0);
    EXPECT_EQ(rig.st.shell.BufferRx.size(), 40);
    rig.feed(msg.mid(40));
    rig.tick();
    EXPECT_EQ(rig.st.maint.ContaSpontanee, 1);
}

TEST(TargetSpontaneous, BoardsOwnHandshakeIsAnsweredAndTheLinkStillWorks)
{
    Linked rig;
    AppState &st = rig.st;
    rig.board.sendOwnHandshake();
    const QByteArray hello = rig.board.takeAll();
    // As long as a short status message, so the length alone cannot tell the two apart.
    ASSERT_EQ(hello.size(), 39);
    rig.feed(hello);
    rig.tick();
    EXPECT_EQ(st.maint.StatoTarget, TS::FinalHandshake);
    EXPECT_EQ(st.maint.Target.lablIdRx, QStringLiteral("4C3B2A19"));
    // The answer is held back by this counter; within the six ticks below it has gone out and the
    // engine is idle again.
    EXPECT_EQ(st.maint.ContaAttesaTarget2, 5);
    for (int i = 0; i < 6; ++i)
        rig.tick();
    EXPECT_EQ(st.maint.StatoTarget, TS::Listening);
    EXPECT_EQ(st.shell.lablWarning, QStringLiteral("Scambio dati preliminare completato"));
    ASSERT_FALSE(rig.log.isEmpty());
    EXPECT_EQ(rig.log.last().note, QStringLiteral("handshake answering the board's own"));
    EXPECT_EQ(rig.board.takeAll(), QByteArray());  // no reply to it
    // Both ends now scramble with the board's new nonce.
    ASSERT_TRUE(rig.runTarget(Cmd::Outputs));
    // A scrambled command is the real proof: had only one end changed its nonce, the exchange
    // could not end with OK.
    EXPECT_EQ(st.maint.TestoStatoTarget, QStringLiteral("Richiesta stato uscite: OK!"));
}

TEST(TargetSpontaneous, SyncStartsANewLink)
{
    Linked rig;
    AppState &st = rig.st;
    rig.board.sendSync();
    const QByteArray sync = rig.board.takeAll();
    ASSERT_EQ(sync.size(), 23);
    rig.feed(sync);
    rig.tick();
    EXPECT_EQ(st.maint.StatoTarget, TS::HandshakeSend);
    EXPECT_EQ(st.shell.lablWarning, QStringLiteral("Messaggio di SYNC: avviato nuova procedura di scambio"));
    EXPECT_TRUE(st.shell.BufferRx.isEmpty());
    ASSERT_TRUE(rig.runUntil([&] { return st.maint.StatoTarget == TS::Listening; }, 200));
    EXPECT_EQ(rig.countHandshakesSent(), 1);
    // A SYNC brings back the link only. Unlike the Link command it reads no version, hence the
    // different closing text.
    EXPECT_EQ(rig.received('R', "VERS"), 0);
    EXPECT_EQ(st.maint.TestoStatoTarget, QStringLiteral("Scambio di collegamento preliminare: OK!"));
}

// Texts of filler, so their length decides: 79 and 23 bytes, the sizes of a long status message
// and of a SYNC, start a new link; 6 and 92 are dropped; 30 is kept, as more bytes may still
// complete it.
TEST(TargetSpontaneous, TextsThatAreNotTheBoardsFrames)
{
    // A null warning means that the label is not compared for that case.
    struct Case {
        QByteArray text;
        int16_t state;   // after one examination
        bool kept;       // still in BufferRx
        const char *warning;
    };
    const Case cases[] = {
        {QByteArray::fromHex("aa01020304 55"), TS::Listening, false, nullptr},
        {QByteArray(92, 'x'), TS::Listening, false, nullptr},
        {QByteArray(79, 'x'), TS::HandshakeSend, false,
         "Messaggio spontaneo imprevisto: avviata nuova procedura di scambio"},
        {QByteArray(23, 'x'), TS::HandshakeSend, false, "Messaggio di SYNC: avviato nuova procedura di scambio"},
        {QByteArray(30, 'x'), TS::Listening, true, nullptr},
    };
    // A new rig for each text, because two of them leave the engine in the middle of a new link.
    for (const Case &c : cases) {
        Linked rig;
        rig.st.shell.lablWarning.clear();
        rig.feed(c.text);
        rig.tick();
        EXPECT_EQ(rig.st.maint.StatoTarget, c.state) << c.text.toHex().toStdString();
        EXPECT_EQ(!rig.st.shell.BufferRx.isEmpty(), c.kept) << c.text.toHex().toStdString();
        if (c.warning) {
            EXPECT_EQ(rig.st.shell.lablWarning, QString::fromUtf8(c.warning));
        }
        EXPECT_EQ(rig.beeper.count, 0);
    }
}

// A damaged message of the right length is neither counted nor dropped, as the engine cannot know
// whether more is coming. The price shows in the second half: the next message joins it in the
// buffer and is lost with it.
TEST(TargetSpontaneous, SpoiltMessageStaysUntilMoreComes)
{
    Linked rig;
    // The comma expression sends first and then yields the bytes to be spoilt.
    QByteArray msg = (rig.board.sendStatusMessage(false), rig.board.takeAll());
    // Flips a single bit, so the length stays 39 and only the content is wrong.
    msg[20] = char(msg[20] ^ 0x40);
    rig.feed(msg);
    rig.tick();
    // A second examination of the same bytes must not drop them either.
    rig.tick();
    EXPECT_EQ(rig.st.shell.BufferRx.size(), 39);
    EXPECT_EQ(rig.st.maint.ContaSpontanee, 0);
    // Two messages in one text are too long and go together.
    rig.board.sendStatusMessage(true);
    rig.feed(rig.board.takeAll());
    rig.tick();
    // 39 spoilt bytes and 79 good ones make 118, the same total as the long and short pair that is
    // acknowledged twice above; here the text does not begin with a valid message, so all of it
    // goes.
    EXPECT_TRUE(rig.st.shell.BufferRx.isEmpty());
    EXPECT_EQ(rig.st.maint.ContaSpontanee, 0);
}

}  // namespace
