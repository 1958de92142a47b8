// What the program sets up at start (the test main does the same): Tahoma
// 8 when the machine has it, Qt's own buttons and dialogs in Italian, and
// Italian dates whatever the system speaks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "shell/ui/AppLook.h"

namespace {

TEST(AppLook, TahomaEightWhenTheMachineHasIt)
{
    if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")))
        GTEST_SKIP() << "fonts-wine is not installed";
    QLabel l(QStringLiteral("Leggi parametri"));
    EXPECT_EQ(QFontInfo(l.font()).family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(l.font().pointSizeF(), 8.0);
}

TEST(AppLook, StandardButtonsAndFileDialogSpeakItalian)
{
    QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
    EXPECT_NE(box.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Yes"));
    QFileDialog d(nullptr, QStringLiteral("Documentazione tecnica Norv Duzo"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    for (QLabel *l : d.findChildren<QLabel *>())
        texts << l->text();
    EXPECT_FALSE(texts.contains(QStringLiteral("Look in:"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("File name:"))) << texts.join('|').toStdString();
}

TEST(AppLook, DatesAreItalian)
{
    EXPECT_EQ(QLocale().language(), QLocale::Italian);
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 16), QStringLiteral("d MMMM yyyy")), QStringLiteral("16 dicembre 2026"));
}

}  // namespace
