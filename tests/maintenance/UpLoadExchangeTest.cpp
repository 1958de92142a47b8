// The firmware upload against the simulated board's bootloader, in process:
// the image the board rebuilds, how the file is cut into blocks, and what
// the engine does with each kind of reply, a refusal, a lost block and a
// board that stops answering.
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "FirmwareFiles.h"
#include "maintenance/MaintStates.h"
#include "maintenance/UpLoad.h"
#include "maintenance/UpLoadWindow.h"

using testsupport::firmwareFile;
using testsupport::selectAndLoad;
using testsupport::WindowStub;
using testsupport::writeFile;
namespace S = maintenance::UpLoadStep;

namespace {

// Line break in the operator texts; the labels are compared word for word, so a changed break
// fails a test as a changed word would.
const QString kCrLf = QStringLiteral("\r\n");

// One W message reduced to what the tests compare: where its data belongs in the file and how many
// data bytes it carries. The equality operator lets whole lists be compared in one EXPECT_EQ,
// which checks order, repeats and count together.
struct Block {
    int offset;
    int n;
    bool operator==(const Block &o) const { return offset == o.offset && n == o.n; }
};

// googletest finds this by argument lookup, so it has to stay in the namespace of Block. Without
// it a failed comparison would print the raw bytes of the struct instead of offset and length.
void PrintTo(const Block &b, std::ostream *os)
{
    *os << "{" << b.offset << ", " << b.n << "}";
}

// A reply of the board's kind, built here: letter, verdict, CRC of the two.
QByteArray reply(char letter, char verdict, bool goodCrc = true)
{
    uint8_t b[2] = {uint8_t(letter), uint8_t(verdict)};
    uint32_t crc = Id3Crc(b, 2);
    // Turns one bit of the second CRC byte. The reply keeps its six bytes, letter and verdict, so
    // a test that uses it fails the CRC check and not the length check.
    if (!goodCrc)
        crc ^= 0x100;
    QByteArray r(reinterpret_cast<const char *>(b), 2);
    // The CRC goes low byte first, after the letter and the verdict: 2 + 4 = 6 bytes, the same
    // count as the receive threshold during a transfer.
    for (int i = 0; i < 4; ++i)
        r.append(char(crc >> (8 * i)));
    return r;
}

// Joins the upload engine to the simulated board through a port that records what is written.
// googletest builds a new fixture for each test, but a test that loops over cases keeps the same
// rig, so such loops start the board again or empty the recorded writes themselves.
class UpLoadExchangeTest : public ::testing::Test {
protected:
    testsupport::BoardRig rig;
    // Stands in for the upload window: it keeps the message boxes and focus moves and counts the
    // refreshes, so the tests can read what the operator would have seen.
    WindowStub ui;
    // The bytes load() wrote to disk, kept as the reference for what the board rebuilds.
    QByteArray file;

    AppState &st() { return rig.st; }

