#include "editor/pages/PageFactory.h"

#include "editor/pages/EditorPage.h"

EditorPage *MakeEditorPage(int tab, AppState &st, editor::EventGate &gate, QWidget *parent)
{
    (void)st;
    (void)gate;
    (void)parent;
    switch (tab) {
    default:
        return nullptr;
    }
}
