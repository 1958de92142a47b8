#pragma once

struct ParamState;

namespace params {

// Marks Modified in the table for every parameter whose fields differ between
// ParamSet and ParamSetRead (and YRLP always), clears every Pending flag and
// writes the count of marked entries into labelNTarget. With ClearFirst true
// every Modified flag is cleared before the comparison. Returns that count.
int ControllaVariati(ParamState &par, bool ClearFirst);

// Derives the version numbers and capability flags from ParamSet.VersioneFw
// (ParamSet's version fields, PerifericaID2, AbilitaFw420, AbilitaFw428).
// The table picks the flags up at its next rebuild (IniSubject).
void DecodificaVersione(ParamState &par);
// What a version read learned of the board on the line (GSM-ID2, firmware
// 4.20 and 4.28) forgotten: a read or a link starts, or the window that
// learned it closes, and the next board is judged on its own answer.
void ForgetVersionFlags(ParamState &par);

}  // namespace params
