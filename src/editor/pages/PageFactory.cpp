#include "editor/pages/PageFactory.h"

#include "editor/pages/ConnectionPage.h"
#include "editor/pages/EditorPage.h"

EditorPage *MakeEditorPage(int tab, AppState &st, editor::EventGate &gate, QWidget *parent)
{
    (void)st;
    (void)gate;
    (void)parent;
    switch (tab) {
    case 3: return new ConnectionPage(st, gate, parent);
    default:
        return nullptr;
    }
}
