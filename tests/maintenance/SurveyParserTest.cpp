// The survey report into cell records, and the words and pictures of the
// scan window's views, over report fragments.
#include <algorithm>

#include <gtest/gtest.h>

#include "maintenance/SurveyParser.h"

namespace {

using namespace maintenance;

const QByteArray kTim = "arfcn: 62 bsic: 21 rxLev: -75 ber: 0.00 mcc: 222 mnc: 01 lac: 4E21 cellId: 1A2B "
                        "cellStatus: CELL_SUITABLE numArfcn: 2 arfcn: 62 70 numChannels: 3 array: 62 70 81\r\n";
const QByteArray kDigits = "arfcn: 20 bsic: 30 rxLev: -112 ber: 0.00 mcc: 222 mnc: 1 lac: 3301 cellId: 7D01 "
                           "cellStatus: CELL_FORBIDDEN numArfcn: 1 arfcn: 20 numChannels: 1 array: 20\r\n";
const QByteArray kEmptyList = "arfcn: 1000 bsic: 7 rxLev: -101 ber: 0.00 mcc: 222 mnc: 88 lac: 1F02 cellId: 0B11 "
                              "cellStatus: CELL_LOW_LEVEL numArfcn: 0\r\n";
const QByteArray kShort = "arfcn: 1000 rxLev: -99\r\n";

struct Cell {
    const char *op, *rxLev, *arfcn, *cellId, *status;
};

struct ParseCase {
    const char *name;
    QByteArray report;
    int count;              // what ParseSurvey returns
    QList<Cell> cells;      // the records from index 0
};

class SurveyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SurveyParse, FillsTheRecords)
{
    const ParseCase &c = GetParam();
    ScanCellTable cells;
    EXPECT_EQ(ParseSurvey(c.report, DefaultOperators(), cells), c.count);
    for (int i = 0; i < c.cells.size(); ++i) {
        const Cell &w = c.cells[i];
        EXPECT_EQ(cells[i].Operatore, QByteArray(w.op)) << i;
        EXPECT_EQ(cells[i].RxLev, QByteArray(w.rxLev)) << i;
        EXPECT_EQ(cells[i].Arfcn, QByteArray(w.arfcn)) << i;
        EXPECT_EQ(cells[i].CellId, QByteArray(w.cellId)) << i;
        EXPECT_EQ(cells[i].CellStatus, QByteArray(w.status)) << i;
        EXPECT_TRUE(cells[i].Riserva.isEmpty());
    }
    // Nothing beyond the records the parse went through.
    for (int i = c.count; i < kScanCells; ++i)
        EXPECT_TRUE(cells[i].Operatore.isEmpty() && cells[i].Arfcn.isEmpty()) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Fragments, SurveyParse,
    ::testing::Values(
        ParseCase{"NoCells", "Network survey started ...\r\n\r\nNetwork survey ended\r\n", 0, {}},
        ParseCase{"CompleteCell", "Network survey started ...\r\n" + kTim, 1,
                  {{"Tim", "-75", " 62 ", "1A2B ", "CELL_SUITABLE"}}},
        // mcc and mnc joined as given: "2221" matches no operator.
        ParseCase{"CodesWithoutName", kDigits, 1, {{"2221", "-112", " 20 ", "7D01 ", "CELL_FORBIDDEN"}}},
        ParseCase{"ShortLine", kShort + kTim, 2,
                  {{"-", "-99", " 1000 ", "", ""}, {"Tim", "-75", " 62 ", "1A2B ", "CELL_SUITABLE"}}},
        // A short line without a level does not take the next line's.
        ParseCase{"ShortLineWithoutLevel", "arfcn: 5 garbled\r\n" + kShort, 2,
                  {{"-", "", "", "", ""}, {"-", "-99", " 1000 ", "", ""}}},
        // "numArfcn: 0" ends its line: the next line's cell is not skipped.
        ParseCase{"EmptyChannelListAtLineEnd", kEmptyList + kShort + kDigits, 3,
                  {{"Wind", "-101", " 1000 ", "0B11 ", "CELL_LOW_LEVEL"},
                   {"-", "-99", " 1000 ", "", ""},
                   {"2221", "-112", " 20 ", "7D01 ", "CELL_FORBIDDEN"}}},
        // A report cut off inside a line: the parse ends at the last line end.
        ParseCase{"MissingLineEnd", kTim + "arfcn: 600 bsic: 12 rxLev: -84 ber: 0.0", 1,
                  {{"Tim", "-75", " 62 ", "1A2B ", "CELL_SUITABLE"}}},
        ParseCase{"OnlyLineFeeds", QByteArray(kTim).replace("\r\n", "\n"), 0, {}},
        // Without a status the identifier runs to its line end, and the parse
        // goes on from the channel list.
        ParseCase{"NoStatus",
                  "arfcn: 62 bsic: 21 rxLev: -75 ber: 0.00 mcc: 222 mnc: 10 lac: 4E21 cellId: 1A2B numArfcn: 1 arfcn: 62\r\n"
                      + kShort,
                  2, {{"Vodafone", "-75", " 62 ", "1A2B numArfcn: 1 arfcn: 62", ""}, {"-", "-99", " 1000 ", "", ""}}},
        // A long line without operator codes keeps an empty operator.
        ParseCase{"NoOperator",
                  "arfcn: 62 bsic: 21 rxLev: -75 ber: 0.00 lac: 4E21 cellStatus: CELL_BARRED numArfcn: 1 arfcn: 62\r\n", 1,
                  {{"", "-75", " 62 ", "", "CELL_BARRED"}}},
        // Each key is looked for inside its own line: a line short of one
        // neither takes it from the next cell nor skips that cell.
        ParseCase{"NoOperatorBeforeACell",
                  "arfcn: 62 bsic: 21 rxLev: -75 ber: 0.00 lac: 4E21 cellStatus: CELL_BARRED numArfcn: 1 arfcn: 62\r\n"
                      + kTim,
                  2, {{"", "-75", " 62 ", "", "CELL_BARRED"}, {"Tim", "-75", " 62 ", "1A2B ", "CELL_SUITABLE"}}},
        ParseCase{"NoLacBeforeACell",
                  "arfcn: 70 bsic: 21 rxLev: -80 ber: 0.00 mcc: 222 mnc: 01 cellId: 1A2B cellStatus: CELL_SUITABLE "
                  "numArfcn: 1 arfcn: 70\r\n"
                      + kDigits,
                  2, {{"", "-80", " 70 ", "", "CELL_SUITABLE"}, {"2221", "-112", " 20 ", "7D01 ", "CELL_FORBIDDEN"}}},
        ParseCase{"NoLevelBeforeACell", "arfcn: 70 bsic: 21 mcc: 222 mnc: 10 lac: 4E21 cellId: 1A2B numArfcn: 0\r\n" + kTim,
                  2, {{"Vodafone", "", " 70 ", "1A2B numArfcn: 0", ""}, {"Tim", "-75", " 62 ", "1A2B ", "CELL_SUITABLE"}}},
        // A status without a channel list after it: the parse goes on.
        ParseCase{"StatusWithoutChannelList",
                  "arfcn: 62 bsic: 21 rxLev: -75 ber: 0.00 mcc: 222 mnc: 01 lac: 4E21 cellId: 1A2B cellStatus: CELL_SUITABLE\r\n"
                      + kShort,
                  2, {{"Tim", "-75", " 62 ", "1A2B ", "CELL_SUITABLE"}, {"-", "-99", " 1000 ", "", ""}}},
        // Channel lists whose own "arfcn:" keys run long: the next line is the next cell.
        ParseCase{"LongChannelList",
                  "arfcn: 62 bsic: 21 rxLev: -75 ber: 0.00 mcc: 222 mnc: 01 lac: 4E21 cellId: 1A2B cellStatus: CELL_SUITABLE "
                  "numArfcn: 12 arfcn: 62 70 71 72 73 74 75 76 77 78 79 80\r\n"
                      + kShort,
                  2, {{"Tim", "-75", " 62 ", "1A2B ", "CELL_SUITABLE"}, {"-", "-99", " 1000 ", "", ""}}}),
    [](const auto &tp) { return std::string(tp.param.name); });

