#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QString>

struct ParamState;
struct ExchangeVars;

// One entry of the parameter table.
struct ParamDescr {
    bool Pending = false;          // the reply carrying it is still awaited
    QString Descr;                 // name in words, code in brackets
    std::array<char, 4> Code{};    // four ASCII characters, case exactly as sent
    uint8_t First = 0;             // first element a request names
    uint8_t Count = 0;             // number of elements a request names
    int16_t ReplyLen = 0;          // bytes a single read of this entry waits for
    bool Modified = false;         // to be programmed into the peripheral

    QByteArray codeBytes() const { return QByteArray(Code.data(), 4); }
};

// Indices of the table entries; the rest of the system names a parameter by them.
namespace ParIdx {
enum : int {
    TELc = 0, TELF, PCD3, NETC, CHAN, TXNr, ASTO, RPTO, DTTO, SYNT,
    CLTR = 10, CLDL, LFTO, INTP, INLO, INHI, INHY, INFL, ISDL, INDL,
    ACDL = 20, BTLO, BTFL, OUTM, OUTT, OUSY, YRLP, CALD, PINN, IDNR,
    GPap = 30, GPip, GPpt, GPRS, SMSn, SMSt, TIME, TCON, CNTO, INPL,
    ISSW = 40, PERC, VERS, TPsm, BTsm, ACsm, BTdl, FWnt, DPdl, GPls,
    GPao = 50, JAMM, MNPL, DCMN, CBST, GPfw, GPfm, GPdn, LSpr, GPpr,
    GPcn = 60, IPlf, TCPH, TCPD, TCPG, TCPM, MLip, MLto, MLfr, MLmd,
    MLus = 70, MLpw, WRKm, ALsm, TCbt, INOP, SPsw, CMRo,
    Count = 78
};
}

// formProgGPRS.IniSubject: rebuilds the 78 entries (Pending and Modified kept)
// and NumParam from the capability flags of ParamSet; ExpectedRxLen := 23.
// With IniModif true every Modified flag is cleared.
void IniSubject(ParamState &par, ExchangeVars &ex, bool IniModif);

// formProgGPRS.IniPending: every filled entry awaits its reply, except TIME.
void IniPending(ParamState &par);

// The number of leading entries that apply, from ParamSet's capability flags.
int16_t ComputeNumParam(const ParamState &par);

// Index of the entry with this four-character code (case-sensitive), or -1.
int FindParam(const ParamState &par, const char *code);
