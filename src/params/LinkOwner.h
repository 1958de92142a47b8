#pragma once
#include "AppState.h"
#include "link/Port.h"

// The link to the board has one owner: this state. Every window asks here
// whether it may send on the link, and every end that takes the link down
// (the port's device lost, a link that failed, a request the board did not
// answer) says so here, so that the next exchange from any window links first.
namespace params {

// The board answered a handshake on the open port and nothing since has said
// the link is gone.
inline bool LinkKnownUp(const AppState &st)
{
    return st.shell.LinkUp && st.link.PortaSeriale && st.link.PortaSeriale->isOpen();
}

// The link is gone: the next exchange begins with a handshake.
inline void LinkGone(AppState &st)
{
    st.shell.LinkUp = false;
    st.link.HandshakePending = true;
}

// The link was made on this line and is gone since (LinkGone): not merely
// never made. Whatever asks the board anything links again first.
inline bool LinkKnownGone(const AppState &st)
{
    return !LinkKnownUp(st) && st.link.HandshakePending;
}

}  // namespace params
