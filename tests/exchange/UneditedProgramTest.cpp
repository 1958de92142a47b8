// A board read into the window and programmed with nothing edited: only the
// corrections the tabs make and mark by themselves reach the board. Tab 3 is
// walked field by field over the kinds of board it adapts to; the connection
// mode and the Ethernet box are chosen and must stick.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimeEdit>
#include <functional>
#include <memory>

#include "BoardRig.h"
#include "controls/QxButton.h"
#include "editor/FormFASCE.h"
#include "editor/FormProgGPRS.h"
#include "editor/pages/ConnectionPage.h"
#include "editor/pages/GeneralPage.h"
#include "editor/pages/PlantsPage.h"
#include "editor/rules/FieldRules.h"
#include "params/ExchangeStates.h"
#include "Memory.h"
#include "shell/ui/MsgBox.h"

using testsupport::BoardRig;

namespace {

using Records = testsupport::BoardRecords;

Records boardRecords(const simboard::Memory &m) { return testsupport::RecordsOf(m); }

QSet<QString> changedCodes(const Records &before, const Records &after)
{
    QSet<QString> out;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value())
            out.insert(QString::fromLatin1(it.key()));
    return out;
}

QSet<QString> codes(std::initializer_list<const char *> l)
{
    QSet<QString> s;
    for (const char *c : l)
        s.insert(QString::fromLatin1(c));
    return s;
}

// The window on a board, read, shown and active (fields take the focus).
struct ReadWindow {
    BoardRig rig;
    std::unique_ptr<FormProgGPRS> w;

    bool open(const QString &profile, const simboard::Memory *mem = nullptr)
    {
        const bool started = mem ? rig.startWithMemory(profile, *mem)
                                 : rig.start({QStringLiteral("--profile"), profile});
        if (!started)
            return false;
        w = std::make_unique<FormProgGPRS>(rig.st, &rig.pump);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get()) && rig.fullRead() && rig.st.ex.EsitoOk;
    }

    ConnectionPage *connection() const { return static_cast<ConnectionPage *>(w->pages[2]); }

    // PROGRAM pressed, then ticks until the run has ended; the codes written.
    QStringList program()
    {
        const int mark = rig.boardLog().size();
        rig.labels.clear();
        QTest::mouseClick(w->cmdPROG, Qt::LeftButton);
        if (rig.st.ex.ExchangeState != params::ExState::WriteRequest)
            return {QStringLiteral("<not started>")};
        const bool ended = rig.runUntil(
            [&] {
                return rig.st.ex.ExchangeState == params::ExState::Idle && rig.st.ex.Cmd.cmdREAD
                       && !rig.st.ex.TimerOndaEnabled;
            },
            6000);
        if (!ended || !rig.labels.contains(QStringLiteral("PROGRAMMAZIONE ESEGUITA!")))
            return {QStringLiteral("<failed>")};
        return rig.writesReceived(mark);
    }
};

// Every entry field of a page that the user can reach.
QList<QLineEdit *> enabledFields(QWidget *page)
{
    QList<QLineEdit *> out;
    for (QLineEdit *f : page->findChildren<QLineEdit *>())
        if (f->isVisibleTo(page->window()) && f->isEnabledTo(page->window()) && !f->isReadOnly())
            out << f;
    return out;
}

// ---- tab 3 over the boards it adapts to -----------------------------------

struct BoardKind {
    const char *name;
    bool fw310;
    bool id2;
    bool ethernet;
};

class UneditedTab3 : public ::testing::TestWithParam<BoardKind> {};

