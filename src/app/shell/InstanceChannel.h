#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

/// Keeps Wendle to one process per user session: a second launch hands its files to the running
/// one (which opens them, or raises the windows that show them) and exits.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QObject *parent = nullptr);

    static QString defaultName();

    enum class Forwarding { forwarded, noInstance, unresponsive };

    /// Gives `paths` (absolute) to a running instance.
    static Forwarding forward(const QStringList &paths, const QString &name = defaultName());
    /// Starts answering later launches; call only after `forward()` found no instance.
    /// False when that is not possible (later launches then run alone).
    bool listen(const QString &name = defaultName());

Q_SIGNALS:
    /// Another launch asked to open these files (none: it was started without files).
    void openRequested(const QStringList &paths);

private:
    QLocalServer m_server;
};
