// The list and option choices of tabs 4-7: each stores its field and marks
// exactly its parameters; a refused plant choice stores nothing. And the
// corrections the fillers make, on the controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>

#include "IoTabs.h"
#include "params/ParamCommands.h"
#include "shell/ui/MsgBox.h"

namespace {

// A set on which the diagnostic alignment keeps jammer detection and ALsm.
void baseSet(ParGPRS &p)
{
    p.Protocollo = 0;
    p.AbilitaFw310 = true;
    p.WRKmGsm = true;
    p.WRKmLan = true;
    p.GPRS = true;
    // Entries 4 to 7 give the input to plant 1 to 4 (entry minus 3). INTPImpianto holds the
    // reverse link, the 1-based input number of each plant, 0 for none. Keep the two in step when
    // changing either. Input 3 (index 2) is left at 0 for the cases to pick on.
    p.INTP = {4, 3, 0, 3, 3, 3, 3, 3};  // input 1 is plant 1's
    p.INTPImpianto = {1, 0, 0, 0};
    // Plant 1 has an input, and a filter of 0 there would be corrected to 2 by the fill and mark
    // ISDL, as the PlantFilters case shows; 5 passes unchanged.
    p.ISDL = {5, 0, 0, 0};
}

// What the user's pick from a list does: the entry shows, then the handler runs.
void choose(QComboBox *c, int entry)
{
    c->setCurrentIndex(entry);
    // setCurrentIndex alone does not emit activated, which Qt keeps for the user's own picks, so
    // it is emitted by hand.
    emit c->activated(entry);
}

// One pick and its full outcome: setup alters the base set before the pages are filled, act makes
// the pick, and check looks at the stored set and at the controls, since a refusal must also put
// the list back.
struct ChoiceCase {
    const char *name;
    // May be null, which leaves the base set as it is.
    std::function<void(ParGPRS &)> setup;
    std::function<void(IoTabs &)> act;
    std::function<void(const ParGPRS &, IoTabs &)> check;
    // Compared as a whole set, so a parameter marked in excess fails the case just as a missing
    // one does.
    std::set<int> marks;
    QString message;  // the refusal shown, if any
};

class IoTabsChoice : public ::testing::TestWithParam<ChoiceCase> {};

// The order matters: the set is prepared first, then filled into the pages, then the marks are
// wiped, and only then is the pick made. Wiping earlier would count the fill's own corrections
// among the marks of the pick.
TEST_P(IoTabsChoice, StoresItsFieldAndMarksExactlyItsParameters)
{
    const ChoiceCase c = GetParam();
    AppState st;
    params::LoadExchangeState(st);
    baseSet(st.par.ParamSet);
    if (c.setup)
        c.setup(st.par.ParamSet);
    IoTabs tabs(st);
    tabs.fillAll();
    // From here on only the choice may mark.
    st.par.ParamSetRead = st.par.ParamSet;
    for (auto &e : st.par.ParamTable)
        e.Modified = false;

    QStringList shown;
    // The lambda holds a reference to the local list, so the observer has to be removed before
    // this test ends.
    MsgBox::setObserverForTests([&shown](const MsgBox::Shown &s) { shown << s.text; });
    // Stands in for the user entering a list: it saves the entries that a refused plant choice
    // goes back to. It runs for all cases, though only those on comboTx depend on it.
    tabs.in->comboTx_GotFocus();
    c.act(tabs);
    MsgBox::setObserverForTests(nullptr);

    c.check(st.par.ParamSet, tabs);
    EXPECT_EQ(MarkedSet(st.par), c.marks);
    // With a message expected, exactly one must have been shown; with none expected, a single box
    // is already a failure.
    EXPECT_EQ(shown, c.message.isEmpty() ? QStringList() : QStringList{c.message});
}

using P = const ParGPRS &;
const QString kTaken = QStringLiteral("Impianto già assegnato!");

// Each case lists name, setup, act, check, marks and message in that order; a closing {}, {} means
// no marks and no message. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, IoTabsChoice,
    ::testing::Values(
        ChoiceCase{"Hysteresis", nullptr, [](IoTabs &tabs) { choose(tabs.in->ComboIstMis, 7); },
                   [](P p, IoTabs &) { EXPECT_EQ(p.INHY, 7); }, {ParIdx::INHY}, {}},
        ChoiceCase{"TamperMarksNothing", nullptr, [](IoTabs &tabs) { choose(tabs.diag->comboTamper, 2); },
                   [](P p, IoTabs &) { EXPECT_EQ(p.Tamper, 2); }, {}, {}},
        ChoiceCase{"DigitalTreatment", nullptr, [](IoTabs &tabs) { choose(tabs.in->comboTx[2], 1); },
                   [](P p, IoTabs &) { EXPECT_EQ(p.INTP[2], 1); }, {ParIdx::INTP, ParIdx::INPL}, {}},
        ChoiceCase{"FreePlantTakesTheInput", nullptr, [](IoTabs &tabs) { choose(tabs.in->comboTx[2], 5); },
                   [](P p, IoTabs &) {
                       // Entry 5 is plant 2, since 5 - 3 = 2, and that plant has no input in the
                       // base set.
                       EXPECT_EQ(p.INTP[2], 5);
                       // comboTx[2] is input 3, so plant 2, at index 1, now holds the number 3;
                       // plant 1 keeps input 1.
                       EXPECT_EQ(p.INTPImpianto, (std::array<uint8_t, 4>{1, 3, 0, 0}));
                   },
                   {ParIdx::INTP, ParIdx::INPL}, {}},
        ChoiceCase{"PlantWithInputRefused", nullptr, [](IoTabs &tabs) { choose(tabs.in->comboTx[2], 4); },
                   [](P p, IoTabs &tabs) {
                       // Entry 4 is plant 1, already held by input 1. The list was showing 4 when
                       // the handler ran, so the check on currentIndex proves that the handler
                       // itself put it back to 0.
                       EXPECT_EQ(p.INTP[2], 0);
                       EXPECT_EQ(p.INTPImpianto, (std::array<uint8_t, 4>{1, 0, 0, 0}));
                       EXPECT_EQ(tabs.in->comboTx[2]->currentIndex(), 0);
                   },
                   {}, kTaken},
        ChoiceCase{"SamePlantAgainRefused", nullptr, [](IoTabs &tabs) { choose(tabs.in->comboTx[0], 4); },
                   [](P p, IoTabs &tabs) {
                       // Input 1 already has plant 1, and picking it again is still refused with
                       // the message: a plant counts as taken even by the input that holds it. The
                       // entry gone back to is the same 4.
                       EXPECT_EQ(p.INTP[0], 4);
                       EXPECT_EQ(tabs.in->comboTx[0]->currentIndex(), 4);
                   },
                   {}, kTaken},
        ChoiceCase{"Id2ThirdPlantPutsAllListsBack",
                   [](ParGPRS &p) {
                       // Under protocol 1 the third plant is refused although INTPImpianto shows
                       // it free: entry 6 is plant 3. Unlike the refusals above, this one shows no
                       // message.
                       p.Protocollo = 1;
                       p.INTP = {4, 5, 0, 3, 3, 3, 3, 3};
                       p.INTPImpianto = {1, 2, 0, 0};
                   },
                   [](IoTabs &tabs) { choose(tabs.in->comboTx[2], 6); },
                   [](P p, IoTabs &tabs) {
                       EXPECT_EQ(p.INTPImpianto, (std::array<uint8_t, 4>{1, 2, 0, 0}));
                       // All eight digital lists are compared, not just the one picked, so after
                       // the refusal they must read 4, 5, 0 and then five times 3.
                       for (int i = 0; i < 8; ++i)
                           EXPECT_EQ(tabs.in->comboTx[i]->currentIndex(), p.INTP[size_t(i)]) << i;
                   },
                   {}, {}},
        ChoiceCase{"AnalogThreshold", nullptr, [](IoTabs &tabs) { choose(tabs.in->comboTx[9], 1); },
                   [](P p, IoTabs &) { EXPECT_EQ(p.INTPAn, (std::array<uint8_t, 4>{3, 0, 3, 3})); }, {ParIdx::INTP}, {}},
        ChoiceCase{"ArmedClosed", nullptr, [](IoTabs &tabs) { choose(tabs.plants->comboSTATOIN[0], 1); },
                   [](P p, IoTabs &) { EXPECT_FALSE(p.INPL[0]); }, {ParIdx::INPL}, {}},
        ChoiceCase{"CommandOutputPulsed", [](ParGPRS &p) { p.OUTM[2] = true; },
                   [](IoTabs &tabs) { choose(tabs.plants->ComboUAUT[1], 3); },
                   [](P p, IoTabs &tabs) {
                       // OUSY holds a 1-based output number. Output 3 is OUTM[2], which the setup
                       // made pulsed, hence the text on the label beside the list.
                       EXPECT_EQ(p.OUSY[1], 3);
                       EXPECT_EQ(tabs.plants->lablSTUSC[1]->text(), QStringLiteral(" Impulso"));
                   },
                   {ParIdx::OUSY}, {}},
        ChoiceCase{"JammerOffClearsItsTransmission",
                   [](ParGPRS &p) {
                       // Both flags survive the fill only because the base set keeps them allowed;
                       // otherwise the click would have nothing to clear.
                       p.JAMM = true;
                       p.ALsm[2] = true;
                   },
                   [](IoTabs &tabs) { tabs.diag->opbJ[1]->click(); },
                   [](P p, IoTabs &tabs) {
                       // opbJ[1] is the off button. Switching either way marks JAMM, MNPL and
                       // DCMN; switching off also drops ALsm[2] and so adds the ALsm mark.
                       EXPECT_FALSE(p.JAMM);
                       EXPECT_FALSE(p.ALsm[2]);
                       EXPECT_FALSE(tabs.diag->chkNewDiag[2]->isChecked());
                   },
                   {ParIdx::JAMM, ParIdx::MNPL, ParIdx::DCMN, ParIdx::ALsm}, {}},
        ChoiceCase{"JammerOn", nullptr, [](IoTabs &tabs) { tabs.diag->opbJ[0]->click(); },
                   [](P p, IoTabs &) { EXPECT_TRUE(p.JAMM); }, {ParIdx::JAMM, ParIdx::MNPL, ParIdx::DCMN}, {}}),
    [](const auto &tp) { return std::string(tp.param.name); });

