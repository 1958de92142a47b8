// No button the upload window offers during a transfer cuts it: from the
// first block to the end each is off, or refused with the close's words,
// and the keyboard focus passed on from "Avvio Up Load" rests on none that
// would stop it. The same with the file chosen in this opening and with the
// file kept from an earlier one (the route the "Modo HW" advice gives, where
// "Reinit procedura" was offered up to the start). The board logs the whole
// image every time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QPushButton>
#include <QTest>

#include "UpLoadRig.h"
#include "maintenance/MaintStates.h"
#include "maintenance/UpLoad.h"
#include "maintenance/UpLoadWindow.h"
#include "maintenance/ui/FormUpLoad.h"
#include "shell/ui/FormContainer.h"

namespace {

using testsupport::UpLoadRig;
namespace C = maintenance::UpLoadCmd;
namespace S = maintenance::UpLoadStep;

enum class File { ChosenAfresh, KeptFromEarlierOpening };
// A click on cmdUpLoad(index), or (-1) a Space on the widget the focus rests on.
constexpr int kSpaceOnFocus = -1;

struct Row {
    const char *name;
    File file;
    int button;
};

class UpLoadButtonsDuringTransfer : public ::testing::TestWithParam<Row> {};

TEST_P(UpLoadButtonsDuringTransfer, NoneCutsItAndTheBoardGetsTheWholeImage)
{
    const Row &c = GetParam();
    UpLoadRig r;
    ASSERT_TRUE(r.openWithFile());
    if (c.file == File::KeptFromEarlierOpening) {
        // Closed with the file chosen, opened again: the file stays, and
        // "Reinit procedura" is offered.
        UpLoadRig::click(r.up->cmdUpLoad[C::Close]);
        UpLoadRig::settle();
        ASSERT_TRUE(r.openUpLoad());
        UpLoadRig::click(r.up->Check1);
        ASSERT_EQ(r.up->tbNameFile->text(), r.chosen);
        ASSERT_TRUE(r.up->cmdUpLoad[C::Reinit]->isEnabled());
    }
    ASSERT_TRUE(r.connect());
    const bool reinitBefore = r.up->cmdUpLoad[C::Reinit]->isEnabled();
    // "Avvio Up Load" has the focus: the person starts with the keyboard.
    ASSERT_EQ(QApplication::focusWidget(), r.up->cmdUpLoad[C::Start]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCoreApplication::processEvents();
    ASSERT_TRUE(maintenance::TransferUnderWay(r.st()));
    ASSERT_TRUE(r.run([&] { return r.st().upl.UpLoadOffset >= 1000; }, 200));
    ASSERT_TRUE(maintenance::TransferUnderWay(r.st()));

    // The focus rests on no button that would stop the transfer.
    QWidget *focus = QApplication::focusWidget();
    for (int i : {C::Select, C::Connect, C::Start, C::Reinit}) {
        EXPECT_NE(focus, r.up->cmdUpLoad[size_t(i)]) << i;
        EXPECT_FALSE(r.up->cmdUpLoad[size_t(i)]->isEnabled()) << i;
    }
    if (c.button == kSpaceOnFocus) {
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Space);
    } else {
        UpLoadRig::click(r.up->cmdUpLoad[size_t(c.button)]);
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(r.up) << "the window stays";
    EXPECT_TRUE(maintenance::TransferUnderWay(r.st()));
    // Refused with the close's words where the click was heard at all.
    const QString said = r.st().shell.warning();
    if (c.button == C::Close || c.button == kSpaceOnFocus) {
        EXPECT_TRUE(said.endsWith(FormContainer::kCloseRefusedText)) << said.toStdString();
    }

    ASSERT_TRUE(r.runToIdle());
    const auto &boot = r.rig.board.bootloader();
    EXPECT_EQ(boot.uploadsCompleted(), 1);
    EXPECT_EQ(boot.image().left(UpLoadRig::kFileSize), UpLoadRig::file());
    const QString sha1 =
        QString::fromLatin1(QCryptographicHash::hash(UpLoadRig::file(), QCryptographicHash::Sha1).toHex());
    EXPECT_TRUE(r.boardNotes().contains(QStringLiteral("upload complete: %1 bytes, sha1 %2").arg(UpLoadRig::kFileSize).arg(sha1)))
        << r.boardNotes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.st().upl.lablUpLoad.startsWith(QStringLiteral("UP LOAD PERIFERICA COMPLETATO!")));
    // Over: "Reinit procedura" as it was before the start.
    EXPECT_EQ(r.up->cmdUpLoad[C::Reinit]->isEnabled(), reinitBefore);
}

std::vector<Row> rows()
{
    static std::vector<std::string> names;
    names.reserve(16);
    std::vector<Row> out;
    const std::pair<const char *, File> files[] = {{"FileChosenAfresh", File::ChosenAfresh},
                                                   {"FileKept", File::KeptFromEarlierOpening}};
    const std::pair<const char *, int> buttons[] = {{"Selezione", C::Select}, {"Collegamento", C::Connect},
                                                    {"Avvio", C::Start},      {"Reinit", C::Reinit},
                                                    {"Chiudi", C::Close},     {"SpaceOnFocus", kSpaceOnFocus}};
    for (const auto &f : files)
        for (const auto &b : buttons) {
            names.push_back(std::string(f.first) + "_" + b.first);
            out.push_back({names.back().c_str(), f.second, b.second});
        }
    return out;
}

INSTANTIATE_TEST_SUITE_P(EachButtonBothFiles, UpLoadButtonsDuringTransfer, ::testing::ValuesIn(rows()),
                         testsupport::CaseName{});

}  // namespace
