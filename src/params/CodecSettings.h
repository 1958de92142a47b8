#pragma once
// Configuration values of the application that the parameter encoder needs but
// that no parameter record holds: the password the SPsw record carries to a
// LAN board and the two fixed parts of the default e-mail sender address.
//
// They live in the per-user settings store (group "Properties"). The password
// is a secret: it is never written to a log, a status text or a window.
#include <QByteArray>
#include <QString>

struct CodecSettingValues {
    QByteArray LanBoardPassword;          // up to 8 characters
    QByteArray DefaultSenderLocalPart;    // ends with the at sign
    QByteArray DefaultSenderDomainSuffix; // begins with a dot

    bool operator==(const CodecSettingValues &) const = default;
};

namespace params::CodecSettings {

inline constexpr char kLanBoardPasswordKey[] = "LanBoardPassword";
inline constexpr char kSenderLocalPartKey[] = "DefaultSenderLocalPart";
inline constexpr char kSenderDomainSuffixKey[] = "DefaultSenderDomainSuffix";

// The values used when the store holds none.
CodecSettingValues Defaults();

// The values in force: the in-memory override when one is installed, else the
// settings store (defaults for keys it does not hold).
CodecSettingValues Current();

// Writes the values into the settings store (or into the override while one
// is installed, so tests never touch the user's store).
void Store(const CodecSettingValues &v);

// Installs an in-memory copy that Current() returns and Store() updates
// instead of the store; nullptr removes it. For tests and demo runs.
void SetOverride(const CodecSettingValues *v);
bool HasOverride();

}  // namespace CodecSettings
