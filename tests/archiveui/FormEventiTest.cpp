// The event viewer offscreen against the simulated board: it reads the
// board's event memory through the hidden maintenance window, shows the
// events, stores every read in tabEventi and shows a stored memory again.
#include <QComboBox>
#include <QMdiArea>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

#include "BoardRig.h"
#include "Memory.h"
#include "TempArchive.h"
#include "archive/ArchiveStore.h"
#include "archive/EventRecords.h"
#include "archive/ui/FormDBMSH.h"
#include "archive/ui/FormEventi.h"
#include "controls/QxButton.h"
#include "controls/VbColor.h"
#include "editor/FormProgGPRS.h"
#include "maintenance/MaintStates.h"
#include "maintenance/ui/FormTarget.h"
#include "shell/ui/FormContainer.h"

namespace {

using archive::ui::FormEventi;
namespace EventColor = archive::EventColor;

const QString CRLF = QStringLiteral("\r\n");
// The clock given to the program, so the date of a read can be compared exactly with the one shown
// and stored.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 30));

// Gives the text colour as the same kind of number that EventColor uses, so the two compare
// directly.
quint32 fore(const QLabel *l)
{
    return vbValue(l->palette().color(QPalette::WindowText));
}

// Puts a simulated board and a temporary archive under one viewer, and steps all of them by hand.
// A test gets the viewer already open; it calls startUp() before using the commands and then
// read(), which runs the ticks until everything is at rest.
struct ViewerRig : testsupport::BoardRig, testsupport::TempArchive {
    FormEventi *w = nullptr;
    int returns = 0;

    explicit ViewerRig(const QStringList &boardArgs = {})
    {
        // Without arguments the board's bytes are handed over by deliver() in step(). With
        // arguments the board is started separately and the ticks bring its bytes, so deliver()
        // must stay out of the way.
        if (!boardArgs.isEmpty()) {
            EXPECT_TRUE(start(boardArgs));
            lineMode = true;
        }
        EXPECT_TRUE(createArchive());
        st.arc.DbPathOverride = path;
        // State, clock and archive path are complete before the window is built, since it is the
        // window that works with them from its constructor on.
        st.link.Clock = [] { return kNow; };
        st.shell.TipoFunzione = 2;
        st.shell.AbilitaAlRientro = [this] { ++returns; };
        w = new FormEventi(st, &pump);
        w->show();
    }
    // A test whose window deletes itself must set w to null first; deleting a null pointer does
    // nothing.
    ~ViewerRig() { delete w; }

    // One tick of the main window's timer and of the window's TimerWait, as
    // the event loop runs them.
    void step()
    {
        // Only the version reply can be late. While the program waits for it, delivery is skipped
        // and the count goes down, but the ticks below still run, so for the program time passes
        // without an answer.
        const bool holdVersion = st.maint.StatoTarget == maintenance::TargetState::ReplyVERS && versionLateTicks > 0;
        if (holdVersion)
            --versionLateTicks;
        else if (!lineMode)
            deliver();
        tick();
        // w is checked because a test may already have closed the window. A timer that is not
        // active is not called, as the event loop would not call it either.
        if (w && w->TimerWait->isActive())
            w->TimerWait_Timer();
    }
    bool lineMode = false;
    int versionLateTicks = 0;  // ticks the version reply is held back  // started from periph-sim's arguments: the ticks hand the bytes over

