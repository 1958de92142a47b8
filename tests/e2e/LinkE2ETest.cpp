// The tool's link functions against periph-sim over a real serial port on
// its pseudo-terminal: handshake, then a scrambled version read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

#include "TestPty.h"
#include "Launcher.h"
#include "Memory.h"
#include "link/Frames.h"
#include "link/Scrambler.h"
#include "params/LinkOps.h"
#include "AppState.h"

namespace {

// Waits (bounded) until n bytes have arrived; returns what arrived.
QByteArray readBytes(QSerialPort &port, int n, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // The timeout bounds the whole call; each wait inside it lasts at most 20 ms, so a reply in
    // several pieces is gathered until n bytes or the deadline. Since readAll takes whatever is
    // there, the result can be longer than n as well as shorter, which is why callers compare the
    // exact size.
    while (got.size() < n && t.elapsed() < timeoutMs) {
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(20)) {
            // A quiet 20 ms slice is normal and its error is cleared below. Any other error ends
            // the wait uncleared, so the caller can still find it in port.error().
            if (port.error() != QSerialPort::TimeoutError)
                break;   // the line is gone
            port.clearError();
        }
        got.append(port.readAll());
        QCoreApplication::processEvents();
    }
    return got;
}

// The ASSERT macros return from this helper only, not from the test that called it: after a failed
// write the caller runs on and its next read comes back short.
void writeTx(QSerialPort &port, const AppState &st)
{
    const QByteArray out(reinterpret_cast<const char *>(st.link.TxBuf.data()), st.link.TxLen);
    ASSERT_EQ(port.write(out), out.size());
    ASSERT_TRUE(port.waitForBytesWritten(2000));
}

void takeRx(AppState &st, const QByteArray &in)
{
    // Checked before the copy, because RxBuf has a fixed size and std::copy would run past its
    // end. Bytes beyond the new RxLen keep what an earlier frame left there.
    ASSERT_LE(in.size(), LinkState::BufSize);
    std::copy(in.begin(), in.end(), st.link.RxBuf.begin());
    st.link.RxLen = int(in.size());
}

// The simulated board on its pseudo-terminal.
bool startBoard(simlauncher::BoardProcess &sim, const QStringList &args)
{
    return sim.start(QStringLiteral(PERIPH_SIM_PATH), args);
}

} // namespace

TEST(LinkE2ETest, HandshakeAndScrambledVersionReadOverTheSerialPort)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logPath = dir.filePath(QStringLiteral("sim.jsonl"));
    // Code and Ident carry the bytes that flow control or a cooked line
    // would eat or change: 0x11, 0x13, 0xFF and 0x00 (code bytes 11 13 FF 00).
    simlauncher::BoardProcess sim;
    // The code goes over as decimal text, 16716561, and travels low byte first: 0x00FF1311 becomes
    // 11 13 FF 00.
    ASSERT_TRUE(startBoard(sim, {QStringLiteral("--profile"), QStringLiteral("GPRS 3.10"),
                           QStringLiteral("--code"), QString::number(0x00FF1311),
                           QStringLiteral("--ident"), QStringLiteral("1113FF00"),
                           QStringLiteral("--log"), logPath}))
        << sim.errorOutput().toStdString();

    const testsupport::OwnPath boardPath(sim.ptyPath());
    QSerialPort port(boardPath.path());
    port.setBaudRate(QSerialPort::Baud19200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();

    AppState st;
    IniReplyLengths(st.link);

    // Handshake, addressed to code 0, plain both ways.
    SplitLong(RandomNonce(), st.link.scr.PcNonce);
    // Zero is only the address of the first frame. Checking the reply replaces it with the board's
    // own code, which later requests then carry.
    st.par.ParamSet.PeriphCode = 0;
    params::BuildHandshake(st);
    ASSERT_EQ(st.link.TxLen, 19);
    writeTx(port, st);
    // Raised only for the handshake reply and lowered once that has been checked, before the
    // scrambled exchange starts.
    st.link.HandshakePending = true;
    const QByteArray hs = readBytes(port, 19, 3000);
    ASSERT_EQ(hs.size(), 19) << hs.toHex().toStdString();
    takeRx(st, hs);
    QString err;
    ASSERT_TRUE(params::CheckRxFrame(st, err, false, false)) << err.toStdString();
    st.link.HandshakePending = false;
    EXPECT_EQ(st.par.ParamSet.PeriphCode, 0x00FF1311u);
    EXPECT_EQ(st.par.ParamSetRead.PeriphCode, 0x00FF1311u);
    EXPECT_EQ(st.par.ParamSet.IdentBytes, (std::array<uint8_t, 4>{0x11, 0x13, 0xFF, 0x00}));

    // Version read, scrambled both ways; the request's header carries the code.
    st.link.LastReqCode = {'V', 'E', 'R', 'S'};
    st.link.ReadItem.First = 0;
    st.link.ReadItem.Count = 1;
    params::SendReadRequest(st);
    ASSERT_EQ(st.link.TxLen, 24);
    // Bytes 2 to 5 hold the code and are compared in the frame as sent, so the header stays
    // readable while the rest is scrambled.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(st.link.TxBuf.data()) + 2, 4),
              QByteArray::fromHex("1113ff00"));
    writeTx(port, st);
    // A one-record reply is 24 bytes plus its data: five data bytes here make 29, and the single
    // byte of ASTO in the next test makes 25.
    const QByteArray vr = readBytes(port, 29, 3000);
    ASSERT_EQ(vr.size(), 29) << vr.toHex().toStdString();
    EXPECT_EQ(vr.mid(2, 4), QByteArray::fromHex("1113ff00"));
    takeRx(st, vr);
    ASSERT_TRUE(params::CheckRxFrame(st, err, false, true)) << err.toStdString();
    // The check works in place: 29 bytes from the line become 25 in RxBuf, with the letter at 6
    // and the record from 7.
    EXPECT_EQ(st.link.RxLen, 25);
    EXPECT_EQ(st.link.RxBuf[6], 'R');
    const QByteArray rec(reinterpret_cast<const char *>(st.link.RxBuf.data()) + 7, 12);
    // The literal is split because a hex escape takes every hex digit that follows, so the 3 of
    // 3.10 would be swallowed. The explicit 12 is needed because the text contains zero bytes; it
    // covers the eight-byte record head and four of the five data bytes.
    EXPECT_EQ(rec, QByteArray("VERS\x00\x01\x05\x00" "3.10", 12));

    // An acknowledgement with the derived nonce is taken without an answer.
    params::BuildShortCmd(st, '+', false);
    ASSERT_EQ(st.link.TxLen, 15);
    writeTx(port, st);
    EXPECT_EQ(port.error(), QSerialPort::NoError) << port.errorString().toStdString();
    // One byte of answer is enough to fail this, and silence costs the full 200 ms.
    EXPECT_TRUE(readBytes(port, 1, 200).isEmpty());

    port.close();
    // The board has to end before its log is read, so that the last entries are in it.
    ASSERT_TRUE(sim.stop(3000));
    EXPECT_EQ(sim.exitCode(), 0);

    // The board's log saw the code bytes intact and the acknowledgement decoded.
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    bool sawRead = false, sawAck = false;
    for (const QByteArray &l : lines) {
        // The plain text is matched without a closing quote, so only the frame's start is fixed:
        // code, letter R, then VERS.
        if (l.contains("\"dir\":\"rx\"") && l.contains("\"letter\":\"R\"")
            && l.contains("\"plain\":\"16 00 11 13 ff 00 52 56 45 52 53"))
            sawRead = true;
        if (l.contains("\"dir\":\"rx\"") && l.contains("\"letter\":\"+\""))
            sawAck = true;
    }
    EXPECT_TRUE(sawRead);
    EXPECT_TRUE(sawAck);
}

