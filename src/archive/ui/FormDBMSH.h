#pragma once
// formDBMSH: the archive window. It lists tabParam (the parameter window
// opened it) or tabEventi (the event viewer did), hands a chosen row back to
// its opener, and in the parameters archive saves the working set under a
// peripheral or deletes a stored one. The duplicate-Ident mode guides the
// user through deleting the old row before saving the new one.
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QtGlobal>

#include "archive/ArchiveStore.h"

class QFrame;
class QLabel;
class QLineEdit;
class QTableView;
class ArchiveGridModel;
class ArchiveGridSource;
class QTimer;
class qxButtons_H;
struct AppState;

// The window that opened the archive window.
class ArchiveCaller {
public:
    virtual ~ArchiveCaller() = default;
    // The chosen row is in ArchiveBlob / ArchiveLen and DbData, DbCodice,
    // DbIdent (and DbVersione for tabParam). Called with -1.
    virtual void WaitReadDataBase(int16_t result) = 0;
    // The archive window has closed: the opener enables itself again.
    virtual void archiveWindowClosed() {}
};

class FormDBMSH : public QWidget {
    Q_OBJECT
public:
    // The open-file dialog of the database search; returns the chosen file's
    // path, empty when none was chosen.
    using FileChooser = std::function<QString(QWidget *parent)>;

    // Runs the load step: the mode (ChiamanteArchivio, IdentDuplicato), the
    // archive beside the program, the grid. `caller` may be null.
    FormDBMSH(AppState &st, ArchiveCaller *caller, QWidget *parent = nullptr, FileChooser chooser = {});
    ~FormDBMSH() override;

    // Click handlers.
    void cmdReadDB_Click();
    void cmdSavePar_Click();
    void cmdClear_Click();
    void cmdYesNo_Click(int index);
    void cmdSearchDB_Click();
    void Command1_Click();
    void Timer1_Timer();
    void msFlex_Click();
    void CheckCode();

    // The grid's data row `row` (1 .. rows) made current and clicked.
    void clickRow(int row);
    // Data rows in the grid (the heading row not counted).
    int dataRows() const;
    // Column `col` (2 Codice, 3 Ident, 4 Data, 5 Versione) of data row `row`.
    QString cell(int row, int col) const;
    int currentRow() const;  // 1 .. rows, 0 when none

    // Controls, by the names the code uses.
    qxButtons_H *cmdReadDB = nullptr;    // "Leggi"
    qxButtons_H *cmdSavePar = nullptr;   // "Salva"
    qxButtons_H *cmdClear = nullptr;     // "Cancella"
    qxButtons_H *cmdSearchDB = nullptr;  // "Data Base"
    qxButtons_H *Command1 = nullptr;     // "Chiudi"
    QLabel *lablNome = nullptr;
    QTableView *msFlex = nullptr;   // its rows: the model `grid_`, read from the archive
    QLabel *labelWarn = nullptr;
    QLabel *labelCodeRif = nullptr;
    QLabel *labelIdentSel = nullptr;
    QLineEdit *txtCodeConn = nullptr;
    QLineEdit *txtIdentConn = nullptr;
    QLineEdit *txtCode = nullptr;
    QLineEdit *txtIdent = nullptr;
    QLineEdit *txtRow = nullptr;  // hidden: grid row of the selection
    QLineEdit *txtID = nullptr;   // hidden: ID of the selected row
    QFrame *frameWARN = nullptr;
    QLabel *labelWarnClear = nullptr;
    std::array<qxButtons_H *, 2> cmdYesNo{};
    QTimer *Timer1 = nullptr;

