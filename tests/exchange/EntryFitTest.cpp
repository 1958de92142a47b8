// The entry fields of the parameter window show the longest values they may
// hold whole: after a read of the board with the longest texts its records
// carry, every visible field on every tab has room for its text, measured
// with the field's font in the program's look; a 40-character host name or
// mail address fits every server and mail box, in capitals too; and each box
// is as wide as its own rule, no wider.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include "MainBoardRig.h"
#include "editor/pages/EditorPage.h"
#include "editor/pages/GeneralPage.h"
#include "editor/rules/FieldRules.h"

using testsupport::MainBoardRig;

namespace {

// The pixels the field's text may take without the field scrolling it: the
// style's contents rectangle less the text margins and QLineEdit's 2 px each
// side.
int TextRoom(const QLineEdit *f)
{
    QStyleOptionFrame opt;
    opt.initFrom(f);
    opt.lineWidth = f->hasFrame() ? f->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, f) : 0;
    opt.state |= QStyle::State_Sunken;
    const QRect r = f->style()->subElementRect(QStyle::SE_LineEditContents, &opt, f);
    return r.width() - f->textMargins().left() - f->textMargins().right() - 4;
}

// What the text needs: its advance, the cursor after it, and the glyphs'
// overhang, as QLineEdit lays it out before it scrolls.
int TextNeed(const QLineEdit *f, const QString &text)
{
    const QFontMetrics fm(f->font());
    return fm.horizontalAdvance(text) + 1 + qMax(0, -fm.minLeftBearing()) + qMax(0, -fm.minRightBearing());
}

std::string Describe(const QLineEdit *f, const QString &text)
{
    return f->objectName().toStdString() + " \"" + text.toStdString() + "\": needs " + std::to_string(TextNeed(f, text))
           + " px, has " + std::to_string(TextRoom(f)) + " of " + std::to_string(f->width());
}

// Every visible entry field of the window fits its text.
int ExpectVisibleFieldsFit(FormProgGPRS *w, const char *where)
{
    int measured = 0;
    for (EditorPage *p : w->pages)
        for (QLineEdit *f : p->findChildren<QLineEdit *>()) {
            if (!f->isVisible() || f->displayText().isEmpty())
                continue;
            ++measured;
            EXPECT_LE(TextNeed(f, f->displayText()), TextRoom(f)) << where << ": " << Describe(f, f->displayText());
        }
    return measured;
}

TEST(EntryFit, EveryVisibleFieldShowsTheLongestValuesWhole)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10 MAX")));
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    auto *g = m.w->generalPage();
    // The board's longest names are in the server boxes as it holds them.
    ASSERT_EQ(g->tbDNS[0]->text(), QStringLiteral("server-di-ricezione.vigilanza.example.se"));
    ASSERT_EQ(g->tbDNS[1]->text(), QStringLiteral("secondo-server.vigilanza.example.secondo"));

    int measured = 0;
    for (int k = 1; k <= 7; ++k) {
        m.clickTab(k);
        ASSERT_EQ(m.w->tbsPROG->currentIndex(), k - 1);
        measured += ExpectVisibleFieldsFit(m.w, ("tab " + std::to_string(k)).c_str());
    }
    m.clickTab(1);
    MainBoardRig::click(g->opbMostra[2]);
    ASSERT_TRUE(g->tbLAN[0]->isVisible());
    measured += ExpectVisibleFieldsFit(m.w, "tab 1, LAN frame");
    EXPECT_GE(measured, 20);
}

TEST(EntryFit, AFortyCharacterNameFitsEveryServerAndMailBox)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10 MAX")));
    auto *g = m.w->generalPage();
    const QString names[] = {
        QStringLiteral("secondo-server.vigilanza.example.secondo"),
        QStringLiteral("monitoraggio-allarmi.centrale-nord.com.it"),
        QStringLiteral("tecnico.reperibile@vigilanza-example.com"),
        QStringLiteral("www.ricevitore-allarmi.vigilanza-nord.it"),
        // In capitals, and the widest capitals at the full width.
        QStringLiteral("SERVER-DI-RICEZIONE.VIGILANZA.EXAMPLE.SE"),
        QString(40, QLatin1Char('W')),
        QString(40, QLatin1Char('M')),
        QStringLiteral("WWW.MMM.WWW.MMM.WWW.MMM.WWW.MMM.WWW.MMMM"),
    };
    QList<QLineEdit *> boxes(g->tbDNS.begin(), g->tbDNS.end());
    boxes << g->tbAPN << g->tbFrom << g->tbUserPwd[0];
    for (const QString &name : names) {
        ASSERT_GE(name.size(), 40) << name.toStdString();
        const QString forty = name.left(40);
        for (QLineEdit *box : boxes) {
            int index = 0;
            const editor::EntryRule *rule = editor::FindEntryRule(box->objectName(), index);
            ASSERT_TRUE(rule) << box->objectName().toStdString();
            ASSERT_EQ(rule->width, 40) << box->objectName().toStdString();
            EXPECT_LE(TextNeed(box, forty), TextRoom(box)) << Describe(box, forty);
        }
    }
}

// The port boxes hold their rule's digits, and no more than a digit of
// room beside them, however wide the server boxes in their frame are.
TEST(EntryFit, EachPortBoxAsWideAsItsOwnRule)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QStringLiteral("GPRS 3.10 MAX")));
    const testsupport::QuietMessageBoxes quiet;
    ASSERT_TRUE(m.read()) << m.label().toStdString();
    auto *g = m.w->generalPage();
    for (QLineEdit *port : g->tbPorta) {
        ASSERT_TRUE(port->isVisible());
        int index = 0;
        const editor::EntryRule *rule = editor::FindEntryRule(port->objectName(), index);
        ASSERT_TRUE(rule);
        const QFontMetrics fm(port->font());
        QChar widest = QLatin1Char('0');
        for (QChar c : QStringLiteral("0123456789"))
            if (fm.horizontalAdvance(c) > fm.horizontalAdvance(widest))
                widest = c;
        const QString full(rule->width, widest);
        EXPECT_LE(TextNeed(port, full), TextRoom(port)) << Describe(port, full);
        EXPECT_LT(TextRoom(port), TextNeed(port, full + widest)) << Describe(port, full + widest);
        EXPECT_LT(port->width(), g->tbDNS[0]->width() / 2) << port->objectName().toStdString();
    }
}

}  // namespace
