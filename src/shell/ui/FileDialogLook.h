#pragma once
// Qt's own file dialog (the one the program gets where the desktop offers
// none) dates and sizes its list by the system's locale, calls a folder
// "Folder" whatever the language, and sizes its columns before the Italian
// texts are in. This puts its dates, sizes and types in the program's
// Italian and widens every heading and the type column to their whole
// texts, for every file dialog the program opens.
class QApplication;
class QFileDialog;

namespace look {

// Watches the application for file dialogs being shown.
void InstallFileDialogLook(QApplication &app);

// What the watch does to one dialog (also for a dialog the caller shows).
void ApplyFileDialogLook(QFileDialog *dialog);

}  // namespace look