    // Steps until the condition holds. The limit turns a read that never ends into a failed test
    // and not an endless loop, and the condition is asked once more after the last step.
    bool until(const std::function<bool()> &done, int maxTicks = 3000)
    {
        for (int i = 0; i < maxTicks && !done(); ++i)
            step();
        return done();
    }
    // The window holds its commands back for its first timer ticks; after six of them they are
    // offered.
    void startUp()
    {
        for (int i = 0; i < 6; ++i)
            step();
    }
    // "Lettura eventi della periferica", then ticks until the read is over.
    bool read()
    {
        // click() on a disabled button does nothing, so this says so at once and spares the full
        // run of ticks.
        if (!w->cmdread[0]->isEnabled())
            return false;
        w->cmdread[0]->click();
        return finished();
    }
    // One click may run through link, version and events, with pauses between them. The read
    // counts as over only when the button is back, the window's timer rests, no wait is running
    // and the target is listening again. True says that it ended, not that it succeeded.
    bool finished()
    {
        return until([this] {
            return w->cmdread[0]->isEnabled() && !w->TimerWait->isActive() && !st.shell.AttesaInCorso
                   && st.maint.StatoTarget == maintenance::TargetState::Listening;
        });
    }
    // setCurrentIndex signals nothing when the index stays the same, so the handler is called
    // directly and the fields are filled in either case.
    void select(int n)
    {
        w->comboEv->setCurrentIndex(n);
        w->comboEv_Click();
    }
    // Reads the table through a read-only state of its own, apart from the one the viewer uses.
    // The rows are copied out before the archive is released. The checks are EXPECT because
    // gtest's ASSERT cannot be used in a function that returns a value.
    std::vector<ArchiveRow> eventRows() const
    {
        ArchiveState other;
        other.DbPathOverride = path;
        EXPECT_TRUE(OpenArchive(other, ArchiveOpen::ReadOnly).ok());
        EXPECT_TRUE(ListArchive(other, ArchiveTable::Eventi).ok());
        std::vector<ArchiveRow> rows = other.DbRs;
        ReleaseArchive(other);
        return rows;
    }
};

TEST(FormEventiWindow, StartsBlankThenOffersItsCommands)
{
    ViewerRig rig;
    EXPECT_TRUE(rig.st.shell.FormAperti.Eventi);
    ASSERT_NE(rig.w->target(), nullptr);
    EXPECT_FALSE(rig.w->target()->isVisible());
    EXPECT_FALSE(rig.w->cmdread[0]->isEnabled());
    EXPECT_EQ(rig.w->tbMyCode->text(), "000000");
    EXPECT_EQ(rig.w->tbOmissis->text(), "00000000");
    rig.startUp();
    EXPECT_TRUE(rig.w->cmdread[0]->isEnabled());
    EXPECT_TRUE(rig.w->cmdread[1]->isEnabled());
    EXPECT_FALSE(rig.w->TimerWait->isActive());
    EXPECT_EQ(rig.st.shell.warning(), "GESTIONE MEMORIA EVENTI");
    // One entry for each slot of the memory: 1600 bytes at 8 bytes an event make 200, whether or
    // not anything has been read.
    ASSERT_EQ(rig.w->comboEv->count(), 200);
    EXPECT_EQ(rig.w->comboEv->itemText(0), "E 1");
    EXPECT_EQ(rig.w->comboEv->itemText(199), "E 200");
    EXPECT_EQ(rig.w->lablNEv->text(), "0");
    EXPECT_EQ(rig.w->lablDataEv->text(), "");
}

// Without a link the one click links first and, three ticks after the
// link, asks for the events; the read is stored and shown.
TEST(FormEventiWindow, ReadLinksThenReadsStoresAndShowsTheEvents)
{
    ViewerRig rig;
    rig.startUp();
    rig.w->cmdread[0]->click();
    ASSERT_TRUE(rig.until([&] { return rig.st.shell.LinkUp; }));
    // The board's code is not the one the window started with; the read
    // three ticks later empties the warning again.
    EXPECT_TRUE(rig.w->lablWarn->text().startsWith("IL CODICE DELLA PERIFERICA RICEVUTA E' DIVERSO"));
    // The link alone must not ask for the events; they are requested only after the pause that
    // follows.
    EXPECT_EQ(rig.received('R', "EVNT"), 0);
    ASSERT_TRUE(rig.finished());
    EXPECT_EQ(rig.countHandshakesSent(), 1);
    // A read takes two EVNT requests, hence 2 here and 4 after the second read.
    EXPECT_EQ(rig.received('R', "EVNT"), 2);
    EXPECT_EQ(rig.w->tbMyCode->text(), "123456");
    EXPECT_EQ(rig.w->tbOmissis->text(), "4C3B2A19");
    EXPECT_EQ(rig.w->lablWarn->text(), "");
    EXPECT_EQ(rig.w->lablNEv->text(), "6");
    EXPECT_EQ(rig.w->Label1->text(), ArchiveDateText(kNow));
    // The first event is a restart, which shows this text where the others show day and time.
    EXPECT_EQ(rig.w->lablDataEv->text(), "RIAVVIO APPARATO");

    const std::vector<ArchiveRow> rows = rig.eventRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Codice, "123456");
    EXPECT_EQ(rows[0].Ident, "4C3B2A19");
    EXPECT_EQ(rows[0].Data, ArchiveDateText(kNow));
    EXPECT_EQ(rows[0].Dati, simboard::eventMemory());

