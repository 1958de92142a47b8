/*
 * Builds the parameter table that drives reading and programming, from a constant catalogue whose
 * row position is the entry's index. A rebuild copies each row into the table, then widens a few
 * entries and computes how many leading entries apply, both from the capability flags in ParamSet.
 * Nothing here watches those flags, so the table has to be rebuilt after they change. Marking
 * replies as awaited and looking up a code both run up to the table length that the rebuild sets,
 * so the rebuild comes first.
 */
#include "params/ParamTable.h"

#include <cstring>

#include "params/ExchangeVars.h"
#include "params/ParamState.h"

namespace {

// Rows must stand in ParIdx order, one per index: a row left out at the end would still compile,
// but its code would be null when IniSubject copies from it.
struct Row {
    const char *code;
    const char *descr;  // UTF-8 source text, spaces kept as shown in the window
    // With count it gives a range: INLO has 8 and 4, so elements 8 to 11.
    uint8_t first;
    uint8_t count;
    // Value for a board without extra capabilities; IniSubject replaces it for DTTO, SYNT and
    // CNTO.
    int16_t replyLen;
};

// The catalogue in table order; capability-dependent sizes are adjusted below.
constexpr Row kRows[ParIdx::Count] = {
    {"TELc", "Numeri di telefono (TELc)", 0, 7, 30},
    {"TELF", "Opzioni dei numeri  (TELF)", 0, 7, 30},
    {"PCD3", "Codice periferica ID3 (PCD3)", 0, 1, 27},
    {"NETC", "Codice cripto Id2 (NETC)", 0, 1, 25},
    {"CHAN", "Indice di canale (CHAN)", 0, 1, 24},
    {"TXNr", "N° retry gsm (TXNR)", 0, 1, 24},
    {"ASTO", "Tempo attesa risposta (ASTO)", 0, 1, 24},
    {"RPTO", "Tempo prima di retry (RPTO)", 0, 1, 25},
    {"DTTO", "Massima durata connessione (DTTO)", 0, 1, 25},
    {"SYNT", "Tempo tra Tx periodiche (SYNT)", 0, 1, 25},
    {"CLTR", "N° massimo retry per numero (CLTR)", 0, 1, 24},
    {"CLDL", "Ritardo tra chiamate (CLDL)", 0, 1, 24},
    {"LFTO", "Tempo tra Tx di sopravvivenza (LFTO)", 0, 1, 25},
    {"INTP", "Trattamento ingressi (INTP)", 0, 12, 35},
    {"INLO", "Soglie minime misure (INLO)", 8, 4, 27},
    {"INHI", "Soglie massime misure (INHI)", 8, 4, 27},
    {"INHY", "Isteresi misure (INHY)", 0, 1, 24},
    {"INFL", "Tempi di antirimbalzo (INFL)", 0, 12, 35},
    {"ISDL", "Tempo filtro ingressi di impianto (ISDL)", 0, 4, 31},
    {"INDL", "Tempo di ritardo ingressi (INDL)", 0, 12, 47},
    {"ACDL", "Tempo filtraggio tensione di rete (ACDL)", 0, 1, 25},
    {"BTLO", "Soglia batteria scarica (BTLO)", 0, 1, 24},
    {"BTFL", "Soglia fine carica batteria (BTFL)", 0, 1, 24},
    {"OUTM", "Tipologia uscite (OUTM)", 0, 8, 31},
    {"OUTT", "Durata impulso sulle uscite (OUTT)", 0, 8, 31},
    {"OUSY", "Uscite automatiche (OUSY)", 0, 8, 31},
    {"YRLP", "Anno bisestile (YRLP)", 0, 1, 24},
    {"CALD", "Fasce orarie per gli impianti (CALD)", 0, 1, 164},
    {"PINN", "PIN sim card (PINN)", 0, 1, 24},
    {"IDNR", "Protocollo (INDR)", 0, 1, 24},
    {"GPap", "Access point name (GPap)", 0, 1, 24},
    {"GPip", "Indirizzi IP (GPip)", 0, 1, 24},
    {"GPpt", "Indirizzi di porta (GPpt)", 0, 1, 24},
    {"GPRS", "Abilitazione Gsm o Gprs (GPRS)", 0, 1, 24},
    {"SMSn", "N° massimo SMS (SMSn)", 0, 1, 24},
    {"SMSt", "Finestra per N° massimo SMS (SMSt)", 0, 1, 24},
    {"TIME", "Data e ora (TIME)", 0, 1, 30},
    {"TCON", "Impianti in controllo TOTALE (TCON)", 0, 4, 27},
    {"CNTO", "Tempo connessione GPRS senza dati (CNTO)", 0, 1, 25},
    {"INPL", "Polarità applicata agli ingressi (INPL)", 0, 8, 31},
    {"ISSW", "Flag gestione impianti (ISSW)", 0, 4, 27},
    {"PERC", "Codice periferica ID2 (PERC)", 0, 1, 25},
    {"VERS", "Versione FW (VERS)", 0, 1, 29},
    {"TPsm", "Spontanea per manomissione (TPsm)", 0, 1, 24},
    {"BTsm", "Spontanea per batteria scarica (BTsm)", 0, 1, 24},
    {"ACsm", "Spontanea per mancanza rete (ACsm)", 0, 1, 24},
    {"BTdl", "Tempo ciclo test batteria (BTdl)", 0, 1, 24},
    {"FWnt", "Note varie (FWnt)", 0, 1, 27},
    {"DPdl", "Tempo attesa connessione rete gprs (DPdl)", 0, 1, 25},
    {"GPls", "Abilitazione LISTEN (GPls)", 0, 1, 24},
    {"GPao", "Abilitazione ALWAYS ON (GPao)", 0, 1, 24},
    {"JAMM", "Jammer mode (JAMM) ", 0, 1, 24},
    {"MNPL", " Livello rumore jammer (MNpl) ", 0, 1, 24},
    {"DCMN", "Numero celle jammer (DCMN) ", 0, 1, 24},
    {"CBST", "Selezione V32-V100 (CBST) ", 0, 1, 24},
    {"GPfw", "IP firewall 1 e 2 (GPfw) ", 0, 2, 24},
    {"GPfm", "Maschere firewall 1 e 2 (GPfm) ", 0, 2, 24},
    {"GPdn", "Query DNS 1 e 2 (GPdn) ", 0, 2, 24},
    {"LSpr", "Priorità Listen su IP n° 1 (LSpr)", 0, 1, 24},
    {"GPpr", "Indirizzo porte Listen  IP 1- IP 2 (GPpr)", 0, 2, 24},
    {"GPcn", "Numero retry DIAL (GPcn)", 0, 1, 24},
    {"IPlf", "Tempo per DIAL con cambio IP (IPlf)", 0, 1, 24},
    {"TCPH", "Indirizzo IP HOST x LAN - TCPH", 0, 1, 24},
    {"TCPD", "Indirizzo IP DNS x LAN - TCPD", 0, 1, 24},
    {"TCPG", "Indirizzo IP GATEAWAY x LAN - TCPG", 0, 1, 24},
    {"TCPM", "Indirizzo IP MASK x LAN - TCPM", 0, 1, 24},
    {"MLip", "SMTP IP Or NAME SMTP - MLip", 0, 1, 24},
    {"MLto", "MAIL ADDRESS TO - MLto", 0, 2, 24},
    {"MLfr", "MAIL FROM (Codice del mittente)- MLfr", 0, 1, 24},
    {"MLmd", "EMAIL mode - MLmd", 0, 1, 24},
    {"MLus", "USER NAME - MLus", 0, 1, 24},
    {"MLpw", "PASSWORD - MLpw", 0, 1, 24},
    {"WRKm", "FLAG GPRS-LAN - WRKm", 0, 1, 24},
    {"ALsm", "FLAG TX spontanea DIAGNOSTICA - ALsm", 0, 1, 27},
    {"TCbt", "FLAG Tempo RADIOFARO-LAN - TCbt", 0, 1, 25},
    {"INOP", "Opzioni TELECAMERA - INOP", 0, 8, 24},
    {"SPsw", "Password Scheda LAN (SPsw) ", 0, 8, 24},
    {"CMRo", "Numero foto", 0, 1, 24},
};

}  // namespace

