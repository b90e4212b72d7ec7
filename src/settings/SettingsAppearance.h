#pragma once

#include <QList>
#include <QString>

/// The application's appearance as the Settings window offers it: follow the desktop, or always
/// light or dark. The host maps it to its own appearance setting.
enum class SettingsAppearance { system, light, dark };

inline const QList<SettingsAppearance> &allSettingsAppearances()
{
    static const QList<SettingsAppearance> all {
        SettingsAppearance::system, SettingsAppearance::light, SettingsAppearance::dark};
    return all;
}

inline QString label(SettingsAppearance appearance)
{
    switch (appearance) {
    case SettingsAppearance::light:
        return QStringLiteral("Light");
    case SettingsAppearance::dark:
        return QStringLiteral("Dark");
    case SettingsAppearance::system:
        break;
    }
    return QStringLiteral("System");
}