// While a fill runs, a list set from code stores nothing.
TEST(IoTabsChoiceSilent, HandlersReturnWhileAFillRuns)
{
    AppState st;
    params::LoadExchangeState(st);
    baseSet(st.par.ParamSet);
    IoTabs tabs(st);
    tabs.fillAll();
    // Taken after the fill, so that a correction made by the fill is not mistaken for a stored
    // pick.
    const ParGPRS before = st.par.ParamSet;
    {
        // The scope opened by fillAll has ended, so the gate is held again here, on the same
        // object the pages were built with.
        editor::EventGate::Scope quiet(tabs.gate);
        choose(tabs.in->ComboIstMis, 9);
        // Entry 6 is plant 3, free in the base set, so a refusal for a taken plant cannot be what
        // keeps this pick from being stored.
        choose(tabs.in->comboTx[3], 6);
        choose(tabs.plants->ComboUAUT[0], 2);
        tabs.diag->opbJ[0]->click();
    }
    EXPECT_EQ(st.par.ParamSet, before);
    // No marks were cleared after fillAll, so this also requires that filling the base set marks
    // nothing.
    EXPECT_EQ(MarkedSet(st.par), std::set<int>{});
}

// A stored set that the fill has to correct or show in a special way. There is no act: the fill
// itself is what is tested.
struct FillCase {
    const char *name;
    // Called without a null check, so every case must supply one.
    std::function<void(ParGPRS &)> setup;
    std::function<void(const ParGPRS &, IoTabs &)> check;
    std::set<int> marks;
};

