#include "editor/pages/PageFactory.h"

#include "editor/pages/ConnectionPage.h"
#include "editor/pages/EditorPage.h"
#include "editor/pages/PageDiagnostica.h"
#include "editor/pages/PageImpianti.h"
#include "editor/pages/PageIngressi.h"
#include "editor/pages/PageUscite.h"

EditorPage *MakeEditorPage(int tab, AppState &st, editor::EventGate &gate, QWidget *parent)
{
    switch (tab) {
    case 3: return new ConnectionPage(st, gate, parent);
    case 4: return new PageIngressi(st, gate, parent);
    case 5: return new PageUscite(st, gate, parent);
    case 6: return new PageImpianti(st, gate, parent);
    case 7: return new PageDiagnostica(st, gate, parent);
    default:
        return nullptr;
    }
}
