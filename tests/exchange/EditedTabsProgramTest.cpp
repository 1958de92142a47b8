// A board read into the window, one edit made on each tab through the tab's
// own controls, then PROGRAM: the board receives the edited entries and
// those the system writes by itself, nothing else, and its memory ends up
// holding the tool's own encoding of the edited values, every other record
// byte for byte as it was.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QMap>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <memory>

#include "BoardRig.h"
#include "editor/FormProgGPRS.h"
#include "editor/pages/ConnectionPage.h"
#include "editor/pages/DiagnosticsPage.h"
#include "editor/pages/GeneralPage.h"
#include "editor/pages/GsmPage.h"
#include "editor/pages/InputsPage.h"
#include "editor/pages/OutputsPage.h"
#include "editor/pages/PlantsPage.h"
#include "params/ExchangeStates.h"
#include "params/Records.h"
#include "Memory.h"

using testsupport::BoardRig;

namespace {

using Records = testsupport::BoardRecords;

Records boardRecords(const simboard::Memory &m) { return testsupport::RecordsOf(m); }

// The tool's own encoding of its working set, record by record.
Records toolRecords(AppState &st)
{
    st.rec.ParamText.clear();
    params::BuildParamBlob(st);
    const QByteArray blob = st.rec.ParamText;
    Records out;
    int pos = 0;
    while (pos + 8 <= blob.size()) {
        const QByteArray code = blob.mid(pos, 4);
        const int len = uint8_t(blob[pos + 6]) | (uint8_t(blob[pos + 7]) << 8);
        const int step = code == "CALD" ? 572 : 8 + len;
        out.insert(code, blob.mid(pos, step));
        pos += step;
    }
    return out;
}

// What the user's pick from a list does: the entry shows, then the list's handler runs.
void choose(QComboBox *c, int entry)
{
    ASSERT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    c->setCurrentIndex(entry);
    emit c->activated(entry);
}

void click(QAbstractButton *b)
{
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
}

QSet<QString> codes(std::initializer_list<const char *> l)
{
    QSet<QString> s;
    for (const char *c : l)
        s.insert(QString::fromLatin1(c));
    return s;
}

// Entries a programming run of this board writes without any edit: YRLP,
// TIME and ISSW in every run, PCD3 whenever the board speaks ID3, SYNT by
// its own forcing rule, DTTO, CNTO and TCbt marked by the LAN option the
// tabs' refresh selects, ALsm marked with jammer detection on.
const QSet<QString> kWrittenByItself = codes({"YRLP", "TIME", "ISSW", "PCD3", "SYNT", "CNTO", "DTTO", "TCbt", "ALsm"});

TEST(EditedTabsProgram, EachTabsEditReachesTheBoardAndNothingElseChanges)
{
    BoardRig rig;
    ASSERT_TRUE(rig.start({QStringLiteral("--profile"), QStringLiteral("GPRS 3.10")}));
    auto w = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(rig.fullRead());
    ASSERT_TRUE(rig.st.ex.EsitoOk);
    const Records before = boardRecords(rig.board.memory());
    const auto &ps = rig.st.par.ParamSet;

    // Tab 1: e-mail sent "Mai" (the board has "Solo se fallisce il TCP/IP").
    w->selectTab(1);
    auto *g = w->generalPage();
    click(g->opbMostra[2]);
    ASSERT_EQ(ps.MLmd, 2);
    click(g->opbMAIL[0]);
    // Tab 2: the voice survival call every 24 hours.
    w->selectTab(2);
    ASSERT_NE(ps.LFTO, 24);
    w->gsmPage()->comboCALL->setCurrentIndex(24);
    // Tab 3: the traditional connection (the board listens).
    w->selectTab(3);
    ASSERT_TRUE(ps.GPls);
    click(static_cast<ConnectionPage *>(w->pages[2])->opbLISTEN[1]);
    // Tab 4: input 4 transmitted on request only.
    w->selectTab(4);
    auto *in = static_cast<InputsPage *>(w->pages[3]);
    in->comboTx_GotFocus();
    const int entry4 = in->comboTx[3]->currentIndex() == 3 ? 2 : 3;
    choose(in->comboTx[3], entry4);
    // Tab 5: output 2 pulsed.
    w->selectTab(5);
    auto *out = static_cast<OutputsPage *>(w->pages[4]);
    ASSERT_FALSE(ps.OUTM[1]);
    click(out->chkUImpU[1]);
    // Tab 6: plant 3 armed by output 5.
    w->selectTab(6);
    ASSERT_NE(ps.OUSY[2], 5);
    choose(static_cast<PlantsPage *>(w->pages[5])->ComboUAUT[2], 5);
    // Tab 7: jammer detection off.
    w->selectTab(7);
    ASSERT_TRUE(ps.JAMM);
    click(static_cast<DiagnosticsPage *>(w->pages[6])->opbJ[1]);

    EXPECT_EQ(ps.MLmd, 0);
    EXPECT_EQ(ps.LFTO, 24);
    EXPECT_FALSE(ps.GPls);
    EXPECT_EQ(ps.INTP[3], entry4);
    EXPECT_TRUE(ps.OUTM[1]);
    EXPECT_EQ(ps.OUSY[2], 5);
    EXPECT_FALSE(ps.JAMM);

    const int mark = rig.boardLog().size();
    rig.labels.clear();
    w->cmdPROG_Click();
    ASSERT_EQ(rig.st.ex.ExchangeState, params::ExState::WriteRequest);
    ASSERT_TRUE(rig.runUntil(
        [&] { return rig.st.ex.ExchangeState == params::ExState::Idle && rig.st.ex.Cmd.cmdREAD && !rig.st.ex.TimerOndaEnabled; },
        6000));
    EXPECT_TRUE(rig.labels.contains(QStringLiteral("PROGRAMMAZIONE ESEGUITA!"))) << rig.labels.join(" | ").toStdString();

    // The entries of the edits (INPL travels with a digital input's
    // treatment, MNPL and DCMN with jammer detection) and the board's own.
    const QSet<QString> edited = codes({"MLmd", "LFTO", "GPls", "INTP", "OUTM", "OUSY", "JAMM"});
    const QStringList writtenList = rig.writesReceived(mark);
    const QSet<QString> written(writtenList.begin(), writtenList.end());
    EXPECT_EQ(writtenList.size(), written.size()) << "an entry written twice: " << writtenList.join(' ').toStdString();
    EXPECT_EQ(written, edited + codes({"INPL", "MNPL", "DCMN"}) + kWrittenByItself)
        << writtenList.join(' ').toStdString();

    // Every record the board holds now is what it held, but for the edited
    // and corrected ones; each of those is the tool's own encoding.
    const Records after = boardRecords(rig.board.memory());
    const Records tool = toolRecords(rig.st);
    ASSERT_EQ(after.keys(), before.keys());
    QSet<QString> changed;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const QString code = QString::fromLatin1(it.key());
        if (before.value(it.key()) != it.value())
            changed.insert(code);
        if (written.contains(code) && code != QLatin1String("TIME")) {
            EXPECT_EQ(it.value().toHex(' ').toStdString(), tool.value(it.key()).toHex(' ').toStdString()) << it.key().constData();
        }
    }
    // None of the board's own entries changes: it holds nothing the tabs or
    // PROGRAM correct.
    EXPECT_EQ(changed, edited);