    // Brings the engine to the point where a file is chosen and loaded but nothing has been sent.
    // The content depends on size and seed, so the same call gives the same bytes. It returns void
    // because the ASSERT macros need that.
    void load(int size, int block = 1000, uint32_t seed = 5)
    {
        file = firmwareFile(size, seed);
        const QString path = rig.dir.filePath(QStringLiteral("FW-GPRS-1.BIN"));
        ASSERT_TRUE(writeFile(path, file));
        rig.plugUpLoad();
        ASSERT_TRUE(selectAndLoad(st(), ui, path));
        // Set after the file is loaded, so that the size asked for by the test is the one the cut
        // into blocks uses.
        st().upl.UpLoadBlockSize = block;
    }
    // Both conditions are needed: the machine also returns to Idle when the connect window
    // expires, and only the third button, enabled by an accepted U, tells the two apart.
    bool connect()
    {
        maintenance::StartConnection(st());
        return rig.runUntil([this] { return st().upl.cmdUpLoad[2] && st().maint.PassoUpLoad == S::Idle; }, 1000);
    }
    // True means only that the machine came back to Idle within the ticks allowed. A transfer that
    // gave up does so too, so the callers check the label, UpLoadCompletato or the board's image
    // for the outcome.
    bool transfer(int maxTicks = 3000)
    {
        maintenance::StartTransfer(st());
        return rig.runUntil([this] { return st().maint.PassoUpLoad == S::Idle; }, maxTicks);
    }
    // The W messages the board took in, in order.
    QList<Block> blocksReceived() const
    {
        QList<Block> out;
        // Reads length and offset back from the wire, low byte first: bytes E8 03 give 1000, bytes
        // 70 11 01 give 70000. The shortest message is 11 bytes, seven of header and four of CRC.
        // The uint8_t casts matter, since a signed char such as E8 would spread its sign over the
        // higher bits. A block hit by the drop-block fault is still listed; only entries noted as
        // discarded are left out.
        for (const auto &e : rig.log)
            if (e.dir == QLatin1String("rx") && e.letter == 'W' && e.wire.size() >= 11
                && !e.note.startsWith(QLatin1String("discarded")))
                out.append({uint8_t(e.wire[3]) | uint8_t(e.wire[4]) << 8 | uint8_t(e.wire[5]) << 16,
                            uint8_t(e.wire[1]) | uint8_t(e.wire[2]) << 8});
        return out;
    }
    // The W messages the tool wrote, as (offset, n), since write index `from`.
    QList<Block> blocksWritten(int from = 0) const
    {
        QList<Block> out;
        // The start index counts writes of any letter, not blocks. Unlike blocksReceived, this
        // also shows the messages that never reached the board, which is what the retry tests
        // count.
        for (int i = from; i < rig.port.writes.size(); ++i) {
            const QByteArray &w = rig.port.writes[i];
            if (w.size() >= 11 && w[0] == 'W')
                out.append({uint8_t(w[3]) | uint8_t(w[4]) << 8 | uint8_t(w[5]) << 16, uint8_t(w[1]) | uint8_t(w[2]) << 8});
        }
        return out;
    }
    int lettersWritten(char letter) const
    {
        int n = 0;
        for (const QByteArray &w : rig.port.writes)
            n += !w.isEmpty() && w[0] == letter;
        return n;
    }
    // The board hears only what `pass` lets through from now on.
    void filterLine(std::function<bool(const QByteArray &)> pass)
    {
        // Replaces the port's hook, so a later filter does not stack on an earlier one. The
        // predicate is copied into the hook, but what it holds by reference must live as long as
        // messages are sent.
        rig.port.onWrite = [this, pass](const QByteArray &b) {
            if (pass(b))
                rig.board.receive(b);
        };
    }
    qint64 logTimeUs(const std::function<bool(const simboard::LogEntry &)> &pick, int nth = 0) const
    {
        // nth counts from 0 and goes down only on entries that match, because && stops at the
        // first false. With nth = 4 the fifth match is returned; -1 means there were too few.
        for (const auto &e : rig.log)
            if (pick(e) && nth-- == 0)
                return e.timeUs;
        return -1;
    }
};

TEST_F(UpLoadExchangeTest, TheBoardRebuildsTheFileByteForByte)
{
    load(5000);
    ASSERT_TRUE(connect());
    EXPECT_EQ(st().upl.lablUpLoad,
              QStringLiteral("TARGET PRONTO PER UP LOAD") + kCrLf + kCrLf
                  + QStringLiteral("Per iniziare il trasferimento, click su <Avvio Up Load>"));
    EXPECT_TRUE(rig.board.bootloader().active());
    // While connecting, each character raises an event, so that even an incomplete answer to U is
    // noticed.
    EXPECT_EQ(rig.port.threshold(), 1);

    maintenance::StartTransfer(st());
    EXPECT_EQ(rig.port.threshold(), 6) << "one receive event per whole reply";
    // Set as soon as the transfer starts, before the result is known.
    EXPECT_TRUE(st().maint.UpLoadEseguito);
    ASSERT_TRUE(rig.runUntil([this] { return st().maint.PassoUpLoad == S::Idle; }, 3000));

    const auto &boot = rig.board.bootloader();
    EXPECT_EQ(boot.uploadsCompleted(), 1);
    // imageEnd gives how far the board has written, and left() below limits the comparison to the
    // file's length. Together they show that nothing is missing and nothing was added behind the
    // file.
    EXPECT_EQ(boot.imageEnd(), file.size());
    EXPECT_EQ(boot.image().left(file.size()), file);
    EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!") + kCrLf + kCrLf));
    EXPECT_TRUE(st().upl.lablUpLoad.endsWith(QStringLiteral("LA PERIFERICA TORNERA' OPERATIVA TRA CIRCA 10 SECONDI.")));
    EXPECT_EQ(st().upl.lablROM, QStringLiteral("5000"));
    EXPECT_FALSE(st().upl.cmdUpLoad[2]);
    EXPECT_TRUE(st().upl.cmdUpLoad[0] && st().upl.cmdUpLoad[1]);
    EXPECT_FALSE(st().shell.AttesaInCorso);
    EXPECT_EQ(rig.port.threshold(), 1) << "back to one character per event after the transfer";
    EXPECT_EQ(lettersWritten('X'), 1);

    // X leaves 20 ticks after the last block was accepted.
    const qint64 lastOk = logTimeUs([](const simboard::LogEntry &e) { return e.dir == "tx" && e.letter == 'W'; }, 4);
    // 5000 bytes in blocks of 1000 make five acknowledgements, so index 4 above is the last
    // block's. The one-tick margin below allows for where in a tick the reply arrived.
    const qint64 xIn = logTimeUs([](const simboard::LogEntry &e) { return e.dir == "rx" && e.letter == 'X'; });
    EXPECT_GE(xIn - lastOk, 20 * rig.kTickUs);
    EXPECT_LE(xIn - lastOk, 21 * rig.kTickUs);
}

// Checks the cutting rule at its edges: blocks have the chosen size until what remains is at most
// one byte more than that size, and then the remainder goes as one block.
TEST_F(UpLoadExchangeTest, TheFileIsCutIntoBlocksOfTheChosenSize)
{
    struct Case {
        int size, block;
        QList<Block> blocks;
    };
    // Traced: 2001 leaves 1001 after the first block, which goes whole, while 2002 leaves 1002,
    // which is cut into 1000 and 2. With blocks of 232, 1000 gives four full blocks up to 928 and
    // a rest of 72, and 465 leaves 233 after the first.
    const QList<Case> cases = {
        {2500, 1000, {{0, 1000}, {1000, 1000}, {2000, 500}}},
        // The last block carries the rest: one byte more than the block size
        // goes in one block, and an odd rest stays odd.
        {2001, 1000, {{0, 1000}, {1000, 1001}}},
        {2501, 1000, {{0, 1000}, {1000, 1000}, {2000, 501}}},
        {5, 1000, {{0, 5}}},
        {2002, 1000, {{0, 1000}, {1000, 1000}, {2000, 2}}},
        {1000, 1000, {{0, 1000}}},
        {1001, 1000, {{0, 1001}}},
        {4, 1000, {{0, 4}}},
        {1000, 232, {{0, 232}, {232, 232}, {464, 232}, {696, 232}, {928, 72}}},
        {465, 232, {{0, 232}, {232, 233}}},
        {1100, 500, {{0, 500}, {500, 500}, {1000, 100}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes in blocks of " << c.block);
        // blocksReceived reads the whole log and imageEnd the board's own state, so blocks of the
        // case before must not be left in either.
        ASSERT_TRUE(rig.start({}));  // a fresh board each time
        rig.port.writes.clear();
        // The size doubles as the seed, so each size has its own content and an image left from
        // another case could not match by chance.
        load(c.size, c.block, uint32_t(c.size));
        ASSERT_TRUE(connect());
        ASSERT_TRUE(transfer());
        EXPECT_EQ(blocksReceived(), c.blocks);
        EXPECT_EQ(rig.board.bootloader().image().left(c.size), file);
        EXPECT_EQ(rig.board.bootloader().imageEnd(), c.size) << "nothing written past the file";
        EXPECT_TRUE(st().upl.UpLoadCompletato);
    }
}

// The board guards its image: a block that ends past the largest file's
// last byte is refused, so the last block must end exactly there.
TEST_F(UpLoadExchangeTest, TheLargestFileEndsWithABlockOfTheRest)
{
    // 127 blocks of 1000 cover 127000 bytes and leave 1001, one more than the block size, so the
    // joined last block is needed here: 126 full steps, block 126 at 126000, then the last at
    // 127000.
    load(128001);
    ASSERT_TRUE(connect());
    ASSERT_TRUE(transfer());
    const QList<Block> b = blocksReceived();
    ASSERT_EQ(b.size(), 128);
    EXPECT_EQ(b[126], (Block{126000, 1000}));
    EXPECT_EQ(b.last(), (Block{127000, 1001})) << "1001 bytes in one block, not 1000 and 1";
    const QByteArray last = rig.port.writes[rig.port.writes.size() - 2];  // before X
    // 7 bytes of header, 1001 of data and 4 of CRC.
    ASSERT_EQ(last.size(), 1012);
    EXPECT_EQ(last.mid(7, 1001), file.mid(127000, 1001));
    EXPECT_EQ(rig.board.bootloader().imageEnd(), 128001);
    EXPECT_EQ(rig.board.bootloader().image(), file);
    EXPECT_TRUE(st().upl.UpLoadCompletato);
    EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!")));
}

// Calls the message builder directly, with no port or board involved, so a wrong byte in the
// layout shows here and not as a failed transfer.
TEST_F(UpLoadExchangeTest, ABlockMessageCarriesLengthOffsetDataAndCrc)
{
    load(128001);
    // An offset above 65535 needs its third byte, which a small file would leave at zero.
    st().upl.UpLoadOffset = 70000;
    const int len = maintenance::BuildBlockMsg(st());
    ASSERT_EQ(len, 1011);
    const QByteArray msg(reinterpret_cast<const char *>(st().link.TxBuf.data()), len);
    // The letter W, then 1000 = 0x03E8 as e8 03, then 70000 = 0x011170 as 70 11 01, and a zero
    // byte before the data starts at index 7.
    EXPECT_EQ(msg.left(7), QByteArray::fromHex("57e80370110100"));
    EXPECT_EQ(msg.mid(7, 1000), file.mid(70000, 1000));
    // The CRC covers header and data, 7 + 1000 = 1007 bytes, and follows them directly, low byte
    // first.
    const uint32_t crc = Id3Crc(reinterpret_cast<const uint8_t *>(msg.constData()), 1007);
    EXPECT_EQ(GetCrcLE(reinterpret_cast<const uint8_t *>(msg.constData()) + 1007), crc);
    // Building only works out where the next block would begin. Whether the transfer moves there
    // depends on the reply: a refused block is built again from the old offset.
    EXPECT_EQ(st().upl.UpLoadNextOffset, 71000);
}

TEST_F(UpLoadExchangeTest, AnAcceptedBlockIsFollowedInTheSameEvent)
{
    load(3000);
    ASSERT_TRUE(connect());
    maintenance::StartTransfer(st());
    // The tick limit keeps the loop from hanging if no block is ever written.
    while (blocksWritten().isEmpty() && rig.ticks < 100)
        rig.tick();  // the pause that follows the connection
    ASSERT_EQ(blocksWritten(), (QList<Block>{{0, 1000}}));
    // Takes the answer out of the board by hand, before a tick can deliver it, so that the test
    // decides when and in which pieces it arrives.
    const QByteArray answer = rig.board.takeAll();
    ASSERT_EQ(answer, reply('W', 'O'));
    const long ticks = rig.ticks;
    rig.feed(answer.left(5));
    EXPECT_EQ(blocksWritten().size(), 1) << "five characters raise no event";
    // The sixth character reaches the threshold, and the next block is written inside that receive
    // event.
    rig.feed(answer.mid(5));
    EXPECT_EQ(blocksWritten(), (QList<Block>{{0, 1000}, {1000, 1000}}));
    EXPECT_EQ(rig.ticks, ticks) << "no tick between the acknowledgement and the next block";
}

// Drives the engine without a board and measures, for one reply at a time, which block is sent
// next and how many ticks later. An offset of 1000 means the reply was taken as an acceptance, 0
// that block 0 is repeated.
TEST_F(UpLoadExchangeTest, EachReplyToABlockHasItsOwnFollowUp)
{
    struct Case {
        const char *name;
        QByteArray answer;
        int offset;  // of the next W
        int ticks;   // ticks after the reply until it is written
    };
    // The tick column shows the kinds of follow-up: an acceptance continues at once, a valid
    // refusal waits 20 ticks, a reply that can't be read is repeated on the next tick, and silence
    // costs the 250-tick wait plus the tick that resends. Five characters stay below the threshold
    // of six, so they count as silence.
    const QList<Case> cases = {
        {"accepted", reply('W', 'O'), 1000, 0},
        {"accepted under another letter", reply('U', 'O'), 1000, 0},
        // More than six at once: the first six are the reply, at once.
        {"accepted, more behind", reply('W', 'O') + QByteArray::fromHex("aabbcc"), 1000, 0},
        {"two replies at once", reply('W', 'O') + reply('W', 'E'), 1000, 0},
        {"refused, more behind", reply('W', 'E') + reply('W', 'O'), 0, 20},
        {"refused", reply('W', 'E'), 0, 20},
        {"refused, bad CRC", reply('W', 'E', false), 0, 1},
        {"accepted, bad CRC", reply('W', 'O', false), 0, 1},
        {"unknown letter", reply('Z', 'O'), 0, 1},
        {"unknown verdict", reply('W', 'K'), 0, 1},
        {"five characters", reply('W', 'O').left(5), 0, 251},
        {"nothing", QByteArray(), 0, 251},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rig.port.writes.clear();
        load(3000);
        rig.port.onWrite = nullptr;  // the test answers
        // The transfer is started without a connection, so there is no pause after connecting and
        // the first tick already writes block 0.
        maintenance::StartTransfer(st());
        rig.tick();
        ASSERT_EQ(blocksWritten(), (QList<Block>{{0, 1000}}));
        // Clears what may still wait in the port, so that the characters fed next are the first
        // the engine reads.
        rig.port.pending.clear();
        const int before = int(rig.port.writes.size());
        rig.feed(c.answer);
        int t = 0;
        // If the block was written during feed(), the loop doesn't run and t stays 0. The limit of
        // 400 lies above the longest expected wait of 251.
        while (blocksWritten(before).isEmpty() && t < 400) {
            rig.tick();
            ++t;
        }
        ASSERT_EQ(blocksWritten(before).size(), 1);
        EXPECT_EQ(blocksWritten(before)[0].offset, c.offset);
        EXPECT_EQ(t, c.ticks);
        EXPECT_LE(st().link.RxLen, 6) << "a reply is six bytes at most";
        // The second send is still waiting for its answer here; stopping puts the machine back to
        // Idle so that the next case starts from the beginning.
        maintenance::StopUpLoad(st());
    }
}

TEST_F(UpLoadExchangeTest, ARefusedBlockIsSentAgainAfterAPause)
{
    // The fault makes the board refuse the second block once, so the repeat is accepted and the
    // transfer runs to its end.
    ASSERT_TRUE(rig.start({QStringLiteral("--fault"), QStringLiteral("refuse-block=2")}));
    load(3500);
    ASSERT_TRUE(connect());
    ASSERT_TRUE(transfer());
    EXPECT_EQ(blocksReceived(), (QList<Block>{{0, 1000}, {1000, 1000}, {1000, 1000}, {2000, 1000}, {3000, 500}}));
    EXPECT_EQ(rig.board.bootloader().image().left(file.size()), file);
    EXPECT_EQ(rig.board.bootloader().uploadsCompleted(), 1);
    const auto isW = [](const simboard::LogEntry &e) { return e.dir == "rx" && e.letter == 'W'; };
    // Indexes 1 and 2 are the two arrivals of block 1000; 20 ticks of 50 ms keep them a second
    // apart.
    EXPECT_GE(logTimeUs(isW, 2) - logTimeUs(isW, 1), 20 * rig.kTickUs);
    EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!")));
}

TEST_F(UpLoadExchangeTest, ALostBlockTimesOutAndIsSentAgain)
{
    ASSERT_TRUE(rig.start({QStringLiteral("--fault"), QStringLiteral("drop-block=2")}));
    load(2500);
    ASSERT_TRUE(connect());
    ASSERT_TRUE(transfer());
    // The board logs the dropped block as received but does not answer it, hence the entry for
    // 1000 twice.
    EXPECT_EQ(blocksReceived(), (QList<Block>{{0, 1000}, {1000, 1000}, {1000, 1000}, {2000, 500}}));
    EXPECT_EQ(rig.board.bootloader().image().left(file.size()), file);
    const auto isW = [](const simboard::LogEntry &e) { return e.dir == "rx" && e.letter == 'W'; };
    EXPECT_GE(logTimeUs(isW, 2) - logTimeUs(isW, 1), 250 * rig.kTickUs) << "the 12.5 s reply time-out";
    EXPECT_LE(logTimeUs(isW, 2) - logTimeUs(isW, 1), 252 * rig.kTickUs);
}

// Cuts the line at the first block, at a later block and at the end message. The first block gets
// three sends, a later block and X two each; then the machine gives up, names the message that
// failed and leaves the first two buttons usable again.
TEST_F(UpLoadExchangeTest, SendsRunOutAndTheTransferStops)
{
    const QString again = kCrLf + kCrLf + QStringLiteral("RIPETERE LA SEQUENZA DI CONNESSIONE PRIMA DI UN NUOVO TENTATIVO!");
    struct Case {
        const char *name;
        int blocksHeard;  // W messages the board hears; -1 all
        bool hearsX;
        QList<Block> written;
        int xSent;
        QString label;
    };
    const QList<Case> cases = {
        {"first block", 0, false, {{0, 1000}, {0, 1000}, {0, 1000}}, 0,
         QStringLiteral("RETRY DI BLOCCO FALLITA! PROCEDURA INTERROTTA!") + again},
        {"later block", 1, false, {{0, 1000}, {1000, 1000}, {1000, 1000}}, 0,
         QStringLiteral("RETRY DI BLOCCO FALLITA! PROCEDURA INTERROTTA!") + again},
        {"end", -1, false, {{0, 1000}, {1000, 1000}}, 2, QStringLiteral("RETRY <X> FALLITA! PROCEDURA INTERROTTA!") + again},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rig.start({}));
        // The filter of the case before refers to that case's counter, which no longer exists, and
        // it would also hold back the U that connect() needs. The plain hook must therefore be
        // back before anything is sent.
        rig.port.onWrite = [this](const QByteArray &b) { rig.board.receive(b); };
        load(2000);
        ASSERT_TRUE(connect());
        rig.port.writes.clear();
        int heard = 0;
        // Installed only after the connection, so the faults hit the transfer alone. With
        // blocksHeard = 1 the first W passes and the later ones do not; -1 lets each W through and
        // leaves X as the message that gets lost.
        filterLine([&heard, &c](const QByteArray &b) {
            if (b[0] == 'W')
                return c.blocksHeard < 0 || heard++ < c.blocksHeard;
            return c.hearsX;
        });
        ASSERT_TRUE(transfer(2000));
        EXPECT_EQ(blocksWritten(), c.written);
        EXPECT_EQ(lettersWritten('X'), c.xSent);
        EXPECT_EQ(st().upl.lablUpLoad, c.label);
        EXPECT_TRUE(st().upl.lablUpLoadCentred);
        EXPECT_TRUE(st().upl.cmdUpLoad[0] && st().upl.cmdUpLoad[1]);
        EXPECT_FALSE(st().shell.AttesaInCorso);
        EXPECT_EQ(rig.port.threshold(), 1);
    }
}

TEST_F(UpLoadExchangeTest, AFiveCharacterReplyToUIsTakenFourTicksLater)
{
    load(2000);
    rig.port.onWrite = nullptr;
    // The connect phase runs with a threshold of one, so five characters do raise events here,
    // unlike during a transfer.
    maintenance::StartConnection(st());
    while (lettersWritten('U') == 0 && rig.ticks < 10)
        rig.tick();
    ASSERT_EQ(rig.ticks, 5) << "U on the tick that ends the five-tick pause";
    rig.feed(reply('U', 'O').left(5));
    // An incomplete answer is given four more ticks to be completed. Until they have passed it is
    // not reported as new data.
    EXPECT_EQ(st().maint.ContaAttesaTarget, 4);
    EXPECT_FALSE(st().shell.NuoviDatiRx);
    for (int i = 0; i < 4; ++i)
        rig.tick();
    EXPECT_EQ(st().maint.PassoUpLoad, S::Connect) << "taken, too short: a time-out";
    EXPECT_TRUE(st().shell.BufferRx.isEmpty());
    // The machine is back in the step that sends U, and this tick sends it.
    rig.tick();
    EXPECT_EQ(lettersWritten('U'), 2);
    rig.feed(reply('X', 'O'));
    EXPECT_TRUE(st().upl.cmdUpLoad[2]) << "any of the three letters answers any message";
    EXPECT_EQ(ui.focus.last(), 2);
}

TEST_F(UpLoadExchangeTest, TheConnectWindowCloses)
{
    load(2000);
    rig.port.onWrite = nullptr;
    maintenance::StartConnection(st());
    // Nothing answers, so the machine has to leave the connect phase by its own time limit; the
    // bound of 1000 ticks only guards against a hang.
    ASSERT_TRUE(rig.runUntil([this] { return st().maint.PassoUpLoad == S::Idle; }, 1000));
    EXPECT_EQ(st().upl.lablUpLoad, QStringLiteral("SCADUTO IL TEMPO DI ATTESA. PROCEDURA INTERROTTA!"));
    EXPECT_EQ(lettersWritten('U'), 2) << "at tick 5 and again after the 15 s wait";
    EXPECT_FALSE(st().upl.Timer3Enabled);
    EXPECT_FALSE(st().shell.AttesaInCorso);
    EXPECT_FALSE(st().upl.cmdUpLoad[2]);
}

// A closed port ends the transfer at its next step: told once, not after
// every block's retries into the closed port.
TEST_F(UpLoadExchangeTest, AClosedPortIsToldOnceAndNoStepRunsMeanwhile)
{
    load(2000);
    rig.port.opened = false;
    int nested = 0;
    // Calls the upload step while the message box is open, as a timer would in the event loop of a
    // modal box. A second box raised by that call would be counted in nested.
    ui.duringBox = [this, &nested] {
        const auto before = ui.boxes.size();
        maintenance::UpLoad(st());
        nested += ui.boxes.size() != before;
    };
    // True although nothing was sent: reaching Idle also covers a transfer broken off.
    ASSERT_TRUE(transfer(2000));
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(ui.boxes[0].first, QStringLiteral("Porta seriale chiusa!"));
    EXPECT_EQ(ui.boxes[0].second, QStringLiteral(" Attenzione"));
    EXPECT_EQ(nested, 0);
    EXPECT_TRUE(rig.port.writes.isEmpty());
    EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("PORTA SERIALE CHIUSA! PROCEDURA INTERROTTA!")));
}

