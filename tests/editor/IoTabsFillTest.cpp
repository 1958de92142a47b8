// Tabs 4-7 filled from the set of each simulated board, and from the
// defaults: every control shows its field, and a fill marks only what its
// corrections mark.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>
#include <set>

#include "BoardRig.h"
#include "IoTabs.h"
#include "editor/rules/PlantInputs.h"
#include "editor/rules/TabValues.h"

using testsupport::BoardRig;

namespace {

QString num(int v) { return QString::number(v); }

// Works out from the set what each control should show. Call it after a fill: the fill corrects
// the set in place, and the corrected values are the ones to compare.
void expectShows(IoTabs &t, const ParGPRS &p)
{
    const bool id2 = p.Protocollo == 1;
    // Tab 4
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.in->comboTx[i]->currentIndex(), editor::ListEntry(p.INTP[size_t(i)], 8));
        EXPECT_EQ(t.in->tbTimFILT[i]->text(), num(p.INFL[size_t(i)]));
        EXPECT_EQ(t.in->tbRITARDO[i]->text(), num(p.INDL[size_t(i)]));
        // Under protocol 1 the filter and delay boxes are only disabled; they still show the
        // stored numbers.
        EXPECT_EQ(t.in->tbTimFILT[i]->isEnabled(), !id2);
        EXPECT_EQ(t.in->tbRITARDO[i]->isEnabled(), !id2);
    }
    const bool measures = !editor::BoardWithoutMeasures(p);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // The analog lists follow the eight digital ones, so analog k is comboTx[8 + k]. Only a
        // stored 3 reads as on request; any other value reads as threshold.
        EXPECT_EQ(t.in->comboTx[8 + k]->currentText(), p.INTPAn[size_t(k)] == 3
                                                           ? QStringLiteral(" Trasmetti solo su richiesta")
                                                           : QStringLiteral(" Trasmetti per supero soglia"));
        EXPECT_EQ(t.in->comboTx[8 + k]->isEnabled(), measures && !p.PerifericaLAN);
        // Low and high limits alternate in one array: analog 1 uses boxes 2 and 3.
        EXPECT_EQ(t.in->tbSOGLIA[2 * k]->text(), num(p.INLO[size_t(k)]));
        EXPECT_EQ(t.in->tbSOGLIA[2 * k + 1]->text(), num(p.INHI[size_t(k)]));
    }
    EXPECT_EQ(t.in->ComboIstMis->currentText(), num(p.INHY));
    // isHidden is used because the pages are never shown here, and isVisible would be false
    // whatever the page did.
    EXPECT_EQ(t.in->lblanalogici->isHidden(), !p.PerifericaLAN);
    EXPECT_EQ(t.in->frameAnalogici->isEnabled(), !p.PerifericaLAN);

    // Tab 5
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.out->chkUImpU[i]->isChecked(), p.OUTM[size_t(i)]);
        EXPECT_EQ(t.out->tbTU[i]->isEnabled(), p.OUTM[size_t(i)]);
        // A time is shown only for a pulsed output; the others show dashes, whatever OUTT holds.
        EXPECT_EQ(t.out->tbTU[i]->text(), p.OUTM[size_t(i)] ? num(p.OUTT[size_t(i)]) : QStringLiteral("----"));
    }

    // Tab 6
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const uint8_t n = p.INTPImpianto[size_t(i)];
        // Protocol 1 uses only the first two plant rows; the other two go blank and disabled even
        // if the set gives them an input.
        const bool shown = !id2 || i < 2;
        EXPECT_EQ(t.plants->lblImpianto[i]->text(),
                  !shown ? QString()
                         : editor::PlantHasInput(n) ? QStringLiteral(" Ingresso n°") + num(n) : QStringLiteral(" Nessuno"));
        // The state follows INPL even where the list is disabled, so a plant without an input
        // still shows its stored value.
        EXPECT_EQ(t.plants->comboSTATOIN[i]->currentText(),
                  p.INPL[size_t(i)] ? QStringLiteral(" Aperto") : QStringLiteral(" Chiuso"));
        EXPECT_EQ(t.plants->comboSTATOIN[i]->isEnabled(), shown && editor::PlantHasInput(n));
        EXPECT_EQ(t.plants->tbFILTROIMP[i]->text(), num(p.ISDL[size_t(i)]));
        EXPECT_EQ(t.plants->tbFILTROIMP[i]->isEnabled(), shown && editor::PlantHasInput(n));
        const int k = p.OUSY[size_t(i)];
        // 0 to 8 are entries of the list; anything above selects nothing.
        EXPECT_EQ(t.plants->ComboUAUT[i]->currentIndex(), k <= 8 ? k : -1);
        EXPECT_EQ(t.plants->ComboUAUT[i]->isEnabled(), !id2);
        // k counts outputs from 1, so k = 3 looks at OUTM[2]. With 0 or a value off the list there
        // is no output to describe, and the k - 1 index is not reached.
        EXPECT_EQ(t.plants->lablSTUSC[i]->text(),
                  k < 1 || k > 8 ? QString() : p.OUTM[size_t(k - 1)] ? QStringLiteral(" Impulso") : QStringLiteral(" Chiusura"));
    }
    EXPECT_TRUE(t.plants->cmdFASCE->isEnabled());

    // Tab 7
    EXPECT_EQ(t.diag->chkTxDia[0]->isChecked(), p.ACsm);
    EXPECT_EQ(t.diag->chkTxDia[1]->isChecked(), p.BTsm);
    EXPECT_EQ(t.diag->chkTxDia[2]->isChecked(), p.TPsm);
    for (QCheckBox *c : t.diag->chkTxDia)
        EXPECT_EQ(c->isEnabled(), !id2 && !p.PerifericaLAN);
    EXPECT_EQ(t.diag->tbFILTRETE->text(), num(p.ACDL));
    EXPECT_EQ(t.diag->tbBatteria->text(), num(p.BTdl));
    EXPECT_FALSE(t.diag->tbBatteria->isEnabled());
    EXPECT_EQ(t.diag->comboTamper->currentIndex(), editor::ListEntry(p.Tamper, 9));
    EXPECT_FALSE(t.diag->comboTamper->isEnabled());
    EXPECT_EQ(t.diag->tbWindow->text(), id2 ? QString() : num(p.SMSt));
    EXPECT_EQ(t.diag->tbNsms->text(), id2 ? QString() : num(p.SMSn));
    EXPECT_EQ(t.diag->opbALL[0]->isChecked(), !id2 && p.OpzioneALL);
    // Under protocol 1 the second button is checked even when OpzioneALL is set, so the pair shows
    // the stored option only on the other boards.
    EXPECT_EQ(t.diag->opbALL[1]->isChecked(), id2 || !p.OpzioneALL);
    EXPECT_EQ(t.diag->opbStop[0]->isChecked(), !id2 && p.OpzioneStop);
    EXPECT_EQ(t.diag->opbJ[0]->isChecked(), p.JAMM);
    EXPECT_EQ(t.diag->opbJ[1]->isChecked(), !p.JAMM);
    EXPECT_EQ(t.diag->tbMNPL->text(), num(p.MNPL));
    EXPECT_EQ(t.diag->tbDCMN->text(), num(p.DCMN));
    // The ALsm boxes need both conditions. Without them they show unticked even where the set
    // holds true; a LAN board only disables them.
    const bool alsm = !id2 && p.AbilitaFw310;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t.diag->chkNewDiag[k]->isChecked(), alsm && p.ALsm[size_t(k)]);
        EXPECT_EQ(t.diag->chkNewDiag[k]->isEnabled(), alsm && !p.PerifericaLAN);
    }
    EXPECT_EQ(t.diag->lblScheda7->isHidden(), !p.PerifericaLAN);
}

