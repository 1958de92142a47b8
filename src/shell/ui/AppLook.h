#pragma once
// What the program sets up once at start, before its first window: the font
// the windows were laid out with, Qt's own dialogs in Italian and Italian
// dates whatever the system's locale. The test main calls it too, so window
// tests measure what a person sees.
#include <QString>

class QApplication;

namespace look {

// Loads Tahoma when the machine has it (Debian's fonts-wine) and makes it the
// application font; a narrow sans stands in where it is missing. Returns the
// family in use.
QString InstallFont(QApplication &app);

// Qt's Italian translation (qtbase_it) and the Italian locale for dates,
// numbers and the standard dialogs. False when the translation is missing.
bool InstallItalian(QApplication &app);

// The compact look every window is laid out in (CompactStyle).
void InstallStyle(QApplication &app);

// All of the above.
void Install(QApplication &app);

}  // namespace look