    // Linked now: the next click reads at once, and is stored as a row of its own.
    ASSERT_TRUE(rig.read());
    // The handshake count stays at 1: an open link is used again.
    EXPECT_EQ(rig.countHandshakesSent(), 1);
    EXPECT_EQ(rig.received('R', "EVNT"), 4);
    EXPECT_EQ(rig.eventRows().size(), 2u);
}

// The version reply after the link is still on its way when the three
// ticks are up: the events are asked for once it has come, and once only.
TEST(FormEventiWindow, TheReadWaitsForALateVersionReply)
{
    ViewerRig rig;
    // Eight ticks outlast the three-tick pause, so the pause ends while the version is still
    // outstanding.
    rig.versionLateTicks = 8;
    rig.startUp();
    ASSERT_TRUE(rig.read());
    EXPECT_EQ(rig.received('R', "VERS"), 1);
    // Two requests are one read. A read started both by the pause and by the late reply would make
    // four and leave two rows.
    EXPECT_EQ(rig.received('R', "EVNT"), 2);
    EXPECT_EQ(rig.w->lablNEv->text(), "6");
    EXPECT_EQ(rig.eventRows().size(), 1u);
}

TEST(FormEventiWindow, EachSelectedEventShowsItsTextsAndColours)
{
    ViewerRig rig;
    rig.startUp();
    ASSERT_TRUE(rig.read());
    FormEventi &w = *rig.w;
    struct Case {
        int event;
        QLabel *label;
        QString text;
        quint32 colour;
    };
    // event is the index in the list, so 3 is the entry E 4. A colour of 0 means that the colour
    // is not compared.
    const Case cases[] = {
        {0, w.lablRESET, "Si", EventColor::Alarm},
        {1, w.lablRESET, "No", EventColor::Normal},
        {1, w.lblDiae[1], "Manca Rete", EventColor::Alarm},
        {1, w.lblDiae[3], "Spontanea", EventColor::Alarm},
        {1, w.lblDiae[4], "Tx dati", EventColor::Normal},
        {1, w.lablNTX, "1", 0},
        {3, w.lblINPe[2], "Aperto", EventColor::Alarm},
        {3, w.lblINPe[1], "Chiuso", EventColor::Normal},
        {3, w.lblDiae[2], "Manomiss.", EventColor::Alarm},
        {3, w.lblDiae[4], "Tx SMS", EventColor::Alarm},
        {3, w.lblIMPe[0], "Normalmente" + CRLF + "Inserito", EventColor::Normal},
        {3, w.lblIMPe[1], "Normalmente" + CRLF + "disinserito", EventColor::Normal},
        {4, w.lblSogliae[1], "Bassa", EventColor::Alarm},
        {4, w.lblSogliae[0], "Normale", EventColor::Normal},
        {5, w.lblDiae[0], "Batt. Not Ok", EventColor::Alarm},
        {5, w.lblSogliae[3], "Alta", EventColor::Alarm},
        {5, w.lblINPe[4], "Aperto", EventColor::Alarm},
        {5, w.lablNTX, "2", 0},
    };
    for (const Case &c : cases) {
        rig.select(c.event);
        EXPECT_EQ(c.label->text(), c.text) << "E " << c.event + 1 << " " << c.label->objectName().toStdString();
        if (c.colour) {
            EXPECT_EQ(fore(c.label), c.colour) << "E " << c.event + 1 << " " << c.label->objectName().toStdString();
        }
    }
    rig.select(3);
    // Counted back from today's real date and not from kNow. Day and month are written without
    // leading zeros, as in 5/12.
    const QDate d = QDate::currentDate().addDays(-2);
    EXPECT_EQ(w.lablDataEv->text(), QStringLiteral("%1/%2 23:59").arg(d.day()).arg(d.month()));

    // Past the decoded events every field is blank; the count stays.
    rig.select(36);
    EXPECT_EQ(w.selectedEvent(), 36);
    EXPECT_EQ(w.lablNEv->text(), "6");
    for (QLabel *l : {w.lablDataEv, w.lablRESET, w.lablNTX, w.lblINPe[0], w.lblDiae[0], w.lblSogliae[0], w.lblIMPe[0]})
        EXPECT_EQ(l->text(), "") << l->objectName().toStdString();
}

