#pragma once

#include <QObject>

#include <optional>

class QDBusVariant;
class QProcess;

/// Whether the desktop asks for reduced motion: GNOME's "enable-animations" switch, read through
/// the freedesktop settings portal and followed live, or from gsettings where no portal answers.
/// As long as the desktop says nothing, animations stay on.
class DesktopMotion : public QObject {
    Q_OBJECT
public:
    explicit DesktopMotion(QObject *parent = nullptr);
    ~DesktopMotion() override;

    /// Reads the desktop's setting and follows its changes from now on.
    void watchDesktop();

    bool reducesMotion() const { return m_reducesMotion; }
    /// What the desktop says of its animations; nothing known counts as on.
    void setAnimationsEnabled(std::optional<bool> enabled);

    /// The portal's answer for the key, wrapped in one or two variants; nothing unless a Boolean.
    static std::optional<bool> animationsFromPortal(const QVariant &value);
    /// A line of `gsettings get` ("false") or `gsettings monitor` ("enable-animations: false").
    static std::optional<bool> animationsFromGsettings(const QByteArray &output);

Q_SIGNALS:
    void reduceMotionChanged(bool reduce);

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    bool readPortal();
    void watchGsettings();

    bool m_reducesMotion = false;
    QProcess *m_monitor = nullptr;
};
