#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>

// The whole configuration of one peripheral, in the form the editor works
// with (list indices, seconds, tenths, milliseconds, percent, texts, flags).
// Texts are bytes (one byte per character, Windows-1252 at the display edge).
// Arrays per plant have 4 elements, per number 7, per output 8.
// A plain value type: copying one instance onto another copies every text by
// value, and operator== compares every field.
struct ParGPRS {
    // TELc (0)
    std::array<QByteArray, 7> TELc{};
    std::array<uint8_t, 7> TELcLen{};
    // TELF (1): only numbers 1..5 (elements 0..4) travel
    std::array<bool, 7> TELFDati{};
    std::array<bool, 7> TELFSms{};
    std::array<bool, 7> TELFFonia{};
    std::array<bool, 7> TELFFax{};
    // PCD3 (2)
    uint32_t PeriphCode = 0;
    // NETC (3)
    int32_t CodiceNETC = 0;
    // CHAN (4)
    uint8_t PeriphAddr = 0;
    // TXNr (5) .. LFTO (12)
    uint8_t TXNr = 0;
    uint8_t ASTO = 0;
    int32_t RPTO = 0;                      // tenths of a second
    std::array<int32_t, 3> DTTO{};         // seconds (element 1 may hold hours*360+0x8000)
    std::array<int32_t, 4> SYNT{};         // minutes
    uint8_t CLTR = 0;
    uint8_t CLDL = 0;
    int32_t LFTO = 0;                      // list index (device value / 60)
    // INTP (13)
    std::array<uint8_t, 8> INTP{};         // inputs 1..8, list index 0..7
    std::array<uint8_t, 4> INTPAn{};       // analog inputs 9..12: 0 (type 8) or 3
    std::array<uint8_t, 4> INTPImpianto{}; // per plant: input 1..8, 0 none
    // INLO (14), INHI (15), INHY (16)
    std::array<uint8_t, 4> INLO{};
    std::array<uint8_t, 4> INHI{};
    uint8_t INHY = 0;
    // INFL (17), ISDL (18), INDL (19), ACDL (20)
    std::array<int32_t, 12> INFL{};        // milliseconds
    std::array<int32_t, 4> ISDL{};         // seconds
    std::array<int32_t, 12> INDL{};        // seconds
    int32_t ACDL = 0;                      // minutes
    // BTLO (21), BTFL (22)
    uint8_t BTLO = 0;
    uint8_t BTFL = 0;
    // OUTM (23), OUTT (24), OUSY (25)
    std::array<bool, 8> OUTM{};            // true = pulsed output
    std::array<int32_t, 8> OUTT{};         // milliseconds
    std::array<uint8_t, 8> OUSY{};
    // YRLP (26)
    bool YRLP = false;
    // CALD (27)
    std::array<bool, 4> RipetiFerie{};
    // per plant, per day (Sunday first), per band: from h, from m, to h, to m
    std::array<std::array<std::array<std::array<uint8_t, 4>, 4>, 7>, 4> Fasce{};
    // per plant, per period: from day, from month, to day, to month (255 = not valid)
    std::array<std::array<std::array<uint8_t, 4>, 2>, 4> Ferie{};
    // per plant, per holiday: day, month (255 = not assigned)
    std::array<std::array<std::array<uint8_t, 2>, 10>, 4> Festivi{};
    // PINN (28), IDNR (29)
    QByteArray PINN;
    uint8_t Protocollo = 0;                // 0 ID3, 1 ID2
    // GPap (30), GPip (31), GPpt (32) / GPpr (59), GPRS (33)
    QByteArray GPap;
    uint8_t GPapLen = 0;
    std::array<QByteArray, 2> GPip{};
    std::array<bool, 2> GPipNome{};
    // 0 GPpt server 1, 1 GPpr server 1, 2 GPpt server 2, 3 GPpr server 2
    std::array<QByteArray, 4> Porta{};
    bool GPRS = false;
    // SMSn (34), SMSt (35)
    uint8_t SMSn = 0;
    uint8_t SMSt = 0;
    // TCON (37), CNTO (38), INPL (39)
    std::array<bool, 4> ControlloTotale{};
    std::array<int32_t, 3> CNTO{};         // seconds
    std::array<bool, 4> INPL{};
    // ISSW (40)
    std::array<bool, 4> ISSWBit0{};
    std::array<bool, 4> ISSWBit1{};
    std::array<bool, 4> TxFineMancato{};   // bit 2
    std::array<bool, 4> Rifasamento{};     // bit 4
    // PERC (41), VERS (42)
    int32_t PERC = 0;
    QByteArray VersioneFw;
    // TPsm (43) .. CBST (54)
    bool TPsm = false;
    bool BTsm = false;
    bool ACsm = false;
    int16_t BTdl = 0;                      // seconds
    std::array<uint8_t, 4> FWnt{};
    int32_t DPdl = 0;                      // tenths of a second
    bool GPls = false;
    bool GPao = false;
    bool JAMM = false;
    int16_t MNPL = 0;
    int16_t DCMN = 0;
    int16_t CBST = 0;
    // GPfw (55) .. IPlf (61)
    std::array<QByteArray, 2> GPfw{};
    std::array<QByteArray, 2> GPfm{};
    std::array<bool, 2> GPdn{};
    bool LSpr = false;
    int16_t GPcn = 0;
    int16_t IPlf = 0;
    // TCPH (62) .. WRKm (72)
    QByteArray TCPH;
    QByteArray TCPD;
    QByteArray TCPG;
    QByteArray TCPM;
    QByteArray MLip;
    std::array<QByteArray, 2> MLto{};
    QByteArray MLfr;
    uint8_t MLmd = 0;
    QByteArray MLus;
    QByteArray MLpw;
    bool WRKmLan = false;
    bool WRKmGsm = false;
    bool WRKmRiavvio = false;
    // ALsm (73), TCbt (74)
    std::array<bool, 4> ALsm{};
    int32_t TCbt = 0;                      // seconds

    // Version and capability fields (derived from VersioneFw).
    bool PerifericaLAN = false;
    int16_t VersioneMaggiore = 0;
    int16_t VersioneMinore = 0;
    bool AbilitaID3 = false;
    bool AbilitaFw3 = false;
    bool AbilitaFw310 = false;

    // Identity and editor fields that no parameter code carries.
    std::array<uint8_t, 4> IdentBytes{};
    bool ModoGsm = false;
    bool Numero5Fax = false;
    QByteArray TELcCopia4;
    QByteArray TELcCopia5;
    QByteArray TELcCopia6;
    uint8_t Tamper = 0;
    bool OpzioneALL = false;
    bool OpzioneStop = false;
    std::array<uint8_t, 3> DataDefault{}; // day, month, year - 2000
    uint8_t Isteresi = 0;                  // minutes

    bool operator==(const ParGPRS &) const = default;
};

struct AppState;
class QDate;

namespace params {
// Fills ParamSetDefault from the PC's current date; as a side effect sets
// IdentText (all-zero Ident when empty) and ParamSet.IdentBytes from it.
void InitDefaults(AppState &st);
// The same with the date given (tests, and callers that already hold "today").
void InitDefaults(AppState &st, const QDate &today);
// The working set as a board's block read begins: the defaults, with what
// the handshake and the version read of this board gave (code, address,
// Ident, version and its flags). Whatever was shown before (another board,
// a stored set, an edit) is gone, so every field after the read is this
// board's or the default.
void DefaultsForBlockRead(ParGPRS &set, const ParGPRS &defaults);
}
