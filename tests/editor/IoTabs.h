/*
 * Builds the editor pages of tabs 4 to 7 on one AppState and one shared EventGate, and fills all
 * four under a single gate scope, so a test can drive them without a window.
 */
#pragma once
// The pages of tabs 4-7 on one state, filled as AggiornaGsm fills them.
#include <memory>
#include <set>

#include "AppState.h"
#include "Marks.h"
#include "editor/pages/DiagnosticsPage.h"
#include "editor/pages/PageFactory.h"
#include "editor/pages/PlantsPage.h"
#include "editor/pages/InputsPage.h"
#include "controls/QxButton.h"
#include "editor/pages/OutputsPage.h"
#include "editor/rules/EventGate.h"

struct IoTabs {
    // Declared before the pages, so it exists when they are built with it and is destroyed after
    // them.
    editor::EventGate gate;
    std::unique_ptr<InputsPage> in;
    std::unique_ptr<OutputsPage> out;
    std::unique_ptr<PlantsPage> plants;
    std::unique_ptr<DiagnosticsPage> diag;

    // The casts are unchecked: each number must match the page type the factory returns for it.
    explicit IoTabs(AppState &st)
        : in(static_cast<InputsPage *>(MakeEditorPage(4, st, gate, nullptr))),
          out(static_cast<OutputsPage *>(MakeEditorPage(5, st, gate, nullptr))),
          plants(static_cast<PlantsPage *>(MakeEditorPage(6, st, gate, nullptr))),
          diag(static_cast<DiagnosticsPage *>(MakeEditorPage(7, st, gate, nullptr)))
    {
    }

    void fillAll()
    {
        editor::EventGate::Scope quiet(gate);
        in->fill();
        out->fill();
        plants->fill();
        diag->fill();
    }
};

