#pragma once
// The values of ExchangeState, the word that says which step of the read or
// programming exchange runs next. The numbers are the exchange's own: notes,
// traces and tests name the states by them, so they never change.
//
//   99            idle (still stepped: put-off block read, unsolicited frames)
//   100 + i       request of table entry i            (read, 100..189)
//   190..192      the three block reads, 193 end of a complete read
//   request + 100 its reply                            (200..299)
//   300..313      handshake, acknowledgement, closing line, restart
//   400 + N       write request of table entry N       (programming)
//   500 + N       its acknowledgement
//
// A good reply moves to the request after the one it answered (reply - 99);
// a failed one goes back to its own request (reply - 100) for a resend.
#include <cstdint>

#include "params/ParamTable.h"

namespace params::ExState {

inline constexpr int16_t Idle = 99;

// Read: requests, their replies and the steps between them.
inline constexpr int16_t EntryRequest = 100;  // + table index
inline constexpr int16_t VersionRequest = EntryRequest + ParIdx::VERS;
inline constexpr int16_t BlockRequest1 = 190;     // entries 0..26
inline constexpr int16_t BlockRequestCald = 191;  // the four calendars
inline constexpr int16_t BlockRequestRest = 192;  // entries 28..last
inline constexpr int16_t ReadComplete = 193;
inline constexpr int16_t RequestLast = 192;       // last state that sends a request

inline constexpr int16_t ReplyOffset = 100;       // request -> the state awaiting its reply
inline constexpr int16_t EntryReply = EntryRequest + ReplyOffset;
inline constexpr int16_t VersionReply = VersionRequest + ReplyOffset;
inline constexpr int16_t BlockReply1 = BlockRequest1 + ReplyOffset;
inline constexpr int16_t BlockReplyCald = BlockRequestCald + ReplyOffset;
inline constexpr int16_t BlockReplyRest = BlockRequestRest + ReplyOffset;
inline constexpr int16_t ReplyLast = 299;

inline constexpr int16_t HandshakeSend = 300;
inline constexpr int16_t HandshakeReply = 301;
inline constexpr int16_t AfterAck = 302;           // waits out the board after an acknowledgement
inline constexpr int16_t ClosingLineFailed = 304;  // "ERRO P ..." after a failed run
inline constexpr int16_t ClosingLineOk = 305;      // "OVER ..." and the archive copy
inline constexpr int16_t ClosingPause = 306;
inline constexpr int16_t RestartSend = 312;
inline constexpr int16_t RestartReply = 313;
inline constexpr int16_t ReadLast = 321;           // end of the read engine's range

// Programming.
inline constexpr int16_t WriteRequest = 400;  // + table index
inline constexpr int16_t WriteAck = 500;      // + table index
inline constexpr int16_t WriteLast = 599;     // end of the programming engine's range
inline constexpr int16_t WriteRequestCald = WriteRequest + ParIdx::CALD;
inline constexpr int16_t WriteAckCald = WriteAck + ParIdx::CALD;

constexpr int16_t ReplyOf(int request) { return int16_t(request + ReplyOffset); }
constexpr int16_t ResendOf(int reply) { return int16_t(reply - ReplyOffset); }
constexpr int16_t NextAfter(int reply) { return int16_t(reply - ReplyOffset + 1); }
constexpr int16_t EntryRequestOf(int index) { return int16_t(EntryRequest + index); }
constexpr int16_t WriteRequestOf(int index) { return int16_t(WriteRequest + index); }
constexpr int16_t WriteAckOf(int index) { return int16_t(WriteAck + index); }

constexpr bool IsReadState(int s) { return s >= Idle && s <= ReadLast; }
constexpr bool IsWriteState(int s) { return s >= WriteRequest && s <= WriteLast; }
// A read, a programming run (with its closing line) or a restart is under way.
constexpr bool IsRunState(int s) { return IsWriteState(s) || (IsReadState(s) && s != Idle); }

}  // namespace params::ExState