// A stored memory: one event (day 5 of December, 22:20, SMS, 5 retries,
// battery and jammer alarms, plants 0xE4, thresholds 0xF9), then empty slots.
QByteArray storedMemory()
{
    // Slots left at 0xFF count as empty, so the viewer finds one event in this memory.
    QByteArray m(archive::kEventRawSize, char(0xFF));
    const QByteArray first = QByteArray::fromHex("1C2D3C4542E4A5F9");
    m.replace(0, first.size(), first);
    return m;
}

TEST(FormEventiWindow, AStoredMemoryComesBackFromTheArchiveWindow)
{
    ViewerRig rig;
    {
        // Stored with a date of its own, which the viewer must show later; a date taken from the
        // clock would be kNow.
        ArchiveState other;
        other.DbPathOverride = rig.path;
        ASSERT_TRUE(InsertEventRow(other, "000777", "0000ABCD", storedMemory(), QDateTime(QDate(2025, 3, 4), QTime(9, 5))).ok());
    }
    rig.startUp();
    rig.w->cmdread[1]->click();
    FormDBMSH *a = rig.w->archiveWindow();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(rig.st.arc.ChiamanteArchivio, 3);
    // The viewer is locked while the archive window is open, its close button too, because the
    // archive window reports back to it.
    EXPECT_FALSE(rig.w->isEnabled());
    EXPECT_FALSE(rig.w->qxButtons_close->isEnabled());
    // A second click while the archive window is open opens nothing more.
    rig.w->cmdread_Click(1);
    EXPECT_EQ(rig.w->archiveWindow(), a);

    if (a->Timer1->isActive())
        a->Timer1_Timer();
    ASSERT_EQ(a->dataRows(), 1);
    a->clickRow(1);
    // Hands the memory to the viewer and unloads the archive window within this call, so a is not
    // used after it.
    a->cmdReadDB_Click();
    EXPECT_TRUE(rig.w->isEnabled());
    EXPECT_TRUE(rig.w->cmdread[1]->isEnabled());
    EXPECT_FALSE(rig.st.shell.FormAperti.DBMSH);

    EXPECT_EQ(rig.w->tbMyCode->text(), "000777");
    EXPECT_EQ(rig.w->tbOmissis->text(), "0000ABCD");
    EXPECT_EQ(rig.w->Label1->text(), ArchiveDateText(QDateTime(QDate(2025, 3, 4), QTime(9, 5))));
    EXPECT_EQ(rig.w->lablNEv->text(), "1");
    EXPECT_EQ(rig.w->lablDataEv->text(), "5/12 22:20");
    EXPECT_EQ(rig.w->lablNTX->text(), "5");
    EXPECT_EQ(rig.w->lblDiae[4]->text(), "Tx SMS");
    EXPECT_EQ(rig.w->lblIMPe[1]->text(), "Anticipato" + CRLF + "disinserimento");
    EXPECT_EQ(rig.w->lblIMPe[2]->text(), "Mancato" + CRLF + "inserimento");
    EXPECT_EQ(rig.w->lblSogliae[0]->text(), "Bassa");
    EXPECT_EQ(vbValue(rig.w->labelConne[0]->palette().color(QPalette::Window)), EventColor::ConnOk);
    EXPECT_EQ(vbValue(rig.w->labelConne[2]->palette().color(QPalette::Window)), EventColor::ConnAlarm);
    // Showing a stored memory stores nothing.
    EXPECT_EQ(rig.eventRows().size(), 1u);
}

// What the viewer shows: every box and label of its event frame and its
// identity, and the memory behind them.
QStringList ViewOf(const FormEventi &w, const AppState &st)
{
    // The test reads two entries by position, 0 for the code and 3 for the event count, so
    // anything added belongs at the end.
    QStringList v{w.tbMyCode->text(), w.tbOmissis->text(), w.Label1->text(), w.lablNEv->text(),
                  w.lablDataEv->text(), w.lablRESET->text(), w.lablNTX->text(), w.comboEv->currentText()};
    for (QLabel *l : w.lblINPe)
        v << l->text() + "/" + QString::number(fore(l));
    for (QLabel *l : w.lblDiae)
        v << l->text() + "/" + QString::number(fore(l));
    for (QLabel *l : w.lblSogliae)
        v << l->text();
    for (QLabel *l : w.lblIMPe)
        v << l->text();
    for (QLabel *l : w.labelConne)
        v << QString::number(vbValue(l->palette().color(QPalette::Window)));
    // The raw memory is part of the view, so a load that changed the bytes but left the labels
    // alike would still be noticed.
    v << QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(st.events.EventRaw.data()),
                                        int(st.events.EventRaw.size())).toHex())
      << QString::number(st.events.EventCount);
    return v;
}

