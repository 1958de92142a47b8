#pragma once
// Small helpers the page classes share: controls named as the code names
// them ("tbNumGsm(2)"), so tests, neighbouring pages and the next developer
// find them by name.
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "controls/QxButton.h"
#include "link/Cp1252.h"
#include "shell/ui/MsgBox.h"

namespace editor::pages {

template <typename T, typename... A>
T *Named(QWidget *parent, const QString &name, A &&...args)
{
    auto *w = new T(std::forward<A>(args)..., parent);
    w->setObjectName(name);
    return w;
}

inline QString Indexed(const char *name, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

inline QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    return Named<QLabel>(parent, name, text);
}

inline QLineEdit *entry(const QString &name, QWidget *parent, int width = 70)
{
    auto *e = Named<QLineEdit>(parent, name);
    e->setFixedWidth(width);
    return e;
}

inline QComboBox *combo(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *c = Named<QComboBox>(parent, name);
    c->addItems(items);
    return c;
}

inline QCheckBox *check(const QString &name, const QString &text, QWidget *parent)
{
    return Named<QCheckBox>(parent, name, text);
}

inline QRadioButton *option(const QString &name, const QString &text, QWidget *parent)
{
    return Named<QRadioButton>(parent, name, text);
}

// A command button as the editor draws them (flat, caption centred).
inline qxButtons_H *CommandButton(const QString &caption, QWidget *parent, const QString &name = {})
{
    auto *b = new qxButtons_H(caption, parent);
    if (!name.isEmpty())
        b->setObjectName(name);
    b->setMode(0);
    b->setButtonStyle(2);
    b->setCaptionAlign(2);
    return b;
}

// A list entry from code; -1 shows no selection.
inline void select(QComboBox *c, int entry)
{
    c->setCurrentIndex(entry >= 0 && entry < c->count() ? entry : -1);
}

// Parameter texts are bytes; the controls show them as Windows-1252.
inline QString Text(const QByteArray &b) { return Cp1252::toText(b); }

// A control of the window outside this page (another tab, the hidden
// containers of the window), or null.
template <typename T>
T *WindowControl(const QWidget *page, const QString &name)
{
    QWidget *w = page->window();
    return w ? w->findChild<T *>(name) : nullptr;
}

inline void SetEnabled(std::initializer_list<QWidget *> ws, bool on)
{
    for (QWidget *w : ws)
        if (w)
            w->setEnabled(on);
}

// A help text: OK only, closing by itself after the help delay.
inline void ShowHelp(QWidget *from, const QString &text)
{
    MsgBox::temporary(from->window(), text, QMessageBox::NoIcon, MsgBox::HelpDelayMs);
}

}  // namespace editor::pages