    // Grid colours (24-bit, red in the low byte).
    static constexpr quint32 kCellBack = 15393742;
    static constexpr quint32 kCellText = 4194304;
    static constexpr quint32 kCurrentBack = 13473389;
    static constexpr quint32 kCurrentText = 65535;

signals:
    void unloaded();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildControls();
    void Form_Load();
    bool openAndBind();
    void finishLoad();
    void waitForHold();
    void retryHeld();
    ArchiveTable gridTable() const;
    ArchiveResult listOrDefer();
    bool listPendingRows();
    ArchiveResult listTable();
    void tellIndexBuild(bool building);
    void takeRowReadAgain();
    void tellListingPending();
    bool toldUnreadable();
    void nameTable();
    bool searchArchive(QString &why, bool tellFirst = true);
    void tellRefused(const QString &why);
    QWidget *dialogParent();
    void StoreRecord(int action);
    void BindTable();
    bool keepListingAfter(int action, const std::optional<ArchiveListedRow> &row, bool deleted);
    void LayoutGrid();
    void SortGrid();
    void SelectRow(int row);
    void SelectIdent(const QString &ident);
    void TypedCode(const QString &typed);
    void setCurrentRow(int row);
    void clearCurrentRow();
    void paintCurrent(bool highlight);
    void enableRowButtons();
    bool matchesArchiveName(const QString &file) const;
    QString chooseFile();
    void unload();
    std::optional<ArchiveListedRow> chosenRow() const;
    // The row chosen is no longer in the archive as it was listed: said with
    // `text`, nothing chosen, the grid listed again. `blank`: the row was
    // never read, so a list that fails too is told alone.
    void rowGone(const QString &text, bool blank = false);

    // The question panel's questions: a delete, an overwrite.
    enum class Question { None, Clear, Overwrite };
    void ask(Question q, const QString &text);

    AppState &st_;
    ArchiveCaller *caller_;
    FileChooser chooser_;

    Question question_ = Question::None;  // the question pending
    uint8_t answer_ = 255;      // 255 none, 1 yes, 0 no
    // Duplicate-Ident mode: the old board's row, deleted only together with
    // the save of the new one; closing before the save keeps it.
    std::optional<ArchiveListedRow> pendingDelete_;
    // Another program committed to the file since the listing (seen as a write began).
    bool writtenElsewhere_ = false;
    // The row chosen, as the grid listed it when it was chosen: the row
    // "Salva" and "Cancella" write, and only while it is still so.
    std::optional<ArchiveListedRow> chosen_;
    // A blank row met since the last listing that one brought about: a
    // second one is not listed again (a page that cannot be read stays blank).
    bool blankRelisted_ = false;
    bool relistQueued_ = false;
    bool gridToFirst_ = false;  // after a delete the grid goes to row 1
    int rememberedRow_ = 0;
    bool firstShow_ = true;
    QString refusal_;           // why the last file looked for was not taken
    bool typedTold_ = false;    // a code typed that no row holds is told
    QString beforeTyped_;       // the message it replaced
    // The archive held by another program at the opening: the window waits,
    // trying again every kHoldRetryTicks ticks of Timer1 (each try may wait
    // the store's short busy time).
    static constexpr int kHoldRetryTicks = 20;
    bool holdWait_ = false;
    bool holdSaved_ = false;   // the texts and buttons from before the wait kept
    bool chosenHeld_ = false;  // the file the search found is held: waited for, not looked for again
    void waitForChosen(const QString &text);
    int holdTicks_ = 0;
    QString textBeforeHold_;
    std::array<bool, 4> enabledBeforeHold_{};
    // An earlier archive (no indexes): listed at the first tick, once the
    // window is drawn, after its indexes are built where it can take them.
    bool listPending_ = false;
    QString beforeListing_;     // the message the word replaced meanwhile
    QString beforeBuild_;       // the message the index build's word replaced
    std::function<void(bool)> outerIndexNotice_;   // who told the build before this window opened
    // A row clicked while its page could not be read (1 ..): chosen once it is read.
    int unreadClicked_ = 0;
    bool binding_ = false;      // rows being rebuilt or sorted
    ArchiveGridModel *grid_ = nullptr;
    std::unique_ptr<ArchiveGridSource> listed_;   // the last list, until the grid takes it
    QPointer<QWidget> hostWindow_;
    bool unloaded_ = false;
};