TEST(SurveyParse, StopsAtTheLastRecordOfTheTable)
{
    QByteArray report;
    for (int i = 0; i < 700; ++i)
        report += "arfcn: " + QByteArray::number(i) + " rxLev: -90\r\n";
    ScanCellTable cells;
    EXPECT_EQ(ParseSurvey(report, DefaultOperators(), cells), kScanCells);
    EXPECT_EQ(cells[600].Arfcn, QByteArray(" 600 "));
}

TEST(SurveyParse, EndsOnKeysInAnyOrder)
{
    // Keys out of order, repeated or at the very end: every parse ends
    // within the table and reads nothing past the text.
    const QList<QByteArray> nasty = {
        "arfcn:", "arfcn:\r\n", "arfcn:arfcn:arfcn:\r\n", "numArfcn numArfcn\r\narfcn:" + QByteArray(40, 'x') + "\r\n",
        "cellStatus: arfcn: " + QByteArray(40, ' ') + "numArfcn\r\n", "arfcn: 1 rxlev: -\r\n",
        "arfcn: " + QByteArray(30, '-') + "mnc: mcc: lac: cellId: cellStatus:\r\n",
        "lac: cellStatus: numArfcn arfcn: 1 bsic rxLev: ber: mcc: mnc: lac: cellId:\r\narfcn: " + QByteArray(30, 'y')
            + "\r\n",
    };
    for (const QByteArray &t : nasty) {
        ScanCellTable cells;
        const int n = ParseSurvey(t, DefaultOperators(), cells);
        EXPECT_GE(n, 0) << t.constData();
        EXPECT_LE(n, kScanCells) << t.constData();
    }
}

