// The board with the longest replies there are, read over the real serial
// port at line speed: the long third block arrives for about half a second
// and is taken whole, first time.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "Memory.h"
#include "OverTheLine.h"
#include "params/ExchangeStates.h"

namespace {

TEST(LongTextsOverTheLine, MaxProfileReadsAtLineSpeed)
{
    simboard::ProfileInfo info;
    ASSERT_TRUE(simboard::profileByName(QStringLiteral("GPRS 3.10 MAX"), info));
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("board.log"));
    e2e::LineRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10 MAX"), QStringLiteral("--pace"),
                           QStringLiteral("19200"), QStringLiteral("--log"), logPath}));
    AppState &st = rig.st;
    const QStringList &labels = rig.labels;

    params::cmdread_Click(st);
    ASSERT_TRUE(rig.runUntil(
        [&] { return st.ex.ExchangeState == params::ExState::Idle && !st.ex.ReadDone && !st.ex.TimerOndaEnabled; },
        5000));
    EXPECT_TRUE(st.ex.EsitoOk) << labels.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(labels.last(),
              QStringLiteral("LETTURA ESEGUITA. APPARATO IMPOSTATO PER COLLEGARSI IN RETE (GPRS-LAN) CON PROTOCOLLO ID3."));
    EXPECT_FALSE(labels.contains(QStringLiteral("LETTURA PARAMETRI FALLITA!")));
    // The set as archived is the board's memory, record for record; the
    // board's clock (TIME) has run on since its memory was built.
    const QByteArray timeHead("TIME\0\1\7\0", 8);
    QByteArray want = simboard::profileMemory(info.profile).toBlob();
    const QByteArray &got = st.rec.ParamText;
    const int at = int(want.indexOf(timeHead));
    ASSERT_GE(at, 0);
    ASSERT_EQ(got.indexOf(timeHead), at);
    want.replace(at + 8, 7, got.mid(at + 8, 7));
    EXPECT_EQ(got.toHex().toStdString(), want.toHex().toStdString());
    EXPECT_GT(got.size(), 2000) << "every text at its longest";
    rig.port.close();
    EXPECT_TRUE(rig.sim.stop());  // its log is complete once it has ended
    // Each block asked for once: the long third one was not cut off.
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    int thirdBlockRequests = 0;
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value(QStringLiteral("dir")).toString() == QLatin1String("rx")
            && o.value(QStringLiteral("letter")).toString() == QLatin1String("R")
            && o.value(QStringLiteral("code")).toString() == QLatin1String("PINN"))
            ++thirdBlockRequests;
    }
    EXPECT_EQ(thirdBlockRequests, 1);
}

}  // namespace