// The archive window hands over only what fits the event memory; a longer
// memory reaching the viewer is refused there too, and told.
TEST(FormEventiWindow, AStoredMemoryThatCannotBeLoadedIsToldAndTheViewStays)
{
    ViewerRig rig;
    rig.startUp();
    ASSERT_TRUE(rig.read());
    // Not the first event, so a viewer that went back to the start of the list would be caught.
    rig.select(2);
    const QStringList before = ViewOf(*rig.w, rig.st);
    ASSERT_EQ(before[0], "123456");
    ASSERT_EQ(before[3], "6");

    RecordState &rec = rig.st.rec;
    // The whole buffer is filled, so any part of it that was loaded would show in the memory. The
    // length of 1601 is one byte over the limit.
    std::fill(rec.ArchiveBlob.begin(), rec.ArchiveBlob.end(), uint8_t(0x11));
    rec.ArchiveLen = archive::kEventRawSize + 1;
    // The identity of another board. It must not appear either, so the size has to be judged
    // before code, Ident or date are taken over.
    rig.st.arc.DbCodice = "000777";
    rig.st.arc.DbIdent = "0000ABCD";
    rig.st.arc.DbData = "04/03/2025 09:05:00";
    // Called directly, because the archive window would have refused this row itself.
    rig.w->WaitReadDataBase(-1);
    EXPECT_EQ(rig.w->lablWarn->text(), "EVENTI ARCHIVIATI NON CARICATI: 1601 BYTE INVECE DI 1600," + CRLF +
                                           "NON E' UNA MEMORIA EVENTI. RESTANO GLI EVENTI GIA' VISUALIZZATI.");
    EXPECT_EQ(ViewOf(*rig.w, rig.st), before);
    EXPECT_EQ(rig.w->selectedEvent(), 2);
}

// Opened after a parameter read, the viewer starts from the board just read.
TEST(FormEventiWindow, OpenedAfterAParameterReadItShowsTheBoardRead)
{
    // No ViewerRig here: it opens its viewer in the constructor, while this one has to open after
    // the parameter read.
    testsupport::BoardRig rig;
    ASSERT_TRUE(rig.start({}));
    testsupport::TempArchive archive;
    ASSERT_TRUE(archive.createArchive());
    rig.st.arc.DbPathOverride = archive.path;
    {
        FormProgGPRS editor(rig.st, &rig.pump);
        // The editor lives on the stack, so closing it must not make Qt delete it as well.
        editor.setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(rig.fullRead());
        rig.st.arc.Panel.WarnQuestion = 0;
        editor.close();
    }
    // The editor is closed and destroyed by now; what the viewer knows of the board comes from the
    // shared state.
    FormEventi viewer(rig.st, &rig.pump);
    EXPECT_EQ(viewer.tbMyCode->text(), "123456");
    EXPECT_EQ(viewer.tbOmissis->text(), "4C3B2A19");
}

TEST(FormEventiWindow, AFailedLinkGivesTheButtonsBackWithItsText)
{
    ViewerRig rig({"--fault", "silence"});
    rig.startUp();
    // True only means that the window came to rest. The lines below tell that the link failed.
    ASSERT_TRUE(rig.read());
    EXPECT_TRUE(rig.st.shell.warning().contains("Time Out!")) << rig.st.shell.warning().toStdString();
    EXPECT_FALSE(rig.st.shell.LinkUp);
    EXPECT_TRUE(rig.w->cmdread[1]->isEnabled());
    // A question mark and not 0: after a failed read the number of events is unknown.
    EXPECT_EQ(rig.w->lablNEv->text(), "?");
    EXPECT_EQ(rig.received('R', "EVNT"), 0);
    EXPECT_TRUE(rig.eventRows().empty());
}

TEST(FormEventiWindow, ClosedPortIsToldAndNothingIsSent)
{
    ViewerRig rig;
    rig.startUp();
    // Closed after the start, so the commands are on offer and the click itself has to notice.
    rig.port.close();
    rig.w->cmdread_Click(0);
    EXPECT_EQ(rig.st.shell.warning(), "PORTA SERIALE CHIUSA!");
    EXPECT_TRUE(rig.w->cmdread[0]->isEnabled());
    EXPECT_TRUE(rig.log.isEmpty());
}

