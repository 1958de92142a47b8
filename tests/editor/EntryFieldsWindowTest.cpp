// The entry fields of tabs 1-7 inside the parameter window: each numeric
// field at the ends of its range and one past them (the refusal message, the
// focus kept, nothing stored; the value stored in its unit and marked), the
// texts, paste through the key filter, the refusal boxes' timers, and the tab
// strip and PROGRAM held back by a refused value.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "AppState.h"
#include "BoardRig.h"
#include "EntryRoutes.h"
#include "Marks.h"
#include "controls/ColorTabBar.h"
#include "controls/QxButton.h"
#include "editor/rules/FieldRules.h"
#include "editor/FormProgGPRS.h"
#include "link/Cp1252.h"
#include "params/ExchangeStates.h"
#include "shell/ui/MsgBox.h"

namespace {

using Get = std::function<int64_t(const ParGPRS &)>;

// The widget with the focus once the window is active again (the platform
// of the tests does not give the activation back when a box closes).
QWidget *FocusedIn(QWidget *w)
{
    // QApplication::focusWidget() gives null while no window of the program is active, so the
    // activation has to come first.
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    return QApplication::focusWidget();
}

// The fixture holds one board state, the window built on it and a record of the message boxes
// shown. A test calls enter() to reach a field with a clean baseline, type() to replace its text,
// then commitFields() or a real click or key to have the value judged. It then looks at the set,
// the marks, boxes and delays.
class EntryFieldsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window is built before the flags below are set, so it first shows a default board;
        // the AggiornaGsm() at the end brings the tabs in line with the changed set.
        open(st);
        auto &ps = st.par.ParamSet;
        // A board on which every field is offered.
        ps.AbilitaID3 = ps.AbilitaFw3 = ps.AbilitaFw310 = true;
        ps.WRKmLan = ps.WRKmGsm = true;
        // The time of an output is checked only while that output is pulsed, so the tbTU rows need
        // OUTM set.
        ps.OUTM.fill(true);
        st.par.ParamSetRead = ps;
        w->AggiornaGsm();
    }
    // The observer is held outside the fixture and captures this; left in place it would write
    // into a destroyed object at the next box.
    void TearDown() override { MsgBox::setObserverForTests(nullptr); }

    void open(AppState &state, Pump *pump = nullptr)
    {
        w = std::make_unique<FormProgGPRS>(state, pump);
        // The unique_ptr owns the window. With delete-on-close left on, closing it would free it
        // once and the pointer a second time.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        // Text and delay are appended together, so boxes[i] and delays[i] belong to the same box.
        MsgBox::setObserverForTests([this](const MsgBox::Shown &s) {
            boxes << s.text;
            delays << s.delayMs;
        });
    }

    // The field as the user reaches it: its tab shown, the field in reach
    // (a few wait for a mode of the board), the focus in it, the read copy
    // equal to what the tabs show and nothing marked.
    QLineEdit *enter(AppState &state, int tab, const QString &name)
    {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->selectTab(tab);
        auto *f = w->findChild<QLineEdit *>(name);
        if (!f)
            return nullptr;
        // A field can be out of sight because it or a container above it was hidden explicitly.
        // Each hidden one on the way up to the window is shown, since a hidden widget cannot take
        // the focus.
        for (QWidget *p = f; p && p != w.get(); p = p->parentWidget())
            if (p->isHidden())
                p->show();
        f->setEnabled(true);
        f->setFocus(Qt::MouseFocusReason);
        // Moving the focus can have the field left before judged. Its effects are let through
        // here, so that the resets below wipe them and the test sees just its own edit.
        QCoreApplication::processEvents();
        // With the read copy equal to the working set and the marks cleared, a mark found later
        // comes from what the test did after enter().
        state.par.ParamSetRead = state.par.ParamSet;
        for (auto &d : state.par.ParamTable)
            d.Modified = false;
        boxes.clear();
        delays.clear();
        return f;
    }

    QWidget *focused() { return FocusedIn(w.get()); }

    // The text goes in as key events rather than through setText(), so the key filter and the
    // width act on it as they do for a user. An empty text leaves the field empty after the
    // Delete.
    void type(QLineEdit *f, const QString &text)
    {
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Delete);
        QTest::keyClicks(f, text);
    }

    // Declared before the window: members are destroyed in reverse order, so the window goes while
    // the state it was built on still exists.
    AppState st;
    std::unique_ptr<FormProgGPRS> w;
    QStringList boxes;
    QList<int> delays;
};

// One numeric field with its inclusive range lo to hi, the exact message of its refusal box, and
// where and in what unit an accepted value ends up.
struct Row {
    const char *field;
    int tab;
    int width;  // 0: no limit
    int64_t lo, hi;
    const char *message;
    // Reads the raw value back out of the set, to be compared with typed x factor + offset.
    Get stored;
    int64_t factor;  // stored = typed x factor + offset
    int64_t offset;
    // The parameters expected to be marked when the commit changed the set; txtORE, for one, marks
    // two.
    std::set<int> marks;
    // True for the fields that are marked even when the typed value equals the stored one; the
    // others are marked on a change only.
    bool alwaysMarks;
    std::vector<std::pair<int64_t, bool>> extra;  // further values, accepted or not
    int delay;  // of the refusal box
};

// Milliseconds a refusal box stays open before it closes by itself.
const int kSelfClosing = 4000;

