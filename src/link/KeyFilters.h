#pragma once
#include <cstdint>
#include <QString>

// Key filters of the entry fields. key: the character code (Windows-1252)
// of the key pressed; a filter passes it, changes it, or swallows it (0).
// Carriage return (13) always stays and sets enter; a swallowed key clears
// enter; a passed key leaves enter as it was (DigitKeyFilter clears it at
// the start of every call).

void HexKeyFilter(int &key, bool &enter);
void NumKeyFilter(int &key, bool &enter, bool decimals);
void DigitKeyFilter(int &key, bool &enter);
void TextKeyFilter(int &key, bool &enter, bool specials, bool dot);

// "0".."9" -> 0..9, "A".."F"/"a".."f" -> 10..15, anything else 0. Always true.
bool HexCharToNibble(QChar c, uint8_t &nibble);
// Applies the backspaces (8) in text, then removes its line feeds (10).
void StripBackspaces(QString &text);
