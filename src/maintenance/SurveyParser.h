#pragma once
// The GSM network survey report as the scan window reads it: the report
// text into cell records, the records into the window's four views, and the
// words each grid cell shows. No widgets: formSCAN only paints what these give.
#include <array>
#include <QByteArray>
#include <QList>
#include <QString>

namespace maintenance {

// One cell of a survey, as reported (texts kept as they came).
struct CellSurvey {
    QByteArray Operatore;   // operator name, mcc + mnc joined, or "-" for a short line
    QByteArray RxLev;       // received level in dBm, with its sign
    QByteArray CellId;
    QByteArray Arfcn;       // channel number text, untrimmed
    QByteArray CellStatus;  // CELL_SUITABLE, CELL_LOW_PRIORITY, ...
    QByteArray Riserva;     // spare, never filled
};

inline constexpr int kScanCells = 601;
using ScanCellTable = std::array<CellSurvey, kScanCells>;

// The operator table of the window's load step: codes (mcc + mnc) and names.
struct OperatorTable {
    std::array<QByteArray, 10> OperatorCodes;
    std::array<QByteArray, 10> OperatorNames;
};
OperatorTable DefaultOperators();

// Parses the report text into cells from index 0; returns how many records
// the parse went through (records it skipped stay empty). Never reads past
// the text nor writes past the table, and always ends.
int ParseSurvey(const QByteArray &report, const OperatorTable &ops, ScanCellTable &cells);

// One row of a view: the fields the grid shows.
struct ViewRow {
    QByteArray Operatore;
    QByteArray RxLev;
    QByteArray CellStatus;
    QByteArray Arfcn;
    QByteArray CellId;
};

// formSCAN.ShowView's list for view 0..3 ("Disponibili", "A bassa priorità",
// "A ricezione bassa", "Non disponibili"), in table order over every record
// the parse filled; view 3 also takes the cells of a status no view names.
QList<ViewRow> ViewList(const ScanCellTable &cells, int view);
// The grid's descending sort over columns 0 and 1 (numbers as numbers).
void SortViewRows(QList<ViewRow> &rows);

// The level picture 0..4 for a level text, or -1 when it gets none (one character or less).
int LevelOf(const QByteArray &rxLev);
// Column 2: the status in words.
QString StatusWords(const QByteArray &cellStatus);
// Column 3: band and frequency ("GSM 900      (902)"), or the channel text itself.
QString BandText(const QByteArray &arfcn);

// The leading number of a text as the system reads numbers (spaces skipped,
// sign, digits, one decimal point); 0 when there is none.
double LeadingNumber(const QByteArray &text);

}  // namespace maintenance
