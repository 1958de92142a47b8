/*
 * Turns stored connection parameters into what the connection tab shows, and the tab's choices
 * back into stored values. The storing functions change ParamSet, the working copy, and use
 * ParamSetRead, the copy read from the board, to decide on marks or to recover a value given up.
 * Element 1 of DTTO and CNTO has two forms, plain seconds or hours offset by 32768, so code that
 * reads it tests the form first.
 */
#include "editor/rules/Connection.h"

#include <algorithm>

#include "editor/rules/Marking.h"

namespace editor {

// The position of each entry is its meaning: PingItemForMinutes and MinutesForPingItem compute
// with these indexes, so a change to the list must be made in all three.
QStringList ComboPingItems()
{
    QStringList items{QStringLiteral(" Non previsto")};
    for (int i = 1; i <= 6; ++i)
        items << QStringLiteral(" Ogni %1 minuti").arg(10 * i);
    for (int h = 2; h <= 24; ++h)
        items << QStringLiteral(" Ogni %1 ore").arg(h);
    for (int h : {48, 72, 96})
        items << QStringLiteral(" Ogni %1 ore").arg(h);
    return items;
}

// From item 1 on, the index equals the number of hours.
QStringList ComboIPItems()
{
    QStringList items{QStringLiteral(" Non previsto"), QStringLiteral(" Ogni 60 minuti")};
    for (int h = 2; h <= 250; ++h)
        items << QStringLiteral(" Ogni %1 ore").arg(h);
    return items;
}

int PingItemForMinutes(int p)
{
    if (p == 0)
        return 0;
    // Periods in the gaps between the ranges, such as 90 or 1500 minutes, fall through to -1.
    if (p >= 10 && p <= 60)
        return p / 10;
    // Two hours is item 7 and 24 hours item 29: (1440 - 120) / 60 + 7.
    if (p >= 120 && p <= 1440)
        return (p - 120) / 60 + 7;
    if (p >= 2880 && p <= 5760)
        return (p - 2880) / 1440 + 30;
    return -1;
}

int MinutesForPingItem(int i)
{
    if (i == 0)
        return 0;
    if (i >= 1 && i <= 6)
        return 10 * i;
    if (i >= 7 && i <= 29)
        return 60 * (i - 5);
    if (i >= 30 && i <= 32)
        return 1440 * (i - 28);
    return -1;
}

size_t PingElement(const ParGPRS &p)
{
    return p.Protocollo == 1 && p.AbilitaFw310 ? 2 : 0;
}

bool StorePingChoice(ParamState &par, int item)
{
    const int minutes = MinutesForPingItem(item);
    // Leaves before any store, so a missing selection neither alters nor marks SYNT.
    if (minutes < 0)
        return false;
    auto &ps = par.ParamSet;
    ps.SYNT[PingElement(ps)] = minutes;
    if (!ps.AbilitaFw310)
        ps.SYNT[1] = ps.SYNT[2] = ps.SYNT[3] = minutes;
    MarkIfChanged(par, ParIdx::SYNT, ps.SYNT != par.ParamSetRead.SYNT);
    return true;
}

int TrafficKBytesPerMonth(const ParGPRS &p)
{
    const int period = p.AbilitaFw310 ? p.SYNT[1] : p.SYNT[0];
    if (period <= 0)
        return 0;
    // Both divisions truncate: a 10-minute period gives 52560 a year and 4380 a month, and one
    // above 43800 minutes gives 0.
    return 525600 / period / 12;
}

QString TrafficText(int kbytes)
{
    return QString::number(kbytes) + QStringLiteral(" KBytes/Mese");
}

int AlwaysConnectHours(int32_t dtto1)
{
    if (!IsAlwaysConnect(dtto1))
        return 0;
    return (dtto1 - 32768) * 10 / 3600;
}

int ConnectionModeOption(const ParGPRS &p, bool fw428)
{
    if (p.Protocollo == 1)
        return 1;
    // GPls is tested before the time, so it wins even when DTTO[1] holds hours.
    if (p.GPls)
        return 0;
    if (fw428 && IsAlwaysConnect(p.DTTO[1]))
        return 2;
    return 1;
}

int HoursFromSeconds(int32_t seconds)
{
    // Adding 3599 rounds up: 7201 s becomes 3 hours. Zero and negative input end at the lower
    // bound, 1.
    return std::clamp((std::max(seconds, 0) + 3599) / 3600, 1, 72);
}

void StoreConnectionMode(ParamState &par, int option)
{
    auto &ps = par.ParamSet;
    const auto &rd = par.ParamSetRead;
    ps.GPls = option == 0;
    MarkIfChanged(par, ParIdx::GPls, true);
    const bool always = option == 2;
    if (always) {
        // Both elements hold the hours, as txtORE stores them.
        if (!IsAlwaysConnect(ps.DTTO[1]) || !IsAlwaysConnect(ps.CNTO[1])) {
            // Reached when either element is still in seconds; DTTO[1] decides the hours for both.
            // For example, 180 s gives 1 hour, stored as 33128. The max covers 32768 to 33127,
            // which are in hours form but divide to 0 hours.
            const int hours = IsAlwaysConnect(ps.DTTO[1]) ? AlwaysConnectHours(ps.DTTO[1]) : HoursFromSeconds(ps.DTTO[1]);
            ps.DTTO[1] = ps.CNTO[1] = int32_t(std::max(hours, 1) * 360 + 32768);
        }
    } else {
        // Hours of a permanent connection are no time for a connection that
        // ends: the times go back to seconds.
        const int32_t hi = par.AbilitaFw428 ? 32767 : 65000;
        // Only a value in hours form is replaced, so seconds already entered survive a change
        // between options 0 and 1.
        if (IsAlwaysConnect(ps.DTTO[1]))
            ps.DTTO[1] = SecondsAfterAlwaysConnect(rd.DTTO[1], 180, hi, kUsualGprsMaxSeconds);
        if (IsAlwaysConnect(ps.CNTO[1]))
            ps.CNTO[1] = SecondsAfterAlwaysConnect(rd.CNTO[1], kMinGprsIdleSeconds, hi, kUsualGprsIdleSeconds);
    }
    MarkIfChanged(par, ParIdx::DTTO, ps.DTTO != rd.DTTO);
    MarkIfChanged(par, ParIdx::CNTO, ps.CNTO != rd.CNTO);
}

int32_t SecondsAfterAlwaysConnect(int32_t read, int32_t lo, int32_t hi, int32_t usual)
{
    return read >= lo && read <= hi ? read : usual;
}

bool ConnectionModeNeedsConfirmation(int option)
{
    return option == 0 || option == 2;
}

QString ConnectionModeQuestion()
{
    return QStringLiteral("Questa modalità può avere costi di gestione\r\n"
                          "significativi, variabili da gestore a gestore\r\n"
                          "in base al tipo di contratto stipulato.\r\n\r\n"
                          "Confermi la scelta di questa modalità?");
}

namespace {

// The value in use, else the one read, else the usual one; the set takes it.
int32_t InUseOrRead(int32_t &value, int32_t read, int32_t usual)
{
    // Zero counts as "not in use". StoreLanAlwaysOn zeroes the times of the side it switches off,
    // so switching back brings up the value read from the board, not an edit made before the
    // switch.
    if (value == 0)
        value = read != 0 ? read : usual;
    return value;
}

}  // namespace

LanFields StoreLanAlwaysOn(ParamState &par, bool on)
{
    auto &ps = par.ParamSet;
    const auto &rd = par.ParamSetRead;
    const QString dash = QStringLiteral("-");
    LanFields f;
    MarkIfChanged(par, ParIdx::DTTO, true);
    MarkIfChanged(par, ParIdx::CNTO, true);
    if (on) {
        f.tbCoda0 = f.tbMAXCONN0 = dash;
        f.tbPingLan = QString::number(InUseOrRead(ps.TCbt, rd.TCbt, 30));
        ps.CNTO[0] = 0;
        ps.DTTO[0] = 0;
    } else {
        MarkIfChanged(par, ParIdx::TCbt, true);
        f.tbCoda0 = QString::number(InUseOrRead(ps.CNTO[0], rd.CNTO[0], 25));
        f.tbMAXCONN0 = QString::number(InUseOrRead(ps.DTTO[0], rd.DTTO[0], 180));
        f.tbPingLan = dash;
        ps.TCbt = 0;
    }
    return f;
}

void CorrectCntoMinimum(ParamState &par)
{
    // A time in hours form is at least 32768 and so passes untouched.
    if (par.ParamSet.CNTO[1] < kMinGprsIdleSeconds) {
        par.ParamSet.CNTO[1] = kMinGprsIdleSeconds;
        MarkIfChanged(par, ParIdx::CNTO, true);
    }
}

void CorrectGprsWait(ParamState &par)
{
    auto &ps = par.ParamSet;
    // DPdl is in tenths of a second, ASTO in whole seconds.
    const int seconds = ps.DPdl / 10;
    if (seconds < 20 || seconds > 40) {
        ps.DPdl = 220;
        MarkIfChanged(par, ParIdx::DPdl, true);
    }
    // Must follow the correction above, since it compares with the corrected wait: DPdl 450
    // becomes 220, and an ASTO of 21 then becomes 23.
    if (ps.DPdl / 10 >= ps.ASTO) {
        ps.ASTO = uint8_t(ps.ASTO + 2);
        MarkIfChanged(par, ParIdx::ASTO, true);
    }
}

void MarkCntoPair(ParamState &par, bool fw428)
{
    const auto &c = par.ParamSet.CNTO;
    MarkIfChanged(par, ParIdx::CNTO, fw428 || c[0] != c[1]);
}

void KeepOneCnto(ParamState &par)
{
    auto &c = par.ParamSet.CNTO;
    // Compared before the assignment below, which makes the elements equal and would hide the
    // difference.
    const bool changed = c[0] != c[1] || c[2] != c[1];
    c[0] = c[2] = c[1];
    MarkIfChanged(par, ParIdx::CNTO, changed);
}

void KeepOneDtto(ParamState &par)
{
    auto &d = par.ParamSet.DTTO;
    // Taken as a copy, because the fill overwrites the element it comes from.
    const int32_t shown = d[par.ParamSet.AbilitaFw310 ? 1 : 0];
    const bool changed = d[0] != shown || d[1] != shown || d[2] != shown;
    d.fill(shown);
    MarkIfChanged(par, ParIdx::DTTO, changed);
}

}  // namespace editor
