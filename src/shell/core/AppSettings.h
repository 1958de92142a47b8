#pragma once
#include <QString>

// The per-user settings store: organisation and application are the program's
// title, section "Properties", values as text.
namespace AppSettings {

// The main window's caption; its trimmed form names the settings store.
QString programTitle();

// A missing key reads as the empty text.
QString read(const QString &key);
void write(const QString &key, const QString &value);
void remove(const QString &key);

} // namespace AppSettings