namespace {

bool openPort(QSerialPort &port, const QString &path)
{
    port.setPortName(path);
    port.setBaudRate(QSerialPort::Baud19200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    return port.open(QIODevice::ReadWrite);
}

// Handshake through the tool's builders and check; false when no good reply.
bool linkUp(QSerialPort &port, AppState &st)
{
    SplitLong(RandomNonce(), st.link.scr.PcNonce);
    st.par.ParamSet.PeriphCode = 0;
    params::BuildHandshake(st);
    writeTx(port, st);
    st.link.HandshakePending = true;
    const QByteArray hs = readBytes(port, 19, 3000);
    // Leaves HandshakePending raised, so a caller that gets false should not go on with this
    // state.
    if (hs.size() != 19)
        return false;
    takeRx(st, hs);
    QString err;
    const bool ok = params::CheckRxFrame(st, err, false, false);
    st.link.HandshakePending = false;
    return ok;
}

} // namespace

TEST(LinkE2ETest, BoardLoadedFromABlobAnswersPacedAtTheLineRate)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gsm30x);
    mem.replace(simboard::Record{"ASTO", 0, 1, QByteArray(1, char(44))});
    const QString blobPath = dir.filePath(QStringLiteral("set.bin"));
    {
        // The inner scope closes the file, which flushes the blob to disk before the board opens
        // it.
        QFile f(blobPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mem.toBlob());
    }
    simlauncher::BoardProcess sim;
    ASSERT_TRUE(startBoard(sim, {QStringLiteral("--blob"), blobPath, QStringLiteral("--pace"),
                           QStringLiteral("19200")}));
    const testsupport::OwnPath boardPath(sim.ptyPath());
    QSerialPort port;
    ASSERT_TRUE(openPort(port, boardPath.path())) << port.errorString().toStdString();
    AppState st;
    ASSERT_TRUE(linkUp(port, st));
    EXPECT_EQ(st.par.ParamSet.PeriphCode, 30500u);   // the blob's PCD3

    st.link.LastReqCode = {'A', 'S', 'T', 'O'};
    st.link.ReadItem.First = 0;
    st.link.ReadItem.Count = 1;
    params::SendReadRequest(st);
    QElapsedTimer t;
    // Started before the request is written, so the time measured also includes sending it; only a
    // lower bound is tested.
    t.start();
    writeTx(port, st);
    const QByteArray r = readBytes(port, 25, 3000);
    // 25 bytes of 10 bits at 19200 baud take 13 ms.
    EXPECT_GE(t.elapsed(), 12);
    ASSERT_EQ(r.size(), 25);
    takeRx(st, r);
    QString err;
    ASSERT_TRUE(params::CheckRxFrame(st, err, false, true)) << err.toStdString();
    // The record starts at 7 and its head takes eight bytes, so its only data byte, the 44 put in
    // the blob, is at 15.
    EXPECT_EQ(st.link.RxBuf[15], 44);
}

TEST(LinkE2ETest, FarEndThatClosesEndsTheLine)
{
    simlauncher::BoardProcess sim;
    ASSERT_TRUE(startBoard(sim, {QStringLiteral("--fault"), QStringLiteral("close-after=1")}));
    const testsupport::OwnPath boardPath(sim.ptyPath());
    QSerialPort port;
    ASSERT_TRUE(openPort(port, boardPath.path()));
    AppState st;
    EXPECT_FALSE(linkUp(port, st));
    // Holds because readBytes leaves a lost line's error uncleared.
    EXPECT_NE(port.error(), QSerialPort::NoError);
    // Waits without calling stop, as the board must end by itself here.
    ASSERT_TRUE(sim.waitForExit(3000));
    EXPECT_EQ(sim.exitCode(), 0);
}