    // The edited values as the board keeps them (data after the 8-byte header).
    auto data = [&](const char *code) { return after.value(code).mid(8); };
    EXPECT_EQ(data("MLmd"), QByteArray(1, '\0'));
    EXPECT_EQ(data("LFTO"), QByteArray::fromHex("a005"));  // 24 hours in minutes
    EXPECT_EQ(data("GPls"), QByteArray(1, '\0'));
    EXPECT_EQ(data("OUTM").toHex(), QByteArray("0404020402020202"));
    EXPECT_EQ(uint8_t(data("OUSY")[4]), 3);  // output 5 arms plant 3
    EXPECT_EQ(data("JAMM"), QByteArray(1, '\0'));
}

// A 3.10 board switched to ID2 keeps its three data exchange times. The tabs
// show the one that governs it under ID2, the GSM data call's, in all three
// places; programmed with nothing edited, the board keeps all three as they
// were (240/200/270 used to become 200/200/200); an edit of the GSM data-call
// time on tab 2 stands and changes that element alone.
TEST(EditedTabsProgram, Id2BoardWithThreeTimesKeepsThemAsRead)
{
    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gprs310);
    mem.find("IDNR")->data = QByteArray(1, char(0xAA));  // the ID2 protocol
    ASSERT_EQ(mem.find("DTTO")->data.toHex(), QByteArray("f000c8000e01"));  // 240, 200, 270
    ASSERT_EQ(mem.find("CNTO")->data.toHex(), QByteArray("14001e002d00"));  // 20, 30, 45
    BoardRig rig;
    ASSERT_TRUE(rig.startWithMemory(QStringLiteral("GPRS 3.10"), mem));
    auto w = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(rig.fullRead());
    ASSERT_EQ(rig.st.par.ParamSet.Protocollo, 1);
    ASSERT_TRUE(rig.st.par.ParamSet.AbilitaFw310);

    auto programFromWindow = [&] {
        w->cmdPROG_Click();
        return rig.st.ex.ExchangeState == params::ExState::WriteRequest
               && rig.runUntil(
                   [&] {
                       return rig.st.ex.ExchangeState == params::ExState::Idle && rig.st.ex.Cmd.cmdREAD
                              && !rig.st.ex.TimerOndaEnabled;
                   },
                   6000);
    };
    auto *conn = static_cast<ConnectionPage *>(w->pages[2]);
    auto *gsm = w->gsmPage();
    auto shownMax = [&] {
        return QStringList{conn->tbMAXCONN[0]->text(), conn->tbMAXCONN[1]->text(), gsm->tbMAXCONN2->text()};
    };
    auto shownIdle = [&] { return QStringList{conn->tbCoda[0]->text(), conn->tbCoda[1]->text(), gsm->tbCoda2->text()}; };
    EXPECT_EQ(shownMax(), QStringList(3, QStringLiteral("270")));
    EXPECT_EQ(shownIdle(), QStringList(3, QStringLiteral("45")));
    EXPECT_EQ(rig.st.par.ParamSet.DTTO, (std::array<int32_t, 3>{240, 200, 270}));
    // Only tab 2's boxes are open for them under ID2.
    EXPECT_FALSE(conn->tbCoda[1]->isEnabled());
    EXPECT_FALSE(conn->tbMAXCONN[1]->isEnabled());
    EXPECT_TRUE(gsm->tbCoda2->isEnabled());

    ASSERT_TRUE(programFromWindow());
    EXPECT_EQ(rig.board.memory().find("DTTO")->data.toHex(), QByteArray("f000c8000e01"));
    EXPECT_EQ(rig.board.memory().find("CNTO")->data.toHex(), QByteArray("14001e002d00"));
    EXPECT_EQ(rig.board.memory().find("TCbt")->data, mem.find("TCbt")->data);

    // The GSM data-call idle time edited on tab 2: it stands, and the next
    // fill shows it in the three places.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->selectTab(2);
    gsm->tbCoda2->setFocus(Qt::MouseFocusReason);
    gsm->tbCoda2->selectAll();
    QTest::keyClicks(gsm->tbCoda2, QStringLiteral("50"));
    ASSERT_TRUE(w->commitFields());
    EXPECT_EQ(rig.st.par.ParamSet.CNTO, (std::array<int32_t, 3>{20, 30, 50}));
    w->selectTab(3);
    EXPECT_EQ(shownIdle(), QStringList(3, QStringLiteral("50")));
    ASSERT_TRUE(programFromWindow());
    EXPECT_EQ(rig.board.memory().find("CNTO")->data.toHex(), QByteArray("14001e003200"));
    EXPECT_EQ(rig.board.memory().find("DTTO")->data.toHex(), QByteArray("f000c8000e01"));
}

}  // namespace
