// Every command button of the windows is the owner-drawn button in the
// windows' style, a command with its caption centred; only the two "?" help
// buttons of the parameter window and the upload window's buttons are plain.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "PortProbes.h"
#include "AppState.h"
#include "BoardRig.h"
#include "FakePort.h"
#include "TempArchive.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormEventi.h"
#include "controls/QxButton.h"
#include "editor/FormFASCE.h"
#include "editor/FormProgGPRS.h"
#include "maintenance/ui/FormScan.h"
#include "maintenance/ui/FormTarget.h"
#include "shell/ui/FormContainer.h"
#include "shell/ui/FormPropComm.h"

namespace {

// census() splits the work: it checks the style of each owner-drawn button on the spot, and hands
// back their number and the captions of plain push buttons for the test to judge window by window.
// The windows are built one after another over a single rig, archive and port, so a value set in
// rig.st for one block still holds in the next.
struct Census {
    int owner = 0;
    QStringList plain;  // captions of plain push buttons
};

// Checks every command button under w; check boxes, option buttons and the
// tab strips' scroll arrows and the grids' corner buttons are not command
// buttons.
Census census(QWidget *w, const char *window)
{
    Census c;
    // The search goes down through all levels and takes hidden buttons too, so the windows need
    // not be shown to be counted.
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        // Scroll arrows and corner buttons are told by their direct parent. Without that they
        // would fall to the last branch and fail as a button of another kind.
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b) || qobject_cast<QTabBar *>(b->parent())
            || qobject_cast<QAbstractItemView *>(b->parent()))
            continue;
        // Asked before QPushButton, so an owner-drawn button never lands among the plain captions,
        // whatever Qt class it is built on.
        if (auto *q = qobject_cast<qxButtons_H *>(b)) {
            ++c.owner;
            // EXPECT rather than ASSERT: one run names every button that differs, not just the
            // first.
            EXPECT_EQ(q->ButtonStyle(), 2) << window << " " << q->Caption().toStdString();
            EXPECT_EQ(q->Mode(), 0) << window << " " << q->Caption().toStdString();
            EXPECT_EQ(q->CaptionAlign(), 2) << window << " " << q->Caption().toStdString();
        } else if (qobject_cast<QPushButton *>(b)) {
            c.plain << b->text();
        } else {
            ADD_FAILURE() << window << ": a button of another kind, " << b->metaObject()->className();
        }
    }
    return c;
}

// FormDBMSH is given a caller to report to; the census needs no reaction from it.
class NoCaller : public ArchiveCaller {
public:
    void WaitReadDataBase(int16_t) override {}
};

TEST(WindowButtons, EveryCommandButtonIsTheOwnerDrawnOne)
{
    testsupport::BoardRig rig;
    testsupport::TempArchive archive;
    ASSERT_TRUE(archive.createArchive());
    rig.st.arc.DbPathOverride = archive.path;
    testsupport::FakePort port;
    {
        FormContainer w(rig.st, &port);
        const Census c = census(&w, "main");
        // A floor, not an exact count. It proves that the search found buttons at all; with none
        // found, the list of plain ones would be empty too and the next check would pass for
        // nothing.
        EXPECT_GE(c.owner, 6);
        EXPECT_TRUE(c.plain.isEmpty()) << c.plain.join(',').toStdString();
    }
    {
        PortProbe probe = testsupport::freePortsProbe([](const QString &) { return false; });
        FormPropComm w(rig.st, &port, nullptr, probe);
        const Census c = census(&w, "COM port");
        EXPECT_EQ(c.owner, 3);
        EXPECT_TRUE(c.plain.isEmpty()) << c.plain.join(',').toStdString();
    }
    {
        FormProgGPRS w(rig.st, nullptr);
        // The window lives on the stack, so close() must not delete it.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        const Census c = census(&w, "parameters");
        EXPECT_GE(c.owner, 10);
        EXPECT_EQ(c.plain, QStringList({QStringLiteral("?"), QStringLiteral("?")}));
        QPointer<FormFASCE> cal = OpenFormFASCE(rig.st, &w, w.qxButtons_close);
        ASSERT_FALSE(cal.isNull());
        const Census k = census(cal, "calendar");
        EXPECT_GE(k.owner, 2);
        EXPECT_TRUE(k.plain.isEmpty()) << k.plain.join(',').toStdString();
        // The calendar goes first, while the parameter window it was opened from still exists.
        delete cal.data();
        w.close();
    }
    {
        rig.st.shell.TipoFunzione = 3;
        auto *w = new maintenance::ui::FormTarget(rig.st, &rig.pump);
        const Census c = census(w, "maintenance");
        EXPECT_GE(c.owner, 16);
        EXPECT_TRUE(c.plain.isEmpty()) << c.plain.join(',').toStdString();
        delete w;
    }
    {
        maintenance::ui::FormScan w(rig.st);
        const Census c = census(&w, "scan");
        EXPECT_GE(c.owner, 1);
        EXPECT_TRUE(c.plain.isEmpty()) << c.plain.join(',').toStdString();
    }
    {
        // Declared before the window, so it is destroyed after it.
        NoCaller caller;
        rig.st.arc.ChiamanteArchivio = 1;
        FormDBMSH w(rig.st, &caller);
        const Census c = census(&w, "archive");
        EXPECT_EQ(c.owner, 7);
        EXPECT_TRUE(c.plain.isEmpty()) << c.plain.join(',').toStdString();
    }
    {
        rig.st.shell.TipoFunzione = 2;
        auto *w = new archive::ui::FormEventi(rig.st, &rig.pump);
        const Census c = census(w, "events");
        EXPECT_GE(c.owner, 4);
        EXPECT_TRUE(c.plain.isEmpty()) << c.plain.join(',').toStdString();
        delete w;
    }
    // Carries out deletions still queued by deleteLater() while the rig, the port and the archive
    // are alive; they go when the test returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
