#pragma once
// A digits-only entry field of a window: the number key filter on every key,
// the check on Enter and when the focus leaves the field; a refused value
// takes the focus back. A box or another window taking the focus for a
// moment does not check it.
#include <functional>

class QEvent;
class QLineEdit;

// Called from the window's event filter for the field's events; true when
// the event is used up.
bool NumericFieldEvent(QLineEdit *field, QEvent *e, const std::function<bool()> &validate);
