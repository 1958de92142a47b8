#pragma once
// Codecs of table entries 55..77: server firewall, name resolution and listen
// ports, LAN addresses, e-mail, working mode, diagnostics, and the three
// records written to LAN boards only (INOP, SPsw, CMRo: no decoder).
// CodecsLan() (Codecs.h) returns their dispatch entries in table order.
#include <array>
#include <cstdint>
#include <QByteArray>

struct AppState;

// Decoders (formProgGPRS.Read<code>); ofs is the data position in RxBuf.
// TCPH .. ALsm decode whatever go says; the others return false when go is
// false. They write ParamSet only and never read outside the record.
namespace params {
bool ReadGPfw(AppState &st, bool go, int ofs);
bool ReadGPfm(AppState &st, bool go, int ofs);
bool ReadGPdn(AppState &st, bool go, int ofs);
bool ReadLSpr(AppState &st, bool go, int ofs);
bool ReadGPpr(AppState &st, bool go, int ofs);
bool ReadGPcn(AppState &st, bool go, int ofs);
bool ReadIPlf(AppState &st, bool go, int ofs);
bool ReadTCPH(AppState &st, bool go, int ofs);
bool ReadTCPD(AppState &st, bool go, int ofs);
bool ReadTCPG(AppState &st, bool go, int ofs);
bool ReadTCPM(AppState &st, bool go, int ofs);
bool ReadMLip(AppState &st, bool go, int ofs);
bool ReadMLto(AppState &st, bool go, int ofs);
bool ReadMLfr(AppState &st, bool go, int ofs);
bool ReadMLmd(AppState &st, bool go, int ofs);
bool ReadMLus(AppState &st, bool go, int ofs);
bool ReadMLpw(AppState &st, bool go, int ofs);
bool ReadWRKm(AppState &st, bool go, int ofs);
bool ReadALsm(AppState &st, bool go, int ofs);
bool ReadTCbt(AppState &st, bool go, int ofs);
}  // namespace params

namespace params::CodecsLanDetail {

// The eight data bytes of SPsw: "00000000" with a password of 1..8
// characters right-aligned; any other password leaves the eight "0".
std::array<uint8_t, 8> PasswordField(const QByteArray &password);

// The default sender address for a peripheral code: local part, the code in
// decimal, domain suffix.
QByteArray DefaultSender(uint32_t periphCode);

// Characters kept per firewall address or mask on a read: as many as the
// editor lets the user enter, so a programmed value reads back intact.
inline constexpr int kFirewallTextChars = 40;

}  // namespace CodecsLanDetail
