#pragma once

#include "settings/AppearanceHost.h"

#include <QPalette>

class QDBusVariant;

/// The application's look on the Linux desktop: the Fusion style, unless the user named another
/// (-style, QT_STYLE_OVERRIDE), with a light or a dark palette.
/// "System" follows the desktop's colour-scheme preference as the freedesktop settings portal
/// reports it, live; without a portal it keeps the palette the platform started with.
class DesktopAppearance : public AppearanceHost {
    Q_OBJECT
public:
    enum class ColorScheme { noPreference = 0, dark = 1, light = 2 };
    /// Which style the application is drawn in.
    enum class Style { fusion, asStarted };

    explicit DesktopAppearance(Style style = Style::fusion, QObject *parent = nullptr);

    void apply(WendleAppearance appearance) override;
    bool isDark() const override;

    static QPalette lightPalette();
    static QPalette darkPalette();
    static bool paletteIsDark(const QPalette &palette);

    ColorScheme desktopColorScheme() const { return m_desktopScheme; }

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readDesktopColorScheme();
    void setDesktopColorScheme(ColorScheme scheme);
    QPalette paletteFor(WendleAppearance appearance) const;

    QPalette m_platformPalette;
    WendleAppearance m_appearance = WendleAppearance::system;
    ColorScheme m_desktopScheme = ColorScheme::noPreference;
};
