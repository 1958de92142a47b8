/*
 * Switches the labels present at the call to plain text; later ones need another call.
 */
#include "shell/ui/PlainTexts.h"

#include <QLabel>

void ShowPlainTexts(QWidget *root)
{
    if (!root)
        return;
    // findChildren below leaves out root itself.
    if (auto *l = qobject_cast<QLabel *>(root))
        l->setTextFormat(Qt::PlainText);
    for (QLabel *l : root->findChildren<QLabel *>())
        l->setTextFormat(Qt::PlainText);
}
