/*
 * Decides the application's palette and puts it into effect. The constructor records the
 * platform's starting palette, may switch to Fusion, reads the desktop colour scheme from the
 * settings portal once and then subscribes to its SettingChanged signal. apply() stores the chosen
 * appearance and sets the palette that paletteFor() picks; a desktop change arrives in
 * settingChanged() and is reapplied only while the choice is system. The constructor sets no
 * palette itself: the scheme it reads is only used once apply() runs.
 */
#include "settings/DesktopAppearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStyle>
#include <QStyleFactory>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Older portals wrap the value in one more variant than newer ones.
QVariant unwrap(QVariant value)
{
    // Loops, so a value wrapped twice comes out as the inner value; a value that is not a
    // QDBusVariant is returned unchanged.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

DesktopAppearance::ColorScheme schemeFrom(const QVariant &value)
{
    bool ok = false;
    const uint raw = unwrap(value).toUInt(&ok);
    // The portal sends 0, 1 or 2, matching the enum's values; anything that is not a number or is
    // above 2 counts as no preference, so 1 becomes dark and 7 becomes noPreference.
    if (!ok || raw > 2)
        return DesktopAppearance::ColorScheme::noPreference;
    return static_cast<DesktopAppearance::ColorScheme>(raw);
}

} // namespace

DesktopAppearance::DesktopAppearance(Style style, QObject *parent)
    : AppearanceHost(parent)
{
    // Taken before the style is replaced, so the no-preference fallback in paletteFor() judges the
    // palette the platform started with.
    m_platformPalette = QApplication::palette();
    if (style == Style::fusion)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    readDesktopColorScheme();
    QDBusConnection::sessionBus().connect(portalService, portalPath, settingsInterface,
        QStringLiteral("SettingChanged"), this, SLOT(settingChanged(QString, QString, QDBusVariant)));
}

void DesktopAppearance::readDesktopColorScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only ask a portal that is already running: starting one on demand can take seconds.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(portalService))
        return;
    QDBusMessage read = QDBusMessage::createMethodCall(
        portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    // Waits at most 500 ms; a timeout or an error reply leaves m_desktopScheme as it was.
    const QDBusMessage reply = bus.call(read, QDBus::Block, 500);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_desktopScheme = schemeFrom(reply.arguments().constFirst());
}

void DesktopAppearance::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        setDesktopColorScheme(schemeFrom(value.variant()));
}

void DesktopAppearance::setDesktopColorScheme(ColorScheme scheme)
{
    if (scheme == m_desktopScheme)
        return;
    m_desktopScheme = scheme;
    // An explicit light or dark choice ignores the desktop, but the new scheme is still recorded
    // and takes effect if the user later switches to system.
    if (m_appearance == WendleAppearance::system)
        apply(m_appearance);
}

QPalette DesktopAppearance::paletteFor(WendleAppearance appearance) const
{
    switch (appearance) {
    case WendleAppearance::light:
        return lightPalette();
    case WendleAppearance::dark:
        return darkPalette();
    case WendleAppearance::system:
        break;
    }
    // Under system the portal's scheme wins; with no preference the starting palette decides, e.g.
    // a window colour of lightness 200 gives the light palette.
    switch (m_desktopScheme) {
    case ColorScheme::dark:
        return darkPalette();
    case ColorScheme::light:
        return lightPalette();
    case ColorScheme::noPreference:
        break;
    }
    return paletteIsDark(m_platformPalette) ? darkPalette() : lightPalette();
}

void DesktopAppearance::apply(WendleAppearance appearance)
{
    m_appearance = appearance;
    QApplication::setPalette(paletteFor(appearance));
    Q_EMIT effectiveAppearanceChanged();
}

bool DesktopAppearance::isDark() const
{
    // Judges the palette actually in effect rather than m_desktopScheme, so it agrees with
    // whatever apply() last set.
    return paletteIsDark(QApplication::palette());
}

bool DesktopAppearance::paletteIsDark(const QPalette &palette)
{
    // QColor lightness runs from 0 to 255, so the split is at its midpoint: a window of lightness
    // 127 counts as dark, 128 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QPalette DesktopAppearance::lightPalette()
{
    return QApplication::style()->standardPalette();
}

QPalette DesktopAppearance::darkPalette()
{
    const QColor window(0x30, 0x31, 0x2b);
    const QColor base(0x24, 0x25, 0x21);
    const QColor text(0xe8, 0xe6, 0xdc);
    const QColor disabledText(0x80, 0x7f, 0x78);
    const QColor highlight(0x5a, 0x7f, 0xb0);

    // setColor without a group sets every colour group, so only the Disabled overrides below
    // differ between groups; the other roles scale the window colour, e.g. lighter(150) makes it
    // half again as bright.
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window.lighter(112));
    palette.setColor(QPalette::ToolTipBase, window.lighter(130));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window.lighter(115));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(0xff, 0x6b, 0x5e));
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(125));
    palette.setColor(QPalette::Mid, window.darker(120));
    palette.setColor(QPalette::Dark, window.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, highlight.lighter(140));
    palette.setColor(QPalette::LinkVisited, highlight.lighter(115));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, window.lighter(140));
    return palette;
}
