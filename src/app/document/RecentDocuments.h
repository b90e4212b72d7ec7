#pragma once

#include <QObject>
#include <QStringList>

/// The files opened most recently, newest first, for File ▸ Open Recent. Kept in the
/// application's data folder (it is history, not configuration) and shared by every window.
class RecentDocuments : public QObject {
    Q_OBJECT
public:
    static constexpr int limit = 10;

    explicit RecentDocuments(QString storePath = defaultStorePath(), QObject *parent = nullptr);

    static QString defaultStorePath();

    QStringList paths() const { return m_paths; }
    void note(const QString &path);
    void forget(const QString &path);
    void clear();

Q_SIGNALS:
    void changed();

private:
    void store();

    QString m_storePath;
    QStringList m_paths;
};