TEST_P(UneditedTab3, EveryFieldLeftAsShownAndNothingChangesAtTheBoard)
{
    const BoardKind &k = GetParam();
    const QString profile = k.fw310 ? QStringLiteral("GPRS 3.10") : QStringLiteral("GSM 3.0x");
    simboard::Memory mem = simboard::profileMemory(k.fw310 ? simboard::Profile::Gprs310 : simboard::Profile::Gsm30x);
    mem.find("IDNR")->data = QByteArray(1, char(k.id2 ? 0xAA : 0x55));
    mem.find("WRKm")->data = QByteArray(1, char(k.ethernet ? 0x03 : 0x02));
    // Times that need no correction: the answer time-out above the GPRS wait,
    // the GPRS data-less time at 25 s or more, the LAN not always on.
    mem.find("ASTO")->data = QByteArray(1, char(40));
    if (k.fw310) {
        // One keep-alive period for the carriers: the encoder gives a carrier
        // not in use the GSM data-call period.
        mem.find("SYNT")->data = QByteArray::fromHex("680168016801a005");  // 360, 360, 360, 1440
        mem.find("DTTO")->data = QByteArray::fromHex("f000c8000e01");  // 240, 200, 270
        mem.find("CNTO")->data = QByteArray::fromHex("14001e002d00");  // 20, 30, 45
        mem.find("TCbt")->data = QByteArray(2, '\0');
    } else {
        mem.find("CNTO")->data = QByteArray::fromHex("1e00");  // 30
    }
    ReadWindow rw;
    ASSERT_TRUE(rw.open(profile, &mem));
    ASSERT_EQ(rw.rig.st.par.ParamSet.AbilitaFw310, k.fw310);
    ASSERT_EQ(rw.rig.st.par.ParamSet.Protocollo, k.id2 ? 1 : 0);
    ASSERT_EQ(rw.rig.st.par.ParamSet.WRKmLan, k.ethernet);
    const Records before = boardRecords(rw.rig.board.memory());

    // Tab 3, and tab 2's GSM data-call times that tab 3 fills for a board
    // that shows one value (under ID2 the only ones open).
    rw.w->selectTab(3);
    QList<QLineEdit *> fields = enabledFields(rw.connection());
    rw.w->selectTab(2);
    for (const char *name : {"tbCoda(2)", "tbMAXCONN(2)"})
        if (auto *f = rw.w->findChild<QLineEdit *>(QString::fromLatin1(name)); f && f->isEnabledTo(rw.w.get()))
            fields << f;
    rw.w->selectTab(3);
    // (An ID2 board before 3.10 offers none of them.)
    EXPECT_EQ(fields.isEmpty(), k.id2 && !k.fw310);
    for (QLineEdit *f : fields) {
        rw.w->selectTab(rw.connection()->isAncestorOf(f) ? 3 : 2);
        SCOPED_TRACE(f->objectName().toStdString());
        // Each shows a number its own check accepts as it stands.
        int index = 0;
        const editor::EntryRule *rule = editor::FindEntryRule(f->objectName(), index);
        ASSERT_NE(rule, nullptr);
        ParamState copy = rw.rig.st.par;
        EXPECT_TRUE(editor::CommitEntry(copy, *rule, index, f->text()).accepted) << f->text().toStdString();
        // Visited and left unedited.
        f->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(rw.w->commitFields());
    }
    rw.w->selectTab(3);

    const QStringList written = rw.program();
    ASSERT_FALSE(written.contains(QStringLiteral("<failed>")) || written.contains(QStringLiteral("<not started>")))
        << written.join(' ').toStdString();
    // What tab 3 shows and edits is as the board held it, byte for byte.
    const QSet<QString> tab3 = codes({"SYNT", "DTTO", "CNTO", "GPls", "GPcn", "RPTO", "DPdl", "TCbt", "WRKm", "ASTO",
                                      "GPao", "IPlf"});
    const QSet<QString> changed = changedCodes(before, boardRecords(rw.rig.board.memory()));
    EXPECT_TRUE((changed & tab3).isEmpty()) << QStringList((changed & tab3).values()).join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Boards, UneditedTab3,
                         ::testing::Values(BoardKind{"Before310Id3Ethernet", false, false, true},
                                           BoardKind{"Before310Id3NoEthernet", false, false, false},
                                           BoardKind{"Before310Id2Ethernet", false, true, true},
                                           BoardKind{"Before310Id2NoEthernet", false, true, false},
                                           BoardKind{"Fw310Id3Ethernet", true, false, true},
                                           BoardKind{"Fw310Id3NoEthernet", true, false, false},
                                           BoardKind{"Fw310Id2Ethernet", true, true, true},
                                           BoardKind{"Fw310Id2NoEthernet", true, true, false}),
                         [](const ::testing::TestParamInfo<BoardKind> &i) { return std::string(i.param.name); });

}  // namespace

namespace {

// A 3.10 board on firmware 4.28, where the always-connect mode is offered.
simboard::Memory Fw428Memory()
{
    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gprs310);
    mem.find("VERS")->data = QByteArray("4.28", 5);
    return mem;
}

QByteArray U16(int v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8)); }

struct ModeCase {
    const char *name;
    int option;         // opbLISTEN chosen
    bool boardListens;  // GPls as the board holds it
    int boardDtto1;     // DTTO[1] = CNTO[1] as the board holds them
    bool listens;       // GPls programmed
    bool hours;         // DTTO[1] and CNTO[1] programmed as hours
};

