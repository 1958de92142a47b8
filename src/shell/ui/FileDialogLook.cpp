#include "shell/ui/FileDialogLook.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QStyle>
#include <QTreeView>

namespace look {

namespace {

// The dialog's list columns that speak a language (QFileSystemModel's order).
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// What a folder, a drive and the rest are called. Qt's file model asks its
// translation for these under a name that the Italian translation shipped
// with Qt does not carry, so they stay English under every locale; the
// files' types come from the MIME database, which already speaks the
// program's locale.
QString typeOf(const QFileSystemModel *files, const QModelIndex &source, const QVariant &qtText)
{
    const QFileInfo info = files->fileInfo(source);
    if (info.isRoot())
        return QStringLiteral("Unità");
    if (info.isFile())
        return qtText.toString();
    if (info.isDir())
        return QStringLiteral("Cartella");
    if (info.isSymLink())
        return QStringLiteral("Collegamento");
    return QStringLiteral("Sconosciuto");
}

// Passes the dialog's file model through, with the dates, the sizes and the
// types in the program's Italian instead of the system's locale.
class ItalianColumns : public QIdentityProxyModel {
public:
    explicit ItalianColumns(QObject *parent) : QIdentityProxyModel(parent) {}

    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant qtText = QIdentityProxyModel::data(index, role);
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return qtText;
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case kSizeColumn:
            // A folder has no size to show.
            return files->isDir(source) ? qtText : QVariant(QLocale().formattedDataSize(files->size(source)));
        case kTypeColumn:
            return typeOf(files, source, qtText);
        case kDateColumn: {
            const QDateTime t = files->lastModified(source);
            return t.isValid() ? QVariant(QLocale().toString(t, QLocale::ShortFormat)) : qtText;
        }
        default:
            return qtText;
        }
    }
};

// What a column needs so that its text shows whole: the item's text margins
// (the style's focus frame on each side) and a little air.
int wholeWidth(const QWidget *view, const QFontMetrics &fm, const QString &text)
{
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return fm.horizontalAdvance(text) + 2 * margin + fm.averageCharWidth();
}

// Every heading of the list whole.
void widenHeadings(QFileDialog *dialog)
{
    for (QTreeView *view : dialog->findChildren<QTreeView *>()) {
        QHeaderView *header = view->header();
        QAbstractItemModel *model = view->model();
        if (!header || !model)
            continue;
        const QFontMetrics fm(header->font());
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
            const QString text = model->headerData(c, Qt::Horizontal).toString();
            // The heading's text, its margins and the sort arrow.
            const int need = fm.horizontalAdvance(text) + 2 * fm.averageCharWidth() + 16;
            if (header->sectionSize(c) < need)
                header->resizeSection(c, need);
        }
    }
}

// The type column as wide as its longest text in the folder shown ("Documento
// PDF", not "Do...DF"); the list fills in from a worker thread, so this runs
// again whenever rows come or change.
void widenTypes(QTreeView *view)
{
    QAbstractItemModel *model = view->model();
    QHeaderView *header = view->header();
    if (!model || !header || header->isSectionHidden(kTypeColumn))
        return;
    const QFontMetrics fm(view->font());
    const QModelIndex root = view->rootIndex();
    int need = 0;
    for (int r = 0, n = model->rowCount(root); r < n; ++r)
        need = qMax(need, wholeWidth(view, fm, model->index(r, kTypeColumn, root).data().toString()));
    if (header->sectionSize(kTypeColumn) < need)
        header->resizeSection(kTypeColumn, need);
}

void watchTypes(QFileDialog *dialog)
{
    for (QTreeView *view : dialog->findChildren<QTreeView *>()) {
        QAbstractItemModel *model = view->model();
        if (!model || view->property("gsmTypesWatched").toBool())
            continue;
        view->setProperty("gsmTypesWatched", true);
        // Once per burst of changes, from the event loop: the rows are in
        // place (and the root set) by the time it runs.
        auto again = [view] {
            if (view->property("gsmTypesPending").toBool())
                return;
            view->setProperty("gsmTypesPending", true);
            QMetaObject::invokeMethod(
                view,
                [view] {
                    view->setProperty("gsmTypesPending", false);
                    widenTypes(view);
                },
                Qt::QueuedConnection);
        };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, view, again);
        QObject::connect(model, &QAbstractItemModel::dataChanged, view, again);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, view, again);
        QObject::connect(model, &QAbstractItemModel::modelReset, view, again);
        widenTypes(view);
    }
}

class FileDialogWatch : public QObject {
public:
    explicit FileDialogWatch(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(o))
                ApplyFileDialogLook(dialog);
        return QObject::eventFilter(o, e);
    }
};

}  // namespace

void ApplyFileDialogLook(QFileDialog *dialog)
{
    // A desktop's own dialog has no list of Qt's to fix.
    if (!dialog || dialog->findChildren<QTreeView *>().isEmpty())
        return;
    if (!dynamic_cast<ItalianColumns *>(dialog->proxyModel()))
        dialog->setProxyModel(new ItalianColumns(dialog));
    widenHeadings(dialog);
    watchTypes(dialog);
}

void InstallFileDialogLook(QApplication &app)
{
    app.installEventFilter(new FileDialogWatch(&app));
}

}  // namespace look