TEST_F(UpLoadExchangeTest, WaitingStepsLeaveTheWindowAlone)
{
    load(3000);
    rig.port.onWrite = nullptr;
    maintenance::StartTransfer(st());
    rig.tick();
    ASSERT_EQ(blocksWritten().size(), 1);
    // Taken after the first block went out, so the count covers only the wait. The 100 ticks that
    // follow stay below the 250-tick time-out, so no resend can cause a refresh.
    const int refreshes = ui.refreshes;
    for (int i = 0; i < 100; ++i)
        rig.tick();
    EXPECT_EQ(ui.refreshes, refreshes);
    rig.feed(reply('W', 'E'));
    EXPECT_GT(ui.refreshes, refreshes) << "lablUpLoad emptied by the refusal";
}

TEST_F(UpLoadExchangeTest, StopEndsTheMachineInAnyStep)
{
    load(5000);
    ASSERT_TRUE(connect());
    maintenance::StartTransfer(st());
    rig.tick();
    // Set by hand so that the check below proves StopUpLoad clears it.
    st().maint.RipetiUpLoad = true;
    maintenance::StopUpLoad(st());
    EXPECT_EQ(st().maint.PassoUpLoad, S::Idle);
    EXPECT_FALSE(st().maint.RipetiUpLoad);
    const auto written = rig.port.writes.size();
    // The condition is never true, so the full 300 ticks run. That is longer than the 250-tick
    // reply wait, so a resend still pending would show up as a new write.
    rig.runUntil([] { return false; }, 300);
    EXPECT_EQ(rig.port.writes.size(), written);
}

