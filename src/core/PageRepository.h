// A folder of letters, one JSON file per page, with a Recently Deleted area.
#pragma once

#include "FileManager.h"
#include "Page.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

/// Stores pages under a library root: live letters in "Letters", deleted ones in "Recently
/// Deleted" with a receipt of when, damaged files copied aside into "Recovery". Written to lose
/// nothing: every write is atomic, the last readable version is kept as a ".bak", a damaged file is
/// copied aside before it is overwritten, moves never replace anything, and cleanup only removes
/// regular files it recognises. All file access goes through the given FileManager; its failures
/// (FileSystemError) are passed on, the repository's own refusals are RepositoryError.
class PageRepository {
public:
    struct LoadReport {
        QList<Page> pages;
        QStringList warnings;
    };

    struct TrashCleanupReport {
        QList<QUuid> removedIDs;
        QStringList warnings;
    };

    /// How long a deleted letter can be restored: 30 days.
    static constexpr std::int64_t trashRetentionSeconds = 2592000;
    /// Letter files and receipts larger than this are refused rather than read.
    static constexpr std::int64_t maximumFileSize = std::int64_t(64) << 20;

    /// Creates "Letters" and "Recently Deleted" under the root when missing.
    explicit PageRepository(
        const QString &rootPath, std::shared_ptr<FileManager> fileManager = defaultFileManager());

    static std::shared_ptr<FileManager> defaultFileManager();

    QString rootPath() const { return m_root; }
    QString pagesPath() const;
    QString trashPath() const;
    QString recoveryPath() const;
    /// The letter file of an identity: upper-case UUID text + ".json".
    QString filePath(const QUuid &id, bool inTrash) const;
    const std::shared_ptr<FileManager> &fileManager() const { return m_fm; }

    /// Every letter of one area, newest first (equal times by identity). A bad file never fails
    /// the load: it falls back to its backup or is reported in a warning and left alone.
    LoadReport load(bool inTrash = false) const;
    /// Writes the page into "Letters", keeping the previous readable version as its backup and
    /// copying an unreadable one into "Recovery" first.
    void save(const Page &page);
    void moveToTrash(const QUuid &id, const QDateTime &deletedAt);
    void restore(const QUuid &id);
    /// Removes letters deleted at least 30 days before now; a letter that cannot be handled is
    /// reported and kept for another attempt.
    TrashCleanupReport cleanupRecentlyDeleted(const QDateTime &now);

    /// The letter file's form: pretty printed, keys sorted, dates as ISO 8601 text.
    static QByteArray encode(const Page &page);

private:
    std::optional<FileAttributes::Type> fileType(const QString &path) const;
    Page decode(const QByteArray &bytes, const QString &expectedPath) const;
    void writeReceipt(const QUuid &id, const QDateTime &deletedAt);
    void cleanup(const QString &idText, const QDateTime &now, TrashCleanupReport &report);
    void moveRefusingReplacement(const QString &from, const QString &to);

    QString m_root;
    std::shared_ptr<FileManager> m_fm;
};
