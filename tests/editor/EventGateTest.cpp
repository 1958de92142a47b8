#include <gtest/gtest.h>

#include "editor/rules/EventGate.h"

// A fill inside a fill must not reopen the handlers when the inner one ends.
TEST(EventGate, NestedFillsKeepHandlersSilentUntilTheOutermostEnds)
{
    editor::EventGate g;
    EXPECT_FALSE(g.NoEventi());
    {
        editor::EventGate::Scope outer(g);
        {
            editor::EventGate::Scope inner(g);
            EXPECT_TRUE(g.NoEventi());
        }
        EXPECT_TRUE(g.NoEventi());
    }
    EXPECT_FALSE(g.NoEventi());
}

#include "editor/rules/Marking.h"
#include "params/ParamTable.h"

// A stored value marks its entry only when it differs from what was read, and
// changing it back never clears the mark.
TEST(StoreAndMark, MarksOnlyADifferenceAndNeverClears)
{
    ParamState par;
    par.ParamSetRead.PeriphCode = 4711;
    par.ParamSet.PeriphCode = 4711;
    EXPECT_FALSE(editor::StoreAndMark(par, ParIdx::PCD3, &ParGPRS::PeriphCode, uint32_t(4711)));
    EXPECT_FALSE(par.ParamTable[ParIdx::PCD3].Modified);
    EXPECT_TRUE(editor::StoreAndMark(par, ParIdx::PCD3, &ParGPRS::PeriphCode, uint32_t(4712)));
    EXPECT_EQ(par.ParamSet.PeriphCode, 4712u);
    EXPECT_TRUE(editor::StoreAndMark(par, ParIdx::PCD3, &ParGPRS::PeriphCode, uint32_t(4711)));
    EXPECT_TRUE(par.ParamTable[ParIdx::PCD3].Modified);
    EXPECT_FALSE(editor::MarkIfChanged(par, -1, true));
}