// Faults of the board at the first, the second and the last of four blocks.
TEST_F(UpLoadExchangeTest, AFaultAtAnyBlockIsRecoveredOrEndsAsAFailure)
{
    const QString ended = QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW TERMINATA");
    // 3500 bytes give four blocks, the last one short, so k = 4 hits the remainder block.
    const QList<Block> all = {{0, 1000}, {1000, 1000}, {2000, 1000}, {3000, 500}};
    struct Case {
        const char *fault;  // periph-sim's fault; null: the board stops answering
        int k;              // the block it hits, from 1
    };
    const Case cases[] = {
        {"refuse-block", 1}, {"refuse-block", 2}, {"refuse-block", 4},
        {"drop-block", 1},   {"drop-block", 2},   {"drop-block", 4},
        {nullptr, 1},        {nullptr, 2},        {nullptr, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fault ? c.fault : "gone") << " at block " << c.k);
        QStringList args;
        if (c.fault)
            args << QStringLiteral("--fault") << QStringLiteral("%1=%2").arg(QLatin1String(c.fault)).arg(c.k);
        ASSERT_TRUE(rig.start(args));
        // Puts the open line back before connecting; the filter left by the previous case would
        // refer to variables that are gone.
        rig.port.onWrite = [this](const QByteArray &b) { rig.board.receive(b); };
        load(3500);
        // The warning text outlives a case, so it is emptied to make sure that what is read below
        // was written by this unload.
        st().shell.setWarning(QString());
        ASSERT_TRUE(connect());
        rig.port.writes.clear();
        int heard = 0;
        // With a simulator fault everything passes and the board misbehaves by itself. Otherwise
        // the W messages stop being heard from the k-th on: k = 1 lets none through, k = 4 lets
        // three through.
        filterLine([&heard, &c](const QByteArray &b) { return c.fault || b[0] != 'W' || ++heard < c.k; });
        ASSERT_TRUE(transfer(3000));
        // Unloading the window writes the closing message into the main window, so it must come
        // before the checks of lablWarning.
        const bool unloadCloses = maintenance::UnloadUpLoad(st());
        EXPECT_TRUE(unloadCloses) << "a started transfer closes the maintenance window";
        if (c.fault) {
            QList<Block> expected = all;
            // For k = 2 the expected list becomes 0, 1000, 1000, 2000, 3000.
            expected.insert(c.k - 1, all[c.k - 1]);  // the block hit is sent once more
            EXPECT_EQ(blocksReceived(), expected);
            EXPECT_EQ(rig.board.bootloader().image().left(file.size()), file);
            EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!")));
            EXPECT_TRUE(st().shell.lablWarning.startsWith(ended));
        } else {
            const int sends = c.k == 1 ? 3 : 2;
            // The blocks before the fault go once each, then the hit block uses up its sends: k =
            // 1 gives 0 + 3 = 3 writes, k = 4 gives 3 + 2 = 5.
            EXPECT_EQ(blocksWritten().size(), c.k - 1 + sends);
            EXPECT_EQ(lettersWritten('X'), 0);
            EXPECT_EQ(rig.board.bootloader().uploadsCompleted(), 0);
            EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("RETRY DI BLOCCO FALLITA! PROCEDURA INTERROTTA!")));
            EXPECT_EQ(st().shell.lablWarning, maintenance::TextBoardLeftWaiting())
                << "a failed transfer is never told as ended: the board waits in its upload mode";
        }
    }
}

