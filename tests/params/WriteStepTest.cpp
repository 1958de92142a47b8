#include <gtest/gtest.h>

#include "RecordsTestUtil.h"
#include "params/ExchangeStates.h"
#include "params/WriteExchange.h"

// An entry with nothing to send costs no step of its own: one step passes
// over every such entry up to the first that sends.
TEST(WriteStep, UnmodifiedEntriesArePassedOverInOneStep)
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
    // Entries 0..20 have no rule that sends them unmarked; the battery
    // threshold of the defaults is corrected for this board and sent.
    params::WriteParamID3(st);
    EXPECT_EQ(st.ex.ExchangeState, params::ExState::WriteAckOf(ParIdx::BTLO));
}

// A run with nothing to send ends at its first step, however long its
// table; the outcome follows the verdict the last reply left.
TEST(WriteStep, NothingToSendEndsTheRunAtTheFirstStep)
{
    for (const bool lastVerdict : {true, false}) {
        SCOPED_TRACE(lastVerdict ? "last verdict good" : "last verdict bad");
        AppState st;
        rt::Load(st, "3.05");
        // Entries 0..19 have no rule that sends them unmarked (every board's
        // table goes on to the clock, which every run writes).
        st.par.NumParam = 20;
        for (auto &e : st.par.ParamTable) {
            e.Pending = false;
            e.Modified = false;
        }
        st.shell.RetryCount = 3;
        st.ex.EsitoOk = lastVerdict;
        st.ex.KeepTimerOnda = true;
        st.ex.ExchangeState = params::ExState::WriteRequest;
        params::WriteParamID3(st);
        EXPECT_EQ(st.ex.ExchangeState, params::ExState::Idle);
        ASSERT_TRUE(st.ex.ProgDone);
        params::TimerOnda_Timer(st);
        EXPECT_EQ(st.shell.warning(), lastVerdict ? QStringLiteral("PROGRAMMAZIONE ESEGUITA!")
                                                  : QStringLiteral("PROGRAMMAZIONE FALLITA! CONTROLLARE LA CONNESSIONE!"));
        EXPECT_EQ(st.ex.ExchangeState,
                  lastVerdict ? params::ExState::ClosingLineOk : params::ExState::ClosingLineFailed);
    }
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