class ConnectionModeChoice : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ConnectionModeChoice, StaysChosenThroughARefillAndIsProgrammed)
{
    const ModeCase &c = GetParam();
    simboard::Memory mem = Fw428Memory();
    mem.find("GPls")->data = QByteArray(1, char(c.boardListens ? 0xAA : 0x00));
    mem.find("GPao")->data = QByteArray(1, '\0');
    mem.find("DTTO")->data = U16(240) + U16(c.boardDtto1) + U16(270);
    mem.find("CNTO")->data = U16(20) + U16(c.boardDtto1 >= 32768 ? c.boardDtto1 : 30) + U16(45);
    ReadWindow rw;
    ASSERT_TRUE(rw.open(QStringLiteral("GPRS 3.10"), &mem));
    ASSERT_TRUE(rw.rig.st.par.AbilitaFw428);
    rw.w->selectTab(3);
    ConnectionPage *page = rw.connection();
    page->confirm = [](const QString &) { return true; };
    ASSERT_FALSE(page->opbLISTEN[size_t(c.option)]->isChecked());
    QTest::mouseClick(page->opbLISTEN[size_t(c.option)], Qt::LeftButton, {},
                      QPoint(4, page->opbLISTEN[size_t(c.option)]->height() / 2));
    ASSERT_TRUE(page->opbLISTEN[size_t(c.option)]->isChecked());

    // Another tab and back: the page is filled again from the working set.
    rw.w->selectTab(4);
    rw.w->selectTab(3);
    EXPECT_TRUE(page->opbLISTEN[size_t(c.option)]->isChecked());
    EXPECT_EQ(page->frameAlwaysConnect->isVisibleTo(page), c.option == 2);

    const QStringList written = rw.program();
    EXPECT_TRUE(written.contains(QStringLiteral("GPls"))) << written.join(' ').toStdString();
    const simboard::Memory &after = rw.rig.board.memory();
    EXPECT_EQ(after.find("GPls")->data, QByteArray(1, char(c.listens ? 0xAA : 0x00)));
    const auto u16At = [](const QByteArray &d, int i) { return int(uint8_t(d[2 * i])) | (int(uint8_t(d[2 * i + 1])) << 8); };
    EXPECT_EQ(u16At(after.find("DTTO")->data, 1) >= 32768, c.hours);
    EXPECT_EQ(u16At(after.find("CNTO")->data, 1) >= 32768, c.hours);

    // Read back, the same option shows.
    ASSERT_TRUE(rw.rig.fullRead());
    EXPECT_TRUE(page->opbLISTEN[size_t(c.option)]->isChecked());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ConnectionModeChoice,
    ::testing::Values(ModeCase{"InAndOutFromTraditional", 0, false, 200, true, false},
                      ModeCase{"InAndOutFromAlwaysConnect", 0, false, 32768 + 4 * 360, true, false},
                      ModeCase{"TraditionalFromAlwaysConnect", 1, false, 32768 + 24 * 360, false, false},
                      ModeCase{"TraditionalFromInAndOut", 1, true, 200, false, false},
                      ModeCase{"AlwaysConnectFromTraditional", 2, false, 200, false, true},
                      ModeCase{"AlwaysConnectFromInAndOut", 2, true, 200, false, true}),
    [](const ::testing::TestParamInfo<ModeCase> &i) { return std::string(i.param.name); });