// The image alone does not make an upload complete: without an accepted X the board has not been
// told that the file is finished, so the main window must show the advice for a waiting board.
TEST_F(UpLoadExchangeTest, ATransferWhoseEndIsNotAcceptedIsNotToldAsEnded)
{
    load(2000);
    ASSERT_TRUE(connect());
    filterLine([](const QByteArray &b) { return b[0] != 'X'; });
    ASSERT_TRUE(transfer(3000));
    EXPECT_EQ(rig.board.bootloader().image().left(file.size()), file) << "every block went in";
    EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("RETRY <X> FALLITA!")));
    EXPECT_TRUE(maintenance::UnloadUpLoad(st()));
    EXPECT_EQ(st().shell.lablWarning, maintenance::TextBoardLeftWaiting());
}

// Replies carry no offset: after a wait that ran out, the late reply and the
// resend's own both come, and the second must not answer the next block.
TEST_F(UpLoadExchangeTest, ALateReplyNeverAnswersTheNextBlock)
{
    load(3000);
    rig.port.onWrite = nullptr;  // the test answers
    maintenance::StartTransfer(st());
    rig.tick();
    ASSERT_EQ(blocksWritten(), (QList<Block>{{0, 1000}}));
    // 251 ticks are the 250-tick wait and the tick of the resend; the loop stops as soon as the
    // second send is seen.
    for (int i = 0; i < 251 && blocksWritten().size() < 2; ++i)
        rig.tick();
    ASSERT_EQ(blocksWritten(), (QList<Block>{{0, 1000}, {0, 1000}})) << "the wait ran out: sent again";

    // Two sends of block 0 are now out, so two replies are owed. The first one accepts the block,
    // but sending block 1000 at once would let the second reply pass for its answer.
    rig.feed(reply('W', 'O'));  // the first send's, late
    EXPECT_EQ(blocksWritten().size(), 2) << "the next block waits for the second reply";
    rig.tick();
    rig.feed(reply('W', 'O'));  // the resend's own
    int t = 0;
    while (blocksWritten().size() < 3 && t < 100) {
        rig.tick();
        ++t;
    }
    ASSERT_EQ(blocksWritten().size(), 3);
    EXPECT_EQ(blocksWritten()[2], (Block{1000, 1000}));
    // If the extra reply had been taken for block 1000, the block at 2000 would have been written
    // by now.
    for (int i = 0; i < 10; ++i)
        rig.tick();
    EXPECT_EQ(blocksWritten().size(), 3) << "block 1000 is not answered yet";
    EXPECT_EQ(st().maint.PassoUpLoad, S::BlockReply);

    rig.feed(reply('W', 'O'));  // its own answer: the blocks go at once again
    EXPECT_EQ(blocksWritten().size(), 4);
    rig.feed(reply('W', 'O'));
    EXPECT_EQ(blocksWritten().size(), 4) << "the last block went; X follows after its pause";
}

