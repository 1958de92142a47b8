#pragma once
// The value rules of the connection tab: the keep-alive list, the monthly
// traffic estimate, the GPRS connection mode, the LAN always-on option and
// the corrections its filler makes.
#include <QString>
#include <QStringList>

#include "params/ParamState.h"

namespace editor {

// The fixed list of comboPing: " Non previsto", every 10..60 minutes, every
// 2..24 hours, every 48, 72, 96 hours.
QStringList ComboPingItems();
// The fixed list of comboIP: " Non previsto", " Ogni 60 minuti", every 2..250 hours.
QStringList ComboIPItems();

// The comboPing item of a keep-alive period in minutes (divisions truncate:
// 15 minutes shows "every 10"); -1 when no item stands for it.
int PingItemForMinutes(int minutes);
// The minutes comboPing item i stands for; -1 for no selection.
int MinutesForPingItem(int item);

// The SYNT element comboPing shows and sets: element 0 (the one period of
// a board before 3.10); an ID2 board with 3.10 firmware keeps its GSM
// data-call period (element 2), which the encoder also sends for the
// carriers it does not use.
size_t PingElement(const ParGPRS &p);
// comboPing chosen: its element (all four when one value travels); SYNT
// marked when any element differs from the read copy. False for no
// selection (nothing changes).
bool StorePingChoice(ParamState &par, int item);

// formProgGPRS.CalcolaTraffico: KBytes a month of the GPRS keep-alive
// (one a period, from the minutes of a 365-day year), 0 without a period.
int TrafficKBytesPerMonth(const ParGPRS &p);
QString TrafficText(int kbytes);

// The hours of an always-connect time (DTTO[1] = hours x 360 + 32768);
// 0 when DTTO[1] holds seconds.
int AlwaysConnectHours(int32_t dtto1);
inline bool IsAlwaysConnect(int32_t dtto1) { return dtto1 >= 32768; }

// opbLISTEN: 0 in and out (listening), 1 traditional, 2 always connect.
// The option that shows the stored mode.
int ConnectionModeOption(const ParGPRS &p, bool fw428);
// The option chosen and confirmed: GPls stored, GPls marked; the GPRS
// times (DTTO[1], CNTO[1]) take the form of the mode (hours for always
// connect, seconds otherwise) so that the choice is in the working set at
// once; DTTO and CNTO marked when that changes them.
void StoreConnectionMode(ParamState &par, int option);
// The hours an always-connect time starts with when it was a time in
// seconds: the seconds rounded up to whole hours, within 1..72.
int HoursFromSeconds(int32_t seconds);
// The seconds a GPRS time takes when the hours of always connect are given
// up: the seconds read from the board, when it held seconds its field
// accepts, else the usual time.
inline constexpr int32_t kUsualGprsMaxSeconds = 180;
inline constexpr int32_t kUsualGprsIdleSeconds = 30;
int32_t SecondsAfterAlwaysConnect(int32_t read, int32_t lo, int32_t hi, int32_t usual);
// Options 0 and 2 cost money on most contracts: they are confirmed first.
bool ConnectionModeNeedsConfirmation(int option);
QString ConnectionModeQuestion();

// opbLAN: LAN connection always on (Si) or not (No). DTTO and CNTO are
// marked on every choice, TCbt too when the option is No. The texts the
// LAN fields show.
struct LanFields {
    QString tbCoda0;
    QString tbMAXCONN0;
    QString tbPingLan;
};
LanFields StoreLanAlwaysOn(ParamState &par, bool on);

// Filler corrections of the connection tab; each marks what it corrects.
// A GPRS data-less connection time below 25 s becomes 25 s (tbCoda(1)
// accepts from there).
inline constexpr int32_t kMinGprsIdleSeconds = 25;
void CorrectCntoMinimum(ParamState &par);
// A GPRS wait outside 20..40 s becomes 22 s; an answer time-out not above
// the GPRS wait grows by 2 s.
void CorrectGprsWait(ParamState &par);
// The GPRS data-less time: firmware 4.28 sends it alone and always; older
// firmware keeps one value for LAN and GPRS, marked when they differ.
void MarkCntoPair(ParamState &par, bool fw428);
// A board that keeps one data-less time (ID2, or before 3.10) sends element
// 0 alone, while the tab shows the GPRS element in all three places: elements
// 0 and 2 take element 1, CNTO marked when that changes either.
void KeepOneCnto(ParamState &par);
// The same board's longest data exchange: the tab shows the GPRS element
// from 3.10 on (element 0 before) in all three places, and an ID2 board with
// 3.10 firmware still takes all three elements: every element takes the one
// shown, DTTO marked when that changes any.
void KeepOneDtto(ParamState &par);

}  // namespace editor