class IoTabsFillCorrection : public ::testing::TestWithParam<FillCase> {};

TEST_P(IoTabsFillCorrection, ShowsAndMarks)
{
    const FillCase c = GetParam();
    AppState st;
    params::LoadExchangeState(st);
    baseSet(st.par.ParamSet);
    c.setup(st.par.ParamSet);
    // Copied before the fill, unlike in the choice test, and no marks are wiped afterwards: the
    // marks compared at the end include those of the fill.
    st.par.ParamSetRead = st.par.ParamSet;
    IoTabs tabs(st);
    tabs.fillAll();
    c.check(st.par.ParamSet, tabs);
    EXPECT_EQ(MarkedSet(st.par), c.marks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IoTabsFillCorrection,
    ::testing::Values(
        FillCase{"NoMeasuresAnalogOnRequest",
                 [](ParGPRS &p) {
                     p.FWnt[2] = 0x10;
                     // Only the first analog input differs from 3, so it is the only one the fill
                     // has to change, from 0 to 3. The digital and analog treatments share the
                     // INTP mark.
                     p.INTPAn = {0, 3, 3, 3};
                 },
                 [](P p, IoTabs &tabs) {
                     EXPECT_EQ(p.INTPAn[0], 3);
                     EXPECT_EQ(tabs.in->comboTx[8]->currentText(), QStringLiteral(" Trasmetti solo su richiesta"));
                     EXPECT_FALSE(tabs.in->comboTx[8]->isEnabled());
                     EXPECT_FALSE(tabs.in->ComboIstMis->isEnabled());
                 },
                 {ParIdx::INTP}},
        FillCase{"HysteresisClampedUnmarked", [](ParGPRS &p) { p.INHY = 25; },
                 [](P p, IoTabs &tabs) {
                     // 25 is brought down to 20 in the set as well as on the list, yet INHY is not
                     // marked.
                     EXPECT_EQ(p.INHY, 20);
                     EXPECT_EQ(tabs.in->ComboIstMis->currentText(), QStringLiteral("20"));
                 },
                 {}},
        FillCase{"PulseTimes",
                 [](ParGPRS &p) {
                     // Output 4 is pulsed, so its 30000 is cut to 25000. Output 5 is not, so its
                     // 1234 is hidden behind dashes in a disabled box.
                     p.OUTM[3] = true;
                     p.OUTT[3] = 30000;
                     p.OUTT[4] = 1234;
                 },
                 [](P p, IoTabs &tabs) {
                     EXPECT_EQ(p.OUTT[3], 25000);
                     EXPECT_EQ(tabs.out->tbTU[3]->text(), QStringLiteral("25000"));
                     EXPECT_EQ(tabs.out->tbTU[4]->text(), QStringLiteral("----"));
                     EXPECT_FALSE(tabs.out->tbTU[4]->isEnabled());
                 },
                 {}},
        FillCase{"PlantFilters",
                 [](ParGPRS &p) {
                     // Both directions at once: plant 1 has an input but no filter and gets 2,
                     // while plant 2 has a filter but no input and goes to 0.
                     p.ISDL = {0, 10, 0, 0};
                 },
                 [](P p, IoTabs &tabs) {
                     EXPECT_EQ(tabs.plants->tbFILTROIMP[0]->text(), QStringLiteral("2"));
                     EXPECT_EQ(tabs.plants->tbFILTROIMP[1]->text(), QStringLiteral("0"));
                     EXPECT_EQ(p.ISDL, (std::array<int32_t, 4>{2, 0, 0, 0}));
                 },
                 {ParIdx::ISDL}},
        FillCase{"Id2TwoPlantRows",
                 [](ParGPRS &p) {
                     p.Protocollo = 1;
                     // Plant 3 is given an input on purpose: under protocol 1 its row must stay
                     // blank and disabled all the same, while the empty plant 2 still reads as
                     // having none.
                     p.INTPImpianto = {1, 0, 3, 0};
                     p.ACsm = false;
                     p.BTsm = true;
                 },
                 [](P, IoTabs &tabs) {
                     EXPECT_EQ(tabs.plants->lblImpianto[0]->text(), QStringLiteral(" Ingresso n°1"));
                     EXPECT_EQ(tabs.plants->lblImpianto[1]->text(), QStringLiteral(" Nessuno"));
                     EXPECT_EQ(tabs.plants->lblImpianto[2]->text(), QString());
                     EXPECT_FALSE(tabs.plants->comboSTATOIN[2]->isEnabled());
                     EXPECT_FALSE(tabs.plants->lablimp[3]->isEnabled());
                     for (int i = 0; i < 4; ++i)
                         EXPECT_FALSE(tabs.plants->ComboUAUT[i]->isEnabled());
                     // The diagnostic boxes show the stored values, not ticks the set lacks.
                     EXPECT_FALSE(tabs.diag->chkTxDia[0]->isChecked());
                     EXPECT_TRUE(tabs.diag->chkTxDia[1]->isChecked());
                     EXPECT_FALSE(tabs.diag->chkTxDia[1]->isEnabled());
                     EXPECT_TRUE(tabs.diag->tbWindow->text().isEmpty());
                     EXPECT_FALSE(tabs.diag->tbWindow->isEnabled());
                 },
                 {}},
        FillCase{"WithoutFw310NoAlsmBoxes",
                 [](ParGPRS &p) {
                     p.AbilitaFw310 = false;
                     // The flags stay set in the set under test, but the boxes must not show them,
                     // and hiding them leaves no mark.
                     p.ALsm = {true, true, false, true};
                 },
                 [](P, IoTabs &tabs) {
                     for (QCheckBox *b : tabs.diag->chkNewDiag) {
                         EXPECT_FALSE(b->isChecked());
                         EXPECT_FALSE(b->isEnabled());
                     }
                 },
                 {}},
        FillCase{"CommandOutputOffTheList", [](ParGPRS &p) { p.OUSY[0] = 9; },
                 [](P, IoTabs &tabs) {
                     // The list runs from 0 to 8, so a stored 9 selects nothing, which Qt reports
                     // as -1, and the label stays empty.
                     EXPECT_EQ(tabs.plants->ComboUAUT[0]->currentIndex(), -1);
                     EXPECT_EQ(tabs.plants->lablSTUSC[0]->text(), QString());
                 },
                 {}}),
    [](const auto &tp) { return std::string(tp.param.name); });

}  // namespace

