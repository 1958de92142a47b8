#include "editor/pages/PageFactory.h"

#include "editor/pages/EditorPage.h"
#include "editor/pages/GeneralPage.h"
#include "editor/pages/GsmPage.h"

EditorPage *MakeEditorPage(int tab, AppState &st, editor::EventGate &gate, QWidget *parent)
{
    switch (tab) {
    case 1: return new GeneralPage(st, gate, parent);
    case 2: return new GsmPage(st, gate, parent);
    default:
        return nullptr;
    }
}
