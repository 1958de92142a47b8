#pragma once
// Small helpers the page classes share: controls named as the code names
// them ("tbNumGsm(2)"), so tests and neighbouring pages find them by name.
#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>
#include <QWidget>

#include "link/Cp1252.h"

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

}  // namespace editor::pages