// Arrays of fields are represented by a few elements, often the first and last. An index in the
// name need not be the index in the set: tbSOGLIA(5) is stored in INHI[2].
std::vector<Row> NumericRows()
{
    using P = const ParGPRS &;
    // Units differ from row to row: 20 typed in tbWaitGprs is stored as 200 tenths of a second, 96
    // in txtVivo(2) as 5760 minutes, and 24 in txtORE as 24 x 360 + 32768 = 41408. The messages
    // are compared letter by letter, so their missing blanks, as in "0 e65000", belong to the
    // expectation.
    return {
        {"tbMyCode", 1, 9, 1, 999999, "Il codice dell'apparato deve essere compreso tra 1 e 999999",
         [](P p) { return int64_t(p.PeriphCode); }, 1, 0, {ParIdx::PCD3}, true, {}, kSelfClosing},
        {"tbPorta(0)", 1, 6, 0, 65535, "L'indirizzo di porta deve essere al massimo 65535",
         [](P p) { return p.Porta[0].toLongLong(); }, 1, 0, {ParIdx::GPpt}, false, {}, kSelfClosing},
        {"tbPorta(3)", 1, 6, 0, 65535, "L'indirizzo di porta deve essere al massimo 65535",
         [](P p) { return p.Porta[3].toLongLong(); }, 1, 0, {ParIdx::GPpr}, false, {}, kSelfClosing},
        {"tbWRISP", 2, 3, 20, 45, "Il tempo deve essere compreso tra 20 e 45 secondi",
         [](P p) { return int64_t(p.ASTO); }, 1, 0, {ParIdx::ASTO}, false, {}, kSelfClosing},
        {"tbWAIT", 2, 2, 5, 60, "Il tempo deve essere compreso tra 5 e 60 secondi", [](P p) { return int64_t(p.CLDL); },
         1, 0, {ParIdx::CLDL}, false, {}, kSelfClosing},
        {"tbNMax(0)", 2, 2, 1, 10, "Il numero di retry è compreso tra 1 e 10", [](P p) { return int64_t(p.CLTR); }, 1,
         0, {ParIdx::CLTR}, false, {}, kSelfClosing},
        {"tbCBST", 2, 4, 0, 71, "Il parametro non è valido!", [](P p) { return int64_t(p.CBST); }, 1, 0,
         {ParIdx::CBST}, false,
         {{7, true}, {14, true}, {1, false}, {6, false}, {8, false}, {13, false}, {15, false}, {70, false}},
         kSelfClosing},
        {"tbMAXCONN(2)", 2, 6, 180, 300, "Il tempo deve essere compreso tra 180 e 300 secondi",
         [](P p) { return int64_t(p.DTTO[2]); }, 1, 0, {ParIdx::DTTO}, false, {}, kSelfClosing},
        {"tbCoda(2)", 2, 5, 7, 60, "Il tempo deve essere compreso tra 7 e 60 secondi",
         [](P p) { return int64_t(p.CNTO[2]); }, 1, 0, {ParIdx::CNTO}, false, {}, kSelfClosing},
        {"tbNMax(1)", 3, 2, 1, 10, "Il numero di retry è compreso tra 1 e 10", [](P p) { return int64_t(p.GPcn); }, 1,
         0, {ParIdx::GPcn}, false, {}, kSelfClosing},
        {"tbMAXCONN(0)", 3, 6, 180, 65000, "Il tempo deve essere compreso tra 180 e 65000 secondi",
         [](P p) { return int64_t(p.DTTO[0]); }, 1, 0, {ParIdx::DTTO}, false, {}, kSelfClosing},
        {"tbMAXCONN(1)", 3, 6, 180, 65000, "Il tempo deve essere compreso tra 180 e 65000 secondi",
         [](P p) { return int64_t(p.DTTO[1]); }, 1, 0, {ParIdx::DTTO}, false, {}, kSelfClosing},
        {"tbCoda(0)", 3, 5, 15, 65000, "Il tempo deve essere compreso tra 15 e 65000 secondi",
         [](P p) { return int64_t(p.CNTO[0]); }, 1, 0, {ParIdx::CNTO}, false, {}, kSelfClosing},
        {"tbCoda(1)", 3, 5, 25, 65000, "Il tempo deve essere compreso tra 25 e 65000 secondi",
         [](P p) { return int64_t(p.CNTO[1]); }, 1, 0, {ParIdx::CNTO}, false, {}, kSelfClosing},
        {"txtORE", 3, 3, 1, 72, "Il tempo deve essere compreso tra 1 e 72 Ore [tipico = 24]",
         [](P p) { return int64_t(p.CNTO[1]); }, 360, 32768, {ParIdx::DTTO, ParIdx::CNTO}, false, {}, kSelfClosing},
        {"txtVivo(0)", 3, 5, 0, 65000, "Il tempo deve essere compreso tra 0 e65000 minuti.",
         [](P p) { return int64_t(p.SYNT[0]); }, 1, 0, {ParIdx::SYNT}, false, {}, kSelfClosing},
        {"txtVivo(1)", 3, 5, 0, 65000, "Il tempo deve essere compreso tra 0 e65000 minuti.",
         [](P p) { return int64_t(p.SYNT[1]); }, 1, 0, {ParIdx::SYNT}, false, {}, kSelfClosing},
        {"txtVivo(2)", 3, 2, 0, 96, "Il tempo deve essere compreso tra 0 e96 ore.",
         [](P p) { return int64_t(p.SYNT[2]); }, 60, 0, {ParIdx::SYNT}, false, {}, kSelfClosing},
        {"txtVivo(3)", 3, 5, 0, 96, "Il tempo deve essere compreso tra 0 e96 ore.",
         [](P p) { return int64_t(p.SYNT[3]); }, 60, 0, {ParIdx::SYNT}, false, {}, kSelfClosing},
        {"tbPingLan", 3, 5, 15, 3600, "Il tempo deve essere compreso tra 15 e 3600 secondi",
         [](P p) { return int64_t(p.TCbt); }, 1, 0, {ParIdx::TCbt}, true, {{0, true}, {1, false}}, kSelfClosing},
        {"txtWaitRetry", 3, 2, 5, 10, "Il tempo deve essere compreso tra 5 e 10 secondi [tipico = 5]",
         [](P p) { return int64_t(p.RPTO); }, 10, 0, {ParIdx::RPTO}, false, {}, kSelfClosing},
        {"tbWaitGprs", 3, 3, 20, 40, "Il tempo deve essere compreso tra 20 e 40 secondi",
         [](P p) { return int64_t(p.DPdl); }, 10, 0, {ParIdx::DPdl}, false, {}, kSelfClosing},
        {"tbTimFILT(0)", 4, 6, 100, 2500, "Il tempo di antirimbalzo è compreso tra 100 e 2500 ms",
         [](P p) { return int64_t(p.INFL[0]); }, 1, 0, {ParIdx::INFL}, false, {}, kSelfClosing},
        {"tbTimFILT(7)", 4, 6, 100, 2500, "Il tempo di antirimbalzo è compreso tra 100 e 2500 ms",
         [](P p) { return int64_t(p.INFL[7]); }, 1, 0, {ParIdx::INFL}, false, {}, kSelfClosing},
        {"tbRITARDO(3)", 4, 6, 0, 65000, "Il tempo di ritardo supplementare è compreso tra 0 e 65000 secondi",
         [](P p) { return int64_t(p.INDL[3]); }, 1, 0, {ParIdx::INDL}, false, {}, kSelfClosing},
        {"tbSOGLIA(0)", 4, 4, 0, 100, "Il valore deve essere compreso tra 0 e 100.",
         [](P p) { return int64_t(p.INLO[0]); }, 1, 0, {ParIdx::INLO}, false, {}, kSelfClosing},
        {"tbSOGLIA(5)", 4, 4, 0, 100, "Il valore deve essere compreso tra 0 e 100.",
         [](P p) { return int64_t(p.INHI[2]); }, 1, 0, {ParIdx::INHI}, false, {}, kSelfClosing},
        {"tbTU(0)", 5, 5, 200, 25000, "Il tempo deve essere compreso tra 200 e 25000",
         [](P p) { return int64_t(p.OUTT[0]); }, 1, 0, {ParIdx::OUTT}, false, {}, kSelfClosing},
        {"tbTU(7)", 5, 5, 200, 25000, "Il tempo deve essere compreso tra 200 e 25000",
         [](P p) { return int64_t(p.OUTT[7]); }, 1, 0, {ParIdx::OUTT}, false, {}, kSelfClosing},
        // Three characters reach 999, never the bound 1200.
        {"tbFILTROIMP(2)", 6, 3, 2, 1200, "Il tempo deve essere compreso tra 2 e 1200 secondi",
         [](P p) { return int64_t(p.ISDL[2]); }, 1, 0, {ParIdx::ISDL}, false, {{999, true}}, kSelfClosing},
        {"tbFILTRETE", 7, 0, 0, 60, "Il tempo deve essere compreso tra 0 e 60 minuti",
         [](P p) { return int64_t(p.ACDL); }, 1, 0, {ParIdx::ACDL}, false, {}, kSelfClosing},
        {"tbBatteria", 7, 4, 10, 240, "Il tempo è compreso tra 10 e 240 secondi", [](P p) { return int64_t(p.BTdl); },
         1, 0, {ParIdx::BTdl}, false, {}, kSelfClosing},
        {"tbWindow", 7, 4, 0, 250, "Il tempo massimo è di 250 minuti", [](P p) { return int64_t(p.SMSt); }, 1, 0,
         {ParIdx::SMSt}, false, {}, kSelfClosing},
        {"tbNsms", 7, 4, 0, 250, "Il numero è compreso tra 0 e 250", [](P p) { return int64_t(p.SMSn); }, 1, 0,
         {ParIdx::SMSn}, false, {}, kSelfClosing},
        {"tbMNPL", 7, 3, 0, 127, "Il livello massimo di rumore è 127", [](P p) { return int64_t(p.MNPL); }, 1, 0,
         {ParIdx::MNPL}, false, {}, kSelfClosing},
        {"tbDCMN", 7, 3, 0, 254, "Il numero massimo di celle è 254", [](P p) { return int64_t(p.DCMN); }, 1, 0,
         {ParIdx::DCMN}, false, {}, kSelfClosing},
    };
}

