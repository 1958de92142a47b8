#pragma once
// The link's own steps of the parameter window's exchange: the handshake
// (ExchangeState 300, 301) and the relink of a PROGRAM on a link that had
// gone down. The read exchange steps them like any other state.

struct AppState;

namespace params {

// 300: sends the handshake (to code 0), or ends the link when no sends are left.
void HandshakeSendStep(AppState &st);
// 301: waits for the board's handshake reply and takes its identity; then the
// version read, or the programming run of a relink.
void HandshakeReplyStep(AppState &st);

}  // namespace params
