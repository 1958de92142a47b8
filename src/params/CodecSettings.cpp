/*
 * Supplies the three configuration values the encoder needs, either from the user's settings store
 * or from a copy in memory. Current and Store both look at the override slot first, so while one
 * is installed neither opens the store. Values are bytes in the program and text in the store,
 * converted on the way in and out.
 */
#include "params/CodecSettings.h"

#include <optional>
#include <QSettings>

#include "link/Cp1252.h"

namespace {

// Same store as the shell's settings: organisation and application are the
// program's title (trimmed), values as text in group "Properties". One
// short-lived store per access, so a test's QSettings::setPath takes effect.
const QString &ProgramTitle()
{
    // The trimmed title names the store, so changing this text makes Current look in another place
    // and fall back to the defaults.
    static const QString t = QStringLiteral(" Programmazione e Test GSM-GPRS-LAN  v.2.85").trimmed();
    return t;
}

std::optional<CodecSettingValues> &OverrideSlot()
{
    // An empty optional means no override. Being local to the function, the slot is built on first
    // use and does not depend on the initialisation order of other files.
    static std::optional<CodecSettingValues> v;
    return v;
}

// Texts travel to the board one byte per character (Windows-1252; other
// characters become '?').
QByteArray ToBytes(const QString &s) { return Cp1252::fromText(s); }
QString FromBytes(const QByteArray &b) { return Cp1252::toText(b); }

}  // namespace

namespace params::CodecSettings {

CodecSettingValues Defaults()
{
    CodecSettingValues v;
    v.LanBoardPassword = QByteArrayLiteral("73925184");
    v.DefaultSenderLocalPart = QByteArrayLiteral("periferica@");
    v.DefaultSenderDomainSuffix = QByteArrayLiteral(".periferiche.local");
    return v;
}

CodecSettingValues Current()
{
    if (OverrideSlot())
        return *OverrideSlot();
    const CodecSettingValues d = Defaults();
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, ProgramTitle(), ProgramTitle());
    s.beginGroup(QStringLiteral("Properties"));
    CodecSettingValues v;
    // The default replaces a missing key, one key at a time; a key stored with an empty text stays
    // empty.
    v.LanBoardPassword =
        ToBytes(s.value(QLatin1String(kLanBoardPasswordKey), FromBytes(d.LanBoardPassword)).toString());
    v.DefaultSenderLocalPart =
        ToBytes(s.value(QLatin1String(kSenderLocalPartKey), FromBytes(d.DefaultSenderLocalPart)).toString());
    v.DefaultSenderDomainSuffix = ToBytes(
        s.value(QLatin1String(kSenderDomainSuffixKey), FromBytes(d.DefaultSenderDomainSuffix)).toString());
    s.endGroup();
    return v;
}

void Store(const CodecSettingValues &v)
{
    if (OverrideSlot()) {
        *OverrideSlot() = v;
        return;
    }
    // The constructor arguments and the group must match those in Current, or stored values would
    // not be found again.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, ProgramTitle(), ProgramTitle());
    s.beginGroup(QStringLiteral("Properties"));
    s.setValue(QLatin1String(kLanBoardPasswordKey), FromBytes(v.LanBoardPassword));
    s.setValue(QLatin1String(kSenderLocalPartKey), FromBytes(v.DefaultSenderLocalPart));
    s.setValue(QLatin1String(kSenderDomainSuffixKey), FromBytes(v.DefaultSenderDomainSuffix));
    s.endGroup();
    s.sync();
}

void SetOverride(const CodecSettingValues *v)
{
    // The values are copied, so the caller's object need not outlive the call.
    if (v)
        OverrideSlot() = *v;
    else
        OverrideSlot().reset();
}

bool HasOverride() { return OverrideSlot().has_value(); }

}  // namespace CodecSettings
