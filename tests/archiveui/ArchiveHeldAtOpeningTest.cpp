// The archive file held by another program when the archive window opens
// (from the parameter window or the event viewer): the window says the file
// is in use and waits for it, never sends the person to the file dialog to
// look for a file that is there; once the other program lets it go the
// table is listed with the buttons of the window's mode; "Chiudi" while it
// waits closes it cleanly.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include "ArchiveWindowRig.h"
#include "Printers.h"
#include "shell/ui/MsgBox.h"

namespace {

using namespace archivetest;

// Any file dialog that opens is recorded and closed, so a route that
// wrongly opens one fails instead of waiting for a person.
class DialogWatch {
public:
    DialogWatch()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                ++opened;
                d->reject();
            }
        });
        timer_.start();
        MsgBox::setObserverForTests([this](const MsgBox::Shown &s) { boxes << s.text; });
    }
    ~DialogWatch() { MsgBox::setObserverForTests(nullptr); }
    int opened = 0;
    QStringList boxes;

private:
    QTimer timer_;
};

enum class Opener { ParameterWindow, EventViewer };
enum class Then { Released, Closed };

struct HeldCase {
    const char *name;
    Opener opener;
    Then then;
};

class ArchiveHeldAtOpening : public ::testing::TestWithParam<HeldCase>, protected ArchiveWindowRig {};

TEST_P(ArchiveHeldAtOpening, IsToldAsHeldAndWaitedFor)
{
    const HeldCase &c = GetParam();
    const bool sets = c.opener == Opener::ParameterWindow;
    MakeArchive(rig.path, {{1, "000100", "00000100"}, {2, "000200", "00000200"}}, false);
    if (!sets) {
        OtherProgram p(rig.path);
        ASSERT_TRUE(p.exec(QStringLiteral("INSERT INTO tabEventi (Codice, Ident, Data, Eventi) VALUES"
                                          " ('000100', '00000100', 'x', zeroblob(1600))")));
    }
    const QByteArray fileBefore = [&] {
        QFile f(rig.path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    DialogWatch watch;
    auto holder = std::make_unique<OtherProgram>(rig.path);
    ASSERT_TRUE(holder->exec(QStringLiteral("BEGIN EXCLUSIVE")));

    FormDBMSH *a = sets ? openArchive() : openEventArchive();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(watch.opened, 0) << "no file dialog for a file that is there";
    EXPECT_TRUE(watch.boxes.isEmpty()) << watch.boxes.join('\n').toStdString();
    const QString held = a->labelWarn->text();
    EXPECT_TRUE(held.contains(QStringLiteral("L'archivio è in uso da un altro programma: riprovare tra poco.")))
        << held.toStdString();
    EXPECT_FALSE(held.contains(QStringLiteral("VERIFICARE PRESENZA"))) << held.toStdString();
    EXPECT_TRUE(rig.st.shell.FormAperti.DBMSH) << "the window waits";
    for (auto *b : {a->cmdReadDB, a->cmdSavePar, a->cmdClear, a->cmdSearchDB})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(a->Command1->isEnabled());
    EXPECT_EQ(a->dataRows(), 0);

    // Held on: the ticks try again and keep waiting.
    for (int i = 0; i < 40; ++i)
        a->Timer1_Timer();
    EXPECT_EQ(a->labelWarn->text(), held);
    EXPECT_EQ(a->dataRows(), 0);

    if (c.then == Then::Closed) {
        rig.click(a->Command1);
        EXPECT_FALSE(rig.st.shell.FormAperti.DBMSH);
        QWidget *opener = sets ? static_cast<QWidget *>(editor) : static_cast<QWidget *>(viewer);
        EXPECT_TRUE(opener->isEnabled()) << "the opener usable again";
    } else {
        ASSERT_TRUE(holder->exec(QStringLiteral("ROLLBACK")));
        holder.reset();
        for (int i = 0; i < 40 && a->Timer1->isActive(); ++i)
            a->Timer1_Timer();
        EXPECT_EQ(a->dataRows(), sets ? 2 : 1);
        EXPECT_FALSE(a->labelWarn->text().contains(QStringLiteral("in uso"))) << a->labelWarn->text().toStdString();
        EXPECT_TRUE(a->cmdReadDB->isEnabled());
        EXPECT_EQ(a->cmdSavePar->isEnabled(), sets);
        EXPECT_EQ(a->cmdClear->isEnabled(), sets);
        EXPECT_FALSE(a->cmdSearchDB->isEnabled());
        EXPECT_FALSE(a->Timer1->isActive());
        rig.click(a->Command1);
    }
    EXPECT_EQ(watch.opened, 0);
    holder.reset();
    QFile f(rig.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), fileBefore) << "the file as it was";
}

const HeldCase kHeldCases[] = {
    {"SetsReleased", Opener::ParameterWindow, Then::Released},
    {"SetsClosed", Opener::ParameterWindow, Then::Closed},
    {"EventsReleased", Opener::EventViewer, Then::Released},
    {"EventsClosed", Opener::EventViewer, Then::Closed},
};

INSTANTIATE_TEST_SUITE_P(Openers, ArchiveHeldAtOpening, ::testing::ValuesIn(kHeldCases),
                         [](const ::testing::TestParamInfo<HeldCase> &i) { return std::string(i.param.name); });

}  // namespace
