// The event viewer's read over an archive it cannot store into: the panel
// says why in words a person can act on, with no engine number, and the
// status tells the read and the failed save apart.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>

#include "MaintenanceRoutes.h"
#include "controls/QxButton.h"

namespace {

using testsupport::MaintenanceRig;

struct ArchiveCase {
    const char *name;
    void (*spoil)(const QString &path);
    const char *cause;  // the panel's second line holds it
    const char *todo;   // and its third what to do
};

void damage(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x5A'));
}

void readOnly(const QString &path)
{
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

const ArchiveCase kCases[] = {
    {"Damaged", damage, "è danneggiato.", "Sostituire il file con una copia integra dell'archivio, poi ripetere la lettura."},
    {"ReadOnly", readOnly, "è in sola lettura: non è possibile salvare.", "Togliere la sola lettura al file dell'archivio, poi ripetere la lettura."},
};

class EventiArchiveOutcome : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(EventiArchiveOutcome, PanelAndStatusSayTheReadAndTheFailedSave)
{
    const ArchiveCase &c = GetParam();
    MaintenanceRig m;
    ASSERT_TRUE(m.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    c.spoil(m.path);
    if (::testing::Test::HasFatalFailure())
        return;
    archive::ui::FormEventi *v = m.openEventi();
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(m.readEvents());

    ASSERT_TRUE(v->frameWARNEv->isVisibleTo(v));
    const QStringList lines = v->labelWarnEv->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << v->labelWarnEv->text().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("EVENTI NON SALVATI NELL'ARCHIVIO LOCALE."));
    EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8(c.cause))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QString::fromUtf8(c.todo));
    EXPECT_FALSE(v->labelWarnEv->text().contains(QStringLiteral("Errore n.")));
    EXPECT_FALSE(v->labelWarnEv->text().contains(QStringLiteral("-2147467259")));

    EXPECT_EQ(m.label(), QStringLiteral("LETTURA EVENTI COMPLETATA\r\nSALVATAGGIO IN ARCHIVIO NON ESEGUITO!"));
    // The events read stay shown, the reads are offered again.
    EXPECT_EQ(v->lablNEv->text(), QStringLiteral("6"));
    EXPECT_TRUE(v->cmdread[0]->isEnabled());
    MaintenanceRig::click(v->cmdResponse[0]);
    EXPECT_FALSE(v->frameWARNEv->isVisibleTo(v));
}

INSTANTIATE_TEST_SUITE_P(EachArchive, EventiArchiveOutcome, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ArchiveCase> &p) { return std::string(p.param.name); });

}  // namespace