// A fill may mark only what its corrections mark; a second fill finds
// nothing more to correct.
void expectFillIsSettled(AppState &st, IoTabs &t)
{
    // These are the parameters a fill may correct and mark. A clamped hysteresis or pulse time
    // changes the set without a mark, so neither belongs here.
    const std::set<int> allowed{ParIdx::INTP, ParIdx::ISDL, ParIdx::ALsm, ParIdx::JAMM};
    for (int m : MarkedSet(st.par))
        EXPECT_TRUE(allowed.count(m)) << "marked " << m;
    const ParGPRS after = st.par.ParamSet;
    const std::set<int> marks = MarkedSet(st.par);
    t.fillAll();
    // The whole set is compared, so a correction that keeps shifting a value on each fill is
    // caught even when it marks nothing.
    EXPECT_EQ(st.par.ParamSet, after);
    EXPECT_EQ(MarkedSet(st.par), marks);
}

class IoTabsFill : public ::testing::TestWithParam<const char *> {};

// Runs twice on one set of pages, first with the values read from the board and then with the
// defaults, so the second round also proves that a refill replaces what the first one left on the
// controls.
TEST_P(IoTabsFill, EveryControlShowsItsFieldAfterAReadAndAfterTheDefaults)
{
    BoardRig rig;
    // Asserts rather than expects: without a started board and a complete read, the later checks
    // would compare meaningless values.
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QString::fromLatin1(GetParam())}));
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.st.ex.EsitoOk);
    // The boards differ where these tabs differ: ID2, LAN-only, ALsm.
    const QString board = QString::fromLatin1(GetParam());
    // Makes sure that the profiles really reach the protocol 1 and LAN branches of expectShows; if
    // they did not, those branches would pass untested.
    EXPECT_EQ(rig.st.par.ParamSet.Protocollo == 1, board == QStringLiteral("GSM-ID2"));
    EXPECT_EQ(rig.st.par.ParamSet.PerifericaLAN, board == QStringLiteral("LAN"));
    IoTabs tabs(rig.st);
    {
        SCOPED_TRACE("as read");
        tabs.fillAll();
        expectShows(tabs, rig.st.par.ParamSet);
        expectFillIsSettled(rig.st, tabs);
    }
    {
        SCOPED_TRACE("defaults");
        // As the window's load step: both sets from the defaults, no marks.
        rig.st.par.ParamSet = rig.st.par.ParamSetDefault;
        rig.st.par.ParamSetRead = rig.st.par.ParamSetDefault;
        // Marks left by the first round would otherwise be counted against the fill from the
        // defaults.
        for (auto &e : rig.st.par.ParamTable)
            e.Modified = false;
        tabs.fillAll();
        expectShows(tabs, rig.st.par.ParamSet);
        expectFillIsSettled(rig.st, tabs);
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, IoTabsFill, ::testing::Values("GSM-ID2", "GSM 3.0x", "GPRS 3.10", "LAN"),
                         [](const auto &tp) {
                             // Spaces, dots and dashes are not allowed in a test name, so GPRS
                             // 3.10 becomes GPRS_3_10. The cast in the loop is needed because
                             // isalnum is undefined for negative char values.
                             std::string n = tp.param;
                             for (char &c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

}  // namespace
