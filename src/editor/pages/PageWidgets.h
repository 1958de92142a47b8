#pragma once
// Small helpers the page classes share: the named controls of every window
// ("tbNumGsm(2)"), and the editor's own (parameter texts, the window's other
// controls, help texts).
#include <QByteArray>
#include <QString>
#include <QWidget>

#include "link/Cp1252.h"
#include "shell/ui/MsgBox.h"
#include "shell/ui/NamedWidgets.h"

namespace editor::pages {

using widgets::check;
using widgets::combo;
using widgets::CommandButton;
using widgets::entry;
using widgets::Indexed;
using widgets::label;
using widgets::Named;
using widgets::option;
using widgets::select;
using widgets::SetEnabled;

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

// A help text: OK only, closing by itself after the help delay.
inline void ShowHelp(QWidget *from, const QString &text)
{
    MsgBox::temporary(from->window(), text, QMessageBox::NoIcon, MsgBox::HelpDelayMs);
}

}  // namespace editor::pages