// "Ethernet" ticked on a board read with it off: the LAN and mail boxes show
// the addresses the board keeps, and PROGRAM keeps them.
TEST(UneditedAddresses, EthernetTickedKeepsTheBoardsLanAddresses)
{
    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gprs310);
    const simboard::Memory lan = simboard::profileMemory(simboard::Profile::Lan);
    for (const char *code : {"TCPH", "TCPD", "TCPG", "TCPM"})
        mem.find(code)->data = lan.find(code)->data;
    ReadWindow rw;
    ASSERT_TRUE(rw.open(QStringLiteral("GPRS 3.10"), &mem));
    ASSERT_FALSE(rw.rig.st.par.ParamSet.WRKmLan);
    const Records before = boardRecords(rw.rig.board.memory());
    rw.w->selectTab(1);
    GeneralPage *g = rw.w->generalPage();
    ASSERT_TRUE(g->tbLAN[0]->text().isEmpty());
    ASSERT_TRUE(g->chkInterfacce[1]->isEnabled());
    g->chkInterfacce[1]->click();
    ASSERT_TRUE(rw.rig.st.par.ParamSet.WRKmLan);
    EXPECT_EQ(g->tbLAN[0]->text(), QStringLiteral("192.168.1.50"));
    EXPECT_EQ(g->tbDNS[2]->text(), QStringLiteral("smtp.example.it"));

    const QStringList written = rw.program();
    EXPECT_TRUE(written.contains(QStringLiteral("WRKm"))) << written.join(' ').toStdString();
    const Records after = boardRecords(rw.rig.board.memory());
    for (const char *code : {"TCPH", "TCPD", "TCPG", "TCPM", "MLip", "MLto", "MLfr", "MLus", "MLpw"})
        EXPECT_EQ(after.value(code).toHex().toStdString(), before.value(code).toHex().toStdString()) << code;
}

}  // namespace

namespace {

// ---- every board profile, read and programmed with no edit -----------------

struct ProfileCase {
    const char *name;
    const char *profile;
    // The calendar window opened from tab 6 and closed with nothing changed.
    bool calendarVisited;
    // The entries written: the change check's own every run (YRLP, TIME,
    // ISSW) and what the tabs' refresh marks on this board.
    QSet<QString> written;
    // Of those, the ones whose bytes change at the board: the corrections
    // the tabs make and mark.
    QSet<QString> changed;
};

// The calendar window as a person opens it from tab 6 and closes it with its
// "Chiudi" button, with an edit made in between when one is given.
bool VisitCalendar(ReadWindow &rw, const std::function<void(FormFASCE &)> &edit = {})
{
    rw.w->selectTab(6);
    auto *plants = static_cast<PlantsPage *>(rw.w->pages[5]);
    QTest::mouseClick(plants->cmdFASCE, Qt::LeftButton);
    FormFASCE *cal = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<FormFASCE *>(w); f && !f->testAttribute(Qt::WA_WState_Hidden))
            cal = f;
    if (!cal)
        return false;
    if (edit)
        edit(*cal);
    QTest::mouseClick(cal->qxButtons_close, Qt::LeftButton);
    QCoreApplication::processEvents();
    return !rw.rig.st.shell.FormAperti.FASCE;
}

TEST(UneditedProgram, EachProfileGetsOnlyTheMarkedCorrections)
{
    // Every run: YRLP, TIME, ISSW (the change check), PCD3 (tab 1 marks it
    // for an ID3 board). Marked on every refresh, unchanged when the board
    // holds what the tabs would make of it: DTTO and CNTO (the LAN option),
    // JAMM and ALsm (jammer detection on), SYNT (its forcing rule).
    // Corrections the tabs mark where the board holds a value they correct:
    // CNTO reaches its 25 s minimum (3.0x); JAMM and ALsm go where their
    // carrier is off; on the longest texts' board GPfw follows its server
    // names, GPdn their kind. A LAN board also gets its write-only INOP,
    // SPsw, CMRo. The calendar window visited with nothing changed adds
    // nothing.
    const QSet<QString> everyRun = codes({"YRLP", "TIME", "ISSW", "PCD3"});
    const QList<ProfileCase> cases = {
        {"Gsm30x", "GSM 3.0x", false, everyRun + codes({"CNTO", "DTTO", "JAMM"}), codes({"CNTO", "JAMM"})},
        {"Gprs310", "GPRS 3.10", false, everyRun + codes({"ALsm", "CNTO", "DTTO", "JAMM", "SYNT", "TCbt"}), {}},
        {"Gprs310CalendarVisited", "GPRS 3.10", true,
         everyRun + codes({"ALsm", "CNTO", "DTTO", "JAMM", "SYNT", "TCbt"}), {}},
        {"Lan", "LAN", false,
         everyRun + codes({"ALsm", "CMRo", "CNTO", "DTTO", "INOP", "JAMM", "SPsw", "SYNT"}),
         codes({"ALsm", "CMRo", "INOP", "JAMM", "SPsw"})},
        {"Gprs310Max", "GPRS 3.10 MAX", false,
         everyRun + codes({"ALsm", "CNTO", "DTTO", "GPdn", "GPfw", "JAMM", "SYNT", "TCbt"}), codes({"GPdn", "GPfw"})},
    };
    for (const ProfileCase &c : cases) {
        SCOPED_TRACE(c.name);
        ReadWindow rw;
        ASSERT_TRUE(rw.open(QString::fromLatin1(c.profile)));
        const Records before = boardRecords(rw.rig.board.memory());
        if (c.calendarVisited) {
            ASSERT_TRUE(VisitCalendar(rw));
        }
        const QStringList writtenList = rw.program();
        const QSet<QString> written(writtenList.begin(), writtenList.end());
        const QSet<QString> changed = changedCodes(before, boardRecords(rw.rig.board.memory())) - codes({"TIME", "YRLP"});
        auto sorted = [](const QSet<QString> &s) {
            QStringList l(s.begin(), s.end());
            l.sort();
            return l.join(' ').toStdString();
        };
        EXPECT_EQ(sorted(written), sorted(c.written));
        EXPECT_EQ(sorted(changed), sorted(c.changed));
    }
}

