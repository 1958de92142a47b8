#include "maintenance/SurveyParser.h"

#include <algorithm>
#include <cmath>

#include "link/Cp1252.h"

namespace maintenance {

namespace {

// The report read with positions from 1, as the keys are counted; every
// search ignores letter case and gives 0 when the key is absent.
class Report {
public:
    explicit Report(const QByteArray &text) : text_(text), lower_(text.toLower()) {}

    int size() const { return int(text_.size()); }

    int find(const char *key, int from) const
    {
        const int at = int(lower_.indexOf(QByteArray(key).toLower(), std::max(from, 1) - 1));
        return at < 0 ? 0 : at + 1;
    }

    // Positions i..j; empty when j < i, and never past either end.
    QByteArray text(int i, int j) const
    {
        i = std::max(i, 1);
        j = std::min(j, size());
        return j < i ? QByteArray() : text_.mid(i - 1, j - i + 1);
    }

    // Position of the "\r\n" that ends the line holding position k, or the
    // position after the text when the line has no end.
    int lineEnd(int k) const
    {
        const int e = find("\r\n", k);
        return e > 0 ? e : size() + 1;
    }

private:
    const QByteArray &text_;
    QByteArray lower_;
};

QByteArray trimmed(const QByteArray &t)
{
    int i = 0, j = int(t.size());
    while (i < j && t[i] == ' ')
        ++i;
    while (j > i && t[j - 1] == ' ')
        --j;
    return t.mid(i, j - i);
}

void nameOperator(QByteArray &op, const OperatorTable &ops)
{
    for (int i = 0; i < 10; ++i)
        if (ops.OperatorCodes[i] == op) {
            op = ops.OperatorNames[i];
            return;
        }
}

bool wholeNumber(const QByteArray &t, double &v)
{
    bool ok = false;
    v = trimmed(t).toDouble(&ok);
    return ok;
}

}  // namespace

OperatorTable DefaultOperators()
{
    OperatorTable t;
    const char *codes[] = {"22201", "22210", "22288", "22298", "22230"};
    const char *names[] = {"Tim", "Vodafone", "Wind", "Blu", "GsmrRfi"};
    for (int i = 0; i < 5; ++i) {
        t.OperatorCodes[i] = codes[i];
        t.OperatorNames[i] = names[i];
    }
    return t;
}

int ParseSurvey(const QByteArray &report, const OperatorTable &ops, ScanCellTable &cells)
{
    const Report t(report);
    int r = 0;
    int a = 1;
    while (r < kScanCells) {
        const int p = t.find("arfcn:", a);
        if (p == 0)
            break;
        // A key without a line end after it is the cut-off tail of the report.
        const int q = t.find("\r\n", p + 1);
        if (q == 0)
            break;
        CellSurvey &c = cells[r];
        if (q - p < 30) {
            c.Operatore = "-";
            int s = t.find("rxlev: -", p + 8);
            if (s > q)
                s = 0;  // only this line's level
            if (s > 0) {
                c.Arfcn = t.text(p + 6, s - 1);
                if (q > s + 8)
                    c.RxLev = t.text(s + 7, q - 1);
            }
            a = q + 2;
        } else {
            // Every key of a cell is looked for inside its own line only, so
            // a line short of a key never takes it from the next cell.
            auto in = [&](const char *key, int from) {
                const int k = t.find(key, std::max(from, p));
                return k > 0 && k < q ? k : 0;
            };
            const int b = in("bsic", p + 6);
            if (b > 0)
                c.Arfcn = t.text(p + 6, b - 1);
            const int lev = in("rxLev:", b + 5);
            const int ber = lev > 0 ? in("ber:", lev + 6) : 0;
            if (ber > 0)
                c.RxLev = trimmed(t.text(lev + 6, ber - 1));
            const int m = in("mcc:", p + 6);
            const int n = m > 0 ? in("mnc:", m + 6) : 0;
            const int l = in("lac:", n + 1);
            if (m > 0 && n > 0 && l > 0) {
                c.Operatore = trimmed(t.text(m + 4, n - 1)) + trimmed(t.text(n + 4, l - 1));
                nameOperator(c.Operatore, ops);
            }
            if (l > 0) {
                const int e = in("cellId:", l + 5);
                const int s = in("cellStatus:", l + 5);
                // Without a status after it, the identifier runs to its line end.
                if (e > 0)
                    c.CellId = t.text(e + 8, (s > e ? s : q) - 1);
            }
            const int g = in("cellStatus:", l + 10);
            const int h = g > 0 ? in("numArfcn", g + 12) : 0;
            if (g > 0)
                c.CellStatus = trimmed(t.text(g + 11, (h > 0 ? h : q) - 1));
            // The channel list ("numArfcn: 2 arfcn: 62 70") belongs to this
            // line: the next cell starts on the next one.
            a = q + 2;
        }
        ++r;
    }
    return r;
}

QList<ViewRow> ViewList(const ScanCellTable &cells, int view)
{
    static const char *status[4][3] = {
        {"CELL_SUITABLE", "none", "none"},
        {"CELL_LOW_PRIORITY", "none", "none"},
        {"CELL_LOW_LEVEL", "none", "none"},
        {"CELL_FORBIDDEN", "CELL_BARRED", "CELL_OTHER"},
    };
    QList<ViewRow> list;
    if (view < 0 || view > 3)
        return list;
    auto has = [&](int v, const QByteArray &st) {
        return st == status[v][0] || st == status[v][1] || st == status[v][2];
    };
    // Every record of the table: one without an operator does not hide the
    // ones after it, and a cell whose status no view names (a short line,
    // a status unknown here) is listed with the unavailable ones, so each
    // parsed cell shows in some view.
    for (const CellSurvey &c : cells) {
        const bool parsed = !(c.Operatore.isEmpty() && c.RxLev.isEmpty() && c.Arfcn.isEmpty() && c.CellId.isEmpty()
                              && c.CellStatus.isEmpty());
        if (!parsed)
            continue;
        const bool named = has(0, c.CellStatus) || has(1, c.CellStatus) || has(2, c.CellStatus);
        if (has(view, c.CellStatus) || (view == 3 && !named))
            list.append({c.Operatore, c.RxLev, c.CellStatus, c.Arfcn, c.CellId});
    }
    return list;
}

void SortViewRows(QList<ViewRow> &rows)
{
    // The grid's generic order: numbers by value, anything else as text.
    auto compare = [](const QByteArray &x, const QByteArray &y) {
        double vx = 0, vy = 0;
        if (wholeNumber(x, vx) && wholeNumber(y, vy))
            return vx < vy ? -1 : (vx > vy ? 1 : 0);
        const int c = qstricmp(x.constData(), y.constData());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const ViewRow &x, const ViewRow &y) {
        const int c0 = compare(x.Operatore, y.Operatore);
        if (c0 != 0)
            return c0 > 0;
        return compare(x.RxLev, y.RxLev) > 0;
    });
}