TEST_F(EntryFieldsWindow, EveryNumericFieldAtAndPastTheEndsOfItsRange)
{
    for (const Row &r : NumericRows()) {
        std::vector<std::pair<int64_t, bool>> cases = r.extra;
        // For a range that starts at 0 the value below it would be -1, and the key filter drops
        // the minus sign: the field would hold 1, a valid value.
        if (r.lo > 0)
            cases.push_back({r.lo - 1, false});
        cases.push_back({r.lo, true});
        cases.push_back({r.hi, true});
        cases.push_back({r.hi + 1, false});
        for (const auto &[value, accepted] : cases) {
            const QString text = QString::number(value);
            // tbFILTROIMP(2) takes three characters, so 1200 and 1201 are left out and its row
            // adds 999 as the highest value that can be typed.
            if (r.width > 0 && text.size() > r.width)
                continue;  // the field cannot hold it
            SCOPED_TRACE(std::string(r.field) + " = " + text.toStdString());
            QLineEdit *f = enter(st, r.tab, QString::fromLatin1(r.field));
            ASSERT_NE(f, nullptr);
            // A field whose rule sets no limit is expected to report 60.
            EXPECT_EQ(testsupport::WidthTaken(f), r.width > 0 ? r.width : 60);
            type(f, text);
            // Makes sure the filter and the width let the whole text through; otherwise the commit
            // would judge another number than the one in the row.
            ASSERT_EQ(f->text(), text);
            // Copied after the typing and just before the commit, so a difference found later is
            // the commit's doing.
            const ParGPRS before = st.par.ParamSet;

            EXPECT_EQ(w->commitFields(), accepted);
            if (accepted) {
                EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
                // For txtORE at its upper end this is 72 x 360 + 32768 = 58688.
                EXPECT_EQ(r.stored(st.par.ParamSet), value * r.factor + r.offset);
                // The window and the set live on through the whole loop, so a typed value may
                // equal the one already stored. No mark is expected then, unless the row has
                // alwaysMarks.
                const bool changed = !(st.par.ParamSet == before);
                EXPECT_EQ(MarkedSet(st.par), changed || r.alwaysMarks ? r.marks : std::set<int>{});
            } else {
                // A refusal must be complete: one box, the focus back in the field, and neither
                // the set nor a mark touched. ASSERT is used because the next lines index into the
                // lists.
                ASSERT_EQ(boxes.size(), 1);
                EXPECT_EQ(boxes[0], QString::fromUtf8(r.message));
                EXPECT_EQ(delays[0], r.delay);
                EXPECT_EQ(focused(), f);
                EXPECT_TRUE(st.par.ParamSet == before);
                EXPECT_TRUE(Marked(st.par).empty());
            }
        }
    }
}

