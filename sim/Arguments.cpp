/*
 * Turns a list of command-line words into the board's setup in two stages. A loop walks the words
 * from left to right and collects their values in locals. The options are then built from the
 * profile, overlaid by the blob's memory, and last by --code and --ident. Because of that second
 * stage, --code wins over a blob wherever it stands on the line. A failure returns false and
 * leaves out untouched.
 */
#include "Arguments.h"

#include <QFile>

namespace simboard {

bool parseArguments(const QStringList &args, Setup &out, QString &error, bool *badUsage)
{
    if (badUsage)
        *badUsage = false;
    QString profileName = QStringLiteral("GPRS 3.10");
    QString blobPath, identHex;
    bool haveCode = false;
    qint64 code = 0;
    int pace = 0, bootMs = 1500;
    Faults faults;
    ModemOptions modem;
    Setup s;

    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the next word whatever it looks like, so "--log --pace" makes "--pace" the log
        // path. Advancing i here keeps the loop from reading the value as an argument of its own.
        auto value = [&](QString &v) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            v = args[++i];
            return true;
        };
        // A whole number of at least 0.
        auto count = [&](int &n, const QString &wants) {
            QString v;
            if (!value(v))
                return false;
            bool ok = false;
            n = v.toInt(&ok);
            if (!ok || n < 0) {
                error = wants;
                return false;
            }
            return true;
        };
        QString v;
        if (a == QLatin1String("--profile")) {
            if (!value(profileName))
                return false;
        } else if (a == QLatin1String("--blob")) {
            if (!value(blobPath))
                return false;
        } else if (a == QLatin1String("--code")) {
            if (!value(v))
                return false;
            bool ok = false;
            code = v.toLongLong(&ok);
            // Parsed as 64 bits so that the range can be checked before narrowing: 4294967295
            // passes, 4294967296 is refused instead of wrapping to 0.
            if (!ok || code < 0 || code > 0xFFFFFFFFLL) {
                error = QStringLiteral("--code wants a number 0..4294967295");
                return false;
            }
            // Needed because 0 is a valid code and can't stand for "not given".
            haveCode = true;
        } else if (a == QLatin1String("--ident")) {
            if (!value(identHex))
                return false;
        } else if (a == QLatin1String("--log")) {
            if (!value(s.logPath))
                return false;
        } else if (a == QLatin1String("--fault")) {
            if (!value(v) || !faults.add(v, error))
                return false;
        } else if (a == QLatin1String("--modem")) {
            if (!value(v) || !modem.add(v, error))
                return false;
        } else if (a == QLatin1String("--pace")) {
            // 0 is accepted and means no pacing, since Board::queue() spaces bytes only for a rate
            // above 0.
            if (!count(pace, QStringLiteral("--pace wants a baud rate")))
                return false;
        } else if (a == QLatin1String("--boot-ms")) {
            if (!count(bootMs, QStringLiteral("--boot-ms wants milliseconds")))
                return false;
        } else if (a == QLatin1String("--spont-every")) {
            if (!count(s.spontEveryMs, QStringLiteral("--spont-every wants milliseconds")))
                return false;
        } else if (a == QLatin1String("--ignore-stdin")) {
            s.ignoreStdin = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            // Returns at once: later words aren't looked at and the options keep their defaults,
            // but a bad word before this one has already failed.
            s.help = true;
            out = s;
            return true;
        } else {
            if (badUsage)
                *badUsage = true;
            error = QStringLiteral("unknown argument %1").arg(a);
            return false;
        }
    }

    ProfileInfo prof;
    if (!profileByName(profileName, prof)) {
        error = QStringLiteral("unknown profile \"%1\"").arg(profileName);
        return false;
    }
    BoardOptions opt = optionsForProfile(prof);
    if (!blobPath.isEmpty()) {
        QFile f(blobPath);
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1").arg(blobPath);
            return false;
        }
        QString err;
        Memory m;
        if (!Memory::fromBlob(f.readAll(), m, err)) {
            error = QStringLiteral("%1: %2").arg(blobPath, err);
            return false;
        }
        opt.memory = m;
        // The record holds the code low byte first: 01 02 00 00 gives 1 + 2 * 256 = 513. Without
        // the uint8_t casts a byte of 0x80 or more could be sign-extended and spoil the higher
        // bits.
        if (const Record *r = m.find("PCD3"); r && r->data.size() == 4)
            opt.code = uint32_t(uint8_t(r->data[0])) | uint32_t(uint8_t(r->data[1])) << 8
                     | uint32_t(uint8_t(r->data[2])) << 16 | uint32_t(uint8_t(r->data[3])) << 24;
        // A missing record, another size or a value above 32 leaves the profile's address in
        // force.
        if (const Record *r = m.find("CHAN"); r && r->data.size() == 1 && uint8_t(r->data[0]) <= 32)
            opt.address = uint8_t(r->data[0]);
    }
    // Must follow the blob, whose PCD3 record would otherwise overwrite the code asked for.
    if (haveCode)
        opt.code = uint32_t(code);
    if (!identHex.isEmpty() && !parseIdent(identHex, opt.ident)) {
        error = QStringLiteral("--ident wants 8 hexadecimal digits");
        return false;
    }
    opt.faults = faults;
    opt.modem = modem;
    opt.paceBaud = pace;
    opt.bootMs = bootMs;
    s.options = opt;
    out = s;
    return true;
}

} // namespace simboard
