/*
 * Pins two defaults of a new AppState.
 */
#include <gtest/gtest.h>
#include "AppState.h"

TEST(AppStateTest, StartsWithTheHandshakeLetterAt)
{
    AppState st;
    EXPECT_EQ(st.link.HandshakeLetter, '@');
    EXPECT_EQ(st.shell.TitoloMsg, QStringLiteral(" Attenzione"));
}
