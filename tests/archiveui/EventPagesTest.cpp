// One event memory shown by the event viewer and by the maintenance
// window's events page: the same decoding, each window in its own words,
// and only the viewer paints alarm texts in their colour.
#include <QLabel>
#include <gtest/gtest.h>

#include "BoardRig.h"
#include "archive/EventRecords.h"
#include "archive/ui/FormEventi.h"
#include "controls/VbColor.h"
#include "maintenance/ui/FormTarget.h"
#include "maintenance/ui/TargetPages.h"

namespace {

using archive::EventRawRecord;
using archive::ui::FormEventi;
namespace C = archive::EventColor;

// Reads the colour from the label's own palette, under the text role, and turns it into the number
// form the EventColor constants use, so the two can be compared directly.
quint32 fore(const QLabel *l)
{
    return vbValue(l->palette().color(QPalette::WindowText));
}

// The labels the two frames have in common, by position in this list.
enum Field { Reset, Dia0, Dia1, Dia2, Dia3, Dia4, Inp0, Imp0, Imp1, Imp3, kFields };

// Borrowed pointers, indexed by Field; the labels belong to the window they were taken from, which
// must outlive the frame.
struct Frame {
    QLabel *labels[kFields];
};

// The order here has to match Field, since nothing but position ties a label to its captions. The
// list skips lblIMPe[2], so Imp3 is slot 9 and not slot 10.
Frame viewerFrame(FormEventi &w)
{
    return {{w.lablRESET, w.lblDiae[0], w.lblDiae[1], w.lblDiae[2], w.lblDiae[3], w.lblDiae[4], w.lblINPe[0],
             w.lblIMPe[0], w.lblIMPe[1], w.lblIMPe[3]}};
}

Frame targetFrame(maintenance::ui::EventsPage &p)
{
    return {{p.lablRESET, p.lblDiae[0], p.lblDiae[1], p.lblDiae[2], p.lblDiae[3], p.lblDiae[4], p.lblINPe[0],
             p.lblIMPe[0], p.lblIMPe[1], p.lblIMPe[3]}};
}

// Captions of an event with no flag set.
const char *const kTargetNormal[kFields] = {"NO",     "Batt. Ok", "AC Ok",    "Tamper Ok", "Locale",
                                            "No sms", "Chiuso",   "Dis Norm", "Dis Norm",  "Dis Norm"};
// Also in Field order. The line breaks are part of the caption and are compared with it.
const char *const kViewerNormal[kFields] = {"No",
                                            "Batt. Ok",
                                            "Rete Ok",
                                            "Tamper Ok",
                                            "Locale",
                                            "Tx dati",
                                            "Chiuso",
                                            "Normalmente\r\ndisinserito",
                                            "Normalmente\r\ndisinserito",
                                            "Normalmente\r\ndisinserito"};

// 10 June 8:00, nothing set; each row below sets one flag alone.
constexpr EventRawRecord kPlain{0x16, 10 << 3 | 1, 0xE0, 0, 0, 0, 0, 0};

// `value` replaces the whole byte at index `byte` of the eight-byte record, so a row may only use
// bytes that are zero in kPlain, or it would alter the date as well.
struct Row {
    const char *name;
    int byte;
    uint8_t value;
    Field field;
    const char *target;
    const char *viewer;
    bool alarm;  // the viewer's colour
};

// Byte 5 gives each plant two bits, plant 1 lowest: 0x01 is value 1 for plant 1, 0x08 is value 2
// for plant 2, 0xC0 is value 3 for plant 4. The last changes the caption without being an alarm,
// which keeps the text and colour checks apart.
const Row kRows[] = {
    {"restart", 4, 0x01, Reset, "Si", "Si", true},
    {"battery", 4, 0x02, Dia0, "Batt. Not Ok", "Batt. Not Ok", true},
    {"mains", 4, 0x04, Dia1, "AC Not Ok", "Manca Rete", true},
    {"tamper", 4, 0x08, Dia2, "Manomiss.", "Manomiss.", true},
    {"spontaneous", 3, 0x20, Dia3, "Spontanea", "Spontanea", true},
    {"sms", 3, 0x40, Dia4, "Tx SMS", "Tx SMS", true},
    {"input 1 open", 6, 0x01, Inp0, "Aperto", "Aperto", true},
    {"plant 1 disarmed early", 5, 0x01, Imp0, "ANT Dis", "Anticipato\r\ndisinserimento", true},
    {"plant 2 not armed", 5, 0x08, Imp1, "NO Ins", "Mancato\r\ninserimento", true},
    {"plant 4 armed", 5, 0xC0, Imp3, "Ins Norm", "Normalmente\r\nInserito", false},
};

TEST(EventPages, EachWindowShowsItsOwnTextsForEveryFlagAlone)
{
    testsupport::BoardRig rig;
    rig.st.shell.TipoFunzione = 2;
    FormEventi viewer(rig.st, &rig.pump);
    ASSERT_NE(viewer.target(), nullptr);
    maintenance::ui::EventsPage &page = *viewer.target()->framEvents;
    const Frame v = viewerFrame(viewer);
    const Frame t = targetFrame(page);
    // Taken before the first ShowEvent, so the later comparison is with the colours the page was
    // built with.
    quint32 targetDesign[kFields];
    for (int f = 0; f < kFields; ++f)
        targetDesign[f] = fore(t.labels[f]);

    // Event k carries row k's flag alone.
    auto &ev = rig.st.events;
    // Slots beyond the rows stay all ones and must not be counted as events.
    ev.EventRaw.fill(0xFF);
    for (size_t k = 0; k < std::size(kRows); ++k) {
        EventRawRecord r = kPlain;
        r[size_t(kRows[k].byte)] = kRows[k].value;
        // Records lie end to end, eight bytes each: row 3 fills bytes 24 to 31.
        std::copy(r.begin(), r.end(), ev.EventRaw.begin() + k * 8);
    }
    // Cleared so that the count checked below can only come from the decoding.
    ev.EventCount = 0;
    archive::DecodeEvents(ev);
    ASSERT_EQ(ev.EventCount, int(std::size(kRows)));

    // Both windows are reused from row to row and all the labels are checked each time, so a
    // caption or colour left over from the previous event fails: at "battery", Reset must be back
    // to its normal text.
    for (size_t k = 0; k < std::size(kRows); ++k) {
        const Row &row = kRows[k];
        SCOPED_TRACE(row.name);
        viewer.ShowEvent(int(k));
        page.ShowEvent(rig.st, int(k));
        for (int f = 0; f < kFields; ++f) {
            const bool flagged = f == row.field;
            EXPECT_EQ(t.labels[f]->text(), QString::fromLatin1(flagged ? row.target : kTargetNormal[f])) << f;
            EXPECT_EQ(v.labels[f]->text(), QString::fromLatin1(flagged ? row.viewer : kViewerNormal[f])) << f;
            EXPECT_EQ(fore(v.labels[f]), flagged && row.alarm ? C::Alarm : C::Normal) << f;
            EXPECT_EQ(fore(t.labels[f]), targetDesign[f]) << "the events page keeps its colours, " << f;
        }
        EXPECT_EQ(page.lablDataEv->text(), viewer.lablDataEv->text());
        // Equality alone would pass if both windows were wrong alike, so the text itself is
        // checked too. A restart shows its words in place of the date.
        EXPECT_EQ(page.lablDataEv->text(), row.field == Reset ? QStringLiteral("RIAVVIO APPARATO")
                                                              : QStringLiteral("10/6 8:0"));
    }
}

}  // namespace
