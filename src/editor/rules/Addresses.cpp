/*
 * Decides whether a text is a dotted address, a wrong one or a host name, and moves address texts
 * between ParGPRS and the boxes of the page. The checks build on each other: CheckIfIP reads one
 * number, SplitDotted cuts out four parts, CheckIpLan requires four bytes, and ClassifyServer
 * tells a mistyped address from a name. StoreDnsBox puts one edited text into ParamSet, while
 * SalvaIndirizzi rebuilds the boxes from ParamSet, completes the firewall fields and marks what
 * differs from ParamSetRead.
 */
#include "editor/rules/Addresses.h"

#include "editor/rules/Marking.h"

#include <QList>

namespace editor {

namespace {

// Has to stay at 256 or more, so that a caller testing for a value below 256 refuses a text that
// is no number.
constexpr int kNotNumeric = 4095;

// True for an empty text as well, because the loop finds nothing to refuse; callers that need a
// number test for emptiness themselves.
bool AllDigits(const QByteArray &text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool IsByte(const QByteArray &part)
{
    // The emptiness test is needed because CheckIfIP reads an empty part as 0, which would pass as
    // a byte.
    return !part.isEmpty() && AllDigits(part) && CheckIfIP(part) < 256;
}

}  // namespace

int CheckIfIP(const QByteArray &text)
{
    if (!AllDigits(text))
        return kNotNumeric;
    int v = 0;
    for (char c : text) {
        v = v * 10 + (c - '0');
        // Leaving the loop here keeps v from overflowing on long input: the largest value reached
        // is 32767 x 10 + 9 = 327679.
        if (v > 32767)
            return 32767;
    }
    return v;
}

bool SplitDotted(const QByteArray &text, std::array<QByteArray, 4> &parts)
{
    if (text.size() < 7 || text.size() > 15 || text.count('.') != 3)
        return false;
    const QList<QByteArray> p = text.split('.');
    for (int i = 0; i < 4; ++i)
        parts[size_t(i)] = p[i];
    return true;
}

bool CheckIpLan(const QByteArray &text)
{
    std::array<QByteArray, 4> parts;
    if (!SplitDotted(text, parts))
        return false;
    for (const auto &part : parts)
        if (!IsByte(part))
            return false;
    return true;
}

ServerVerdict ClassifyServer(const QByteArray &text)
{
    if (text.isEmpty())
        return ServerVerdict::Empty;
    std::array<QByteArray, 4> parts;
    // A text without exactly three dots counts as a name even when it is all digits, so
    // "192.168.1" gives HostName.
    if (!SplitDotted(text, parts))
        return ServerVerdict::HostName;
    if (CheckIpLan(text))
        return ServerVerdict::Ip;
    // Digits and dots only, or a number too big for a byte: the user meant
    // an IP address and got it wrong; a name never looks like that.
    bool digitsOnly = true;
    for (const auto &part : parts) {
        if (!AllDigits(part))
            digitsOnly = false;
        else if (!part.isEmpty() && CheckIfIP(part) >= 256)
            return ServerVerdict::InvalidIp;
    }
    return digitsOnly ? ServerVerdict::InvalidIp : ServerVerdict::HostName;
}

const char *VerdictText(ServerVerdict v)
{
    switch (v) {
    case ServerVerdict::Ip:
        return "Indirizzo IP";
    case ServerVerdict::InvalidIp:
        return "Indirizzo IP non valido";
    case ServerVerdict::HostName:
        return "Nome Host alfanumerico";
    case ServerVerdict::Empty:
        break;
    }
    return "";
}

bool ServersAcceptable(const ParGPRS &p)
{
    // Empty fields and host names pass; one InvalidIp among the servers is enough to refuse.
    bool ok = true;
    for (const auto &server : p.GPip)
        if (ClassifyServer(server) == ServerVerdict::InvalidIp)
            ok = false;
    return ok;
}

AddressBoxes SetAddresses(const ParGPRS &p)
{
    AddressBoxes b;
    b.tbDNS = {p.GPip[0], p.GPip[1], p.MLip, p.MLto[0], p.MLto[1]};
    // Address and mask alternate, so server k has its address at 2k and its mask at 2k + 1;
    // SalvaIndirizzoServer relies on this order.
    b.tbIPFw = {p.GPfw[0], p.GPfm[0], p.GPfw[1], p.GPfm[1]};
    b.tbLAN = {p.TCPH, p.TCPM, p.TCPG, p.TCPD};
    return b;
}

AddressBoxes BoxesFromParamSet(const ParGPRS &p)
{
    AddressBoxes b = SetAddresses(p);
    // Blanks the copy for display only; ParamSet keeps its LAN and mail addresses.
    if (!p.WRKmLan) {
        for (size_t i = 2; i < 5; ++i)
            b.tbDNS[i].clear();
        b.tbLAN = {};
    }
    return b;
}

void SalvaIndirizzoServer(ParamState &par, AddressBoxes &boxes, int i)
{
    auto &ps = par.ParamSet;
    const auto &rd = par.ParamSetRead;
    if (i == 0 || i == 1) {
        const size_t k = size_t(i);
        // References into boxes, so the values filled in below also reach the caller's boxes.
        QByteArray &fw = boxes.tbIPFw[2 * k];
        QByteArray &fm = boxes.tbIPFw[2 * k + 1];
        // With an empty server box nothing is derived, and the firewall address and mask are
        // stored as they stand.
        if (!boxes.tbDNS[k].isEmpty()) {
            if (fw != boxes.tbDNS[k])
                fw = boxes.tbDNS[k];
            if (fm.isEmpty())
                fm = QByteArrayLiteral("255.255.255.255");
        }
        ps.GPfw[k] = fw;
        MarkIfChanged(par, ParIdx::GPfw, ps.GPfw[k] != rd.GPfw[k]);
        ps.GPfm[k] = fm;
        MarkIfChanged(par, ParIdx::GPfm, ps.GPfm[k] != rd.GPfm[k]);
    } else if (i == 2) {
        StoreAndMark(par, ParIdx::MLip, &ParGPRS::MLip, boxes.tbDNS[2]);
    } else if (i == 3 || i == 4) {
        // Boxes 3 and 4 are the recipients MLto[0] and MLto[1].
        const size_t k = size_t(i - 3);
        ps.MLto[k] = boxes.tbDNS[size_t(i)];
        MarkIfChanged(par, ParIdx::MLto, ps.MLto[k] != rd.MLto[k]);
    }
}

void SalvaIndirizzoLan(ParamState &par, const AddressBoxes &boxes, int i)
{
    switch (i) {
    case 0:
        StoreAndMark(par, ParIdx::TCPH, &ParGPRS::TCPH, boxes.tbLAN[0]);
        break;
    case 1:
        StoreAndMark(par, ParIdx::TCPM, &ParGPRS::TCPM, boxes.tbLAN[1]);
        break;
    case 2:
        StoreAndMark(par, ParIdx::TCPG, &ParGPRS::TCPG, boxes.tbLAN[2]);
        break;
    default:
        StoreAndMark(par, ParIdx::TCPD, &ParGPRS::TCPD, boxes.tbLAN[3]);
        break;
    }
}

bool LanBoxesAcceptable(const AddressBoxes &boxes)
{
    for (const auto &t : boxes.tbLAN)
        if (!t.isEmpty() && !CheckIpLan(t))
            return false;
    return true;
}

AddressBoxes SalvaIndirizzi(ParamState &par)
{
    // Starts from SetAddresses rather than BoxesFromParamSet, whose blanked boxes would erase the
    // LAN and mail addresses while Ethernet is off.
    AddressBoxes b = SetAddresses(par.ParamSet);
    for (int i = 0; i < 5; ++i)
        SalvaIndirizzoServer(par, b, i);
    for (int i = 0; i < 4; ++i)
        SalvaIndirizzoLan(par, b, i);
    return b;
}

QByteArray StoredDnsText(const ParGPRS &p, int index)
{
    if (index == 0 || index == 1)
        return p.GPip[size_t(index)];
    if (index == 2)
        return p.MLip;
    if (index == 3 || index == 4)
        return p.MLto[size_t(index - 3)];
    return {};
}

bool StoreDnsBox(ParamState &par, int index, const QByteArray &text)
{
    // The length is checked before anything is written, so a refused text leaves both ParamSet and
    // the marks as they were.
    if (index < 0 || index > 4 || text.size() > 40)
        return false;
    auto &ps = par.ParamSet;
    const auto &rd = par.ParamSetRead;
    if (index <= 1) {
        ps.GPip[size_t(index)] = text;
        MarkIfChanged(par, ParIdx::GPip, ps.GPip[size_t(index)] != rd.GPip[size_t(index)]);
    } else if (index == 2) {
        StoreAndMark(par, ParIdx::MLip, &ParGPRS::MLip, text);
    } else {
        ps.MLto[size_t(index - 3)] = text;
        MarkIfChanged(par, ParIdx::MLto, ps.MLto[size_t(index - 3)] != rd.MLto[size_t(index - 3)]);
    }
    return true;
}

}  // namespace editor
