// What a read or a link learns of a board (GSM-ID2 among it) is that
// board's: after a GSM-ID2 board, read in the parameter window or linked
// from the maintenance window, the cable goes to an ID3 board and READ,
// PROGRAM and "MEMORIA EVENTI" reach it; the GSM-ID2 board itself is still
// told as such.
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "MaintenanceRoutes.h"
#include "archive/ParamArchiving.h"
#include "archive/ui/FormEventi.h"

using testsupport::MaintenanceRig;

namespace {

const QString kId2Refused = QStringLiteral("PERIFERICA DI TIPO GSM-ID2 PROGRAMMABILE SOLO CON <NORVGSM.EXE>.");
const QString kNoEvents = QStringLiteral("FUNZIONE NON DISPONIBILE PER PERIFERICA DI TIPO GSM-ID2.");

// READ to its end, the archive question (when asked) answered "No".
bool ReadToEnd(MaintenanceRig &m)
{
    MaintenanceRig::click(m.w->cmdREAD);
    if (!m.rig.runUntil([&] { return m.rig.idle() && m.w->cmdREAD->isEnabled(); }, 3000))
        return false;
    if (m.rig.st.arc.Panel.WarnQuestion == archive::kWarnSaveRead)
        MaintenanceRig::click(m.w->cmdResponse[2]);
    return m.rig.st.ex.EsitoOk;
}

void CloseParameterWindow(MaintenanceRig &m)
{
    MaintenanceRig::click(m.w->qxButtons_close);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 4; ++i)
        m.rig.tick();
    m.w = nullptr;
}

// The ID3 board after the GSM-ID2 one: its events read, then its
// parameters read and programmed.
void Id3BoardIsReached(MaintenanceRig &m)
{
    ASSERT_TRUE(m.rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    const int mark = m.rig.boardLog().size();
    archive::ui::FormEventi *v = m.openEventi();
    ASSERT_NE(v, nullptr) << m.label().toStdString();
    EXPECT_NE(m.label(), kNoEvents);
    ASSERT_TRUE(m.readEvents()) << m.label().toStdString();
    EXPECT_GT(m.rig.boardLog().size(), mark) << "the event read reached the board";
    MaintenanceRig::click(v->qxButtons_close);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 4; ++i)
        m.rig.tick();

    ASSERT_TRUE(m.openProgrammazione());
    const int handshakes = m.rig.countHandshakesSent();
    ASSERT_TRUE(ReadToEnd(m)) << m.label().toStdString();
    EXPECT_GT(m.rig.countHandshakesSent(), handshakes) << "READ reached the board";
    ASSERT_TRUE(m.program()) << m.label().toStdString();
    EXPECT_TRUE(m.label().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << m.label().toStdString();
}

TEST(BoardKindForgotten, AfterAGsmId2ReadAnId3BoardIsReadProgrammedAndItsEventsRead)
{
    MaintenanceRig m;
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.open(QStringLiteral("GSM-ID2")));
    ASSERT_TRUE(ReadToEnd(m)) << m.label().toStdString();
    EXPECT_TRUE(m.label().contains(QStringLiteral("GSM-ID2"))) << "told at the end of its read: " << m.label().toStdString();
    MaintenanceRig::click(m.w->cmdPROG);
    EXPECT_TRUE(m.label().startsWith(kId2Refused)) << m.label().toStdString();
    EXPECT_TRUE(m.rig.writesReceived().isEmpty());

    // The cable to an ID3 board, READ in the same window: it reaches it.
    ASSERT_TRUE(m.rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    ASSERT_TRUE(ReadToEnd(m)) << m.label().toStdString();
    EXPECT_EQ(m.rig.countHandshakesSent(), 1);
    ASSERT_TRUE(m.program()) << m.label().toStdString();
    EXPECT_TRUE(m.label().startsWith(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << m.label().toStdString();

    // Back to the GSM-ID2 board: READ asks it again and it is told as such.
    ASSERT_TRUE(m.rig.start({QStringLiteral("--profile"), QStringLiteral("GSM-ID2")}));
    ASSERT_TRUE(ReadToEnd(m)) << m.label().toStdString();
    EXPECT_TRUE(m.label().contains(QStringLiteral("GSM-ID2"))) << m.label().toStdString();
    MaintenanceRig::click(m.w->cmdPROG);
    EXPECT_TRUE(m.label().startsWith(kId2Refused)) << m.label().toStdString();
    CloseParameterWindow(m);

    Id3BoardIsReached(m);
}

TEST(BoardKindForgotten, AfterAGsmId2LinkAnId3BoardIsReadProgrammedAndItsEventsRead)
{
    MaintenanceRig m;
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.openTarget(QStringLiteral("GSM-ID2")));
    ASSERT_TRUE(m.command(maintenance::Cmd::Link));
    ASSERT_TRUE(m.rig.st.par.PerifericaID2) << "the link learned it";
    MaintenanceRig::click(m.target->qxButtons_close);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 4; ++i)
        m.rig.tick();
    ASSERT_FALSE(m.rig.st.shell.FormAperti.Target);

    Id3BoardIsReached(m);
}

}  // namespace
