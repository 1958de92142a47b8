// The two vector boxes of tab 1 ("Gsm-Gprs", "Ethernet") on every simulated
// board, in every combination a person can click, then PROGRAM through the
// main window: either the run goes and a new read shows the same ticks, or
// the refusal names the real reason: the vectors when neither is ticked,
// otherwise a field the person can reach, never one that is disabled.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "MainBoardRig.h"
#include "editor/pages/GeneralPage.h"
#include "shell/ui/MsgBox.h"

using testsupport::MainBoardRig;

namespace {

const QString kBothOff = QStringLiteral("ATTENZIONE: MODEM GSM-GPRS E LAN SONO DISABILITATI!\r\n"
                                        "Occorre impostare almeno un vettore valido.");
const QString kId2Board = QStringLiteral("PERIFERICA DI TIPO GSM-ID2 PROGRAMMABILE SOLO CON <NORVGSM.EXE>.");

// The refusals of PROGRAM that send the person to a field, with that field.
QWidget *FieldNamedBy(FormProgGPRS *w, const QString &label)
{
    auto *g = w->generalPage();
    if (label.contains(QStringLiteral("Controllare il campo APN")))
        return g->tbAPN;
    if (label.contains(QStringLiteral("Controllare IP, Porta remota e Porta locale")))
        return g->tbDNS[0];
    if (label.contains(QStringLiteral("Controllare Rubrica numeri GSM")))
        return w->findChild<QLineEdit *>(QStringLiteral("tbNumGsm(0)"));
    return nullptr;
}

class VectorBoxesProgram : public ::testing::TestWithParam<const char *> {};

TEST_P(VectorBoxesProgram, EveryCombinationRunsOrNamesTheRealReason)
{
    MainBoardRig m;
    ASSERT_TRUE(m.open(QString::fromLatin1(GetParam())));
    MsgBox::setObserverForTests([](const MsgBox::Shown &) {});
    const bool read = m.read();
    auto *g = m.w->generalPage();
    const std::array<QCheckBox *, 2> box = {g->chkInterfacce[0], g->chkInterfacce[1]};
    if (!read) {
        // A board the tool does not program: PROGRAM is refused, and not for a field.
        EXPECT_FALSE(m.program());
        EXPECT_EQ(FieldNamedBy(m.w, m.label()), nullptr) << m.label().toStdString();
        MsgBox::setObserverForTests(nullptr);
        return;
    }
    std::vector<int> open;
    for (int i = 0; i < 2; ++i)
        if (box[size_t(i)]->isEnabled())
            open.push_back(i);
    const std::array<bool, 2> shown = {box[0]->isChecked(), box[1]->isChecked()};

    // Every combination of the boxes the person can click.
    for (int combo = 0; combo < (1 << open.size()); ++combo) {
        std::array<bool, 2> want = shown;
        for (size_t k = 0; k < open.size(); ++k)
            want[size_t(open[k])] = (combo >> k) & 1;
        SCOPED_TRACE(QStringLiteral("Gsm-Gprs %1, Ethernet %2").arg(want[0]).arg(want[1]).toStdString());
        for (int i : open)
            if (box[size_t(i)]->isChecked() != want[size_t(i)])
                MainBoardRig::click(box[size_t(i)]);
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(box[size_t(i)]->isChecked(), want[size_t(i)]);

        const int writes = m.rig.received('W');
        if (!m.program()) {
            const QString why = m.label();
            EXPECT_EQ(m.rig.received('W'), writes);
            if (!want[0] && !want[1]) {
                EXPECT_EQ(why, kBothOff);
            } else {
                // A field the person can reach, or a board the tool does not program.
                QWidget *named = FieldNamedBy(m.w, why);
                if (named) {
                    EXPECT_TRUE(named->isEnabledTo(m.w)) << why.toStdString();
                } else {
                    EXPECT_TRUE(why.startsWith(kId2Board)) << why.toStdString();
                }
            }
            continue;
        }
        EXPECT_TRUE(want[0] || want[1]) << "a board with no vector was programmed";
        EXPECT_EQ(m.label(), QStringLiteral("PROGRAMMAZIONE ESEGUITA!"));
        // The board keeps what was programmed: a new read shows the same ticks.
        ASSERT_TRUE(m.read()) << m.label().toStdString();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(box[size_t(i)]->isChecked(), want[size_t(i)]) << "box " << i;
    }
    MsgBox::setObserverForTests(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Profiles, VectorBoxesProgram,
                         ::testing::Values("GSM-ID2", "GSM 3.0x", "GPRS 3.10", "LAN"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             std::string n = i.param;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// The order of PROGRAM's refusals over the vectors: with neither in use that
// is the reason, whatever the GPRS flag, the APN and the routes hold; the APN
// is judged only while the modem carries GPRS alone.
TEST(VectorRefusals, NeitherVectorComesBeforeTheirFields)
{
    const QString apn = QStringLiteral("ATTENZIONE: PARAMETRI GPRS INCONGRUENTI!\r\nControllare il campo APN. ");
    const struct {
        const char *name;
        bool gprs, gsm, lan, apnEmpty, routesEmpty;
        const QString *refusal;  // null: the run starts
    } cases[] = {
        {"GprsFlagWithNoVector", true, false, false, true, false, &kBothOff},
        {"GprsFlagWithNoVectorNoRoutes", true, false, false, false, true, &kBothOff},
        {"NoGprsNoVector", false, false, false, true, true, &kBothOff},
        {"GprsOnTheModemWithoutApn", true, true, false, true, false, &apn},
        {"GprsFlagOnLanWithoutApn", true, false, true, true, false, nullptr},
        {"ModemAndLanWithoutApn", true, true, true, true, false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::BoardRig rig;
        ASSERT_TRUE(rig.fullRead());
        auto &ps = rig.st.par.ParamSet;
        ps.GPRS = c.gprs;
        ps.WRKmGsm = c.gsm;
        ps.WRKmLan = c.lan;
        if (c.apnEmpty)
            ps.GPap.clear();
        if (c.routesEmpty)
            ps.Porta = {};
        const bool started = params::cmdPROG_Click(rig.st);
        EXPECT_EQ(started, c.refusal == nullptr) << rig.st.shell.warning().toStdString();
        if (c.refusal) {
            EXPECT_EQ(rig.st.shell.warning(), *c.refusal);
        }
    }
}

}  // namespace
