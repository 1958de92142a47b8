/*
 * Copies a decoded event view into a frame's labels, which are dereferenced directly and so must
 * exist before the call.
 */
#include "archive/ui/EventLabels.h"

#include "maintenance/ui/TargetPages.h"

namespace archive::ui {

namespace {

void put(QLabel *l, const EventText &t)
{
    l->setText(t.text);
    // A text without a colour leaves the label in whatever colour the previous event gave it.
    if (t.fore)
        maintenance::ui::SetFore(l, *t.fore);
}

}  // namespace

void ShowEventView(const EventLabels &l, const EventView &v)
{
    l.lablNEv->setText(v.lablNEv);
    l.lablDataEv->setText(v.lablDataEv);
    put(l.lablRESET, v.lablRESET);
    l.lablNTX->setText(v.lablNTX);
    for (int k = 0; k < 8; ++k)
        put(l.lblINPe[k], v.lblINPe[k]);
    for (int k = 0; k < 5; ++k)
        put(l.lblDiae[k], v.lblDiae[k]);
    for (int k = 0; k < 4; ++k) {
        put(l.lblSogliae[k], v.lblSogliae[k]);
        put(l.lblIMPe[k], v.lblIMPe[k]);
    }
    // With no backs in the view, the three boxes keep their present ones.
    if (v.labelConne)
        for (int k = 0; k < 3; ++k)
            maintenance::ui::SetBack(l.labelConn[k], (*v.labelConne)[k]);
}

}  // namespace archive::ui
