#pragma once
// The archive window's grid: a model over the archive that holds only the
// pages of rows looked at lately, and the view that finds a board by the
// code typed into it.
#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTableView>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "archive/ArchiveGrid.h"

class ArchiveGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Grid columns: 0 the fixed column, 1 ID (both hidden), 2 Codice, 3 Ident,
    // 4 Data, 5 Versione (parameters archive only).
    static constexpr int kColId = 1;
    static constexpr int kColCodice = 2;
    static constexpr int kColIdent = 3;
    static constexpr int kColData = 4;
    static constexpr int kColVersione = 5;

    explicit ArchiveGridModel(QObject *parent = nullptr);

    // The rows of `source` from now on (none when it is null); the highlight is cleared.
    void setSource(std::unique_ptr<ArchiveGridSource> source, bool params);
    // Lets the archive go: no row is shown any more.
    void clear() { setSource(nullptr, params_); }
    ArchiveGridSource *source() const { return source_.get(); }
    // A write of this program's own changed the row at `place` (0 first):
    // read again as the rows are shown; `removed`, it is gone and the rows
    // after it move up. The count is not taken again.
    void rowWritten(int place, bool removed);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // The text of column `col` of row `row` (0 first).
    QString text(int row, int col) const;
    // Row `row` (0 first) as it was listed, its NULLs too; none when it
    // could not be read or is no longer there.
    std::optional<ArchiveListedRow> listedRow(int row) const;
    // The row (0 first) that wears the highlight, or -1.
    void setHighlight(int row);
    int highlight() const { return highlight_; }

    // Rows found through the archive (0 first, -1 none).
    int rowOfId(qint64 id) const;
    int rowOfIdent(const QString &ident) const;
    // The board typed (see ArchiveGridSource::firstWithCode) into `row`; a
    // failure of the archive is told apart from a code not stored.
    ArchiveResult rowOfCode(const QString &typed, int &row) const;

    // Background and text of a cell, and of the highlighted one (24-bit, red low).
    quint32 cellBack = 0, cellText = 0, currentBack = 0, currentText = 0;

    // Why row `r` could not be read (the archive's own sentence), when the
    // last attempt failed.
    std::optional<QString> failureOf(int r) const;
    // How long a failed read is believed before the archive is asked again.
    static constexpr qint64 kFailureHeldMs = 2000;
    // Milliseconds of a steady clock (tests step it).
    std::function<qint64()> clock;

signals:
    // A page could not be read: told once, until a page is read again.
    void readFailed(const QString &why) const;
    // A page is read again after a failure was told.
    void readAgain() const;

private:
    static constexpr int kPageRows = 128;
    static constexpr size_t kPagesKept = 32;
    const ArchiveGridRow *row(int r) const;
    qint64 now() const;
    // A failure remembered: the archive's sentence and when it was met.
    struct Failure {
        QString why;
        qint64 at = 0;
    };
    // Whether `f` is still believed; a failure no longer believed is dropped.
    bool held(std::optional<Failure> &f) const;

    std::unique_ptr<ArchiveGridSource> source_;
    bool params_ = true;
    int rows_ = 0;
    int highlight_ = -1;
    // Pages read lately, the most recent first.
    mutable std::list<int> recent_;
    mutable std::unordered_map<int, std::vector<ArchiveGridRow>> pages_;
    // Pages that could not be read (a damaged part of the file), and a
    // failure of the whole file (another program holds it): no cell asks the
    // archive again while they are believed.
    mutable std::unordered_map<int, std::optional<Failure>> failedPages_;
    mutable std::optional<Failure> failedFile_;
    mutable bool told_ = false;
    QElapsedTimer steady_;
};

class ArchiveGridView : public QTableView {
    Q_OBJECT
public:
    explicit ArchiveGridView(QWidget *parent = nullptr);
    // Called with the code typed so far, keys as close together as the
    // type-ahead's interval counting as one code.
    std::function<void(const QString &typed)> onTyped;
    void keyboardSearch(const QString &search) override;
    // Milliseconds of a steady clock (tests step it).
    std::function<qint64()> clock;

private:
    QString typed_;
    std::optional<qint64> lastKey_;
    QElapsedTimer steady_;
};
