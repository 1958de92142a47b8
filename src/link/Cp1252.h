#pragma once
// Byte texts (one byte per character) and display text meet only here: the
// board and the archive keep bytes, the windows and the settings keep text.
#include <QByteArray>
#include <QString>

namespace Cp1252 {

// Every byte becomes the character it stands for in Windows-1252; the five
// bytes that code page leaves undefined keep their own code.
QString toText(const QByteArray &bytes);

// Back to bytes; a character the code page cannot hold becomes '?', and
// `lossless` (when given) tells whether that happened.
QByteArray fromText(const QString &text, bool *lossless = nullptr);

}  // namespace Cp1252
