/*
 * Free functions over the freedesktop settings portal on the session bus: read() makes one
 * blocking Read call of at most 500 ms, watch() subscribes a receiver to SettingChanged, and
 * unwrap() strips nested QDBusVariant layers from values either path delivers.
 */
#include "DesktopSettingsPortal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

namespace DesktopSettingsPortal {

std::optional<QVariant> read(const QString &group, const QString &key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(portalService))
        return std::nullopt;
    QDBusMessage request = QDBusMessage::createMethodCall(
        portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    request << group << key;
    const QDBusMessage reply = bus.call(request, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt; // a portal of another desktop, which does not know the key
    // Only the first reply argument is used, and it comes back unwrapped so the caller gets the
    // bare value.
    return unwrap(reply.arguments().constFirst());
}

void watch(QObject *receiver, const char *slot)
{
    QDBusConnection::sessionBus().connect(
        portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), receiver, slot);
}

QVariant unwrap(QVariant value)
{
    // Repeats for any depth of nesting; a value that is not a QDBusVariant comes back as given.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace DesktopSettingsPortal
