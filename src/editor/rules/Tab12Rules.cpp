/*
 * Holds the display texts, list entries and store steps for protocol, channel, operator, network,
 * mail, periodic call and ASTO values. Functions such as ChannelItem, ReteOption and CallItem turn
 * stored values into list entries or options, and SalvaCanale, StoreRete and StoreCall take the
 * user's choice back into ParamSet. Each pair must keep the same mapping, or a page would show
 * something other than what was stored.
 */
#include "editor/rules/Tab12Rules.h"

#include "editor/rules/Marking.h"

namespace editor {

namespace {
const QString CRLF = QStringLiteral("\r\n");

QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
}  // namespace

// The third byte counts years from 2000: it is padded to three digits behind a fixed 2, so {5, 3,
// 13} gives 05/03/2013.
QString DataText(const std::array<uint8_t, 3> &d)
{
    return two(d[0]) + QLatin1Char('/') + two(d[1]) + QLatin1Char('/') + QLatin1Char('2')
           + QStringLiteral("%1").arg(int(d[2]), 3, 10, QLatin1Char('0'));
}

QString ProtocolCaption(uint8_t protocollo)
{
    return protocollo == 1 ? QStringLiteral("Norv ORBA-ID2 (solo GSM)") : QStringLiteral("Norv - ID3");
}

QString GestoreName(int entry)
{
    static const char *const names[kGestoreCount] = {"---Access Point Name---", "Vodafone", "Wind", "Tim"};
    return entry >= 0 && entry < kGestoreCount ? QString::fromLatin1(names[entry]) : QString();
}

QByteArray GestorePreset(int entry)
{
    // The first operator's "internet" is fixed; the other two are the
    // operators' usual names (the APN help box lists the same).
    switch (entry) {
    case 1: return QByteArrayLiteral("internet");
    case 2: return QByteArrayLiteral("internet.wind");
    case 3: return QByteArrayLiteral("ibox.tim.it");
    default: return {};
    }
}

// The comparison is exact, including case. Entry 0 is the list's heading, so it stands for an
// empty APN or one that matches no preset.
int GestoreEntryForApn(const QByteArray &apn)
{
    for (int e = 1; e < kGestoreCount; ++e)
        if (apn == GestorePreset(e))
            return e;
    return 0;
}

bool StoreGestore(ParamState &par, int entry)
{
    // Entry 0 is turned away here, so picking the heading leaves the stored APN untouched.
    if (entry < 1 || entry >= kGestoreCount)
        return false;
    const QByteArray apn = GestorePreset(entry);
    // StoreAndMark writes only GPap, so the length has to be set beside it: 8 for "internet".
    par.ParamSet.GPapLen = uint8_t(apn.size());
    StoreAndMark(par, ParIdx::GPap, &ParGPRS::GPap, apn);
    return true;
}

int ChannelItem(const ParGPRS &ps)
{
    return ps.Protocollo == 1 ? int(ps.PeriphAddr) + 1 : 0;
}

// Returns the entry the list must show afterwards. Under protocol 1 entries 1..8 are stored as
// addresses 0..7, the reverse of ChannelItem. Any other entry, such as 9, sets refused, stores
// address 0 and returns 1; that address is still marked if it differs from the read one.
int SalvaCanale(ParamState &par, int index, bool &refused)
{
    refused = false;
    int shown = index;
    auto &ps = par.ParamSet;
    if (ps.Protocollo == 0) {
        if (index >= 0 && index <= 32)
            ps.PeriphAddr = uint8_t(index);
    } else if (ps.Protocollo == 1) {
        if (index >= 1 && index <= 8) {
            ps.PeriphAddr = uint8_t(index - 1);
        } else {
            refused = true;
            ps.PeriphAddr = 0;
            shown = 1;
        }
    }
    MarkIfChanged(par, ParIdx::CHAN, ps.PeriphAddr != par.ParamSetRead.PeriphAddr);
    return shown;
}

QString ChannelRefusalText()
{
    return QStringLiteral("Con protocollo Id2 l'indice di canale") + CRLF + QStringLiteral("può essere compreso solo tra 1 e 8");
}

bool PortInRange(const QByteArray &text)
{
    bool ok = true;
    // Empty text becomes 0 and then fails the range test. Surrounding blanks are dropped, so " 80
    // " passes, while "80a" clears ok.
    const long v = text.isEmpty() ? 0 : text.trimmed().toLong(&ok);
    return ok && v >= 1 && v <= 65535;
}

int ReteOption(const ParGPRS &ps)
{
    return ps.WRKmLan && (ps.FWnt[2] & 192) == 64 ? 1 : 0;
}

uint8_t ReteFWnt(uint8_t fwnt2, int option)
{
    // Only the top two bits carry the option; the lower six are kept. 0xC5 with option 1 becomes
    // 0x05, then 0x45, which has the 64 pattern ReteOption looks for.
    uint8_t v = uint8_t(fwnt2 & 0x3F);
    if (option == 1)
        v |= 0x40;
    return v;
}

void StoreRete(ParamState &par, int option)
{
    par.ParamSet.FWnt[2] = ReteFWnt(par.ParamSet.FWnt[2], option);
    // Marked without a comparison, so choosing the option already set still marks the entry.
    par.ParamTable[ParIdx::FWnt].Modified = true;
}

void StoreMail(ParamState &par, int option)
{
    if (option < 0 || option > 2)
        return;
    StoreAndMark(par, ParIdx::MLmd, &ParGPRS::MLmd, uint8_t(option));
}

QString LanFrameCaption(bool wrkmLan, bool ethernetBoxEnabled)
{
    if (wrkmLan)
        return QStringLiteral("Protocollo TCP/IP per connessione alla LAN  locale");
    return ethernetBoxEnabled ? QStringLiteral("Parametri LAN. ATTENZIONE: IL MODEM ETHERNET NON E' ABILITATO!")
                              : QStringLiteral("Parametri LAN. ATTENZIONE: MODEM ETHERNET NON DISPONIBILE!");
}

int CallItem(int32_t lfto)
{
    // A period no entry stands for selects none: it stays as read.
    return lfto >= 0 && lfto <= 192 ? int(lfto) : -1;
}

bool StoreCall(ParamState &par, int index)
{
    if (index < 0 || index > 192)
        return false;
    StoreAndMark(par, ParIdx::LFTO, &ParGPRS::LFTO, int32_t(index));
    const auto &f = par.ParamSet.TELFFonia;
    // The period is stored either way; true only tells the caller that a nonzero period was chosen
    // while none of the four voice flags is set.
    return index > 0 && !f[0] && !f[1] && !f[2] && !f[3];
}

QString CallWarningText()
{
    return QStringLiteral("Le chiamate periodiche di sopravvivenza in fonia") + CRLF
           + QStringLiteral("saranno effettuate solo se esiste almeno un numero") + CRLF
           + QStringLiteral("di telefono con l'attributo di fonia abilitato");
}

void CorrectAsto(ParamState &par)
{
    auto &ps = par.ParamSet;
    // The division drops the remainder: DPdl 259 counts as 25, so an ASTO of 25 is raised to 27. A
    // single step of 2 is added.
    if (ps.DPdl / 10 >= int32_t(ps.ASTO)) {
        ps.ASTO = uint8_t(ps.ASTO + 2);
        par.ParamTable[ParIdx::ASTO].Modified = true;
    }
    // Runs after the raise so that it also catches its result: 45 raised to 47 falls back to 25.
    if (ps.ASTO < 20 || ps.ASTO > 45) {
        ps.ASTO = 25;
        par.ParamTable[ParIdx::ASTO].Modified = true;
    }
}

}  // namespace editor
