#include "shell/ui/FileDialogLook.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace look {

namespace {

// The dialog's list column of the modification time.
constexpr int kDateColumn = 3;

// Passes the dialog's file model through, with the dates in the default
// locale (the program's Italian) instead of the system's.
class LocalDates : public QIdentityProxyModel {
public:
    explicit LocalDates(QObject *parent) : QIdentityProxyModel(parent) {}

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == kDateColumn) {
            if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel())) {
                const QDateTime t = files->lastModified(mapToSource(index));
                if (t.isValid())
                    return QLocale().toString(t, QLocale::ShortFormat);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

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
    if (!dynamic_cast<LocalDates *>(dialog->proxyModel()))
        dialog->setProxyModel(new LocalDates(dialog));
    widenHeadings(dialog);
}

void InstallFileDialogLook(QApplication &app)
{
    app.installEventFilter(new FileDialogWatch(&app));
}

}  // namespace look
