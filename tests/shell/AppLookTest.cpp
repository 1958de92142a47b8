// What the program sets up at start (the test main does the same): Tahoma
// 8 when the machine has it, Qt's own buttons and dialogs in Italian, and
// Italian dates whatever the system speaks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLocale>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "ChildRun.h"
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

// The system locale is read once, at start: a check of what the program
// makes of it runs again in this program started under the C locale. True in
// that child; in the parent, false once the child's verdict is taken.
bool underLangC(const char *test)
{
    if (qgetenv("GSM_TEST_UNDER_LANG_C") == "1")
        return true;
    QProcessEnvironment env;
    for (const char *v : {"LANG", "LC_ALL", "LC_TIME", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE"})
        env.insert(QString::fromLatin1(v), QStringLiteral("C"));
    env.insert(QStringLiteral("GSM_TEST_UNDER_LANG_C"), QStringLiteral("1"));
    const testsupport::ChildRun child = testsupport::runTestInChild(QString::fromLatin1(test), env);
    EXPECT_TRUE(child.passed()) << child.output.toStdString();
    return false;
}

// The manuals' file dialog on a folder, in Qt's own list with its details.
struct ManualsDialog {
    QFileDialog dialog;
    QTreeView *view = nullptr;
    QAbstractItemModel *model = nullptr;

    explicit ManualsDialog(const QString &folder)
        : dialog(nullptr, QStringLiteral("Documentazione tecnica Norv Duzo"), folder,
                 QStringLiteral("Manuali, note e schede (*.PDF *.pdf)"))
    {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        model = view ? view->model() : nullptr;
    }
    // The folder is listed by a worker thread.
    bool lists(int rows) const
    {
        return model && QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == rows; }, 10000);
    }
};

// Under the C locale Qt's file list would say "Dec".
TEST(AppLook, FileDialogDatesItalianAndHeadingsWholeUnderLangC)
{
    if (!underLangC("AppLook.FileDialogDatesItalianAndHeadingsWholeUnderLangC"))
        return;
    ASSERT_NE(QLocale::system().language(), QLocale::Italian);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("manuale.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4");
    f.flush();  // the time is set after the last write
    const QDateTime t(QDate(2026, 12, 17), QTime(1, 52, 48));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    f.close();

    ManualsDialog d(dir.path());
    ASSERT_TRUE(d.lists(1));
    QTreeView *view = d.view;
    QAbstractItemModel *model = d.model;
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

// Qt's list, left to itself, calls a folder "Folder" under every locale, cuts
// the types ("Do...DF") and writes sizes with the system's point ("58.59
// KiB"); under the C locale the folder, the file's type and its size read
// Italian, and every type shows whole.
TEST(AppLook, FileDialogTypesAndSizesItalianAndWholeUnderLangC)
{
    if (!underLangC("AppLook.FileDialogTypesAndSizesItalianAndWholeUnderLangC"))
        return;
    ASSERT_NE(QLocale::system().language(), QLocale::Italian);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("schede")));
    QFile f(dir.filePath(QStringLiteral("manuale.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("%PDF-1.4\n").leftJustified(60000, ' '));
    f.close();

    ManualsDialog d(dir.path());
    ASSERT_TRUE(d.lists(2));
    QTreeView *view = d.view;
    QAbstractItemModel *model = d.model;
    auto cell = [&](const QString &name, int column) {
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
            if (model->index(r, 0, view->rootIndex()).data().toString() == name)
                return model->index(r, column, view->rootIndex()).data().toString().toStdString();
        return std::string("(no row ") + name.toStdString() + ")";
    };
    // The file's type is filled in by the worker thread after the row.
    (void)QTest::qWaitFor([&] { return cell(QStringLiteral("manuale.pdf"), 2) == "Documento PDF"; }, 5000);
    EXPECT_EQ(cell(QStringLiteral("schede"), 2), "Cartella");
    EXPECT_EQ(cell(QStringLiteral("manuale.pdf"), 2), "Documento PDF");
    EXPECT_EQ(cell(QStringLiteral("manuale.pdf"), 1), "58,59 KiB");

    // Whole as the list draws it: the section less the item's text margins.
    const QFontMetrics fm(view->font());
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    auto whole = [&] {
        const int room = view->header()->sectionSize(2) - margins;
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            const QString t = model->index(r, 2, view->rootIndex()).data().toString();
            if (fm.elidedText(t, view->textElideMode(), room) != t)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(whole, 5000)) << "type column " << view->header()->sectionSize(2) << " px";
}

}  // namespace
