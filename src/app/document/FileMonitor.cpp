/*
 * Watches a file and its folder with `QFileSystemWatcher`. Each event restarts a 150 ms
 * single-shot timer, so a burst of events yields one `changed()` after a quiet spell.
 */
#include "document/FileMonitor.h"

#include <QFileInfo>

FileMonitor::FileMonitor(QObject *parent)
    : QObject(parent)
{
    // Long enough for a write-then-rename save to finish, short enough to feel immediate.
    m_settle.setSingleShot(true);
    m_settle.setInterval(150);
    // Rearming before the signal means a file replaced by rename is watched again by the time
    // listeners react.
    connect(&m_settle, &QTimer::timeout, this, [this] {
        rearm();
        Q_EMIT changed();
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileMonitor::noteEvent);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileMonitor::noteEvent);
}

void FileMonitor::setPath(const QString &path)
{
    if (path == m_path)
        return;
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    // Stopping the timer keeps an event for the old path from reporting a change for the new one.
    m_settle.stop();
    m_path = path;
    rearm();
}

void FileMonitor::rearm()
{
    if (m_path.isEmpty())
        return;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
    // A file that does not exist yet is added later: a folder event starts the timer, and its
    // timeout calls this again.
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

void FileMonitor::noteEvent()
{
    m_settle.start();
}
