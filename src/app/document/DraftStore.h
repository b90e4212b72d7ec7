#pragma once

#include "document/Draft.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

/// The folder of autosaved drafts ($XDG_DATA_HOME/Wendle/Autosave): one file per draft, each
/// written atomically, so that a crash at any moment leaves either the previous or the new
/// draft. Drafts of a process that is gone are the ones to offer back at the next launch.
class DraftStore {
public:
    explicit DraftStore(QString directory = defaultDirectory());

    static QString defaultDirectory();
    /// Identifies this process for `Draft::owner`.
    static QString currentOwner();
    /// Identifies the running process `pid` as `Draft::owner` does; empty when there is none.
    static QString ownerOf(qint64 pid);
    /// Whether the process that wrote a draft with this owner is still running.
    static bool ownerIsAlive(const QString &owner);

    QString directory() const { return m_directory; }
    QString pathFor(const QUuid &id) const;

    /// Stores the draft, stamping it with this process as owner. Throws `DocumentError`.
    void save(Draft draft) const;
    void remove(const QUuid &id) const;
    std::optional<Draft> load(const QUuid &id) const;
    /// Every readable draft whose owner is gone, oldest first. Unreadable files are left alone.
    QList<Draft> orphans() const;

private:
    QString m_directory;
};