namespace {

// A refused plant choice goes back to what ParamSet holds: the entries saved
// when the list was entered, or the choice accepted since; focus coming back
// from the list's popup saves nothing.
TEST(IoTabsChoiceFallback, RefusalReturnsToTheEntryParamSetHolds)
{
    AppState st;
    params::LoadExchangeState(st);
    baseSet(st.par.ParamSet);
    IoTabs tabs(st);
    tabs.fillAll();
    QComboBox *input3 = tabs.in->comboTx[2];

    QFocusEvent entered(QEvent::FocusIn, Qt::TabFocusReason);
    // sendEvent delivers at once, so the entries, with input 3 at 0, are saved before the next
    // pick.
    QCoreApplication::sendEvent(input3, &entered);
    choose(input3, 5);  // plant 2 is free
    ASSERT_EQ(st.par.ParamSet.INTP[2], 5);
    // The two halves of choose are written out so that the popup's focus event falls between the
    // new entry showing and its handler running.
    input3->setCurrentIndex(7);
    QFocusEvent fromPopup(QEvent::FocusIn, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(input3, &fromPopup);
    emit input3->activated(7);
    ASSERT_EQ(st.par.ParamSet.INTP[2], 7);
    choose(input3, 4);  // plant 1 has input 1
    // Neither 0, saved on entry, nor 5, the first accepted pick: the fallback has followed the
    // latest accepted one.
    EXPECT_EQ(input3->currentIndex(), 7);
    EXPECT_EQ(st.par.ParamSet.INTP[2], 7);
    // Moving input 3 from plant 2 to plant 4 freed plant 2 again, so its slot is back to 0 and the
    // fourth holds 3.
    EXPECT_EQ(st.par.ParamSet.INTPImpianto, (std::array<uint8_t, 4>{1, 0, 0, 3}));
}

}  // namespace
