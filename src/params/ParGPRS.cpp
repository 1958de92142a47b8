#include "params/ParGPRS.h"

#include <QDate>
#include <utility>

#include "link/Conversions.h"
#include "params/ParamState.h"
#include "params/LinkOps.h"
#include "AppState.h"

namespace {

void fillDefaults(ParGPRS &d, const QDate &today)
{
    d = ParGPRS{};

    d.TXNr = 3;
    d.ASTO = 25;
    d.RPTO = 50;
    d.DTTO = {180, 180, 180};
    d.SYNT = {0, 120, 240, 2880};
    d.CLTR = 3;
    d.CLDL = 6;
    d.INTPAn.fill(3);
    d.INTPImpianto.fill(255);
    d.INLO.fill(10);
    d.INHI.fill(90);
    d.INHY = 5;
    d.INFL.fill(200);
    d.ACDL = 10;
    d.BTLO = 104;
    d.BTFL = 96;
    d.OUTT.fill(200);
    // The rule of 4 alone, as the board's own calendar does.
    d.YRLP = (today.year() % 4) == 0;
    d.GPipNome = {true, true};
    d.GPRS = true;
    d.SMSn = 2;
    d.SMSt = 240;
    d.CNTO = {14, 14, 14};
    // Vacations and holidays not valid, in the board's own form: a read
    // leaves a 255 day or month as it was, so a default of 0 would go back
    // as 0 where the board holds 255.
    for (auto &plant : d.Ferie)
        for (auto &period : plant)
            period.fill(255);
    for (auto &plant : d.Festivi)
        for (auto &holiday : plant)
            holiday.fill(255);
    d.INPL.fill(true);
    d.ISSWBit0.fill(true);
    d.ISSWBit1.fill(true);
    d.TxFineMancato.fill(true);
    d.Rifasamento.fill(true);
    d.TPsm = true;
    d.BTsm = true;
    d.ACsm = true;
    d.BTdl = 90;
    d.DPdl = 220;
    d.GPls = true;
    d.MNPL = 75;
    d.DCMN = 3;
    d.CBST = 71;
    d.GPfm = {QByteArray("255.255.255.255"), QByteArray("255.255.255.255")};
    d.LSpr = true;
    d.GPcn = 3;

    d.VersioneMinore = 1;
    d.AbilitaID3 = true;
    d.AbilitaFw3 = true;
    d.Isteresi = 3;

    // Year minus 2000 in a byte: years outside 2000..2255 are held at the nearest end.
    const int y = today.year() - 2000;
    d.DataDefault = {uint8_t(today.day()), uint8_t(today.month()),
                     uint8_t(y < 0 ? 0 : (y > 255 ? 255 : y))};
}

}  // namespace

namespace params {

void InitDefaults(AppState &st, const QDate &today)
{
    ParamState &par = st.par;
    fillDefaults(par.ParamSetDefault, today);
    par.ParamSetDefault.PeriphCode = uint32_t(par.CodiceCorrente);

    if (par.IdentText.isEmpty())
        par.IdentText = QStringLiteral("00000000");
    // A malformed text leaves the Ident of the working set as it was.
    HexToIdent(st, par.IdentText);
    par.ParamSetDefault.IdentBytes = par.ParamSet.IdentBytes;
}

void InitDefaults(AppState &st)
{
    InitDefaults(st, lnk::Now(st.link).date());
}

void DefaultsForBlockRead(ParGPRS &set, const ParGPRS &defaults)
{
    ParGPRS fresh = defaults;
    fresh.PeriphCode = set.PeriphCode;
    fresh.PeriphAddr = set.PeriphAddr;
    fresh.IdentBytes = set.IdentBytes;
    fresh.ModoGsm = set.ModoGsm;  // set by the handshake
    fresh.VersioneFw = set.VersioneFw;
    fresh.PerifericaLAN = set.PerifericaLAN;
    fresh.VersioneMaggiore = set.VersioneMaggiore;
    fresh.VersioneMinore = set.VersioneMinore;
    fresh.AbilitaID3 = set.AbilitaID3;
    fresh.AbilitaFw3 = set.AbilitaFw3;
    fresh.AbilitaFw310 = set.AbilitaFw310;
    set = std::move(fresh);
}

}  // namespace params
