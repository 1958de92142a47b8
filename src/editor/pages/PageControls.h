#pragma once
// Small builders for the controls of the editor pages: each control gets
// the name the code uses as its object name, so tests and the next
// developer find it by that name.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>

namespace editorpages {

inline QString indexed(const char *name, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

inline QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

inline QLineEdit *entry(const QString &name, QWidget *parent, int width = 70)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setFixedWidth(width);
    return e;
}

inline QComboBox *combo(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

inline QCheckBox *check(const QString &name, const QString &text, QWidget *parent)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

inline QRadioButton *option(const QString &name, const QString &text, QWidget *parent)
{
    auto *o = new QRadioButton(text, parent);
    o->setObjectName(name);
    return o;
}

// A list entry from code; -1 shows no selection.
inline void select(QComboBox *c, int entry)
{
    c->setCurrentIndex(entry >= 0 && entry < c->count() ? entry : -1);
}

}  // namespace editorpages
