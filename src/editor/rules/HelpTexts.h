#pragma once
// The four help texts of the parameter window, each shown in a box that
// closes by itself after MsgBox::HelpDelayMs.
#include <QString>

namespace editor {

// btnInfo, beside the retry wait of the GPRS options.
QString RetryWaitHelpText();
// cmdHpCon, beside the connection-mode options.
QString ConnectionModeHelpText();
// Check1, "?" beside the APN.
QString SimApnHelpText();
// Check2, "Nota per collegamento con Orba Maxi".
QString PeripheralCodeHelpText();

// The box a double click on tbAPN shows: the operators' usual names.
QString ApnHelpText();

}  // namespace editor
