// The archive window as a person sees it while it waits for a file another
// program holds: it opens at the size it keeps, every button where it stays
// once the file is let go and the rows come ("Chiudi" never moves under the
// mouse), whole inside the work area. And after the opening's own search
// found the archive in another folder, the message names the file in use,
// not the one looked for first.
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include "ArchiveWindowRig.h"
#include "CaseNames.h"
#include "Printers.h"
#include "shell/ui/MsgBox.h"

namespace {

using namespace archivetest;

struct Places {
    QRect frame;
    std::vector<QRect> buttons;   // in the work area
};

class ArchiveWaitPlaces : public ::testing::TestWithParam<const char *>, protected ArchiveWindowRig {
protected:
    Places placesOf(FormDBMSH &a) const
    {
        QCoreApplication::processEvents();   // the frame fits its window on a queued call
        QCoreApplication::processEvents();
        Places p;
        QMdiSubWindow *f = nullptr;
        for (QWidget *w = &a; w && !f; w = w->parentWidget())
            f = qobject_cast<QMdiSubWindow *>(w);
        EXPECT_NE(f, nullptr);
        if (!f)
            return p;
        p.frame = f->geometry();
        QWidget *area = rig.main.workArea()->viewport();
        for (QWidget *b : {static_cast<QWidget *>(a.cmdReadDB), static_cast<QWidget *>(a.cmdSavePar),
                           static_cast<QWidget *>(a.cmdClear), static_cast<QWidget *>(a.cmdSearchDB),
                           static_cast<QWidget *>(a.Command1)})
            p.buttons.push_back(QRect(b->mapTo(area, QPoint(0, 0)), b->size()));
        EXPECT_TRUE(area->rect().contains(p.frame)) << "whole inside the work area";
        return p;
    }
};

TEST_P(ArchiveWaitPlaces, TheWaitingWindowKeepsItsSizeAndItsButtonsPlaces)
{
    const bool sets = std::string(GetParam()) == "Sets";
    MakeArchive(rig.path, {{1, "000100", "00000100"}, {2, "000200", "00000200"}}, false);
    if (!sets) {
        OtherProgram p(rig.path);
        ASSERT_TRUE(p.exec(QStringLiteral("INSERT INTO tabEventi (Codice, Ident, Data, Eventi) VALUES"
                                          " ('000100', '00000100', 'x', zeroblob(1600))")));
    }
    auto holder = std::make_unique<OtherProgram>(rig.path);
    ASSERT_TRUE(holder->exec(QStringLiteral("BEGIN EXCLUSIVE")));
    FormDBMSH *a = sets ? openArchive() : openEventArchive();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->labelWarn->text().contains(QStringLiteral("in uso da un altro programma")));
    const Places waiting = placesOf(*a);

    holder.reset();
    for (int i = 0; i < 60 && a->Timer1->isActive(); ++i)
        a->Timer1_Timer();
    ASSERT_EQ(a->dataRows(), sets ? 2 : 1);
    ASSERT_TRUE(a->msFlex->isVisible());
    const Places listed = placesOf(*a);
    EXPECT_EQ(listed.frame, waiting.frame) << "the window neither grows nor moves";
    for (size_t i = 0; i < waiting.buttons.size(); ++i)
        EXPECT_EQ(listed.buttons[i], waiting.buttons[i]) << "button " << i;
    rig.click(a->Command1);
}

INSTANTIATE_TEST_SUITE_P(Openers, ArchiveWaitPlaces, ::testing::Values("Sets", "Events"), testsupport::CaseName());

TEST(ArchiveFoundBySearch, TheMessageNamesTheFileInUse)
{
    ArchiveWindowRig r;
    MsgBox::setObserverForTests([](const MsgBox::Shown &) {});
    MakeArchive(r.rig.path, {{1, "000100", "00000100"}}, false);
    const QString looked = r.rig.dir.filePath(QStringLiteral("altrove/DBZorlLocal.mdb"));
    r.rig.st.arc.DbPathOverride = looked;   // not there
    r.openEditor();
    r.editor->setArchiveFileChooser([&](QWidget *) { return r.rig.path; });
    FormDBMSH *a = r.openArchive();
    MsgBox::setObserverForTests(nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->dataRows(), 1);
    EXPECT_EQ(a->labelWarn->text(), QStringLiteral("TABELLA IN USO:\r\n") + QDir::toNativeSeparators(r.rig.path));
    EXPECT_FALSE(a->labelWarn->text().contains(QStringLiteral("Impossibile trovare"))) << "the old path is not named";
    r.rig.click(a->Command1);
}

}  // namespace
