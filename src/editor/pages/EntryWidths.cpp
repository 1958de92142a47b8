#include "editor/pages/EntryWidths.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

#include "editor/pages/EditorPage.h"
#include "editor/rules/FieldRules.h"

using editor::EntryFilter;

namespace {

// The widest characters a server, mail or APN value may be made of: a host
// name may come in capitals, so the field is sized on the widest capital
// and digit, and any such value of its length shows whole.
const char kWidestText[] = "WM0123456789";

// The characters a field may hold: its rule's width, or what its record
// carries where that is more and the field shows it (a phone number of up
// to 24 digits).
int HeldLength(const editor::EntryRule &r)
{
    if (qstrcmp(r.name, "tbNumGsm") == 0)
        return qMax(r.width, 24);
    return r.width;
}

double WidestOf(const QFontMetricsF &fm, const QString &chars)
{
    double w = 0;
    for (QChar c : chars)
        w = qMax(w, fm.horizontalAdvance(c));
    return w;
}

// Pixels that n characters of the field's kind take in its font.
int TextWidth(const QLineEdit *field, EntryFilter filter, int n)
{
    const QFontMetricsF fm(field->font());
    double perChar = 0;
    if (field->echoMode() == QLineEdit::Password || field->echoMode() == QLineEdit::PasswordEchoOnEdit) {
        QStyleOptionFrame opt;
        opt.initFrom(field);
        perChar = fm.horizontalAdvance(QChar(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &opt, field)));
    } else {
        switch (filter) {
        case EntryFilter::Number:
        case EntryFilter::Digits:
            perChar = WidestOf(fm, QStringLiteral("0123456789"));
            break;
        case EntryFilter::Hex:
            perChar = WidestOf(fm, QStringLiteral("0123456789ABCDEF"));
            break;
        case EntryFilter::Apn:
        case EntryFilter::MailText:
            perChar = WidestOf(fm, QString::fromLatin1(kWidestText));
            break;
        }
    }
    return int(std::ceil(perChar * n));
}

// QLineEdit's own margin either side of its text.
constexpr int kLineEditMargin = 2;

}  // namespace

EntryWidths::EntryWidths(EditorPage *page) : QObject(page)
{
    setObjectName(QStringLiteral("EntryWidths"));
    for (QLineEdit *f : page->findChildren<QLineEdit *>()) {
        int index = 0;
        const editor::EntryRule *r = editor::FindEntryRule(f->objectName(), index);
        if (!r || r->width <= 0)
            continue;
        fit(f);
        f->installEventFilter(this);
    }
}

int EntryWidths::WidthFor(const QLineEdit *field, int textWidth)
{
    // The room the style leaves for text in a field of some width; the
    // difference is what a field adds to its text whatever its width.
    QStyleOptionFrame opt;
    opt.initFrom(field);
    opt.rect = QRect(0, 0, 400, qMax(field->height(), 20));
    opt.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, field) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &opt, field);
    const QMargins tm = field->textMargins();
    const int room = contents.width() - tm.left() - tm.right() - 2 * kLineEditMargin;
    // The cursor after the last character, and what glyphs reach past their advance.
    const QFontMetrics fm(field->font());
    const int bearings = qMax(0, -fm.minLeftBearing()) + qMax(0, -fm.minRightBearing());
    return textWidth + 1 + bearings + (opt.rect.width() - room);
}

void EntryWidths::fit(QLineEdit *field) const
{
    int index = 0;
    const editor::EntryRule *r = editor::FindEntryRule(field->objectName(), index);
    if (!r)
        return;
    // As wide as its own values need, no wider: a layout column shared with
    // a wider box does not stretch it.
    field->setFixedWidth(WidthFor(field, TextWidth(field, r->filter, HeldLength(*r))));
}

bool EntryWidths::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        if (auto *f = qobject_cast<QLineEdit *>(o))
            fit(f);
    return QObject::eventFilter(o, e);
}
