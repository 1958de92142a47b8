#pragma once
// The server and LAN address fields: how a text is read as a dotted address,
// the verdict shown beside each server field, and where each field is stored.
#include <QByteArray>
#include <array>

#include "params/ParamState.h"

namespace editor {

// formProgGPRS.CheckIfIP: 4095 when any character is not a digit, else the
// decimal value (0 for an empty text). Long digit strings saturate at 32767,
// so they never read as 4095 or as a part below 256.
int CheckIfIP(const QByteArray &text);

// The four parts of a dotted address: 7..15 characters, exactly three dots.
// False for any other text.
bool SplitDotted(const QByteArray &text, std::array<QByteArray, 4> &parts);

// formProgGPRS.CheckIpLan: a dotted address of four numbers below 256.
// An empty part is refused ("10..1.1" is no address).
bool CheckIpLan(const QByteArray &text);

// What a server address field holds.
enum class ServerVerdict { Empty, Ip, InvalidIp, HostName };

// A valid dotted IP; an invalid one (a dotted text of digits that is not an
// address, or with a number of 256 or more); a host name; or nothing.
ServerVerdict ClassifyServer(const QByteArray &text);

// The verdict label: its text and whether it is painted red.
const char *VerdictText(ServerVerdict v);
inline bool VerdictIsError(ServerVerdict v) { return v == ServerVerdict::InvalidIp; }
// "Risolvi DNS in IP" is ticked for a host name only.
inline bool VerdictWantsDns(ServerVerdict v) { return v == ServerVerdict::HostName; }

// formProgGPRS.CheckQuery's result: false when either server address of
// ParamSet is an invalid IP address.
bool ServersAcceptable(const ParGPRS &p);

// The texts of the address boxes, as the page holds them: tbDNS(0..4)
// (servers 1, 2, SMTP, e-mail 1, 2), tbIPFw(0..3) (firewall address and mask
// of each server), tbLAN(0..3) (IP, mask, gateway, DNS).
struct AddressBoxes {
    std::array<QByteArray, 5> tbDNS{};
    std::array<QByteArray, 4> tbIPFw{};
    std::array<QByteArray, 4> tbLAN{};
};

// Every address ParamSet holds, in the boxes' order, whatever the interfaces.
AddressBoxes SetAddresses(const ParGPRS &p);

// The boxes as ParamSet fills them (the LAN and mail boxes only while the
// Ethernet interface is in use).
AddressBoxes BoxesFromParamSet(const ParGPRS &p);

// formProgGPRS.SalvaIndirizzoServer(i): for the servers (0, 1) the firewall
// address follows a filled server address and an empty mask becomes
// "255.255.255.255" (the boxes change too), then both are stored; 2..4 store
// the SMTP server and the e-mail recipients. Marks each field that differs.
void SalvaIndirizzoServer(ParamState &par, AddressBoxes &boxes, int i);

// formProgGPRS.SalvaIndirizzoLan(i): tbLAN(i) into TCPH, TCPM, TCPG, TCPD.
void SalvaIndirizzoLan(ParamState &par, const AddressBoxes &boxes, int i);

// PROGRAM's LAN check: every non-empty LAN box is an address.
bool LanBoxesAcceptable(const AddressBoxes &boxes);

// PROGRAM's address save (SalvaIndirizzoServer 0..4, SalvaIndirizzoLan
// 0..3) on the addresses of ParamSet: every edit of a box has reached the
// set when its field was left, so what a box shows (empty while Ethernet is
// off) never overwrites an address. Returns the firewall boxes as stored.
AddressBoxes SalvaIndirizzi(ParamState &par);

// The validation of tbDNS(index): false (the stored text comes back) for
// more than 40 characters; else stored into GPip, MLip or MLto and marked.
bool StoreDnsBox(ParamState &par, int index, const QByteArray &text);
// The stored text a refused tbDNS(index) gets back.
QByteArray StoredDnsText(const ParGPRS &p, int index);

}  // namespace editor