TEST(SurveyViews, ListEveryCellOfTheirStatus)
{
    ScanCellTable cells;
    cells[0] = {"Tim", "-75", "", " 62 ", "CELL_SUITABLE", ""};
    cells[1] = {"Wind", "-80", "", " 1 ", "none", ""};
    cells[2] = {"2221", "-112", "", " 20 ", "CELL_BARRED", ""};
    cells[3] = {"Vodafone", "-84", "", " 600 ", "CELL_LOW_PRIORITY", ""};
    cells[4] = {"", "-70", "", " 2 ", "CELL_SUITABLE", ""};
    cells[5] = {"Blu", "-70", "", " 3 ", "CELL_SUITABLE", ""};
    auto ops = [&](int view) {
        QList<QByteArray> o;
        for (const ViewRow &r : ViewList(cells, view))
            o << r.Operatore;
        return o;
    };
    cells[600] = {"-", "-99", "", " 1000 ", "", ""};
    // A record without an operator hides neither itself nor the later ones,
    // up to the last record of the table; a cell of no named status is
    // listed with the unavailable ones.
    EXPECT_EQ(ops(0), (QList<QByteArray>{"Tim", "Wind", "", "Blu"}));
    EXPECT_EQ(ops(1), (QList<QByteArray>{"Wind", "Vodafone"}));
    EXPECT_EQ(ops(2), (QList<QByteArray>{"Wind"}));
    EXPECT_EQ(ops(3), (QList<QByteArray>{"2221", "-"}));
    EXPECT_TRUE(ViewList(cells, 4).isEmpty());
}

TEST(SurveyViews, EveryParsedCellShowsInOneView)
{
    const QByteArray report =
        "Network survey started ...\r\n" + kShort
        + "arfcn: 62 bsic: 21 rxLev: -75 ber: 0.00 lac: 4E21 cellStatus: CELL_SUITABLE numArfcn: 1 arfcn: 62\r\n" + kTim
        + kEmptyList + kDigits
        + "arfcn: 90 bsic: 2 rxLev: -70 ber: 0.00 mcc: 222 mnc: 10 lac: 1 cellId: 2 cellStatus: CELL_NEW numArfcn: 0\r\n"
        + "\r\nNetwork survey ended\r\n";
    ScanCellTable cells;
    const int n = ParseSurvey(report, DefaultOperators(), cells);
    ASSERT_EQ(n, 6);
    QList<QByteArray> shown;
    for (int view = 0; view < 4; ++view)
        for (const ViewRow &r : ViewList(cells, view))
            shown << r.Arfcn;
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QList<QByteArray>{" 1000 ", " 1000 ", " 20 ", " 62 ", " 62 ", " 90 "}));
}

TEST(SurveyViews, SortDescendingByOperatorThenLevel)
{
    QList<ViewRow> rows = {{"Tim", "-90", {}, {}, {}}, {"Vodafone", "-84", {}, {}, {}}, {"Tim", "-75", {}, {}, {}},
                           {"2221", "-112", {}, {}, {}}, {"Wind", "-101", {}, {}, {}}, {"Tim", "-101", {}, {}, {}}};
    SortViewRows(rows);
    QList<QByteArray> order;
    for (const ViewRow &r : rows)
        order << r.Operatore + ' ' + r.RxLev;
    EXPECT_EQ(order, (QList<QByteArray>{"Wind -101", "Vodafone -84", "Tim -75", "Tim -90", "Tim -101", "2221 -112"}));
}

TEST(SurveyViews, LevelPictures)
{
    const std::pair<const char *, int> cases[] = {{"-83", 4}, {"-84", 3}, {"-93", 3}, {"-94", 2}, {"-101", 2},
                                                  {"-111", 1}, {"-112", 0}, {"-", -1}, {"", -1}, {"-83.6", 3}};
    for (const auto &[text, level] : cases)
        EXPECT_EQ(LevelOf(text), level) << text;
}

TEST(SurveyViews, BandAndFrequency)
{
    const std::pair<const char *, const char *> cases[] = {
        {" 62 ", "GSM 900      (902)"}, {" 600 ", "GSM 1800    (1728)"}, {" 1000 ", "E-GSM 900   (885)"},
        {"124", "GSM 900      (915)"}, {"512", "GSM 1800    (1710)"}, {"514", "GSM 1800    (1711)"}, {"885", "GSM 1800    (1785)"},
        {"975", "E-GSM 900   (880)"}, {" 0 ", " 0 "}, {" 200 ", " 200 "}, {"", ""}};
    for (const auto &[arfcn, text] : cases)
        EXPECT_EQ(BandText(arfcn), QString::fromUtf8(text)) << arfcn;
}

TEST(SurveyViews, StatusInWords)
{
    const std::pair<const char *, const char *> cases[] = {
        {"CELL_SUITABLE", "Disponibile"}, {" CELL_LOW_PRIORITY ", "Bassa priorità"},
        {"CELL_LOW_LEVEL", "Basso livello"}, {"CELL_FORBIDDEN", "Non disponib."}, {"CELL_BARRED", "nd"},
        {"CELL_OTHER", "nd"}, {"none", "nd"}};
    for (const auto &[status, words] : cases)
        EXPECT_EQ(StatusWords(status), QString::fromUtf8(words)) << status;
}

}  // namespace
