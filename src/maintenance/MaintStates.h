#pragma once
// The values of the maintenance engine's StatoTarget and the firmware
// upload's PassoUpLoad that the pump tests. The numbers are the engines' own
// names for their steps and never change.
//
//   1000..1081  status reads, event memory, output switching
//   1100..1101  link handshake;  1184..1185 firmware version
//   1120..1181  plant states, clock, total control
//   1198..1201  answers to the board's own frames
//   1208..1211  restart, general status
//   1215..1236  modem test in transparent mode
//   1500        idle: listening for the board's own frames
//
// A request state N waits for its reply in N + 1 (ReplyOf); a reply that
// does not arrive sends the request again from N (reply - 1).
#include <cstdint>

namespace maintenance::TargetState {

inline constexpr int16_t None = 0;            // no request and not listening
inline constexpr int16_t RequestFirst = 1000; // a request under way: 1000..1237

// Inputs and supply (command 0), a chain of five reads.
inline constexpr int16_t ReadINst = 1000;
inline constexpr int16_t ReplyINst = 1001;
inline constexpr int16_t ReadBTst = 1002;
inline constexpr int16_t ReplyBTst = 1003;
inline constexpr int16_t ReadACst = 1004;
inline constexpr int16_t ReplyACst = 1005;
inline constexpr int16_t ReadSNst = 1006;
inline constexpr int16_t ReplySNst = 1007;
inline constexpr int16_t ReadTPst = 1008;
inline constexpr int16_t ReplyTPst = 1009;
// Connection diagnostics (command 15).
inline constexpr int16_t ReadALst = 1010;
inline constexpr int16_t ReplyALst = 1011;
// Analog levels and thresholds (command 1).
inline constexpr int16_t ReadANlv = 1020;
inline constexpr int16_t ReplyANlv = 1021;
inline constexpr int16_t ReadANst = 1022;
inline constexpr int16_t ReplyANst = 1023;
// Outputs (command 2, and the read-back after switching).
inline constexpr int16_t ReadOTst = 1040;
inline constexpr int16_t ReplyOTst = 1041;
// Event memory, two blocks of 100 events (command 3).
inline constexpr int16_t ReadEVNT = 1060;
inline constexpr int16_t ReplyEVNT = 1061;
// Output switching (command 4).
inline constexpr int16_t WriteOTst = 1080;
inline constexpr int16_t AckOTst = 1081;
// Link (command 5).
inline constexpr int16_t HandshakeSend = 1100;
inline constexpr int16_t HandshakeReply = 1101;
// Plant states (command 6).
inline constexpr int16_t ReadSYst = 1120;
inline constexpr int16_t ReplySYst = 1121;
// Clock (command 7): write from the PC clock, then read back.
inline constexpr int16_t WriteTIME = 1140;
inline constexpr int16_t AckTIME = 1141;
inline constexpr int16_t ReadTIME = 1142;
inline constexpr int16_t ReplyTIME = 1143;
// Total control: write (command 8), read (command 9).
inline constexpr int16_t WriteTOTc = 1160;
inline constexpr int16_t AckTOTc = 1161;
inline constexpr int16_t ReadTOTc = 1180;
inline constexpr int16_t ReplyTOTc = 1181;
// Firmware version (after a link, or for the upload window).
inline constexpr int16_t ReadVERS = 1184;
inline constexpr int16_t ReplyVERS = 1185;
// Answers to the board's own frames.
inline constexpr int16_t FinalHandshake = 1198;  // after a device handshake
inline constexpr int16_t SendAck = 1200;         // after a status message
inline constexpr int16_t AckSent = 1201;
// Restart (command 22) and general status (command 11).
inline constexpr int16_t BootSend = 1208;
inline constexpr int16_t BootAck = 1209;
inline constexpr int16_t ReadPlus = 1210;
inline constexpr int16_t ReplyPlus = 1211;
// Modem test in transparent mode.
inline constexpr int16_t SurveyStart = 1215;
inline constexpr int16_t SurveyStarted = 1216;
inline constexpr int16_t SurveyRunning = 1217;
inline constexpr int16_t SurveyEnded = 1218;
inline constexpr int16_t SmsNumber = 1224;
inline constexpr int16_t SmsText = 1225;
inline constexpr int16_t SmsResult = 1226;
inline constexpr int16_t ModemCheckSurvey = 1227;  // command 13
inline constexpr int16_t ModemReplySurvey = 1228;
inline constexpr int16_t ModemCheckTest = 1230;    // command 14
inline constexpr int16_t ModemReplyTest = 1231;
inline constexpr int16_t ModemCommandReply = 1233;
inline constexpr int16_t CsqPoll = 1235;      // field-strength request "AT+CSQ"
inline constexpr int16_t CsqReply = 1236;

inline constexpr int16_t RequestLast = 1237;
inline constexpr int16_t Listening = 1500;    // idle, listening for spontaneous messages

constexpr bool IsRequest(int s) { return s >= RequestFirst && s <= RequestLast; }
constexpr int16_t ReplyOf(int request) { return int16_t(request + 1); }
constexpr int16_t ResendOf(int reply) { return int16_t(reply - 1); }

}  // namespace maintenance::TargetState

namespace maintenance::UpLoadStep {

inline constexpr int16_t Idle = 0;
inline constexpr int16_t First = 1;
inline constexpr int16_t Connect = 1;       // send U while the connect window is open
inline constexpr int16_t ConnectReply = 2;  // wait for the reply to U
inline constexpr int16_t SendBlock = 3;     // send W for the block at UpLoadOffset
inline constexpr int16_t BlockReply = 4;    // wait for the reply to W
inline constexpr int16_t SendEnd = 5;       // send X
inline constexpr int16_t EndReply = 6;      // wait for the reply to X
inline constexpr int16_t Last = 10;  // the pump calls the upload step while 1..10 (7..10 do nothing)

constexpr bool IsRunning(int s) { return s >= First && s <= Last; }

}  // namespace maintenance::UpLoadStep
