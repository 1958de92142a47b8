#pragma once
// The entry fields of a page as wide as the longest value they may hold, in
// the widest characters they may hold: every character shows, nothing
// scrolls out of sight (a host name cut at its start reads as another host).
// The width follows the field's font and the program's look.
#include <QObject>

class EditorPage;
class QLineEdit;

class EntryWidths : public QObject {
    Q_OBJECT
public:
    // Every entry field of the page that a rule names.
    explicit EntryWidths(EditorPage *page);

    // The width in pixels that text of textWidth pixels needs in field, with
    // the cursor after it, so that the field never scrolls it.
    static int WidthFor(const QLineEdit *field, int textWidth);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fit(QLineEdit *field) const;
};
