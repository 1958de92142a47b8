// Every way a person brings a text into an entry field, on a phone number, a
// port, the Ident and a server name, each text longer than its field before
// it is cleaned: the key filter cleans it before the width cuts it, so every
// character that fits after cleaning is kept, shown, programmed and read back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>

#include "EntryRoutes.h"
#include "MainBoardRig.h"
#include "controls/ColorTabBar.h"
#include "editor/pages/GeneralPage.h"
#include "editor/pages/GsmPage.h"
#include "shell/ui/MsgBox.h"

using testsupport::EntryRoute;
using testsupport::MainBoardRig;

namespace {

// Two texts for each field, taken in turn, so that every run programs a change.
struct Field {
    int tab;
    const char *name;
    QString brought[2];  // longer than the field before they are cleaned
    QString kept[2];
};

QList<QByteArray> BoardTexts(const MainBoardRig &m, const char *code)
{
    return testsupport::TextsOf(m.rig.board.memory(), code);
}

TEST(EntryRoutesProgram, WhatFitsAfterCleaningIsKeptByEveryRoute)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10")));
    ASSERT_TRUE(m.read());
    QStringList boxes;
    MsgBox::setObserverForTests([&boxes](const MsgBox::Shown &s) { boxes << s.text; });

    const QString zw(QChar(0x200B));  // a zero-width space, as pages copied from the web bring
    const QString hosts[2] = {QStringLiteral("server-di-ricezione.vigilanza.example.se"),
                              QStringLiteral("secondo-server.vigilanza.example.secondo")};
    ASSERT_EQ(hosts[0].size(), 40);
    ASSERT_EQ(hosts[1].size(), 40);
    const Field fields[] = {
        {2, "tbNumGsm(2)", {QStringLiteral("0039 335 123 4567"), QStringLiteral("0039 347 765 4321")},
         {QStringLiteral("00393351234567"), QStringLiteral("00393477654321")}},
        {1, "tbPorta(0)", {QStringLiteral("  65001"), QStringLiteral("6 5 0 0 2")},
         {QStringLiteral("65001"), QStringLiteral("65002")}},
        {1, "tbOmissis", {QStringLiteral("0a1b 2c3c"), QStringLiteral("de-ad-be-ef")},
         {QStringLiteral("0A1B2C3C"), QStringLiteral("DEADBEEF")}},
        {1, "tbDNS(0)",
         {QStringLiteral("server-di-ricezione") + zw + QStringLiteral(".vigilanza") + zw + QStringLiteral(".example.se"),
          zw + QStringLiteral("secondo-server.vigilanza.example.secondo") + zw + zw},
         {hosts[0], hosts[1]}},
    };
    const EntryRoute routes[] = {EntryRoute::Typed,   EntryRoute::CtrlV,        EntryRoute::ShiftInsert,
                                 EntryRoute::Menu,    EntryRoute::Dropped,      EntryRoute::PasteSlot,
                                 EntryRoute::InputMethod, EntryRoute::MiddleButton};
    QTabBar *bar = m.w->tbsPROG->tabBar();
    int ran = 0;
    for (EntryRoute route : routes) {
        if (route == EntryRoute::MiddleButton && !testsupport::HasSelection())
            continue;  // no X selection on this platform
        SCOPED_TRACE(testsupport::EntryRouteName(route));
        const int v = ran++ % 2;
        boxes.clear();
        for (const Field &f : fields) {
            SCOPED_TRACE(f.name);
            // The tab by its strip, the field by a click: the field left is judged.
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(f.tab - 1).center());
            QCoreApplication::processEvents();
            ASSERT_EQ(m.w->tbsPROG->currentIndex(), f.tab - 1);
            auto *box = m.w->findChild<QLineEdit *>(QString::fromLatin1(f.name));
            ASSERT_TRUE(box && box->isVisible() && box->isEnabled());
            MainBoardRig::click(box);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Delete);
            ASSERT_TRUE(box->text().isEmpty());
            testsupport::BringText(box, route, f.brought[v]);
            EXPECT_EQ(box->text(), f.kept[v]);
        }
        const int lines = int(m.rig.boardTextLines().size());
        ASSERT_TRUE(m.program()) << m.label().toStdString() << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
        // The Ident is the one of the closing line.
        const QStringList sent = m.rig.boardTextLines();
        ASSERT_EQ(sent.size(), lines + 1);
        EXPECT_TRUE(sent.last().contains(QLatin1Char(' ') + fields[2].kept[v] + QLatin1Char(' ')))
            << sent.last().toStdString();
        // A new read finds the rest at the board, and the boxes show it.
        ASSERT_TRUE(m.read());
        EXPECT_EQ(BoardTexts(m, "TELc").value(2), fields[0].kept[v].toLatin1());
        EXPECT_EQ(BoardTexts(m, "GPpt").value(0).toInt(), fields[1].kept[v].toInt());
        EXPECT_EQ(BoardTexts(m, "GPip").value(0), hosts[v].toLatin1());
        EXPECT_EQ(m.w->gsmPage()->tbNumGsm[2]->text(), fields[0].kept[v]);
        EXPECT_EQ(m.w->generalPage()->tbPorta[0]->text().toInt(), fields[1].kept[v].toInt());
        EXPECT_EQ(m.w->generalPage()->tbDNS[0]->text(), hosts[v]);
    }
    EXPECT_EQ(ran, testsupport::HasSelection() ? 8 : 7);
    MsgBox::setObserverForTests(nullptr);
}

}  // namespace
