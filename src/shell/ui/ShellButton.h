#pragma once
// The command button of the shell's windows (main window, COM port window):
// the windows' style with the caption centred, a light-green face shading
// from its top and a yellow face under the mouse.
#include <QString>

#include "controls/QxButton.h"

inline qxButtons_H *ShellButton(const QString &caption, QWidget *parent)
{
    auto *b = new qxButtons_H(caption, parent);
    b->setMode(0);
    b->setButtonStyle(2);
    b->setCaptionAlign(2);
    b->setGradientColor(0xF2F6F2);
    b->setBackColor(12701121);
    b->setHoverBackColor(8454143);
    b->setGradientMode(4);
    return b;
}