TEST(FormEventiWindow, ASaveThatFailsShowsThePanelAndKeepsTheEvents)
{
    ViewerRig rig;
    // Changed after the viewer was built: the archive is opened only when a read is stored, so
    // this is the path that fails.
    rig.st.arc.DbPathOverride = rig.TempArchive::dir.filePath("missing/DBZorlLocal.mdb");
    rig.startUp();
    // The read ends normally although the save fails. The events stay on screen, and neither a
    // wait nor a connection is left behind.
    ASSERT_TRUE(rig.read());
    EXPECT_TRUE(rig.w->frameWARNEv->isVisibleTo(rig.w));
    const QString text = rig.w->labelWarnEv->text();
    EXPECT_TRUE(text.startsWith("NON E' STATA IDENTIFICATA LA TABELLA" + CRLF + "PER IL SALVATAGGIO EVENTI." + CRLF +
                                "Nome tabella cercata: <DBZorlLocal.mdb>. Impossibile trovare il file"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Errore n.")) << text.toStdString();
    EXPECT_EQ(rig.w->lablNEv->text(), "6");
    EXPECT_EQ(rig.w->lablDataEv->text(), "RIAVVIO APPARATO");
    EXPECT_FALSE(rig.st.shell.AttesaInCorso);
    EXPECT_FALSE(rig.st.arc.DbConn);
    rig.w->cmdResponse[0]->click();
    EXPECT_FALSE(rig.w->frameWARNEv->isVisibleTo(rig.w));
}

TEST(FormEventiWindow, FineUnloadsTheHiddenWindowAndGivesTheButtonsBackLater)
{
    ViewerRig rig;
    rig.startUp();
    ASSERT_TRUE(rig.read());
    rig.w->qxButtons_close->click();
    EXPECT_EQ(rig.st.shell.ContaRientro, 2);
    EXPECT_FALSE(rig.st.shell.FormAperti.Eventi);
    EXPECT_FALSE(rig.st.shell.FormAperti.Target);
    // The hook and the ui pointer lead into the hidden window. Both must be empty once it is
    // unloaded, or a later tick would reach an object that is gone.
    EXPECT_FALSE(rig.pump.hooks.InputOutput);
    EXPECT_EQ(rig.st.maint.ui, nullptr);
    EXPECT_GE(rig.returns, 1);
    // Otherwise the rig's destructor would delete the window a second time.
    rig.w = nullptr;  // deleted on close
}

TEST(FormEventiWindow, MemoriaEventiOpensItAndFineEndsTheFunction)
{
    AppState st;
    testsupport::FakePort port;
    FormContainer main(st, &port);
    // The main window builds the viewer through this factory when its button is clicked, and the
    // viewer shares the container's state and pump.
    main.setFunctionFactory(FormContainer::MemoriaEventi,
                            [](FormContainer &fc) -> QWidget * { return new FormEventi(fc.state(), &fc.pump()); });
    main.Form_Load();
    ASSERT_TRUE(main.qxButtons(1)->isEnabled());
    main.qxButtons(1)->click();
    auto *w = main.workArea()->findChild<FormEventi *>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(st.shell.TipoFunzione, 2);
    EXPECT_TRUE(st.shell.FormAperti.Target);
    // Only the viewer's own timer is run here, the same six ticks as in startUp(), which is enough
    // for its opening notice.
    for (int i = 0; i < 6; ++i)
        w->TimerWait_Timer();
    EXPECT_EQ(main.lablWarning()->text(), "GESTIONE MEMORIA EVENTI");
    // The button stays off while its function is open, so the viewer cannot be started twice;
    // closing it gives the button back.
    EXPECT_FALSE(main.qxButtons(1)->isEnabled());
    w->qxButtons_close->click();
    EXPECT_EQ(main.lablWarning()->text(), "FUNZIONE DI LETTURA EVENTI TERMINATA");
    EXPECT_EQ(st.shell.TipoFunzione, 0);
    EXPECT_FALSE(st.shell.FormAperti.Eventi);
    EXPECT_FALSE(st.shell.FormAperti.Target);
    EXPECT_TRUE(main.qxButtons(1)->isEnabled());
}

}  // namespace