// Old characters must not mix with a new reply. Three left in the port and the first three of the
// reply would together reach the threshold of six and be read as one garbled answer.
TEST_F(UpLoadExchangeTest, WhatArrivedBeforeASendIsDroppedEvenBelowTheThreshold)
{
    load(3000);
    rig.port.onWrite = nullptr;
    maintenance::StartTransfer(st());
    rig.tick();
    ASSERT_EQ(blocksWritten().size(), 1);
    rig.feed(QByteArray::fromHex("aabbcc"));  // waits in the port: three, below six
    for (int i = 0; i < 251 && blocksWritten().size() < 2; ++i)
        rig.tick();
    ASSERT_EQ(blocksWritten().size(), 2);
    EXPECT_TRUE(rig.port.pending.isEmpty()) << "emptied before the message went";
    rig.feed(reply('W', 'O'));
    EXPECT_EQ(blocksWritten().size(), 2) << "accepted after a run-out wait: a pause first";
    // The offset has moved on but the block has not been written: the acceptance counts, only the
    // send is held back.
    EXPECT_EQ(st().maint.PassoUpLoad, S::SendBlock);
    EXPECT_EQ(st().upl.UpLoadOffset, 1000);
}

TEST_F(UpLoadExchangeTest, TheMaintenanceEngineSendsNothingWhileAnUploadRuns)
{
    // Opens the ordinary maintenance session first, so that there is an engine that could put its
    // own requests on the same line.
    rig.openTarget();
    load(5000);
    ASSERT_TRUE(connect());
    maintenance::StartTransfer(st());
    rig.tick();
    ASSERT_TRUE(S::IsRunning(st().maint.PassoUpLoad));
    // A button of the upload window asking for the version meanwhile.
    EXPECT_FALSE(maintenance::VersionFirst(st(), false, maintenance::UpLoadCmd::Select, false));
    EXPECT_EQ(st().maint.StatoTarget, maintenance::TargetState::Listening);
    // And a request already due.
    st().maint.StatoTarget = maintenance::TargetState::ReadVERS;
    // The request stays due for the whole transfer. The loop below then checks the recorded
    // writes, those of the connection included, for a first letter other than the upload's three.
    ASSERT_TRUE(rig.runUntil([this] { return st().maint.PassoUpLoad == S::Idle; }, 3000));
    for (const QByteArray &w : rig.port.writes)
        EXPECT_TRUE(w[0] == 'U' || w[0] == 'W' || w[0] == 'X') << w.left(8).toHex().toStdString();
    EXPECT_EQ(rig.board.bootloader().uploadsCompleted(), 1);
    EXPECT_EQ(rig.board.bootloader().image().left(file.size()), file);
}