// One band edited in the calendar: the four plants' calendars are written,
// and the board keeps everything else of them as it held it, the unused
// vacations and holidays (0xFF) included.
TEST(UneditedProgram, CalendarBandEditChangesThatBandAlone)
{
    ReadWindow rw;
    ASSERT_TRUE(rw.open(QStringLiteral("GPRS 3.10")));
    const QByteArray before = boardRecords(rw.rig.board.memory()).value("CALD");
    // Plant 1, Sunday's first band (none at the board): 6:00 to 7:00.
    ASSERT_TRUE(VisitCalendar(rw, [](FormFASCE &cal) {
        cal.DTPickDa[0]->setFocus();
        cal.DTPickDa[0]->setTime(QTime(6, 0));
        emit cal.DTPickDa[0]->editingFinished();
        cal.DTPickA[0]->setFocus();
        cal.DTPickA[0]->setTime(QTime(7, 0));
        emit cal.DTPickA[0]->editingFinished();
    }));
    const QStringList written = rw.program();
    EXPECT_EQ(written.count(QStringLiteral("CALD")), 4) << written.join(' ').toStdString();
    const QByteArray after = boardRecords(rw.rig.board.memory()).value("CALD");
    ASSERT_EQ(after.size(), before.size());
    QList<int> differing;
    for (int i = 8; i < after.size(); ++i)
        if (after[i] != before[i])
            differing << i - 8;
    EXPECT_EQ(differing, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(after.mid(9, 4).toHex(), QByteArray("6801a401"));  // 360, 420 minutes
}

// A GSM-ID2 board is never programmed from here.
TEST(UneditedProgram, AGsmId2BoardIsNotProgrammed)
{
    ReadWindow rw;
    ASSERT_TRUE(rw.rig.start({QStringLiteral("--profile"), QStringLiteral("GSM-ID2")}));
    rw.w = std::make_unique<FormProgGPRS>(rw.rig.st, &rw.rig.pump);
    rw.w->setAttribute(Qt::WA_DeleteOnClose, false);
    rw.rig.fullRead();
    const int mark = rw.rig.boardLog().size();
    rw.w->cmdPROG_Click();
    rw.rig.runUntil([] { return false; }, 200);
    EXPECT_TRUE(rw.rig.writesReceived(mark).isEmpty());
}

// The tabs' silent corrections (hysteresis above 20 %, pulse times above
// 25000 ms) are what the tabs show, not edits: an unedited PROGRAM leaves
// the board's values alone.
TEST(UneditedProgram, SilentCorrectionsAreNotProgrammed)
{
    simboard::Memory mem = simboard::profileMemory(simboard::Profile::Gprs310);
    mem.find("INHY")->data = QByteArray(1, char(64));  // 25 %
    QByteArray outt = mem.find("OUTT")->data;
    outt[0] = char(255);  // 25500 ms, output 1 pulsed
    mem.find("OUTT")->data = outt;
    ReadWindow rw;
    ASSERT_TRUE(rw.open(QStringLiteral("GPRS 3.10"), &mem));
    EXPECT_EQ(rw.rig.st.par.ParamSet.INHY, 20);
    EXPECT_EQ(rw.rig.st.par.ParamSet.OUTT[0], 25000);
    const QStringList written = rw.program();
    EXPECT_FALSE(written.contains(QStringLiteral("INHY"))) << written.join(' ').toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("OUTT"))) << written.join(' ').toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("GPap"))) << written.join(' ').toStdString();
    EXPECT_EQ(rw.rig.board.memory().find("INHY")->data, QByteArray(1, char(64)));
}

}  // namespace
