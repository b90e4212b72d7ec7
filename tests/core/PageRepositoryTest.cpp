/*
 * Exercises PageRepository against a library folder inside a QTemporaryDir, with Letters, Recently
 * Deleted and Recovery subfolders. Each letter is a JSON file named by its upper-case identity.
 * Saving keeps the previous bytes as .json.bak, moving to trash adds a .trashinfo receipt holding
 * the deletion time, and cleanupRecentlyDeleted removes entries whose retention has run out. The
 * shared HookedFileManager lets a test run code just before an atomic write, a move or a removal,
 * either to inject an error or to create a file mid-operation. Many tests check that links, FIFOs,
 * folders and unreadable files are refused or reported and left in place.
 */
#include "PageRepository.h"

#include <gtest/gtest.h>

#include "FileSystemError.h"
#include "LibraryFiles.h"
#include "RepositoryError.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace {

// Fixed identities give predictable file names and a known order: 0B1E… sorts before F1E2….
const QUuid firstId = QUuid::fromString(QStringLiteral("0b1e2a3c-4d5e-4f60-8172-8394a5b6c7d8"));
const QUuid secondId = QUuid::fromString(QStringLiteral("f1e2d3c4-b5a6-4978-8695-a4b3c2d1e0f9"));
// The file-name form of firstId: braces dropped and upper-cased, as the repository names its
// files.
const QString firstName = QStringLiteral("0B1E2A3C-4D5E-4F60-8172-8394A5B6C7D8");
// A fixed UTC instant so encoded dates and receipt seconds are exact; the receipt check below
// expects it as 1709542800.0 seconds.
const QDateTime monday(QDate(2024, 3, 4), QTime(9, 0), Qt::UTC);

// Every fixture letter is created on monday with its first character bold, so only identity, text
// and modification time vary.
Page letter(const QUuid &id, const QString &text, const QDateTime &modified = monday)
{
    return Page(id, monday, modified, text, {{0, 1, TextEmphasis::bold}});
}

// Members initialize in declaration order. The temporary directory exists before root is built
// from its path, and repo is constructed last, with both root and the hooked manager.
class PageRepositoryTest : public testing::Test {
protected:
    QTemporaryDir dir;
    // Shared with repo, so a hook set here after construction takes effect on the repository's
    // next file operation.
    std::shared_ptr<HookedFileManager> fm = std::make_shared<HookedFileManager>();
    QString root = dir.path() + u"/Library";
    PageRepository repo {root, fm};

