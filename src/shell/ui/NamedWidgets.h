#pragma once
// Controls named as the code names them ("tbNumGsm(2)", "cmdReadDB"), for
// every window: tests, neighbouring windows and the next developer find
// them by name.
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <initializer_list>
#include <utility>

#include "controls/QxButton.h"

namespace widgets {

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

// A command button as the function windows draw them (flat, caption centred).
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

inline void SetEnabled(std::initializer_list<QWidget *> ws, bool on)
{
    for (QWidget *w : ws)
        if (w)
            w->setEnabled(on);
}

}  // namespace widgets
