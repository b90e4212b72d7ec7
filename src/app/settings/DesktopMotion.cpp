/*
 * Tracks whether the desktop has switched animations off and signals each change through
 * reduceMotionChanged. watchDesktop() subscribes to the portal's SettingChanged signal and tries
 * one portal Read; only when that gives no Boolean does it run gsettings get and, if that
 * succeeds, start a gsettings monitor process whose output lines feed the same
 * setAnimationsEnabled().
 */
#include "settings/DesktopMotion.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceSchema = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

} // namespace

DesktopMotion::DesktopMotion(QObject *parent)
    : QObject(parent)
{
}

DesktopMotion::~DesktopMotion()
{
    if (m_monitor) {
        // Disconnected first so the output handler no longer runs while the monitor is killed; the
        // wait then gives it up to a second to exit.
        m_monitor->disconnect(this);
        m_monitor->kill();
        m_monitor->waitForFinished(1000);
    }
}

void DesktopMotion::watchDesktop()
{
    QDBusConnection::sessionBus().connect(portalService, portalPath, settingsInterface,
        QStringLiteral("SettingChanged"), this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    // A portal that answers with a Boolean makes the gsettings path unnecessary.
    if (!readPortal())
        watchGsettings();
}

bool DesktopMotion::readPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Only ask a portal that is already running: starting one on demand can take seconds.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(portalService))
        return false;
    QDBusMessage read = QDBusMessage::createMethodCall(
        portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << interfaceSchema << animationsKey;
    const QDBusMessage reply = bus.call(read, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false; // a portal of another desktop, which does not know the key
    const std::optional<bool> enabled = animationsFromPortal(reply.arguments().constFirst());
    if (!enabled)
        return false;
    setAnimationsEnabled(enabled);
    return true;
}

void DesktopMotion::watchGsettings()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return;
    QProcess get;
    get.start(gsettings, {QStringLiteral("get"), interfaceSchema, animationsKey});
    // Waits up to a second; a failure, crash or nonzero exit means no monitor is started. On
    // success the output is passed even if it does not parse, which leaves animations on.
    if (get.waitForFinished(1000) && get.exitStatus() == QProcess::NormalExit && get.exitCode() == 0)
        setAnimationsEnabled(animationsFromGsettings(get.readAllStandardOutput()));
    else
        return; // no such schema: not a desktop that has the switch

    m_monitor = new QProcess(this);
    m_monitor->setStandardErrorFile(QProcess::nullDevice());
    // The monitor runs as long as we do, and not a moment longer, even when we are killed.
    m_monitor->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(m_monitor, &QProcess::readyReadStandardOutput, this, [this] {
        // Only whole lines are parsed, so a partial line waits for the next readyRead; lines that
        // do not parse are skipped rather than counted as on.
        while (m_monitor->canReadLine()) {
            if (const std::optional<bool> enabled = animationsFromGsettings(m_monitor->readLine()))
                setAnimationsEnabled(enabled);
        }
    });
    m_monitor->start(gsettings, {QStringLiteral("monitor"), interfaceSchema, animationsKey});
}

void DesktopMotion::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == interfaceSchema && key == animationsKey)
        setAnimationsEnabled(animationsFromPortal(value.variant()));
}

void DesktopMotion::setAnimationsEnabled(std::optional<bool> enabled)
{
    // Only an explicit false reduces motion: true and nullopt both mean animations on. The signal
    // fires only on a change.
    const bool reduce = enabled == false;
    if (reduce == m_reducesMotion)
        return;
    m_reducesMotion = reduce;
    Q_EMIT reduceMotionChanged(reduce);
}

std::optional<bool> DesktopMotion::animationsFromPortal(const QVariant &value)
{
    // Older portals wrap the value in one more variant than newer ones.
    QVariant unwrapped = value;
    while (unwrapped.userType() == qMetaTypeId<QDBusVariant>())
        unwrapped = unwrapped.value<QDBusVariant>().variant();
    // Anything but a Boolean, such as an integer 0, counts as unknown.
    if (unwrapped.typeId() != QMetaType::Bool)
        return std::nullopt;
    return unwrapped.toBool();
}

std::optional<bool> DesktopMotion::animationsFromGsettings(const QByteArray &output)
{
    QByteArray value = output.trimmed();
    // The monitor names the key before the value.
    const qsizetype colon = value.lastIndexOf(": ");
    if (colon >= 0)
        value = value.mid(colon + 2);
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    return std::nullopt;
}