    QString letters(const QString &name) const { return root + u"/Letters/" + name; }
    QString trash(const QString &name) const { return root + u"/Recently Deleted/" + name; }
    // Lists Recovery, hidden files included; unreadable letters are copied here before being
    // overwritten.
    QStringList recovery() const
    {
        return QDir(root + u"/Recovery").entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Lists every kind of entry, folders and hidden or system items included, so an unexpected
    // item in the trash is counted too.
    QStringList trashNames() const
    {
        return QDir(root + u"/Recently Deleted")
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Forges a receipt with any deletion time and version. nlohmann::json keeps keys sorted and
    // dump() writes compact JSON, the same form the moveToTrash test expects from the repository.
    void writeReceipt(const QUuid &id, double deletedAt, int version = 1)
    {
        const nlohmann::json receipt {{"deletedAt", deletedAt},
            {"id", id.toString(QUuid::WithoutBraces).toUpper().toStdString()}, {"version", version}};
        writeFile(trash(id.toString(QUuid::WithoutBraces).toUpper() + u".trashinfo"),
            QByteArray::fromStdString(receipt.dump()));
    }
    // Puts a letter into Recently Deleted the normal way: it is saved first so there is a file to
    // move.
    void trashLetter(const Page &page, const QDateTime &deletedAt)
    {
        repo.save(page);
        repo.moveToTrash(page.id(), deletedAt);
    }
};

TEST_F(PageRepositoryTest, createsItsFoldersAndNamesFilesByUpperCaseIdentity)
{
    EXPECT_TRUE(QFileInfo(root + u"/Letters").isDir());
    EXPECT_TRUE(QFileInfo(root + u"/Recently Deleted").isDir());
    // filePath's second argument chooses Recently Deleted instead of Letters.
    EXPECT_EQ(repo.filePath(firstId, false), letters(firstName + u".json"));
    EXPECT_EQ(repo.filePath(firstId, true), trash(firstName + u".json"));
}

TEST_F(PageRepositoryTest, letterFileIsPrettySortedJsonWithIsoDatesAndPlainSlashes)
{
    Page page = letter(firstId, QStringLiteral("a/b"));
    page.setPrivateTitle(QStringLiteral("Title"));
    repo.save(page);
    const QByteArray bytes = readFile(letters(firstName + u".json"));
    const QList<QByteArray> keys {
        "\"createdAt\"", "\"formatting\"", "\"id\"", "\"modifiedAt\"", "\"privateTitle\"", "\"text\""};
    // Each key must appear after the previous one, which shows the keys are written in sorted
    // order; starting at -1 lets the first key sit anywhere.
    qsizetype last = -1;
    for (const QByteArray &key : keys) {
        const qsizetype at = bytes.indexOf(key);
        ASSERT_GT(at, last) << key.constData() << " out of order in " << bytes.constData();
        last = at;
    }
    // Two-space indentation and an ISO 8601 UTC date ending in Z.
    EXPECT_TRUE(bytes.contains("\n  \"createdAt\": \"2024-03-04T09:00:00Z\"")) << bytes.constData();
    // A slash in the text is written as is, not escaped.
    EXPECT_TRUE(bytes.contains("\"a/b\""));
    // Run fields are sorted as well, one level deeper, and bold is stored as emphasis 1.
    EXPECT_TRUE(bytes.contains("\"emphasis\": 1,\n      \"length\": 1,\n      \"location\": 0"));
    EXPECT_TRUE(bytes.contains(QByteArray("\"id\": \"" + firstName.toLatin1() + "\"")));
}

TEST_F(PageRepositoryTest, saveTwiceKeepsTheFirstBytesAsBackup)
{
    repo.save(letter(firstId, QStringLiteral("first")));
    const QByteArray firstBytes = readFile(letters(firstName + u".json"));
    // A first save has no earlier file, so no backup appears.
    EXPECT_FALSE(QFileInfo::exists(letters(firstName + u".json.bak")));

    const Page second = letter(firstId, QStringLiteral("second"));
    repo.save(second);
    // The second save keeps the first file's exact bytes as .bak. Nothing goes to Recovery,
    // because the old file was readable and held this identity.
    EXPECT_EQ(readFile(letters(firstName + u".json.bak")), firstBytes);
    EXPECT_EQ(readFile(letters(firstName + u".json")), PageRepository::encode(second));
    EXPECT_TRUE(recovery().isEmpty());
}

// An existing file that fails to parse, or that holds another identity, is not kept as a backup:
// it is copied to Recovery and no .bak is made.
TEST_F(PageRepositoryTest, saveOverAnUnreadableFileCopiesItToRecoveryFirst)
{
    const struct {
        const char *name;
        QByteArray existing;
    } cases[] = {
        {"invalid JSON", "{\"id\": oops"},
        {"another identity", PageRepository::encode(letter(secondId, QStringLiteral("other")))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with an empty Recovery and no backup, so the count and the absence check
        // refer to this row only.
        QDir(root + u"/Recovery").removeRecursively();
        writeFile(letters(firstName + u".json"), c.existing);
        QFile::remove(letters(firstName + u".json.bak"));

        repo.save(letter(firstId, QStringLiteral("new")));
        const QStringList quarantined = recovery();
        ASSERT_EQ(quarantined.size(), 1);
        EXPECT_TRUE(quarantined[0].startsWith(firstName + u'-'));
        EXPECT_TRUE(quarantined[0].endsWith(u".damaged"));
        // The 36-character name, a dash, a 36-character part and the 8 characters of ".damaged".
        EXPECT_EQ(quarantined[0].size(), 36 + 1 + 36 + 8);
        EXPECT_EQ(readFile(root + u"/Recovery/" + quarantined[0]), c.existing);
        EXPECT_FALSE(QFileInfo::exists(letters(firstName + u".json.bak")));
        EXPECT_EQ(readFile(letters(firstName + u".json")), PageRepository::encode(letter(firstId, "new")));
    }
}

TEST_F(PageRepositoryTest, writesReplaceALinkInsteadOfWritingThroughIt)
{
    // A backup entry that is a link to a file outside the library: an atomic write that follows
    // links (as QSaveFile does) would overwrite the outside file.
    const QString outside = dir.path() + u"/outside.txt";
    writeFile(outside, "keep me");
    repo.save(letter(firstId, QStringLiteral("first")));
    // After one save there is no backup yet, so the link sits exactly where the next save writes
    // its backup.
    ASSERT_TRUE(QFile::link(outside, letters(firstName + u".json.bak")));

    repo.save(letter(firstId, QStringLiteral("second")));
    EXPECT_EQ(readFile(outside), "keep me");
    // The link itself is replaced by a regular file holding the previous letter, while the outside
    // file keeps its text.
    EXPECT_FALSE(isSymbolicLink(letters(firstName + u".json.bak")));
    EXPECT_EQ(readFile(letters(firstName + u".json.bak")), PageRepository::encode(letter(firstId, "first")));
}

TEST_F(PageRepositoryTest, saveRefusesALetterFileThatIsALink)
{
    const QString outside = dir.path() + u"/outside.json";
    writeFile(outside, PageRepository::encode(letter(firstId, QStringLiteral("outside"))));
    ASSERT_TRUE(QFile::link(outside, letters(firstName + u".json")));
    // A letter path that is a link makes save throw FileSystemError, and the link's target keeps
    // its content.
    EXPECT_THROW(repo.save(letter(firstId, QStringLiteral("new"))), FileSystemError);
    EXPECT_EQ(readFile(outside), PageRepository::encode(letter(firstId, QStringLiteral("outside"))));
}

TEST_F(PageRepositoryTest, aFailedWriteLeavesTheSavedLetterAsItWas)
{
    repo.save(letter(firstId, QStringLiteral("first")));
    const QByteArray before = readFile(letters(firstName + u".json"));
    // Fails only writes whose target ends in .json. The backup path ends in .bak, so its write
    // goes through, which is why a backup exists afterwards.
    fm->beforeWriteAtomically = [](const QString &path, const QString &) {
        if (path.endsWith(u".json"))
            throw FileSystemError(ENOSPC, QStringLiteral("write"), path);
    };
    try {
        repo.save(letter(firstId, QStringLiteral("second")));
        FAIL() << "the injected failure must reach the caller";
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.code(), ENOSPC);
    }
    // The letter still holds its earlier bytes.
    EXPECT_EQ(readFile(letters(firstName + u".json")), before);
    const QStringList leftovers = QDir(root + u"/Letters").entryList(QDir::Files | QDir::Hidden);
    // Hidden files are listed too, so a leftover temporary file would show here; only the letter
    // and its new backup remain.
    EXPECT_EQ(leftovers, QStringList({firstName + u".json", firstName + u".json.bak"}));
}

// Load orders by modification time, newest first, and breaks ties by identity. The third letter is
// 60 seconds newer and comes first, then firstId before secondId, even though secondId was saved
// earlier.
TEST_F(PageRepositoryTest, loadSortsNewestFirstThenByIdentity)
{
    const QUuid third = QUuid::fromString(QStringLiteral("7a000000-0000-4000-8000-000000000000"));
    repo.save(letter(secondId, QStringLiteral("b"), monday));
    repo.save(letter(firstId, QStringLiteral("a"), monday));
    repo.save(letter(third, QStringLiteral("c"), monday.addSecs(60)));
    const auto report = repo.load();
    ASSERT_EQ(report.pages.size(), 3);
    EXPECT_EQ(report.pages[0].id(), third);
    EXPECT_EQ(report.pages[1].id(), firstId);
    EXPECT_EQ(report.pages[2].id(), secondId);
    EXPECT_TRUE(report.warnings.isEmpty());
}

TEST_F(PageRepositoryTest, loadFallsBackToTheBackupOrWarnsAndTouchesNothing)
{
    // Two saves leave a backup holding the first text, which load falls back to once the letter is
    // damaged.
    repo.save(letter(firstId, QStringLiteral("Dear Ann\nfirst")));
    repo.save(letter(firstId, QStringLiteral("Dear Ann\nsecond")));
    writeFile(letters(firstName + u".json"), "damaged");
    // The second letter has no usable backup.
    writeFile(letters(secondId.toString(QUuid::WithoutBraces).toUpper() + u".json"), "[]");

    const auto report = repo.load();
    ASSERT_EQ(report.pages.size(), 1);
    EXPECT_EQ(report.pages[0].text(), QStringLiteral("Dear Ann\nfirst"));
    const QString secondName = secondId.toString(QUuid::WithoutBraces).toUpper() + u".json";
    QStringList warnings = report.warnings; // in listing order
    // Sorting makes the comparison independent of the directory listing; "Could" sorts before
    // "Recovered".
    warnings.sort();
    // The recovery message names the letter by its first line of text, Dear Ann.
    EXPECT_EQ(warnings,
        QStringList({QStringLiteral("Could not read ") + secondName + u". It was left untouched in " + root
                + u"/Letters.",
            QStringLiteral(
                "Recovered Dear Ann from its previous saved copy. The damaged file is preserved until the "
                "next successful save.")}))
        << warnings.join(u'|').toStdString();
    // Load repairs nothing on disk: both bad files keep their bytes.
    EXPECT_EQ(readFile(letters(firstName + u".json")), "damaged");
    EXPECT_EQ(readFile(letters(secondName)), "[]");
}

TEST_F(PageRepositoryTest, loadRejectsWrongNamesAndItemsThatAreNotRegularFiles)
{
    // A lower-case name is not the identity's text; a FIFO would hang a plain read; a link
    // would read a file from elsewhere; a sparse giant would be read whole.
    writeFile(letters(firstName.toLower() + u".json"), PageRepository::encode(letter(firstId, "lower")));
    const QString fifo = letters(secondId.toString(QUuid::WithoutBraces).toUpper() + u".json");
    // A FIFO under the second letter's file name; mkfifo returns 0 on success.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QUuid linkedId = QUuid::createUuid();
    const QString outside = dir.path() + u"/outside.json";
    writeFile(outside, PageRepository::encode(letter(linkedId, "outside")));
    // The link carries the exact name the repository would read, so only its being a link can make
    // the read fail.
    ASSERT_TRUE(QFile::link(outside, repo.filePath(linkedId, false)));
    const QUuid giantId = QUuid::createUuid();
    QFile giant(repo.filePath(giantId, false));
    ASSERT_TRUE(giant.open(QIODevice::WriteOnly));
    // Resizing to one byte past maximumFileSize gives a file over the limit without writing its
    // contents.
    ASSERT_TRUE(giant.resize(PageRepository::maximumFileSize + 1));
    giant.close();

    const auto report = repo.load();
    EXPECT_TRUE(report.pages.isEmpty());
    // One warning for each of the four bad entries, and no page is loaded.
    EXPECT_EQ(report.warnings.size(), 4) << report.warnings.join(u'|').toStdString();
    for (const QString &warning : report.warnings)
        EXPECT_TRUE(warning.startsWith(u"Could not read ")) << warning.toStdString();
}

TEST_F(PageRepositoryTest, moveToTrashWritesAReceiptAndTakesTheBackupAlong)
{
    repo.save(letter(firstId, QStringLiteral("a")));
    repo.save(letter(firstId, QStringLiteral("b")));
    // The letter and its backup move together, and the receipt records monday as 1709542800.0
    // seconds since the epoch.
    repo.moveToTrash(firstId, monday);
    EXPECT_FALSE(QFileInfo::exists(letters(firstName + u".json")));
    EXPECT_FALSE(QFileInfo::exists(letters(firstName + u".json.bak")));
    EXPECT_EQ(trashNames(),
        QStringList({firstName + u".json", firstName + u".json.bak", firstName + u".trashinfo"}));
    EXPECT_EQ(readFile(trash(firstName + u".trashinfo")),
        QByteArray("{\"deletedAt\":1709542800.0,\"id\":\"" + firstName.toLatin1() + "\",\"version\":1}"));
    // With true, load finds the one trashed letter even though Letters is now empty.
    EXPECT_EQ(repo.load(true).pages.size(), 1);
}

TEST_F(PageRepositoryTest, moveToTrashRefusals)
{
    repo.save(letter(firstId, QStringLiteral("live")));
    // A file already in the trash under this letter's name blocks the move.
    writeFile(trash(firstName + u".json"), "older trashed copy");
    try {
        repo.moveToTrash(firstId, monday);
        FAIL();
    } catch (const RepositoryError &error) {
        EXPECT_EQ(error.kind(), RepositoryError::Kind::alreadyExists);
        EXPECT_EQ(error.message(),
            QStringLiteral("A letter with this identity already exists. Neither copy was overwritten."));
    }
    EXPECT_EQ(readFile(trash(firstName + u".json")), "older trashed copy");
    EXPECT_TRUE(QFileInfo::exists(letters(firstName + u".json")));
    // No receipt was written either, so a refused move leaves the trash as it was.
    EXPECT_EQ(trashNames(), QStringList({firstName + u".json"}));

    // A letter that is a link is not moved.
    const QUuid linked = secondId;
    const QString outside = dir.path() + u"/outside.json";
    writeFile(outside, PageRepository::encode(letter(linked, "x")));
    // A live letter that is a link to a file outside the library.
    ASSERT_TRUE(QFile::link(outside, repo.filePath(linked, false)));
    try {
        repo.moveToTrash(linked, monday);
        FAIL();
    } catch (const RepositoryError &error) {
        EXPECT_EQ(error.kind(), RepositoryError::Kind::unsafeTrashEntry);
        EXPECT_EQ(error.message(),
            u"The unexpected item at " + repo.filePath(linked, false)
                + u" was left untouched. Recently Deleted cleanup only handles regular letter files.");
    }
    // The link is neither moved nor followed.
    EXPECT_TRUE(isSymbolicLink(repo.filePath(linked, false)));
}

TEST_F(PageRepositoryTest, aMoveNeverReplacesWhatAppearedAfterTheCheck)
{
    // Another writer puts a trashed copy in place between the check and the move; a plain
    // rename(2) would silently replace it.
    repo.save(letter(firstId, QStringLiteral("live")));
    // Writes the trashed copy just before the move runs, after any existence check has already
    // passed.
    fm->beforeMove = [&](const QString &, const QString &to) {
        if (to.endsWith(u".json"))
            writeFile(to, "arrived meanwhile");
    };
    try {
        repo.moveToTrash(firstId, monday);
        FAIL();
    } catch (const RepositoryError &error) {
        EXPECT_EQ(error.kind(), RepositoryError::Kind::alreadyExists);
    }
    // The move reports alreadyExists, and both the late arrival and the live letter keep their
    // bytes.
    EXPECT_EQ(readFile(trash(firstName + u".json")), "arrived meanwhile");
    EXPECT_EQ(readFile(letters(firstName + u".json")), PageRepository::encode(letter(firstId, "live")));
}

TEST_F(PageRepositoryTest, restoreMovesLetterAndBackupBackAndDropsTheReceipt)
{
    repo.save(letter(firstId, QStringLiteral("a")));
    repo.save(letter(firstId, QStringLiteral("b")));
    repo.moveToTrash(firstId, monday);
    // Restore brings back the letter and its backup with their own bytes and removes the receipt,
    // leaving the trash empty.
    repo.restore(firstId);
    EXPECT_TRUE(trashNames().isEmpty());
    EXPECT_EQ(readFile(letters(firstName + u".json")), PageRepository::encode(letter(firstId, "b")));
    EXPECT_EQ(readFile(letters(firstName + u".json.bak")), PageRepository::encode(letter(firstId, "a")));
}

TEST_F(PageRepositoryTest, restoreRefusals)
{
    trashLetter(letter(firstId, QStringLiteral("trashed")), monday);
    // A live file with the same name blocks restore; neither the live copy nor the trashed one is
    // touched.
    writeFile(letters(firstName + u".json"), "live copy");
    try {
        repo.restore(firstId);
        FAIL();
    } catch (const RepositoryError &error) {
        EXPECT_EQ(error.kind(), RepositoryError::Kind::alreadyExists);
    }
    EXPECT_EQ(readFile(letters(firstName + u".json")), "live copy");
    EXPECT_TRUE(QFileInfo::exists(trash(firstName + u".json")));

    // A trashed entry that is a link is not restored: it would bring a file from elsewhere
    // into the library.
    const QString secondName = secondId.toString(QUuid::WithoutBraces).toUpper();
    const QString outside = dir.path() + u"/outside.json";
    writeFile(outside, PageRepository::encode(letter(secondId, "x")));
    ASSERT_TRUE(QFile::link(outside, trash(secondName + u".json")));
    try {
        repo.restore(secondId);
        FAIL();
    } catch (const RepositoryError &error) {
        EXPECT_EQ(error.kind(), RepositoryError::Kind::unsafeTrashEntry);
        // detail() carries the path of the refused entry.
        EXPECT_EQ(error.detail(), trash(secondName + u".json"));
    }
    // Nothing, not even a link, appears in Letters.
    EXPECT_FALSE(
        QFileInfo::exists(letters(secondName + u".json")) || isSymbolicLink(letters(secondName + u".json")));
    EXPECT_TRUE(isSymbolicLink(trash(secondName + u".json")));
}

TEST_F(PageRepositoryTest, cleanupRemovesAtExactlyThirtyDaysAndNotASecondEarlier)
{
    const QDateTime deleted = monday;
    const struct {
        qint64 secondsLater;
        bool removed;
    } cases[] = {{PageRepository::trashRetentionSeconds - 1, false},
        {PageRepository::trashRetentionSeconds, true}, {PageRepository::trashRetentionSeconds * 4, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.secondsLater);
        trashLetter(letter(firstId, QStringLiteral("a")), deleted);
        const auto report = repo.cleanupRecentlyDeleted(deleted.addSecs(c.secondsLater));
        EXPECT_TRUE(report.warnings.isEmpty());
        if (c.removed) {
            EXPECT_EQ(report.removedIDs, QList<QUuid>({firstId}));
            EXPECT_TRUE(trashNames().isEmpty());
        } else {
            EXPECT_TRUE(report.removedIDs.isEmpty());
            // The letter and its receipt; a fresh letter's single save leaves no backup to move.
            EXPECT_EQ(trashNames().size(), 2);
            // Restoring puts the kept letter back so the next row can trash it anew.
            repo.restore(firstId);
        }
        // Clearing Letters means the next row's save finds no earlier file and writes no .bak,
        // which keeps the expected trash count at two.
        QFile::remove(letters(firstName + u".json"));
        QFile::remove(letters(firstName + u".json.bak"));
    }
}

TEST_F(PageRepositoryTest, cleanupStampsLettersWhoseReceiptIsMissingOrUnreadable)
{
    // A hundred days after monday. Missing or unreadable receipts are stamped with this time
    // rather than judged expired, so nothing is removed.
    const QDateTime now = monday.addDays(100);
    const double nowSeconds = double(now.toSecsSinceEpoch());
    writeFile(trash(firstName + u".json"), PageRepository::encode(letter(firstId, "no receipt")));
    const QString secondName = secondId.toString(QUuid::WithoutBraces).toUpper();
    writeFile(trash(secondName + u".json"), PageRepository::encode(letter(secondId, "bad receipt")));
    writeFile(trash(secondName + u".trashinfo"), "not json");

    const auto report = repo.cleanupRecentlyDeleted(now);
    EXPECT_TRUE(report.removedIDs.isEmpty());
    // Only the unreadable receipt is reported; a missing one is replaced without a warning.
    EXPECT_EQ(report.warnings,
        QStringList({QStringLiteral("The deletion date for ") + secondName
            + u" could not be verified. Its letter was kept and given a fresh 30-day restore period."}));
    // Both receipts now hold version 1 and deletedAt equal to now, which starts a new restore
    // period.
    for (const QString &name : {firstName, secondName}) {
        const auto receipt = nlohmann::json::parse(readFile(trash(name + u".trashinfo")).toStdString());
        EXPECT_EQ(receipt["deletedAt"].get<double>(), nowSeconds);
        EXPECT_EQ(receipt["version"], 1);
    }
}

TEST_F(PageRepositoryTest, cleanupLeavesUnknownReceiptVersionsAndRemovesExpiredOrphans)
{
    trashLetter(letter(firstId, QStringLiteral("a")), monday);
    // Version 2 is not understood, so this letter is kept with a warning even a year later.
    writeReceipt(firstId, double(monday.toSecsSinceEpoch()), 2);
    const QString secondName = secondId.toString(QUuid::WithoutBraces).toUpper();
    // A receipt with no letter beside it. Being expired, it is removed without appearing in
    // removedIDs.
    writeReceipt(secondId, double(monday.toSecsSinceEpoch()));

    const auto report = repo.cleanupRecentlyDeleted(monday.addDays(365));
    EXPECT_TRUE(report.removedIDs.isEmpty());
    EXPECT_EQ(report.warnings,
        QStringList({QStringLiteral("The deletion record for ") + firstName
            + u" uses an unrecognized format. Its files were left untouched."}));
    // Only the unknown-version letter and its receipt remain.
    EXPECT_EQ(trashNames(), QStringList({firstName + u".json", firstName + u".trashinfo"}));
}

TEST_F(PageRepositoryTest, cleanupReportsAnUnsafeEntryAndGoesOnWithTheOthers)
{
    // A folder bearing a letter's name, and a letter whose inside identity is another's.
    QDir().mkpath(trash(firstName + u".json"));
    // A deletion time of 0 seconds is long past any retention period.
    writeReceipt(firstId, 0);
    const QString secondName = secondId.toString(QUuid::WithoutBraces).toUpper();
    const QUuid thirdId = QUuid::fromString(QStringLiteral("fa000000-0000-4000-8000-000000000000"));
    trashLetter(letter(thirdId, QStringLiteral("expired")), monday);
    // The secondId file name with thirdId inside; the genuine third letter was trashed normally
    // just above.
    writeFile(trash(secondName + u".json"), PageRepository::encode(letter(thirdId, "imposter")));
    writeReceipt(secondId, 0);
    // Names that are not ours are ignored.
    writeFile(trash(QStringLiteral("notes.txt")), "x");
    writeFile(trash(firstName.toLower() + u".json"), "x");

    // Only the third letter is removed. The other two each give one warning, firstName's first,
    // and their entries stay.
    const auto report = repo.cleanupRecentlyDeleted(monday.addDays(31));
    EXPECT_EQ(report.removedIDs, QList<QUuid>({thirdId}));
    ASSERT_EQ(report.warnings.size(), 2);
    EXPECT_EQ(report.warnings[0],
        QStringLiteral("Could not finish Recently Deleted cleanup for ") + firstName
            + u". Remaining files were kept for another attempt.\nThe unexpected item at "
            + trash(firstName + u".json")
            + u" was left untouched. Recently Deleted cleanup only handles regular letter files.");
    EXPECT_EQ(report.warnings[1],
        QStringLiteral("Could not finish Recently Deleted cleanup for ") + secondName
            + u". Remaining files were kept for another attempt.\nThe identity inside " + secondName
            + u".json does not match its filename.");
    // The folder and the mismatched file both remain for another attempt.
    EXPECT_TRUE(QFileInfo(trash(firstName + u".json")).isDir());
    EXPECT_TRUE(QFileInfo::exists(trash(secondName + u".json")));
}

TEST_F(PageRepositoryTest, cleanupKeepsFilesWhenARemovalFails)
{
    trashLetter(letter(firstId, QStringLiteral("a")), monday);
    // Fails only receipt removals, so the letter file is already gone when the error is raised.
    fm->beforeRemove = [](const QString &path, const QString &) {
        if (path.endsWith(u".trashinfo"))
            throw FileSystemError(EIO, QStringLiteral("remove"), path);
    };
    const auto report = repo.cleanupRecentlyDeleted(monday.addDays(30));
    ASSERT_EQ(report.warnings.size(), 1);
    EXPECT_TRUE(report.warnings[0].startsWith(u"Could not finish Recently Deleted cleanup for " + firstName));
    // The letter went; the receipt stays, so the next attempt removes it as an orphan.
    EXPECT_EQ(trashNames(), QStringList({firstName + u".trashinfo"}));
    // With the hook cleared, the retry removes the leftover receipt; an orphan receipt counts
    // neither as a warning nor as a removed identity.
    fm->beforeRemove = nullptr;
    const auto again = repo.cleanupRecentlyDeleted(monday.addDays(30));
    EXPECT_TRUE(again.warnings.isEmpty());
    EXPECT_TRUE(again.removedIDs.isEmpty());
    EXPECT_TRUE(trashNames().isEmpty());
}

} // namespace
