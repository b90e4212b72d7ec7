#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class QObject;

/// The freedesktop settings portal (`org.freedesktop.portal.Settings`), through which a desktop
/// publishes its appearance choices: one value read on demand, and changes as they happen.
namespace DesktopSettingsPortal {

/// The value of `key` in `group`, unwrapped; nothing when no portal runs or it does not know the
/// key. Only a portal that is already running is asked: starting one on demand can take seconds.
std::optional<QVariant> read(const QString &group, const QString &key);

/// Connects the portal's `SettingChanged(QString group, QString key, QDBusVariant value)` signal
/// to `slot` of `receiver` (a `SLOT(...)` signature).
void watch(QObject *receiver, const char *slot);

/// A portal value without the extra variants that older portals wrap it in.
QVariant unwrap(QVariant value);

} // namespace DesktopSettingsPortal