// Works by cutting groups off the end of the table, so the result marks a true prefix only if a
// board lacking one group also lacks those after it. With all four flags off, 78 - 7 - 11 - 2 - 3
// = 55, and the last entry that applies is CBST at index 54.
int16_t ComputeNumParam(const ParamState &par)
{
    const ParGPRS &p = par.ParamSet;
    int16_t n = ParIdx::Count;
    // The sizes of the groups are written out here, so an entry added to one of them in ParIdx
    // needs its number changed too.
    if (!p.AbilitaID3)
        n -= 7;   // GPfw .. IPlf
    if (!p.AbilitaFw3)
        n -= 11;  // TCPH .. WRKm
    if (!p.AbilitaFw310)
        n -= 2;   // ALsm, TCbt
    if (!p.PerifericaLAN)
        n -= 3;   // INOP, SPsw, CMRo
    return n;
}

void IniSubject(ParamState &par, ExchangeVars &ex, bool IniModif)
{
    ex.ExpectedRxLen = 23;
    const ParGPRS &p = par.ParamSet;
    // Every row is restored to its base values first, so widening done for an earlier set
    // disappears when its flag is now off. Pending and Modified are left alone.
    for (int i = 0; i < ParIdx::Count; ++i) {
        ParamDescr &d = par.ParamTable[i];
        const Row &r = kRows[i];
        // Some descriptions hold non-ASCII characters such as the degree sign, hence the UTF-8
        // decoding.
        d.Descr = QString::fromUtf8(r.descr);
        // Exactly four bytes, with no terminator: Code can't be used as a C string.
        std::memcpy(d.Code.data(), r.code, 4);
        d.First = r.first;
        d.Count = r.count;
        d.ReplyLen = r.replyLen;
    }
    if (p.AbilitaFw310) {
        // Each added element lengthens the reply by two bytes: 25 for one becomes 29 for three,
        // and 31 for the four of SYNT.
        par.ParamTable[ParIdx::DTTO].Count = 3;
        par.ParamTable[ParIdx::DTTO].ReplyLen = 29;
        par.ParamTable[ParIdx::SYNT].Count = 4;
        par.ParamTable[ParIdx::SYNT].ReplyLen = 31;
        par.ParamTable[ParIdx::CNTO].Count = 3;
        par.ParamTable[ParIdx::CNTO].ReplyLen = 29;
    }
    if (p.AbilitaID3) {
        // Only the number of elements grows; ReplyLen stays at 24 for both.
        par.ParamTable[ParIdx::GPip].Count = 2;
        par.ParamTable[ParIdx::GPpt].Count = 2;
    }
    par.ParamTableLen = ParIdx::Count;
    par.NumParam = ComputeNumParam(par);
    // Without IniModif the marks survive, so a rebuild doesn't lose changes still to be
    // programmed. Clearing covers entries beyond NumParam as well.
    if (IniModif) {
        for (int i = 0; i < par.ParamTableLen; ++i)
            par.ParamTable[i].Modified = false;
    }
}

void IniPending(ParamState &par)
{
    // Runs over the whole filled table, not just the NumParam entries that apply.
    for (int i = 0; i < par.ParamTableLen; ++i)
        par.ParamTable[i].Pending = true;
    par.ParamTable[ParIdx::TIME].Pending = false;
}

// Compares the first four bytes only, so code must point to at least four readable ones, and
// anything after them is ignored. "ALsm" gives 73, while "ALSM" gives -1; callers need to test for
// -1 before indexing the table.
int FindParam(const ParamState &par, const char *code)
{
    if (!code)
        return -1;
    for (int i = 0; i < par.ParamTableLen; ++i) {
        if (std::memcmp(par.ParamTable[i].Code.data(), code, 4) == 0)
            return i;
    }
    return -1;
}
