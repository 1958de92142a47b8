#pragma once
// The pages of tabs 4-7 on one state, filled as AggiornaGsm fills them.
#include <memory>
#include <set>

#include "AppState.h"
#include "editor/pages/PageDiagnostica.h"
#include "editor/pages/PageFactory.h"
#include "editor/pages/PageImpianti.h"
#include "editor/pages/PageIngressi.h"
#include "controls/QxButton.h"
#include "editor/pages/PageUscite.h"
#include "editor/rules/EventGate.h"

struct IoTabs {
    editor::EventGate gate;
    std::unique_ptr<PageIngressi> in;
    std::unique_ptr<PageUscite> out;
    std::unique_ptr<PageImpianti> plants;
    std::unique_ptr<PageDiagnostica> diag;

    explicit IoTabs(AppState &st)
        : in(static_cast<PageIngressi *>(MakeEditorPage(4, st, gate, nullptr))),
          out(static_cast<PageUscite *>(MakeEditorPage(5, st, gate, nullptr))),
          plants(static_cast<PageImpianti *>(MakeEditorPage(6, st, gate, nullptr))),
          diag(static_cast<PageDiagnostica *>(MakeEditorPage(7, st, gate, nullptr)))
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

inline std::set<int> Marked(const ParamState &par)
{
    std::set<int> m;
    for (int i = 0; i < ParIdx::Count; ++i)
        if (par.ParamTable[size_t(i)].Modified)
            m.insert(i);
    return m;
}
