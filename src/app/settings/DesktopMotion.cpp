#include "settings/DesktopMotion.h"

#include "settings/DesktopSettingsPortal.h"

#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace {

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
        m_monitor->disconnect(this);
        m_monitor->kill();
        m_monitor->waitForFinished(1000);
    }
}

void DesktopMotion::watchDesktop()
{
    DesktopSettingsPortal::watch(this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    if (!readPortal())
        watchGsettings();
}

bool DesktopMotion::readPortal()
{
    const std::optional<QVariant> value = DesktopSettingsPortal::read(interfaceSchema, animationsKey);
    const std::optional<bool> enabled = value ? animationsFromPortal(*value) : std::nullopt;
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
    if (get.waitForFinished(1000) && get.exitStatus() == QProcess::NormalExit && get.exitCode() == 0)
        setAnimationsEnabled(animationsFromGsettings(get.readAllStandardOutput()));
    else
        return; // no such schema: not a desktop that has the switch

    m_monitor = new QProcess(this);
    m_monitor->setStandardErrorFile(QProcess::nullDevice());
    // The monitor runs as long as we do, and not a moment longer, even when we are killed.
    m_monitor->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(m_monitor, &QProcess::readyReadStandardOutput, this, [this] {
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
    const bool reduce = enabled == false;
    if (reduce == m_reducesMotion)
        return;
    m_reducesMotion = reduce;
    Q_EMIT reduceMotionChanged(reduce);
}

std::optional<bool> DesktopMotion::animationsFromPortal(const QVariant &value)
{
    const QVariant unwrapped = DesktopSettingsPortal::unwrap(value);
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
