/*
 * Keeps each page as a JSON letter named by its upper-case identity, live or in the trash, and
 * does all file access through the FileManager. save reads the current letter before replacing it:
 * a readable version becomes the ".bak" that load falls back on, and an unreadable one is copied
 * into Recovery. moveToTrash writes a dated receipt before moving the letter and its backup, and
 * restore moves them back and drops the receipt. cleanupRecentlyDeleted groups trash files by
 * identity and removes a group only when its receipt is verified and older than the retention
 * period.
 */
#include "PageRepository.h"

#include "FileSystemError.h"
#include "PageDecodingError.h"
#include "PosixFileManager.h"
#include "RepositoryError.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

const QString lettersFolder = QStringLiteral("Letters");
const QString trashFolder = QStringLiteral("Recently Deleted");
const QString recoveryFolder = QStringLiteral("Recovery");
const QString letterSuffix = QStringLiteral(".json");
const QString backupSuffix = QStringLiteral(".json.bak");
const QString receiptSuffix = QStringLiteral(".trashinfo");

// The canonical identity text used in file names and receipts; every identity comparison here uses
// it.
QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

struct Receipt {
    std::int64_t version = 0;
    QUuid id;
    double deletedAt = 0; // seconds since 1970
};

// All three keys are required; anything else makes the receipt unusable.
std::optional<Receipt> decodeReceipt(const QByteArray &bytes)
{
    // Parsed without exceptions: malformed bytes give a discarded value, which fails the object
    // test.
    const nlohmann::json json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto version = json.find("version");
    const auto id = json.find("id");
    const auto deletedAt = json.find("deletedAt");
    if (version == json.end() || !version->is_number_integer() || id == json.end() || !id->is_string()
        || deletedAt == json.end() || !deletedAt->is_number())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(QString::fromStdString(id->get<std::string>()));
    // fromString also gives a null UUID for text it cannot parse, so a null result is accepted
    // only when the text was the nil form itself.
    if (uuid.isNull() && id->get<std::string>() != "00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return Receipt {version->get<std::int64_t>(), uuid, deletedAt->get<double>()};
}

// The identity a trash entry belongs to, or none for names that are not ours.
std::optional<QString> identityOfTrashEntry(const QString &name)
{
    // The stem must be 36 characters and equal idText of its own parse, so lower-case or braced
    // names are ignored and cleanup never touches their files.
    for (const QString &suffix : {backupSuffix, letterSuffix, receiptSuffix}) {
        if (!name.endsWith(suffix))
            continue;
        const QString stem = name.chopped(suffix.size());
        const QUuid id = QUuid::fromString(stem);
        if (stem.size() == 36 && idText(id) == stem)
            return stem;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

PageRepository::PageRepository(const QString &rootPath, std::shared_ptr<FileManager> fileManager)
    : m_root(rootPath)
    , m_fm(std::move(fileManager))
{
    // Created up front so that load and the trash checks find them; Recovery is made only when
    // save needs it.
    m_fm->createDirectory(pagesPath(), true);
    m_fm->createDirectory(trashPath(), true);
}

std::shared_ptr<FileManager> PageRepository::defaultFileManager()
{
    return std::make_shared<PosixFileManager>();
}

QString PageRepository::pagesPath() const
{
    return m_root + u'/' + lettersFolder;
}

QString PageRepository::trashPath() const
{
    return m_root + u'/' + trashFolder;
}

QString PageRepository::recoveryPath() const
{
    return m_root + u'/' + recoveryFolder;
}

QString PageRepository::filePath(const QUuid &id, bool inTrash) const
{
    return (inTrash ? trashPath() : pagesPath()) + u'/' + idText(id) + letterSuffix;
}

QByteArray PageRepository::encode(const Page &page)
{
    // nlohmann's plain json keeps its keys in a sorted map, nested records included.
    const nlohmann::json sorted = nlohmann::json::parse(toJson(page).dump());
    return QByteArray::fromStdString(sorted.dump(2));
}

std::optional<FileAttributes::Type> PageRepository::fileType(const QString &path) const
{
    if (const auto attributes = m_fm->attributesOfItem(path))
        return attributes->type;
    return std::nullopt;
}

Page PageRepository::decode(const QByteArray &bytes, const QString &expectedPath) const
{
    Page page = pageFromJsonText(bytes);
    // completeBaseName turns "X.json" into "X", so a letter stored under another identity's name
    // is refused.
    if (QFileInfo(expectedPath).completeBaseName() != idText(page.id()))
        throw RepositoryError(RepositoryError::Kind::identityMismatch, fileName(expectedPath));
    return page;
}

PageRepository::LoadReport PageRepository::load(bool inTrash) const
{
    const QString folder = inTrash ? trashPath() : pagesPath();
    LoadReport report;
    for (const QString &name : m_fm->contentsOfDirectory(folder)) {
        // suffix is the text after the last dot, so backups ("bak") and receipts ("trashinfo") are
        // skipped.
        if (QFileInfo(name).suffix() != u"json")
            continue;
        const QString path = folder + u'/' + name;
        // Any failure, whether from reading, parsing or the name check, falls back to the backup
        // instead of failing the load.
        try {
            report.pages.append(decode(m_fm->readRegularFile(path, maximumFileSize), path));
            continue;
        } catch (const std::exception &) {
        }
        try {
            const Page backup = pageFromJsonText(m_fm->readRegularFile(path + u".bak", maximumFileSize));
            // Checked by hand because decode would compare against the backup's base name,
            // "X.json".
            if (name.chopped(letterSuffix.size()) != idText(backup.id()))
                throw RepositoryError(RepositoryError::Kind::identityMismatch, name + u".bak");
            report.warnings.append(u"Recovered " + backup.title()
                + u" from its previous saved copy. The damaged file is preserved until the next successful "
                  u"save.");
            report.pages.append(backup);
        } catch (const std::exception &) {
            report.warnings.append(
                u"Could not read " + name + u". It was left untouched in " + folder + u'.');
        }
    }
    // Equal times fall back to identity text, so the order does not follow the directory listing.
    std::stable_sort(report.pages.begin(), report.pages.end(), [](const Page &a, const Page &b) {
        if (a.modifiedAt() != b.modifiedAt())
            return a.modifiedAt() > b.modifiedAt();
        return idText(a.id()) < idText(b.id());
    });
    return report;
}

void PageRepository::save(const Page &page)
{
    const QString target = filePath(page.id(), false);
    const QByteArray bytes = encode(page);
    if (fileType(target)) {
        const QByteArray existing = m_fm->readRegularFile(target, maximumFileSize);
        bool readable = true;
        // Only decoding and identity failures mark the old file as damaged; any other exception
        // leaves save before the new bytes are written.
        try {
            decode(existing, target);
        } catch (const PageDecodingError &) {
            readable = false;
        } catch (const RepositoryError &) {
            readable = false;
        }
        if (readable) {
            // The backup is replaced only by a version that decoded, so a damaged letter never
            // overwrites the last good copy.
            m_fm->writeAtomically(target + u".bak", existing);
        } else {
            m_fm->createDirectory(recoveryPath(), true);
            // A fresh random UUID keeps repeated quarantines of one letter from colliding.
            const QString quarantine = recoveryPath() + u'/' + idText(page.id()) + u'-'
                + idText(QUuid::createUuid()) + u".damaged";
            m_fm->writeAtomically(quarantine, existing);
        }
    }
    // Written last, once the old content is kept elsewhere; the atomic write leaves either the old
    // or the new letter at target.
    m_fm->writeAtomically(target, bytes);
}

void PageRepository::moveRefusingReplacement(const QString &from, const QString &to)
{
    try {
        // Only the already-exists code becomes the repository's own refusal; other failures pass
        // through.
        m_fm->moveItem(from, to);
    } catch (const FileSystemError &error) {
        // Something appeared at the destination after it was checked.
        if (error.code() == EEXIST)
            throw RepositoryError(RepositoryError::Kind::alreadyExists);
        throw;
    }
}

void PageRepository::moveToTrash(const QUuid &id, const QDateTime &deletedAt)
{
    const QString source = filePath(id, false);
    const QString destination = filePath(id, true);
    if (fileType(trashPath()) != FileAttributes::Type::directory)
        throw RepositoryError(RepositoryError::Kind::unsafeTrashEntry, trashPath());
    if (fileType(destination))
        throw RepositoryError(RepositoryError::Kind::alreadyExists);
    if (fileType(source) != FileAttributes::Type::regular)
        throw RepositoryError(RepositoryError::Kind::unsafeTrashEntry, source);
    // Written before the move so that a letter reaching the trash already has its date; a receipt
    // left alone by a failed move is removed by cleanup once it ages out.
    writeReceipt(id, deletedAt);
    moveRefusingReplacement(source, destination);
    try {
        if (fileType(source + u".bak"))
            m_fm->moveItem(source + u".bak", destination + u".bak");
    } catch (const std::exception &) {
        // The letter itself is in the trash; a backup left behind loses nothing.
    }
}

void PageRepository::restore(const QUuid &id)
{
    const QString source = filePath(id, true);
    const QString destination = filePath(id, false);
    if (fileType(destination))
        throw RepositoryError(RepositoryError::Kind::alreadyExists);
    if (fileType(source) != FileAttributes::Type::regular)
        throw RepositoryError(RepositoryError::Kind::unsafeTrashEntry, source);
    moveRefusingReplacement(source, destination);
    try {
        if (fileType(source + u".bak"))
            m_fm->moveItem(source + u".bak", destination + u".bak");
    } catch (const std::exception &) {
    }
    try {
        const QString receipt = trashPath() + u'/' + idText(id) + receiptSuffix;
        if (fileType(receipt) == FileAttributes::Type::regular)
            m_fm->removeFile(receipt);
    } catch (const std::exception &) {
        // A receipt left behind only dates a letter that is no longer there; cleanup removes it.
    }
}

void PageRepository::writeReceipt(const QUuid &id, const QDateTime &deletedAt)
{
    const QString path = trashPath() + u'/' + idText(id) + receiptSuffix;
    const auto type = fileType(path);
    // An existing regular receipt is replaced; any other kind of item under the name is refused.
    if (type && *type != FileAttributes::Type::regular)
        throw RepositoryError(RepositoryError::Kind::unsafeTrashEntry, path);
    nlohmann::json receipt;
    receipt["version"] = 1;
    receipt["id"] = idText(id).toStdString();
    // Milliseconds become fractional seconds: 1500 ms is stored as 1.5.
    receipt["deletedAt"] = double(deletedAt.toMSecsSinceEpoch()) / 1000.0;
    m_fm->writeAtomically(path, QByteArray::fromStdString(receipt.dump()));
}

PageRepository::TrashCleanupReport PageRepository::cleanupRecentlyDeleted(const QDateTime &now)
{
    if (fileType(trashPath()) != FileAttributes::Type::directory)
        throw RepositoryError(RepositoryError::Kind::unsafeTrashEntry, trashPath());
    // The set merges one identity's files (up to three) into one entry and visits identities in
    // sorted order.
    std::set<QString> identities;
    for (const QString &name : m_fm->contentsOfDirectory(trashPath())) {
        if (auto id = identityOfTrashEntry(name))
            identities.insert(*id);
    }
    TrashCleanupReport report;
    for (const QString &id : identities) {
        // A failure for one identity becomes a warning, and the loop goes on with the next.
        try {
            cleanup(id, now, report);
        } catch (const std::exception &error) {
            report.warnings.append(u"Could not finish Recently Deleted cleanup for " + id
                + u". Remaining files were kept for another attempt.\n" + describe(error));
        }
    }
    return report;
}

void PageRepository::cleanup(const QString &id, const QDateTime &now, TrashCleanupReport &report)
{
    const QString letter = trashPath() + u'/' + id + letterSuffix;
    const QString backup = trashPath() + u'/' + id + backupSuffix;
    const QString receiptPath = trashPath() + u'/' + id + receiptSuffix;

    // A link or folder under any of the three names stops the group before anything is read or
    // removed.
    std::map<QString, bool> exists;
    for (const QString &path : {letter, backup, receiptPath}) {
        const auto type = fileType(path);
        if (type && *type != FileAttributes::Type::regular)
            throw RepositoryError(RepositoryError::Kind::unsafeTrashEntry, path);
        exists[path] = type.has_value();
    }

    // In removal order: backup before letter.
    QStringList undecodable;
    QStringList decoded;
    for (const QString &path : {backup, letter}) {
        if (!exists[path])
            continue;
        const QByteArray bytes = m_fm->readRegularFile(path, maximumFileSize);
        try {
            const Page page = pageFromJsonText(bytes);
            if (idText(page.id()) != id)
                throw RepositoryError(RepositoryError::Kind::identityMismatch, fileName(path));
            decoded.append(path);
        } catch (const PageDecodingError &) {
            undecodable.append(path);
        }
    }
    const bool lettersPresent = !undecodable.isEmpty() || !decoded.isEmpty();
    // Letter files that all fail to decode are kept and reported rather than removed.
    if (lettersPresent && decoded.isEmpty())
        throw RepositoryError(RepositoryError::Kind::unreadableTrashLetter, fileName(letter));

    std::optional<Receipt> receipt;
    if (exists[receiptPath])
        receipt = decodeReceipt(m_fm->readRegularFile(receiptPath, maximumFileSize));

    // A receipt of another version keeps the group untouched, even if it is old enough.
    if (receipt && receipt->version != 1) {
        report.warnings.append(u"The deletion record for " + id
            + u" uses an unrecognized format. Its files were left untouched.");
        return;
    }
    if (receipt && idText(receipt->id) == id && std::isfinite(receipt->deletedAt)) {
        // For example, a letter deleted 29 days ago has an age of 2505600, below 2592000, so its
        // files stay.
        const double age = double(now.toMSecsSinceEpoch()) / 1000.0 - receipt->deletedAt;
        if (age < double(trashRetentionSeconds))
            return;
        // Each file is rechecked just before removal; undecodable ones go first, then decoded
        // ones, backup before letter.
        for (const QString &path : undecodable + decoded) {
            if (fileType(path) != FileAttributes::Type::regular)
                throw RepositoryError(RepositoryError::Kind::unsafeTrashEntry, path);
            m_fm->removeFile(path);
        }
        // A receipt whose letters are already gone is cleared without counting as a removed page.
        if (lettersPresent)
            report.removedIDs.append(QUuid::fromString(id));
        // The receipt goes last, so an interrupted run leaves it to date the remaining files next
        // time.
        m_fm->removeFile(receiptPath);
        return;
    }
    if (!lettersPresent)
        return;
    // A missing, unreadable, mismatched or non-finite receipt is rewritten with now, giving the
    // letter a full retention period from this run; only a replaced receipt is warned about.
    writeReceipt(QUuid::fromString(id), now);
    if (exists[receiptPath]) {
        report.warnings.append(u"The deletion date for " + id
            + u" could not be verified. Its letter was kept and given a fresh 30-day restore period.");
    }
}
