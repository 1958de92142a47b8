/*
 * Creates the page for a tab number and then attaches the entry-field helpers, so the page classes
 * need not do it themselves. The helpers come second because the controls they work on exist only
 * once the page's constructor has run.
 */
#include "editor/pages/PageFactory.h"

#include "editor/pages/ConnectionPage.h"
#include "editor/pages/EditorPage.h"
#include "editor/pages/EntryBinder.h"
#include "editor/pages/EntryWidths.h"
#include "editor/pages/DiagnosticsPage.h"
#include "editor/pages/GeneralPage.h"
#include "editor/pages/GsmPage.h"
#include "editor/pages/InputsPage.h"
#include "editor/pages/OutputsPage.h"
#include "editor/pages/PlantsPage.h"

namespace {

// The case numbers decide which class serves a tab; any other number gives null, which the caller
// has to test.
EditorPage *MakePage(int tab, AppState &st, editor::EventGate &gate, QWidget *parent)
{
    switch (tab) {
    case 1: return new GeneralPage(st, gate, parent);
    case 2: return new GsmPage(st, gate, parent);
    case 3: return new ConnectionPage(st, gate, parent);
    case 4: return new InputsPage(st, gate, parent);
    case 5: return new OutputsPage(st, gate, parent);
    case 6: return new PlantsPage(st, gate, parent);
    case 7: return new DiagnosticsPage(st, gate, parent);
    default:
        return nullptr;
    }
}

}  // namespace

EditorPage *MakeEditorPage(int tab, AppState &st, editor::EventGate &gate, QWidget *parent)
{
    EditorPage *page = MakePage(tab, st, gate, parent);
    // The entry fields of the page get their filters, widths and checks,
    // and the room their longest values need.
    if (page) {
        new EntryBinder(st, gate, page);
        new EntryWidths(page);
    }
    return page;
}
