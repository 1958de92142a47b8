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
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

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

// The system locale is read once, at start: the check runs again in this
// program started under the C locale, where Qt's file list would say "Dec".
TEST(AppLook, FileDialogDatesItalianAndHeadingsWholeUnderLangC)
{
    if (qgetenv("GSM_TEST_UNDER_LANG_C") != "1") {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *v : {"LANG", "LC_ALL", "LC_TIME", "LC_MESSAGES", "LANGUAGE"})
            env.insert(QString::fromLatin1(v), QStringLiteral("C"));
        env.insert(QStringLiteral("GSM_TEST_UNDER_LANG_C"), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=AppLook.FileDialogDatesItalianAndHeadingsWholeUnderLangC")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        return;
    }
    ASSERT_NE(QLocale::system().language(), QLocale::Italian);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("manuale.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4");
    f.flush();  // the time is set after the last write
    const QDateTime t(QDate(2026, 12, 17), QTime(1, 52, 48));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    f.close();

    QFileDialog d(nullptr, QStringLiteral("Documentazione tecnica Norv Duzo"), dir.path(),
                  QStringLiteral("Manuali, note e schede (*.PDF *.pdf)"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setViewMode(QFileDialog::Detail);
    d.show();
    auto *view = d.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel *model = view->model();
    // The folder is listed by a worker thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == 1; }, 10000));
    const QModelIndex date = model->index(0, 3, view->rootIndex());
    EXPECT_EQ(model->index(0, 0, view->rootIndex()).data().toString().toStdString(), "manuale.pdf");
    EXPECT_EQ(date.data().toString().toStdString(),
              QLocale(QLocale::Italian, QLocale::Italy).toString(t, QLocale::ShortFormat).toStdString());
    EXPECT_FALSE(date.data().toString().contains(QStringLiteral("Dec")));
    const QFontMetrics fm(view->header()->font());
    for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
        const QString heading = model->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(view->header()->sectionSize(c), fm.horizontalAdvance(heading) + 8) << heading.toStdString();
    }
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString().toStdString(), "Dimensione");
}

}  // namespace
