/*
 * Reads, writes and removes per-user text values, each call opening its own QSettings under one
 * shared name and key prefix.
 */
#include "shell/core/AppSettings.h"

#include <QSettings>

namespace {
// One short-lived store per access, so that a test's QSettings::setPath takes effect.
QString storeName()
{
    return AppSettings::programTitle().trimmed();
}
QString keyOf(const QString &key)
{
    return QStringLiteral("Properties/") + key;
}
} // namespace

QString AppSettings::programTitle()
{
    // Editing this text, even its version number, renames the store, so values saved before are no
    // longer found.
    return QStringLiteral(" Programmazione e Test GSM-GPRS-LAN  v.2.85");
}

QString AppSettings::read(const QString &key)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, storeName(), storeName());
    return s.value(keyOf(key)).toString();
}

void AppSettings::write(const QString &key, const QString &value)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, storeName(), storeName());
    s.setValue(keyOf(key), value);
    s.sync();
}

void AppSettings::remove(const QString &key)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, storeName(), storeName());
    // QSettings drops sub-keys as well: removing "a" takes "a/b" with it.
    s.remove(keyOf(key));
    s.sync();
}
