#include <gtest/gtest.h>

#include "RecordsTestUtil.h"
#include "params/ExchangeStates.h"
#include "params/WriteExchange.h"

// The programming step moves by one table entry per call, so that a run
// with nothing to send ends after as many steps as the board has entries.
TEST(WriteStep, UnmodifiedEntriesArePassedOverOnePerStep)
{
    AppState st;
    rt::Load(st, "3.05");
    st.par.NumParam = ComputeNumParam(st.par);
    for (auto &e : st.par.ParamTable) {
        e.Pending = false;
        e.Modified = false;
    }
    st.shell.RetryCount = 3;
    st.ex.ExchangeState = params::ExState::WriteRequest;
    // Entries 0..19 have no rule that sends them unmarked.
    for (int i = 1; i <= 20; ++i) {
        params::WriteParamID3(st);
        ASSERT_EQ(st.ex.ExchangeState, params::ExState::WriteRequestOf(i));
    }
    // The last entry passed over ends the run.
    st.ex.ExchangeState = params::ExState::WriteRequestOf(st.par.NumParam - 1);
    params::WriteParamID3(st);
    EXPECT_EQ(st.ex.ExchangeState, params::ExState::Idle);
    EXPECT_TRUE(st.ex.ProgDone);
}

TEST(WriteStep, BusyStepDoesNothing)
{
    AppState st;
    rt::Load(st);
    st.ex.ExchangeState = params::ExState::WriteRequest;
    st.shell.WriteBusy = true;
    params::WriteParamID3(st);
    EXPECT_EQ(st.ex.ExchangeState, params::ExState::WriteRequest);
}
