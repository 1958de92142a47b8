#pragma once
// Qt's own file dialog (the one the program gets where the desktop offers
// none) dates its list by the system's locale and sizes its columns before
// the Italian headings are in. This puts its dates in the program's locale
// and widens every heading to its whole text, for every file dialog the
// program opens.
class QApplication;
class QFileDialog;

namespace look {

// Watches the application for file dialogs being shown.
void InstallFileDialogLook(QApplication &app);

// What the watch does to one dialog (also for a dialog the caller shows).
void ApplyFileDialogLook(QFileDialog *dialog);

}  // namespace look
