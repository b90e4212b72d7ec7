#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

/// Tells when another program changes, replaces or deletes a file. Editors often save by writing
/// a new file and renaming it over the old one, which ends a plain watch; this one watches the
/// folder too and picks the file up again. Bursts of events arrive as one `changed()`.
class FileMonitor : public QObject {
    Q_OBJECT
public:
    explicit FileMonitor(QObject *parent = nullptr);

    void setPath(const QString &path);
    QString path() const { return m_path; }
    /// Watches the file again after it was replaced (by us or anyone else).
    void rearm();

Q_SIGNALS:
    void changed();

private:
    void noteEvent();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QString m_path;
};