// Every rule has its field, on its tab, with its width.
TEST_F(EntryFieldsWindow, EveryRuleHasItsFieldOnItsTab)
{
    int fields = 0;
    for (const editor::EntryRule &r : editor::EntryRules()) {
        // A rule with negative bounds still gets one pass, with index 0; a rule for an array gets
        // one pass for each element from first to last.
        for (int i = std::max(r.first, 0); i <= std::max(r.last, 0); ++i) {
            const QString name = editor::ControlName(r, i);
            SCOPED_TRACE(name.toStdString());
            auto *f = w->findChild<QLineEdit *>(name);
            ASSERT_NE(f, nullptr);
            // The rules count tabs from 1, framePara from 0.
            EXPECT_TRUE(w->framePara[size_t(r.tab - 1)]->isAncestorOf(f));
            EXPECT_EQ(testsupport::WidthTaken(f), r.width > 0 ? r.width : 60);
            ++fields;
        }
    }
    // The numeric and text fields of the seven tabs, each element counted,
    // and the Ident box.
    EXPECT_EQ(fields, 89);
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("tbPorta(1)"))->toolTip(), QStringLiteral("Codice tra 0...65535 "));
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("tbDCMN"))->toolTip(), QStringLiteral("N° min. canali (0...254)"));
    // The tip gives the hours the field accepts (0 is refused).
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("txtORE"))->toolTip(), QStringLiteral("1..72 ore"));
}

