#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QString>
#include "params/ParGPRS.h"
#include "params/ParamTable.h"

// The three parameter sets, the parameter table and the capability flags.
struct ParamState {
    ParGPRS ParamSet;         // working copy
    ParGPRS ParamSetRead;     // as last read, loaded or programmed
    ParGPRS ParamSetDefault;  // written by InitDefaults alone

    // ParamSet holds what a read that did not end brought over the
    // defaults: no board's set, and nothing stores it as one. Written by
    // its sources alone: set as a read's first block request goes out (the
    // set is reset to the defaults there), cleared by the end of a complete
    // read, a stored set loaded whole and the window's load.
    bool ParamSetIncomplete = false;

    // Room for 81 entries; 0..77 are filled by IniSubject.
    std::array<ParamDescr, 81> ParamTable{};
    uint8_t ParamTableLen = 0;
    int16_t NumParam = 0;     // leading entries that apply to the peripheral

    // Shared capability flags outside the record.
    // What the windows believe of the board (these flags and every rule
    // they drive: field limits, tab 3's options, the restart buttons,
    // PROGRAM's refusals; the code, address and Ident in the sets) is
    // replaced only by a board's answer: the handshake reply names the
    // board, the version reply of a READ or a Link gives its flags. Never
    // at a command's start: a READ or Link that fails before the board
    // answers leaves them as they were, with the set on screen.
    bool PerifericaID2 = false;
    bool AbilitaFw420 = false;
    bool AbilitaFw428 = false;

    // Identity shown in the parameter window; InitDefaults reads both.
    QString IdentText;        // 8 hexadecimal digits
    int32_t CodiceCorrente = 0;

    // Caption of formProgGPRS.labelNTarget, written by ControllaVariati:
    // the count of marked entries followed by " )"; emptied by the window's
    // load step.
    QString labelNTarget;

    // The calendar and total-control marks are the Modified flags of CALD and TCON.
    bool &CaldVariato() { return ParamTable[ParIdx::CALD].Modified; }
    bool &TconVariato() { return ParamTable[ParIdx::TCON].Modified; }
};
