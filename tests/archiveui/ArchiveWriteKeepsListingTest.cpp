// "Salva" + "Sì" and "Cancella" + "Sì" on a row far down a long table: the
// grid follows the write without counting or walking the table again (an
// overwrite leaves every place as it was, a delete takes its row out), and
// what it shows afterwards is what a new listing of the file shows: the
// overwritten row with its new date in its place, after a delete every
// other row in its place and the count one less. On an archive with its
// indexes and on one that cannot take them (its rows in the one walk's order).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest/QTest>

#include "AppState.h"
#include "CaseNames.h"
#include "OtherProgram.h"
#include "TempArchive.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveStore.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormDBMSHModel.h"
#include "controls/QxButton.h"

namespace {

constexpr int kSets = 6000;   // past the places counted directly
constexpr int kChosen = 5000;

QString CodeOf(int i) { return QString::number((i * 7919) % 999983 + 1).rightJustified(6, QLatin1Char('0')); }

struct KeepCase {
    const char *name;
    bool indexed;   // else the file cannot take the indexes
};

class ArchiveWriteKeepsListing : public ::testing::TestWithParam<KeepCase>, protected testsupport::TempArchive {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createArchive());
        st.arc.DbPathOverride = path;
        st.par.CodiceCorrente = 4711;   // not stored: no row chosen for the person
        st.par.IdentText = QStringLiteral("0A1B2C3D");
        st.par.ParamSet.VersioneFw = "3.10";
        testsupport::OtherProgram o(path);
        if (!GetParam().indexed) {
            ASSERT_TRUE(o.exec(QStringLiteral("CREATE TABLE tabParam_Ordine (x)")));   // the name taken
        }
        ASSERT_TRUE(o.exec(QStringLiteral("BEGIN")));
        for (int i = 1; i <= kSets; ++i)
            ASSERT_TRUE(o.exec(QStringLiteral("INSERT INTO tabParam (Codice, Ident, Data, Versione, Parametri) "
                                              "VALUES (?, ?, '01/02/2020 10:00:00', ?, ?)"),
                               {CodeOf(i), QStringLiteral("%1").arg(0x40000 + i, 8, 16, QLatin1Char('0')).toUpper(),
                                QByteArray("3.10"), QByteArray(300, char(i))}));
        ASSERT_TRUE(o.exec(QStringLiteral("COMMIT")));
        st.rec.ParamText = QByteArray(300, '\x05');
    }
    void TearDown() override
    {
        win.reset();
        ReleaseArchive(st.arc);
    }
    FormDBMSH &open()
    {
        st.arc.ChiamanteArchivio = 1;
        win = std::make_unique<FormDBMSH>(st, nullptr, nullptr);
        win->resize(1024, 728);
        win->show();
        QApplication::processEvents();
        if (win->Timer1->isActive())
            win->Timer1_Timer();
        QApplication::processEvents();
        return *win;
    }
    ArchiveGridModel *model() const { return static_cast<ArchiveGridModel *>(win->msFlex->model()); }
    // Statements over the whole table from now on: a count of every row, the
    // counts of every range of codes, a walk.
    void watch()
    {
        source = model()->source();
        ASSERT_NE(source, nullptr);
        source->onQuery = [this](const QString &sql) {
            const QString t = sql.simplified();
            if (t == QLatin1String("SELECT count(*) FROM tabParam") || t.startsWith(QLatin1String("WITH RECURSIVE"))
                || t == QLatin1String("SELECT Codice, rowid FROM tabParam"))
                whole << t;
        };
    }
    // The codes of the file in the grid's order, as a new listing has them.
    QStringList listedNow() const
    {
        QStringList out;
        testsupport::OtherProgram o(path);
        QSqlQuery q(o.db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT Codice FROM tabParam ORDER BY %1, ID")
                               .arg(QString::fromLatin1(ArchiveSchema::kCodeOrder))));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    void expectAsListedNow()
    {
        const QStringList now = listedNow();
        ASSERT_EQ(win->dataRows(), now.size());
        EXPECT_EQ(st.arc.DbRecordCount, now.size());
        for (int place : {0, 1, 4095, 4096, 4097, kChosen - 2, kChosen - 1, kChosen, kChosen + 1, int(now.size()) - 1})
            EXPECT_EQ(win->cell(place + 1, ArchiveGridModel::kColCodice), now[place]) << "place " << place;
    }

    AppState st;
    std::unique_ptr<FormDBMSH> win;
    ArchiveGridSource *source = nullptr;
    QStringList whole;
};

TEST_P(ArchiveWriteKeepsListing, SalvaKeepsEveryPlaceAndShowsTheRowWritten)
{
    FormDBMSH &w = open();
    ASSERT_EQ(w.dataRows(), kSets);
    ASSERT_EQ(ArchiveLacksIndexes(st.arc), !GetParam().indexed);
    w.clickRow(kChosen);
    const QString code = w.txtCode->text();
    ASSERT_EQ(w.cell(kChosen, ArchiveGridModel::kColData), QStringLiteral("01/02/2020 10:00:00"));
    watch();
    QTest::mouseClick(w.cmdSavePar, Qt::LeftButton);
    QTest::mouseClick(w.cmdYesNo[0], Qt::LeftButton);
    EXPECT_TRUE(w.labelWarn->text().startsWith(QStringLiteral("SALVATAGGIO PARAMETRI PERIFERICA")))
        << w.labelWarn->text().toStdString();
    EXPECT_EQ(model()->source(), source) << "the listing kept";
    EXPECT_TRUE(whole.isEmpty()) << whole.join('\n').toStdString();
    EXPECT_EQ(w.currentRow(), kChosen);
    EXPECT_EQ(w.cell(kChosen, ArchiveGridModel::kColCodice), code);
    EXPECT_NE(w.cell(kChosen, ArchiveGridModel::kColData), QStringLiteral("01/02/2020 10:00:00")) << "read again";
    expectAsListedNow();
}

TEST_P(ArchiveWriteKeepsListing, CancellaTakesItsRowOutAndKeepsEveryOtherPlace)
{
    FormDBMSH &w = open();
    w.clickRow(kChosen);
    const QString code = w.txtCode->text();
    const QString next = w.cell(kChosen + 1, ArchiveGridModel::kColCodice);
    watch();
    QTest::mouseClick(w.cmdClear, Qt::LeftButton);
    QTest::mouseClick(w.cmdYesNo[0], Qt::LeftButton);
    EXPECT_EQ(w.labelWarn->text(),
              QStringLiteral("CANCELLAZIONE RECORD PERIFERICA\r\ncon codice: ") + code + QStringLiteral(" COMPLETATO"));
    // A delete is listed anew; every other row keeps its place all the same.
    EXPECT_EQ(w.dataRows(), kSets - 1);
    EXPECT_EQ(w.cell(kChosen, ArchiveGridModel::kColCodice), next) << "the next row in its place";
    EXPECT_EQ(w.currentRow(), 1) << "after a delete the grid goes to row 1";
    expectAsListedNow();

    // And the next delete, far down again, still in step with the file.
    w.clickRow(kChosen + 200);
    QTest::mouseClick(w.cmdClear, Qt::LeftButton);
    QTest::mouseClick(w.cmdYesNo[0], Qt::LeftButton);
    EXPECT_EQ(w.dataRows(), kSets - 2);
    expectAsListedNow();
}

INSTANTIATE_TEST_SUITE_P(Archives, ArchiveWriteKeepsListing,
                         ::testing::Values(KeepCase{"Indexed", true}, KeepCase{"WithoutIndexes", false}),
                         testsupport::CaseName());

}  // namespace