TEST_F(EntryFieldsWindow, AnEmptyFieldReadsZeroAndSomeShowIt)
{
    struct Case {
        int tab;
        const char *field;
        // Some fields write the 0 they were read as into the box, others stay blank.
        const char *shown;  // the field's text afterwards
        bool accepted;
    };
    // Whether the 0 is accepted depends on the range: it is valid for tbFILTRETE (0 to 60) and
    // refused for tbNMax(0) (1 to 10), which shows the 0 all the same.
    const Case cases[] = {
        {7, "tbFILTRETE", "0", true},
        {4, "tbSOGLIA(1)", "0", true},
        {2, "tbNMax(0)", "0", false},
        // Without "0" shown: read as 0 all the same.
        {4, "tbRITARDO(0)", "", true},
        {2, "tbWRISP", "", false},
        {1, "tbMyCode", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        QLineEdit *f = enter(st, c.tab, QString::fromLatin1(c.field));
        ASSERT_NE(f, nullptr);
        type(f, QString());
        EXPECT_EQ(w->commitFields(), c.accepted);
        EXPECT_EQ(f->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(boxes.size(), c.accepted ? 0 : 1);
    }
    // Of the cases above, the empty tbRITARDO(0) is the one that writes this element, and it must
    // have stored a real 0.
    EXPECT_EQ(st.par.ParamSet.INDL[0], 0);
}

TEST_F(EntryFieldsWindow, TextFields)
{
    // A reference, not a copy: the checks below read what each commit has just stored.
    auto &ps = st.par.ParamSet;
    // The PIN: empty or four digits; a fifth fits the field and is refused.
    for (const auto &[pin, ok] : std::vector<std::pair<QString, bool>>{
             {"1234", true}, {"", true}, {"0000", true}, {"123", false}, {"12345", false}}) {
        SCOPED_TRACE(pin.toStdString());
        QLineEdit *f = enter(st, 1, QStringLiteral("tbPIN"));
        ASSERT_NE(f, nullptr);
        // The PINs build on each other. When "123" is refused the set must still hold the "0000"
        // accepted before it.
        const QByteArray before = ps.PINN;
        type(f, pin);
        EXPECT_EQ(w->commitFields(), ok);
        EXPECT_EQ(ps.PINN, ok ? pin.toLatin1() : before);
        // Acceptance alone does not mark the PIN; it must also differ from the one held before.
        EXPECT_EQ(IsMarked(st.par, ParIdx::PINN), ok && pin.toLatin1() != before);
        if (!ok) {
            EXPECT_EQ(boxes, QStringList{QStringLiteral("Il pin deve essere di 4 cifre decimali!")});
        }
    }

    // A refused port shows the port the working set holds: an accepted edit
    // (6000 over a read 5001) stands through a refused one, and leaving the
    // field again keeps it.
    {
        QLineEdit *f = enter(st, 1, QStringLiteral("tbPorta(2)"));
        ASSERT_NE(f, nullptr);
        // Set after enter(), which has just overwritten the read copy. The 5001 differs from the
        // 6000 typed next, so a refusal that restored the read copy instead of the working set
        // would show up.
        st.par.ParamSetRead.Porta[2] = "5001";
        type(f, QStringLiteral("6000"));
        EXPECT_TRUE(w->commitFields());
        type(f, QStringLiteral("70000"));
        EXPECT_FALSE(w->commitFields());
        EXPECT_EQ(f->text(), QStringLiteral("6000"));
        EXPECT_EQ(ps.Porta[2], QByteArray("6000"));
        // The refusal has put 6000 back in the field, so this second commit judges a valid text
        // and must pass without losing the earlier edit.
        EXPECT_TRUE(w->commitFields());
        EXPECT_EQ(ps.Porta[2], QByteArray("6000"));
        EXPECT_TRUE(IsMarked(st.par, ParIdx::GPpt));
        // An empty port is taken as it is: no port.
        type(f, QString());
        EXPECT_TRUE(w->commitFields());
        EXPECT_EQ(ps.Porta[2], QByteArray());
    }

    // The mail texts hold 40 characters; the 41st cannot be typed.
    const QString forty(40, QLatin1Char('a'));
    // Each entry names the field, the member of the set it fills and the mark it leaves; the
    // member pointer lets one loop read all three back.
    for (const auto &[name, field, mark] : std::vector<std::tuple<const char *, QByteArray ParGPRS::*, int>>{
             {"tbFrom", &ParGPRS::MLfr, ParIdx::MLfr},
             {"tbUserPwd(0)", &ParGPRS::MLus, ParIdx::MLus},
             {"tbUserPwd(1)", &ParGPRS::MLpw, ParIdx::MLpw}}) {
        SCOPED_TRACE(name);
        QLineEdit *f = enter(st, 1, QString::fromLatin1(name));
        ASSERT_NE(f, nullptr);
        type(f, forty + QStringLiteral("b"));
        EXPECT_EQ(f->text(), forty);
        EXPECT_TRUE(w->commitFields());
        EXPECT_EQ(ps.*field, forty.toLatin1());
        EXPECT_EQ(Marked(st.par), std::vector<int>{mark});
    }

    // Enter in a mail text stores it at once.
    {
        QLineEdit *f = enter(st, 1, QStringLiteral("tbFrom"));
        type(f, QStringLiteral("centrale@esempio.it"));
        // commitFields() is not called here: the Return key by itself has to store the text, and
        // the focus stays where it is.
        QTest::keyClick(f, Qt::Key_Return);
        EXPECT_EQ(ps.MLfr, QByteArray("centrale@esempio.it"));
        EXPECT_EQ(focused(), f);
    }

    // The access point name: stored with its length, tab 1 filled again
    // (an operator's preset selects that operator).
    {
        QLineEdit *f = enter(st, 1, QStringLiteral("tbAPN"));
        auto *gestore = w->findChild<QComboBox *>(QStringLiteral("comboGestore"));
        ASSERT_TRUE(f && gestore);
        type(f, QStringLiteral("ibox.tim.it"));
        QTest::keyClick(f, Qt::Key_Return);
        EXPECT_EQ(ps.GPap, QByteArray("ibox.tim.it"));
        // The length is kept beside the text and must follow it: 11 characters here, and 0 once
        // the field is emptied below, when the operator list also goes back to its first entry.
        EXPECT_EQ(ps.GPapLen, 11);
        EXPECT_TRUE(IsMarked(st.par, ParIdx::GPap));
        EXPECT_EQ(gestore->currentIndex(), 3);
        type(f, QString());
        EXPECT_TRUE(w->commitFields());
        EXPECT_EQ(ps.GPapLen, 0);
        EXPECT_EQ(gestore->currentIndex(), 0);
    }

    // Telephone numbers: digits only, at most 14.
    {
        QLineEdit *f = enter(st, 2, QStringLiteral("tbNumGsm(1)"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(testsupport::WidthTaken(f), 14);
        // The plus sign, the blank and the hyphen are dropped first, which leaves 15 digits; the
        // first 14 fit and the final 2 is lost.
        type(f, QStringLiteral("+39 0123-456789012"));
        EXPECT_EQ(f->text(), QStringLiteral("39012345678901"));
        EXPECT_TRUE(w->commitFields());
        EXPECT_EQ(ps.TELc[1], QByteArray("39012345678901"));
        EXPECT_EQ(ps.TELcLen[1], 14);
        EXPECT_EQ(Marked(st.par), std::vector<int>{ParIdx::TELc});
    }
}

TEST_F(EntryFieldsWindow, PasteGoesThroughTheKeyFilter)
{
    struct Case {
        int tab;
        const char *field;
        const char *pasted;
        const char *kept;
    };
    // The filter differs by field: the APN loses its blank and "!", while the sender's text keeps
    // its blank. A number field drops the sign, so "-5" becomes 5.
    const Case cases[] = {
        {2, "tbWRISP", "3a.0", "30"},
        {2, "tbNumGsm(0)", "+39 333-12", "3933312"},
        {1, "tbAPN", "web omnitel!.it", "webomnitel.it"},
        {1, "tbFrom", "a b@c.it", "a b@c.it"},
        {7, "tbFILTRETE", "-5\t", "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        QLineEdit *f = enter(st, c.tab, QString::fromLatin1(c.field));
        ASSERT_NE(f, nullptr);
        f->clear();
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f->text(), QString::fromLatin1(c.kept));
        // A paste into the middle keeps the cursor after what it brought.
        f->setText(QStringLiteral("1"));
        f->setCursorPosition(0);
        QApplication::clipboard()->setText(QStringLiteral("2x"));
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        // The name is a plain character pointer, so it is compared through std::string; == on two
        // pointers would compare addresses.
        EXPECT_EQ(f->text(), c.field == std::string("tbAPN") || c.field == std::string("tbFrom") ? QStringLiteral("2x1")
                                                                                                  : QStringLiteral("21"));
    }
    // The paste of the field's own menu, too.
    {
        QLineEdit *f = enter(st, 4, QStringLiteral("tbRITARDO(2)"));
        f->clear();
        QApplication::clipboard()->setText(QStringLiteral("a1 b2-"));
        // No key event is involved here, so the filter has to act on the text that arrives and not
        // just on keys pressed.
        f->paste();
        EXPECT_EQ(f->text(), QStringLiteral("12"));
    }
    // What was pasted is what is judged and stored.
    QLineEdit *f = enter(st, 2, QStringLiteral("tbWRISP"));
    f->clear();
    QApplication::clipboard()->setText(QStringLiteral("4x4"));
    QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(w->commitFields());
    // The text judged is the filtered 44, which lies inside 20 to 45; the raw "4x4" is no number.
    EXPECT_EQ(st.par.ParamSet.ASTO, 44);
}

TEST_F(EntryFieldsWindow, RefusalBoxClosesAfterItsDelayAndANoticeStays)
{
    // The override is shared by all boxes of the test program, so the old value is kept and put
    // back once both boxes have been seen.
    const int before = MsgBox::delayOverrideForTests();
    MsgBox::setDelayOverrideForTests(-1);  // the boxes' own delays; their timers are fired by hand
    // Filled in by the callbacks while a box is open and checked after it has closed. The defaults
    // make the checks fail if no box appeared.
    struct Seen {
        bool selfClosing = false;
        int interval = -1;
        bool closedByTimer = false;
        bool stillOpen = false;
    } seen;

    QLineEdit *f = enter(st, 2, QStringLiteral("tbWAIT"));
    type(f, QStringLiteral("61"));
    // Must be queued before commitFields(), which does not return while its modal box is open. The
    // callback then runs inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<SelfClosingBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.selfClosing = true;
        // An inactive timer is recorded as -1, so the interval checked later also proves that the
        // countdown was running.
        seen.interval = box->closeTimer().isActive() ? box->closeTimer().interval() : -1;
        // Fires the timer's signal by name, which closes the box at once instead of after a wait
        // of four seconds.
        QMetaObject::invokeMethod(&box->closeTimer(), "timeout");
        seen.closedByTimer = !box->isVisible();
    });
    EXPECT_FALSE(w->commitFields());
    EXPECT_TRUE(seen.selfClosing);
    EXPECT_EQ(seen.interval, 4000);
    EXPECT_TRUE(seen.closedByTimer);

    // In the always-connect mode a keep-alive above 4 minutes is accepted
    // with a notice that waits for the user.
    st.par.AbilitaFw428 = true;
    // 24 hours of always-connect, stored as 41408. It is set before enter(), so that the read copy
    // taken there already contains it.
    st.par.ParamSet.DTTO[1] = 24 * 360 + 32768;
    // Clears what the first box recorded; otherwise the old selfClosing value would be mistaken
    // for the notice's.
    seen = {};
    f = enter(st, 3, QStringLiteral("txtVivo(1)"));
    type(f, QStringLiteral("5"));
    QTimer::singleShot(0, [&] {
        // Cast to the general box class so that either kind is found; the next cast then tells
        // whether it is the self-closing one.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.selfClosing = qobject_cast<SelfClosingBox *>(box) != nullptr;
        // Gives the box a few rounds of events in which it could close by itself; it has to be
        // open still afterwards.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        seen.stillOpen = box->isVisible();
        // With no timer on this box, the click is what ends it. Without it commitFields() would
        // never return.
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(w->commitFields());
    MsgBox::setDelayOverrideForTests(before);
    EXPECT_FALSE(seen.selfClosing);
    EXPECT_TRUE(seen.stillOpen);
    // Unlike a refusal, the notice does not hold the value back: 5 is stored although it is above
    // the suggested 4 minutes.
    EXPECT_EQ(st.par.ParamSet.SYNT[1], 5);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("Attenzione: in modalità <always connect> i tempi programmabili\r\n"
                                       "dovrebbero essere scelti tra  2, 3 o 4 minuti!"));
    // A delay of -1 is how a box that waits for the user is reported.
    EXPECT_EQ(delays[0], -1);
}

TEST_F(EntryFieldsWindow, APulseTimeRefusedWithCancelStopsThePulse)
{
    QLineEdit *f = enter(st, 5, QStringLiteral("tbTU(3)"));
    ASSERT_NE(f, nullptr);
    auto *chk = w->findChild<QAbstractButton *>(QStringLiteral("chkUImpU(3)"));
    // Checked at the start because SetUp() made every output pulsed; the test then watches this
    // one being switched off.
    ASSERT_TRUE(chk && chk->isChecked());
    const int32_t time = st.par.ParamSet.OUTT[3];
    // The box's Cancel: the pulse is given up, the time left as it was.
    MsgBox::setObserverForTests([&](const MsgBox::Shown &) {
        QTimer::singleShot(0, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Cancel)->click();
        });
    });
    const int before = MsgBox::delayOverrideForTests();
    MsgBox::setDelayOverrideForTests(-1);
    // 100 is below the lower bound of 200, which brings up the refusal box.
    type(f, QStringLiteral("100"));
    // The result is kept in a variable so that the delay override is restored before anything is
    // checked.
    const bool ok = w->commitFields();
    MsgBox::setDelayOverrideForTests(before);
    // Cancel settles the matter: the commit counts as accepted, the output stops being pulsed and
    // is marked, and the typed 100 is thrown away in favour of the old time.
    EXPECT_TRUE(ok);
    EXPECT_FALSE(st.par.ParamSet.OUTM[3]);
    EXPECT_EQ(st.par.ParamSet.OUTT[3], time);
    EXPECT_TRUE(IsMarked(st.par, ParIdx::OUTM));
    EXPECT_FALSE(chk->isChecked());
    EXPECT_FALSE(f->isEnabled());
    // An output that is not pulsed has no time to check.
    EXPECT_TRUE(w->commitFields());
}

TEST_F(EntryFieldsWindow, ARefusedValueHoldsTheTabStripBack)
{
    QLineEdit *f = enter(st, 2, QStringLiteral("tbWRISP"));
    type(f, QStringLiteral("99"));
    QTabBar *bar = w->tbsPROG->tabBar();
    // Tab bar positions count from 0, so this clicks the fifth tab while the second, at index 1,
    // is shown.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
    EXPECT_EQ(w->tbsPROG->currentIndex(), 1);
    // The state's own tab number counts from 1 and must not have moved ahead to the tab that was
    // clicked.
    EXPECT_EQ(st.ex.ProgTabIndex, 2);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Il tempo deve essere compreso tra 20 e 45 secondi")});
    EXPECT_EQ(focused(), f);

    // Nor does the keyboard's tab change go ahead.
    boxes.clear();
    // Ctrl+Tab reaches the tab widget by another way than a click, and has to be judged and
    // refused in the same manner, with a box of its own.
    QTest::keyClick(f, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w->tbsPROG->currentIndex(), 1);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(focused(), f);

    // A value in range frees the strip: the same click now changes the tab, and the 30 is stored
    // and marked on the way.
    type(f, QStringLiteral("30"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
    EXPECT_EQ(w->tbsPROG->currentIndex(), 4);
    EXPECT_EQ(st.par.ParamSet.ASTO, 30);
    EXPECT_TRUE(IsMarked(st.par, ParIdx::ASTO));
}

// A refused field stays refused however often it is left, until its text
// is one the field accepts: the tab strip and the commands stay held, and
// the set keeps its value. A refusal that puts the stored text back leaves a
// text that passes, so what the box shows is what the set holds.
TEST_F(EntryFieldsWindow, ARefusedFieldLeftAgainIsRefusedAgain)
{
    struct Case {
        int tab;
        const char *field;
        const char *typed;
        const char *message;
        bool putsBack;  // the refusal shows the stored text again
        std::function<QByteArray(const ParGPRS &)> stored;
        // Called only for a case that puts its text back; the others leave it empty, and calling
        // an empty std::function throws.
        std::function<QString(const ParGPRS &)> storedText;
    };
    const Case cases[] = {
        {2, "tbNMax(0)", "", "Il numero di retry è compreso tra 1 e 10", false,
         [](const ParGPRS &p) { return QByteArray::number(p.CLTR); }, {}},
        {1, "tbLAN(0)", "300.1.1.1", "Formato indirizzo IP non valido!", false,
         [](const ParGPRS &p) { return p.TCPH; }, {}},
        {1, "tbPorta(0)", "70000", "L'indirizzo di porta deve essere al massimo 65535", true,
         [](const ParGPRS &p) { return p.Porta[0]; }, [](const ParGPRS &p) { return Cp1252::toText(p.Porta[0]); }},
    };
    // Valid starting values, shown through AggiornaGsm(). The leading zero of "05000" tells stored
    // text put back as it is from a number written out anew.
    st.par.ParamSet.CLTR = 5;
    st.par.ParamSet.Porta[0] = "05000";
    st.par.ParamSet.TCPH = "10.0.0.1";
    w->AggiornaGsm();
    QTabBar *bar = w->tbsPROG->tabBar();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        QLineEdit *f = enter(st, c.tab, QString::fromLatin1(c.field));
        ASSERT_NE(f, nullptr);
        const QByteArray before = c.stored(st.par.ParamSet);
        type(f, QString::fromUtf8(c.typed));
        // The position of some tab other than the one under test, so that the click is a real
        // attempt to leave.
        const int other = c.tab == 1 ? 4 : 5;
        for (int leave = 1; leave <= 3; ++leave) {
            SCOPED_TRACE(leave);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(other).center());
            // The first attempt is refused in every case. Afterwards the ways part: a field that
            // keeps its bad text is refused again, while one that got its stored text back passes
            // on the second attempt.
            if (leave == 1 || !c.putsBack) {
                EXPECT_EQ(w->tbsPROG->currentIndex(), c.tab - 1);
                // The boxes add up over the attempts, so their number equals the attempt's.
                EXPECT_EQ(boxes.size(), leave);
                EXPECT_EQ(boxes.value(leave - 1), QString::fromUtf8(c.message));
                EXPECT_EQ(focused(), f);
                EXPECT_EQ(c.stored(st.par.ParamSet), before);
                if (c.putsBack)
                    continue;
                // "Fine" waits too.
                QTest::mouseClick(w->qxButtons_close, Qt::LeftButton);
                // The flag still reports the window as open, so the button did not close it; a
                // closed window would make the steps below pointless, hence ASSERT.
                ASSERT_TRUE(st.shell.FormAperti.ProgGPRS);
                EXPECT_EQ(boxes.size(), leave + 1);
                // Takes out the box raised by the button, so that the count matches the attempt
                // number again on the next pass.
                boxes.removeLast();
            } else {
                EXPECT_EQ(w->tbsPROG->currentIndex(), other);
                EXPECT_EQ(f->text(), c.storedText(st.par.ParamSet));
                EXPECT_EQ(c.stored(st.par.ParamSet), before);
                break;
            }
        }
        w->selectTab(c.tab);
    }
}

TEST_F(EntryFieldsWindow, LeavingForAnotherFieldJudgesTheFieldLeft)
{
    QLineEdit *f = enter(st, 7, QStringLiteral("tbMNPL"));
    auto *other = w->findChild<QLineEdit *>(QStringLiteral("tbDCMN"));
    const int16_t before = st.par.ParamSet.MNPL;
    type(f, QStringLiteral("200"));
    // Only the focus moves here; commitFields() is not called. Losing the focus must by itself get
    // the field judged.
    QTest::mouseClick(other, Qt::LeftButton);
    // Lets pending focus changes finish before the focus is looked at.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Il livello massimo di rumore è 127")});
    EXPECT_EQ(focused(), f);
    EXPECT_EQ(st.par.ParamSet.MNPL, before);

    type(f, QStringLiteral("100"));
    QTest::mouseClick(other, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(focused(), other);
    EXPECT_EQ(st.par.ParamSet.MNPL, 100);
    // Still the one box from the first attempt: the accepted value raised none.
    EXPECT_EQ(boxes.size(), 1);
}

// PROGRAM after a board read: a refused value in the focused field keeps
// the programming from starting; once corrected it starts.
TEST(EntryFieldsProgram, ARefusedValueHoldsProgramBack)
{
    // Uses a rig of its own instead of the fixture, because programming needs a pump and a board
    // that has been read.
    testsupport::BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    auto w = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(rig.fullRead());
    // The button must be enabled before the edit; a disabled one would ignore the click and the
    // refusal would seem to work without being tested.
    ASSERT_TRUE(w->cmdPROG->isEnabled());
    QStringList boxes;
    MsgBox::setObserverForTests([&](const MsgBox::Shown &s) { boxes << s.text; });
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->selectTab(7);
    auto *f = w->findChild<QLineEdit *>(QStringLiteral("tbWindow"));
    ASSERT_TRUE(f && f->isEnabled());
    f->setFocus(Qt::MouseFocusReason);
    f->selectAll();
    QTest::keyClicks(f, QStringLiteral("251"));
    const uint8_t before = rig.st.par.ParamSet.SMSt;

    QTest::mouseClick(w->cmdPROG, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The click on PROGRAM first has the focused field judged. 251 is one past the limit, so the
    // exchange stays idle and the set keeps its old value.
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_EQ(rig.st.par.ParamSet.SMSt, before);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Il tempo massimo è di 250 minuti")});
    EXPECT_EQ(FocusedIn(w.get()), f);

    f->selectAll();
    QTest::keyClicks(f, QStringLiteral("120"));
    QTest::mouseClick(w->cmdPROG, Qt::LeftButton);
    // The same click with 120 goes through: the value is in the set by the time the write is
    // requested, so the edit just made is part of what gets programmed.
    EXPECT_EQ(rig.st.ex.ExchangeState, params::ExState::WriteRequest);
    EXPECT_EQ(rig.st.par.ParamSet.SMSt, 120);
    // The observer refers to the local list above and must be gone before that list is.
    MsgBox::setObserverForTests(nullptr);
}

TEST_F(EntryFieldsWindow, DoubleClickOnTheApnShowsTheOperatorsNames)
{
    QLineEdit *f = enter(st, 1, QStringLiteral("tbAPN"));
    ASSERT_NE(f, nullptr);
    QTest::mouseDClick(f, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(delays[0], MsgBox::HelpDelayMs);
    const QStringList lines = boxes[0].split(QStringLiteral("\r\n"));
    // Ten lines: the title, a blank, five operator entries (2 to 6), a blank, and two closing
    // lines. The indexes below rely on this count, so it is asserted first.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("APN comuni noti a Gennaio 2013"));
    EXPECT_TRUE(lines[1].isEmpty() && lines[7].isEmpty());
    for (int i = 2; i < 7; ++i)
        EXPECT_TRUE(lines[i].contains(QLatin1Char(':'))) << lines[i].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Vodafone")) && lines[3].startsWith(QStringLiteral("Vodafone")));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("CoopVoce")));
    EXPECT_EQ(lines[8], QStringLiteral("In ogni caso, l'unico riferimento valido è quanto scritto"));
    EXPECT_EQ(lines[9], QStringLiteral("nel contratto stipulato con il gestore della SIM"));
}

}  // namespace
