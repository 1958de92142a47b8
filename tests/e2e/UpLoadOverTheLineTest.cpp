// A firmware upload through the real serial port to periph-sim's
// bootloader, one block refused on the way: the board's rebuilt image must
// be the file, byte for byte.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "FirmwareFiles.h"
#include "OverTheLine.h"
#include "maintenance/MaintStates.h"
#include "maintenance/UpLoad.h"

namespace {

namespace S = maintenance::UpLoadStep;

// The notes of the board's log, in order.
QStringList logNotes(const QString &path)
{
    QStringList notes;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return notes;
    while (!f.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        notes << o.value(QStringLiteral("note")).toString();
    }
    return notes;
}

TEST(UpLoadOverTheLine, TheBoardGetsTheWholeImage)
{
    e2e::LineRig rig;
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("board.log"));
    ASSERT_TRUE(rig.start({QStringLiteral("--log"), logPath, QStringLiteral("--fault"), QStringLiteral("refuse-block=2")}));
    AppState &st = rig.st;
    testsupport::plugUpLoadWindow(st, rig.pump);
    testsupport::WindowStub ui;
    const QByteArray file = testsupport::firmwareFile(9500, 42);
    const QString path = dir.filePath(QStringLiteral("FW-GPRS-9.BIN"));
    ASSERT_TRUE(testsupport::writeFile(path, file));
    ASSERT_TRUE(testsupport::selectAndLoad(st, ui, path));

    // The main window's tick and the upload window's Timer3; a reply that is
    // due gets ample real time before the tick that would time it out.
    const auto runUntil = [&](const std::function<bool()> &done, int maxTicks) {
        for (int i = 0; i < maxTicks && !done(); ++i) {
            const bool awaiting = st.maint.PassoUpLoad == S::ConnectReply || st.maint.PassoUpLoad == S::BlockReply
                                  || st.maint.PassoUpLoad == S::EndReply;
            e2e::deliver(awaiting && st.maint.ContaAttesaTarget <= 1 ? 500 : 2);
            rig.pump.tick();
            if (st.upl.Timer3Enabled)
                maintenance::Timer3_Timer(st);
        }
        return done();
    };

    maintenance::StartConnection(st);
    ASSERT_TRUE(runUntil([&] { return st.upl.cmdUpLoad[2]; }, 500));
    maintenance::StartTransfer(st);
    EXPECT_EQ(rig.port.threshold(), 6);
    ASSERT_TRUE(runUntil([&] { return st.maint.PassoUpLoad == S::Idle; }, 2000));
    EXPECT_TRUE(st.upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!")));
    EXPECT_EQ(rig.port.threshold(), 1);

    rig.port.close();
    rig.sim.stop();
    const QStringList notes = logNotes(logPath);
    EXPECT_TRUE(notes.contains(QStringLiteral("refused: fault refuse-block")));
    const QString sha1 = QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha1).toHex());
    EXPECT_TRUE(notes.contains(QStringLiteral("upload complete: 9500 bytes, sha1 %1").arg(sha1)))
        << notes.join(QLatin1Char('\n')).toStdString();
}

} // namespace
