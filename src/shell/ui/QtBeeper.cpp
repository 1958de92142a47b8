/*
 * Passes the beep to QApplication's static function, keeping no state.
 */
#include "shell/ui/QtBeeper.h"

#include <QApplication>

void QtBeeper::beep()
{
    QApplication::beep();
}