// A fault at one message, at every send of it, by kind: the sends it gets,
// how the procedure ends, what the main window says at unload and what the
// board rebuilt. The test stands between tool and board: the other messages
// reach the board and get its own replies.
TEST_F(UpLoadExchangeTest, AFaultAtEachMessageByKind)
{
    // The values index kindNames and uSends, so the three must keep the same order.
    enum Kind { Refused, NoReply, BadCrc, BadVerdict, Late };
    const char *const kindNames[] = {"refused", "no reply", "bad CRC", "bad verdict letter", "late reply"};
    struct Msg {
        const char *name;
        char letter;
        int offset;  // of a W
    };
    // 3000 bytes in blocks of 1000 give the offsets 0, 1000 and 2000, so first, middle and last
    // block are each hit once. -1 marks messages that are known by their letter alone.
    const Msg msgs[] = {{"U", 'U', -1}, {"first W", 'W', 0}, {"middle W", 'W', 1000}, {"last W", 'W', 2000}, {"X", 'X', -1}};
    const QString again = kCrLf + kCrLf + QStringLiteral("RIPETERE LA SEQUENZA DI CONNESSIONE PRIMA DI UN NUOVO TENTATIVO!");
    const QString blockFailed = QStringLiteral("RETRY DI BLOCCO FALLITA! PROCEDURA INTERROTTA!") + again;
    const QString endFailed = QStringLiteral("RETRY <X> FALLITA! PROCEDURA INTERROTTA!") + again;
    const QString expired = QStringLiteral("SCADUTO IL TEMPO DI ATTESA. PROCEDURA INTERROTTA!");
    // U is sent again until the connect window closes: at once after a reply
    // that is no acceptance, after its 300-tick wait when none came in time.
    const int uSends[] = {-1, 2, -1, -1, 2};
    for (int m = 0; m < 5; ++m) {
        for (int k = Refused; k <= Late; ++k) {
            const Msg &msg = msgs[m];
            SCOPED_TRACE(testing::Message() << msg.name << ", " << kindNames[k]);
            ASSERT_TRUE(rig.start({}));
            load(3000);
            rig.port.writes.clear();
            // Replies are collected here and fed by run() before its next tick, not from within
            // the write hook, so the engine has finished its send before an answer arrives.
            QByteArray due;         // the replies to hand over before the next tick
            bool lateOwed = false;  // a reply owed once the wait has run out
            int faulted = 0;
            auto isFaulted = [&](const QByteArray &b) {
                if (b.isEmpty() || b[0] != msg.letter)
                    return false;
                // A W is picked out by its offset, so each resend of the same block is faulted as
                // well and the procedure cannot recover.
                return msg.offset < 0 || (uint8_t(b[3]) | uint8_t(b[4]) << 8 | uint8_t(b[5]) << 16) == msg.offset;
            };
            rig.port.onWrite = [&](const QByteArray &b) {
                // Messages not under test go to the real bootloader, and its own answer is passed
                // on unchanged.
                if (!isFaulted(b)) {
                    rig.board.receive(b);
                    due += rig.board.takeAll();
                    return;
                }
                ++faulted;
                // In these kinds only the answer is bad: the board has stored the block. After a
                // refusal or silence it never saw the message, which decides the image expected
                // further down.
                if (k == BadCrc || k == BadVerdict || k == Late) {
                    rig.board.receive(b);  // the board took it; its answer is replaced
                    rig.board.takeAll();
                }
                if (k == Refused)
                    due += reply(b[0], 'E');
                else if (k == BadCrc)
                    due += reply(b[0], 'O', false);
                else if (k == BadVerdict)
                    due += reply(b[0], 'K');
                else if (k == Late)
                    lateOwed = true;
            };
            auto run = [&](const std::function<bool()> &done, int maxTicks) {
                for (int t = 0; t < maxTicks && !done(); ++t) {
                    if (!due.isEmpty()) {
                        const QByteArray r = due;
                        due.clear();
                        rig.feed(r);
                    }
                    rig.tick();
                    // The wait has just run out: the reply comes now.
                    if (lateOwed && st().maint.ContaAttesaTarget == 0) {
                        // The debt is cleared before feeding, because the feed may lead to a new
                        // send that owes a late reply again.
                        lateOwed = false;
                        rig.feed(reply(msg.letter, 'O'));
                    }
                }
                return done();
            };
            maintenance::StartConnection(st());
            ASSERT_TRUE(run([&] { return st().maint.PassoUpLoad == S::Idle; }, 1000));
            const bool connected = st().upl.cmdUpLoad[2];
            EXPECT_EQ(connected, msg.letter != 'U') << "a faulted U is no acceptance";
            // With U faulted no connection came about, so no transfer is started and the unload
            // below reports false.
            if (connected) {
                maintenance::StartTransfer(st());
                ASSERT_TRUE(run([&] { return st().maint.PassoUpLoad == S::Idle; }, 3000));
            }
            const bool started = maintenance::UnloadUpLoad(st());

            // U takes its number from the table, the first block gets three sends, later blocks
            // and X two.
            const int expectedSends = msg.letter == 'U' ? uSends[k] : (msg.letter == 'X' || msg.offset > 0) ? 2 : 3;
            if (expectedSends >= 0)
                EXPECT_EQ(faulted, expectedSends);
            else
                EXPECT_GT(faulted, 10) << "U again at once after each answer that is no acceptance";
            EXPECT_EQ(st().upl.lablUpLoad, msg.letter == 'U' ? expired : msg.letter == 'X' ? endFailed : blockFailed);
            EXPECT_FALSE(st().upl.UpLoadCompletato);
            EXPECT_EQ(started, msg.letter != 'U');
            // A board that took the connection waits in its upload mode: the advice says how to bring it back.
            EXPECT_EQ(st().shell.lablWarning, msg.letter == 'U' ? QStringLiteral("PROCEDURA DI AGGIORNAMENTO FW INTERROTTA")
                                                                : maintenance::TextBoardLeftWaiting());
            // What the board holds: every block before the faulted one, and
            // that one too when it reached the board.
            const bool tookIt = k == BadCrc || k == BadVerdict || k == Late;
            // A faulted block at 1000 leaves 1000 bytes if the board never saw it and 2000 if it
            // did. For X all 3000 are in; for U nothing is.
            int rebuilt = 0;
            if (msg.letter == 'X')
                rebuilt = 3000;
            else if (msg.letter == 'W')
                rebuilt = msg.offset + (tookIt ? 1000 : 0);
            EXPECT_EQ(rig.board.bootloader().imageEnd(), rebuilt);
            EXPECT_EQ(rig.board.bootloader().image().left(rebuilt), file.left(rebuilt));
            // No answer that was not an acceptance in time moved the transfer on.
            if (msg.letter == 'W') {
                // A block behind the faulted one would mean that a bad or late answer had been
                // taken as an acceptance.
                for (const Block &b : blocksWritten())
                    EXPECT_LE(b.offset, msg.offset);
            }
            // X may be sent only once the last block is accepted, so it appears just in the runs
            // where X itself is faulted.
            EXPECT_EQ(lettersWritten('X') > 0, msg.letter == 'X');
        }
    }
}

// The X wait is 130 ticks: a lost X is sent again 130 ticks later.
TEST_F(UpLoadExchangeTest, TheEndMessageWaitsOneHundredThirtyTicks)
{
    load(1000);
    ASSERT_TRUE(connect());
    QList<long> xAt;
    // Notes the tick of each X and keeps it from the board; the single block still gets its real
    // answer, so the transfer reaches its end step.
    rig.port.onWrite = [this, &xAt](const QByteArray &b) {
        if (!b.isEmpty() && b[0] == 'X')
            xAt << rig.ticks;
        else
            rig.board.receive(b);
    };
    ASSERT_TRUE(transfer(2000));
    // X gets two sends, so there is exactly one interval to measure. The upper limit leaves two
    // ticks for the step that notices the time-out and the one that sends.
    ASSERT_EQ(xAt.size(), 2);
    EXPECT_GE(xAt[1] - xAt[0], 130) << "the 6.5 s reply time-out";
    EXPECT_LE(xAt[1] - xAt[0], 132);
    EXPECT_TRUE(st().upl.lablUpLoad.startsWith(QStringLiteral("RETRY <X> FALLITA!")));
}

} // namespace
