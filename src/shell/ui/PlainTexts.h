#pragma once
// Labels show their text as it is: a file path, a board's or a modem's reply
// or a stored value may hold "<" or "&", which Qt's automatic rich-text
// detection would take as markup and swallow. No label of the program uses
// markup.
class QWidget;

// Every label inside `root` (and root itself, when it is one) shows plain text.
void ShowPlainTexts(QWidget *root);
