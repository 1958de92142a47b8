/*
 * Turns the text of one fault option into a setting of the fault structure. add() splits it at the
 * first equals sign, picks a branch by name and has number() or code4() check and store the
 * argument. The known names report through one flag, from which the error text is made at the end.
 * Calls build on one another: settings made earlier stay, and missing records accumulate.
 */
#include "Faults.h"

namespace simboard {

// Brackets mark a part that may be omitted. A name handled in add() shows up in its error text
// only if it is listed here too.
QStringList Faults::names()
{
    return {QStringLiteral("silence"), QStringLiteral("ignore-handshakes=N"),
            QStringLiteral("bad-handshakes[=N]"),
            QStringLiteral("zero-ident[=N]"), QStringLiteral("bad-crc-once[=K]"),
            QStringLiteral("missing-block=N"), QStringLiteral("cut-block=N"), QStringLiteral("missing-record=CODE"),
            QStringLiteral("slow[=MS]"), QStringLiteral("refuse-write=CODE[:LETTER]"),
            QStringLiteral("unsolicited[=MS]"), QStringLiteral("unsolicited-long[=MS]"),
            QStringLiteral("unsolicited-on-write=CODE"), QStringLiteral("handshake-on-write=CODE"),
            QStringLiteral("echo-write=CODE"), QStringLiteral("other-code-ack=CODE"), QStringLiteral("close-after=N"),
            QStringLiteral("addr-bit3"), QStringLiteral("refuse-block=N"), QStringLiteral("drop-block=N")};
}

namespace {
// Without an equals sign the default is used, and a default below min makes the argument
// compulsory: ignore-handshakes alone sets 0 against a minimum of 1 and fails, while slow alone
// gives 20. An empty argument, as in "slow=", is no number and fails.
bool number(const QString &arg, bool has, int dflt, int min, int &out)
{
    if (!has) {
        out = dflt;
        return dflt >= min;
    }
    bool ok = false;
    const int v = arg.toInt(&ok);
    if (!ok || v < min)
        return false;
    out = v;
    return true;
}

// out is written only when the code has exactly four characters, so a rejected one leaves the old
// value.
bool code4(const QString &arg, QByteArray &out)
{
    const QByteArray c = arg.toLatin1();
    if (c.size() != 4)
        return false;
    out = c;
    return true;
}
} // namespace

bool Faults::add(const QString &option, QString &error)
{
    const int eq = int(option.indexOf(QLatin1Char('=')));
    const QString name = (eq < 0 ? option : option.left(eq)).trimmed();
    const bool has = eq >= 0;
    const QString arg = has ? option.mid(eq + 1).trimmed() : QString();
    bool ok = true;
    if (name == QLatin1String("silence")) {
        silence = true;
        ok = !has;
    } else if (name == QLatin1String("ignore-handshakes")) {
        ok = number(arg, has, 0, 1, ignoreHandshakes);
    } else if (name == QLatin1String("bad-handshakes")) {
        // -1 stands for all replies and 1 or more for a count; 0 lies above the minimum and needs
        // its own refusal.
        ok = number(arg, has, -1, -1, badHandshakes) && badHandshakes != 0;
    } else if (name == QLatin1String("zero-ident")) {
        ok = number(arg, has, -1, -1, zeroIdent) && zeroIdent != 0;
    } else if (name == QLatin1String("bad-crc-once")) {
        ok = number(arg, has, 1, 1, badCrcFrame);
    } else if (name == QLatin1String("missing-block")) {
        ok = number(arg, has, 0, 1, missingBlock) && missingBlock <= 3;
    } else if (name == QLatin1String("cut-block")) {
        ok = number(arg, has, 0, 1, cutBlock) && cutBlock <= 3;
    } else if (name == QLatin1String("missing-record")) {
        QByteArray c;
        ok = has && code4(arg, c);
        if (ok)
            missingRecords.append(c);
    } else if (name == QLatin1String("slow")) {
        ok = number(arg, has, 20, 1, slowByteMs);
    } else if (name == QLatin1String("refuse-write")) {
        const QStringList parts = arg.split(QLatin1Char(':'));
        ok = has && parts.size() <= 2 && code4(parts[0], refuseWriteCode);
        // Without a letter, as in refuse-write=PCD3, refuseLetter keeps its value; PCD3:U makes it
        // U.
        if (ok && parts.size() == 2) {
            const QByteArray l = parts[1].toLatin1();
            ok = l.size() == 1 && QByteArray("UFPT").contains(l[0]);
            if (ok)
                refuseLetter = l[0];
        }
    } else if (name == QLatin1String("unsolicited")) {
        // 0 is accepted as a delay and stays distinct from the initial -1.
        ok = number(arg, has, 300, 0, unsolicitedMs);
    } else if (name == QLatin1String("unsolicited-long")) {
        ok = number(arg, has, 300, 0, unsolicitedLongMs);
    } else if (name == QLatin1String("unsolicited-on-write")) {
        ok = has && code4(arg, unsolicitedOnWrite);
    } else if (name == QLatin1String("handshake-on-write")) {
        ok = has && code4(arg, handshakeOnWrite);
    } else if (name == QLatin1String("echo-write")) {
        ok = has && code4(arg, echoOnWrite);
    } else if (name == QLatin1String("other-code-ack")) {
        ok = has && code4(arg, otherCodeOnWrite);
    } else if (name == QLatin1String("close-after")) {
        ok = number(arg, has, 0, 1, closeAfter);
    } else if (name == QLatin1String("addr-bit3")) {
        addrBit3 = true;
        ok = !has;
    } else if (name == QLatin1String("refuse-block")) {
        // 0 has to stay out: it is the unset value, and the block count is already 1 when first
        // compared.
        ok = has && number(arg, has, 0, 1, refuseBlock);
    } else if (name == QLatin1String("drop-block")) {
        ok = has && number(arg, has, 0, 1, dropBlock);
    } else {
        error = QStringLiteral("unknown fault \"%1\"; known: %2").arg(name, names().join(QStringLiteral(", ")));
        // Returns at once because ok is still true here and would report success.
        return false;
    }
    if (!ok)
        error = QStringLiteral("bad argument for fault \"%1\"").arg(option);
    return ok;
}

} // namespace simboard
