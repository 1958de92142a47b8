/*
 * Screens the characters typed into entry fields and tidies the text they leave behind. Each
 * filter edits the caller's key and enter in place: it tests Enter first, returns early for a
 * character it lets through, and hands the rest to swallow. A filter sees one key and never the
 * field's text, so limits on length or value lie outside it.
 */
#include "link/KeyFilters.h"

namespace {

constexpr int kBackspace = 8;
constexpr int kLineFeed = 10;
constexpr int kEnter = 13;

bool isDigit(int k) { return k >= '0' && k <= '9'; }

void swallow(int &key, bool &enter)
{
    key = 0;
    enter = false;
}

} // namespace

void HexKeyFilter(int &key, bool &enter)
{
    if (key == kEnter) {
        enter = true;
        return;
    }
    if (isDigit(key) || (key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f') || key == kBackspace
        || key == kLineFeed)
        return;
    swallow(key, enter);
}

void NumKeyFilter(int &key, bool &enter, bool decimals)
{
    if (key == kEnter) {
        enter = true;
        return;
    }
    if (isDigit(key) || key == kBackspace || key == kLineFeed)
        return;
    if (decimals && key == ',')
        return;
    // A typed point leaves as a comma, so "1.5" is entered as "1,5" and the text carries one kind
    // of decimal sign.
    if (decimals && key == '.') {
        key = ',';
        return;
    }
    swallow(key, enter);
}

void DigitKeyFilter(int &key, bool &enter)
{
    enter = false;
    if (key == kEnter) {
        enter = true;
        return;
    }
    if (isDigit(key) || key == kBackspace || key == kLineFeed)
        return;
    swallow(key, enter);
}

void TextKeyFilter(int &key, bool &enter, bool specials, bool dot)
{
    if (key == kEnter) {
        enter = true;
        return;
    }
    const int k = key;
    if (isDigit(k) || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z') || k == '-' || k == '_'
        || k == kBackspace || k == kLineFeed)
        return;
    // The ranges skip 45 and 95, which have already passed above, and 46, the point, which only
    // the dot flag admits. 255 is refused even with specials.
    if (specials
        && ((k >= 32 && k <= 44) || k == '/' || (k >= 58 && k <= 64) || (k >= 91 && k <= 94) || k == 96
            || (k >= 123 && k <= 254)))
        return;
    if (dot && k == '.')
        return;
    swallow(key, enter);
}

bool HexCharToNibble(QChar c, uint8_t &nibble)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        nibble = static_cast<uint8_t>(u - '0');
    else if (u >= 'A' && u <= 'F')
        nibble = static_cast<uint8_t>(u - 'A' + 10);
    else if (u >= 'a' && u <= 'f')
        nibble = static_cast<uint8_t>(u - 'a' + 10);
    else
        nibble = 0;
    return true;
}

void StripBackspaces(QString &text)
{
    const QChar bs(kBackspace);
    // Each pass takes the leftmost backspace and the character before it, or the backspace alone
    // at position 0, then searches again because the positions have moved: A, B, 8, 8, C becomes
    // A, 8, C and then C. Line feeds go last, so a backspace right after one erases the line feed
    // and not the letter before it.
    for (int p = text.indexOf(bs); p >= 0; p = text.indexOf(bs)) {
        if (p == 0)
            text.remove(0, 1);
        else
            text.remove(p - 1, 2);
    }
    text.remove(QChar(kLineFeed));
}
