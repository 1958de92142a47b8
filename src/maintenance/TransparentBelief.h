#pragma once
// The tool believes the board transparent (it passes every character of the
// line to its GSM modem and answers no frame) exactly while the board can be.
//
// It begins on evidence that the board is: the "#" link, its modem answering
// "AT", a survey's end, the modem's echo of a frame sent to the board. Each
// counts the board's 10 minutes from then.
// It ends on evidence that the board cannot be any more: a frame of the
// board's own that passes its check (the board was reset), its 10 minutes
// run out, its acknowledged restart, a loss of the port, another port
// chosen; and on the person's word, a command refused once with the reset's
// words (only the person knows the board was reset): if it was not, the
// modem's echo of the repeat begins the belief again.
//
// The minutes are counted on the link's steady clock, so no change of the
// system's time stretches or shortens them. Header-only: every window's
// engine and the pump ask the same rule.
#include <QString>

#include "AppState.h"
#include "link/Port.h"

namespace maintenance::transparent {

inline constexpr qint64 kMinutesMs = 10 * 60 * 1000;

inline qint64 NowMs(const LinkState &lk)
{
    return lk.Steady ? lk.Steady() : SystemSteadyMs();
}

inline QString PortOf(const LinkState &lk)
{
    return lk.PortaSeriale ? lk.PortaSeriale->path() : QString();
}

// Evidence that the board passes the line to its modem now.
inline void Begin(AppState &st)
{
    MaintState &mt = st.maint;
    mt.BoardTransparent = true;
    mt.TransparentUntilMs = NowMs(st.link) + kMinutesMs;
    mt.TransparentPort = PortOf(st.link);
}

// Evidence that it cannot any more.
inline void End(AppState &st)
{
    MaintState &mt = st.maint;
    mt.BoardTransparent = false;
    mt.TransparentUntilMs = 0;
    mt.TransparentPort.clear();
}

// The belief: begun, within its 10 minutes, on the port it was found on.
inline bool Held(const AppState &st)
{
    const MaintState &mt = st.maint;
    return mt.BoardTransparent && NowMs(st.link) < mt.TransparentUntilMs && PortOf(st.link) == mt.TransparentPort;
}

// Begun once and ended by the clock or by another port, not yet noted.
inline bool RanOut(const AppState &st)
{
    return st.maint.BoardTransparent && !Held(st);
}

}  // namespace maintenance::transparent