double LeadingNumber(const QByteArray &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i;
    }
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

int LevelOf(const QByteArray &rxLev)
{
    if (rxLev.size() <= 1)
        return -1;
    const long v = std::lround(LeadingNumber(rxLev.mid(1)));
    if (v <= 83)
        return 4;
    if (v <= 93)
        return 3;
    if (v <= 101)
        return 2;
    if (v <= 111)
        return 1;
    return 0;
}

QString StatusWords(const QByteArray &cellStatus)
{
    const QByteArray s = trimmed(cellStatus);
    if (s == "CELL_SUITABLE")
        return QStringLiteral("Disponibile");
    if (s == "CELL_LOW_PRIORITY")
        return QStringLiteral("Bassa priorità");
    if (s == "CELL_LOW_LEVEL")
        return QStringLiteral("Basso livello");
    if (s == "CELL_FORBIDDEN")
        return QStringLiteral("Non disponib.");
    return QStringLiteral("nd");
}

QString BandText(const QByteArray &arfcn)
{
    const long n = std::lround(LeadingNumber(trimmed(arfcn)));
    QString band;
    double mhz = 0;
    if (n >= 1 && n <= 124) {
        band = QStringLiteral("GSM 900    ");
        mhz = 890 + 0.2 * n;
    } else if (n >= 512 && n <= 885) {
        band = QStringLiteral("GSM 1800  ");
        mhz = 1710.2 + 0.2 * (n - 512);
    } else if (n >= 975 && n <= 1022) {
        band = QStringLiteral("E-GSM 900 ");
        mhz = 880.2 + 0.2 * (n - 975);
    } else {
        return Cp1252::toText(arfcn);
    }
    return band + QStringLiteral("  (") + QString::number(std::lround(mhz)) + QLatin1Char(')');
}

}  // namespace maintenance
