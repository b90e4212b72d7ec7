#pragma once

#include <QList>
#include <QString>

/// The application's appearance as chosen in Settings: follow the desktop, or always light or
/// dark. Stored as its raw value.
enum class WendleAppearance { system, light, dark };

inline const QList<WendleAppearance> &allWendleAppearances()
{
    static const QList<WendleAppearance> all {
        WendleAppearance::system, WendleAppearance::light, WendleAppearance::dark};
    return all;
}

inline QString rawValue(WendleAppearance appearance)
{
    switch (appearance) {
    case WendleAppearance::light:
        return QStringLiteral("light");
    case WendleAppearance::dark:
        return QStringLiteral("dark");
    case WendleAppearance::system:
        break;
    }
    return QStringLiteral("system");
}

/// "light" and "dark" name themselves; anything else follows the desktop.
inline WendleAppearance wendleAppearanceFromRaw(const QString &raw)
{
    if (raw == QLatin1String("light"))
        return WendleAppearance::light;
    if (raw == QLatin1String("dark"))
        return WendleAppearance::dark;
    return WendleAppearance::system;
}
