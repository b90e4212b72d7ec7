/*
 * Exercises LibraryLocation::copyLibrary against real folders in a temporary directory, through a
 * HookedFileManager whose hooks inject errors or change the disk in the middle of a copy. Each
 * test starts from the fixture's small library, calls copyLibrary directly or through refusal(),
 * and compares snapshots of the source and destination trees. Those snapshots check that refused
 * or failed copies leave nothing behind and that successful ones match byte for byte. Refusals are
 * told apart by LibraryLocationError::Kind, while plain file-system failures arrive as
 * FileSystemError with an errno code. The bind-mount test forks a child so that it can enter a
 * private mount namespace.
 */
#include "LibraryLocation.h"

#include <gtest/gtest.h>

#include "FileSystemError.h"
#include "LibraryFiles.h"
#include "LibraryLocationError.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = LibraryLocationError::Kind;

// Id of the fixture's one letter; the letter's file name under Letters is this id written in upper
// case.
const QUuid letterId = QUuid::fromString(QStringLiteral("0b1e2a3c-4d5e-4f60-8172-8394a5b6c7d8"));

// Each test gets a fresh library holding one encoded letter, a backup, hidden files at several
// depths, a damaged recovery file and an empty nested folder, all carrying old timestamps.
class LibraryLocationTest : public testing::Test {
protected:
    // QTemporaryDir removes itself and its contents when the fixture is destroyed, so every test
    // starts from an empty folder.
    QTemporaryDir temporary;
    // Resolved, as the paths in refusals are.
    QDir dir {QFileInfo(temporary.path()).canonicalFilePath()};
    // Passed to copyLibrary so that hooks a test sets run inside the copy; every hook stays empty
    // unless a test sets it.
    std::shared_ptr<HookedFileManager> fm = std::make_shared<HookedFileManager>();
    QString source = dir.path() + u"/Library";
    // Tests that meddle during a copy match on this exact path to act only on the letter.
    QString letterPath = source + u"/Letters/0B1E2A3C-4D5E-4F60-8172-8394A5B6C7D8.json";

    void SetUp() override
    {
        const Page page(letterId, QDateTime(QDate(2024, 3, 4), QTime(9, 0), Qt::UTC), std::nullopt,
            QStringLiteral("Dear Ann"));
        // A real encoded page, so that the copied library can be loaded back and its text checked.
        writeFile(letterPath, PageRepository::encode(page));
        // Files that are not letters, including dot files at the root and in subfolders, so that a
        // copy skipping unknown or hidden files shows up in the key comparison.
        writeFile(letterPath + u".bak", "older");
        writeFile(source + u"/Letters/.hidden", "hidden letter note");
        writeFile(source + u"/Recently Deleted/.keep", "");
        writeFile(source + u"/Recovery/X-Y.damaged", "damaged bytes");
        writeFile(source + u"/.library-settings", "hidden at the root");
        // Empty folders must be copied too; snapshot lists each one as a "folder" entry.
        QDir().mkpath(source + u"/Extras/Nested/Empty");
        // Runs last, so that every file written above also gets the old time.
        ageEverything(source);
    }

    // Old modification times, so that anything that writes into the source shows.
    static void ageEverything(const QString &root)
    {
        // Access and modification times are both set to one fixed old value, so any write into the
        // source moves a time and the snapshot comparison fails.
        const struct utimbuf old {
            1000000000, 1000000000
        };
        // snapshot lists only what lies under root, so the root folder's own time is set
        // separately afterwards.
        for (const QString &path : snapshot(root).keys())
            ::utime(QFile::encodeName(root + u'/' + path).constData(), &old);
        ::utime(QFile::encodeName(root).constData(), &old);
    }

    // Runs a copy that must be refused, returns the refusal's kind and keeps its message and path.
    // If the copy succeeds, the test is marked failed and invalidLibrary is returned only so the
    // caller can go on. Any other exception, such as FileSystemError, passes through.
    Kind refusal(const QString &from, const QString &to)
    {
        try {
            LibraryLocation::copyLibrary(from, to, fm);
        } catch (const LibraryLocationError &error) {
            lastError = error.message();
            lastPath = error.path();
            return error.kind();
        }
        ADD_FAILURE() << "copied " << from.toStdString() << " to " << to.toStdString();
        return Kind::invalidLibrary;
    }

    // These keep the values of the latest refusal and are not cleared when a copy does not throw.
    QString lastError;
    QString lastPath;
};

// Relative paths, at any depth, of leftover write-check probe files, recognised by the prefix of
// their file name.
QStringList probesUnder(const QString &root)
{
    QStringList probes;
    for (const QString &path : snapshot(root).keys()) {
        if (path.section(u'/', -1).startsWith(u".tollaby-write-check-"))
            probes.append(path);
    }
    return probes;
}

TEST_F(LibraryLocationTest, copiesEveryItemAndLeavesTheSourceUntouched)
{
    // Taken before the copy so that both bytes and nanosecond modification times of the source can
    // be compared afterwards.
    const auto before = snapshot(source);
    const QString destination = dir.path() + u"/Moved/Library";
    QDir().mkpath(dir.path() + u"/Moved");

    const PageRepository repository = LibraryLocation::copyLibrary(source, destination, fm);

    EXPECT_EQ(snapshot(source), before) << "bytes or modification times changed in the source";
    const auto copied = snapshot(destination);
    // Asserted rather than expected, because QMap::operator[] below would insert empty entries for
    // any missing path.
    ASSERT_EQ(copied.keys(), before.keys());
    // Only contents are compared here; the copy's modification times are not checked.
    for (const QString &path : before.keys())
        EXPECT_EQ(copied[path].content, before[path].content) << path.toStdString();
    EXPECT_TRUE(copied.contains(u".library-settings"_s)) << "hidden files are copied";
    // A successful copy must not leave its write-check probe behind.
    EXPECT_TRUE(probesUnder(destination).isEmpty());
    EXPECT_EQ(repository.rootPath(), destination);
    const auto loaded = repository.load();
    ASSERT_EQ(loaded.pages.size(), 1);
    EXPECT_EQ(loaded.pages[0].text(), QStringLiteral("Dear Ann"));
}

TEST_F(LibraryLocationTest, aLibraryOfTwoEmptyFoldersCopiesToExactlyThose)
{
    // The smallest valid library has just Letters and Recently Deleted; the copy must add nothing
    // else, probes included.
    const QString empty = dir.path() + u"/Empty";
    QDir().mkpath(empty + u"/Letters");
    QDir().mkpath(empty + u"/Recently Deleted");
    const QString destination = dir.path() + u"/EmptyCopy";
    LibraryLocation::copyLibrary(empty, destination, fm);
    EXPECT_EQ(snapshot(destination).keys(), QStringList({u"Letters"_s, u"Recently Deleted"_s}));
}

TEST_F(LibraryLocationTest, invalidSourcesNameTheCanonicalPath)
{
    // Reached through a link, so that the message shows the resolved path.
    ASSERT_TRUE(QFile::link(dir.path(), dir.path() + u"/via"));
    // Equal to dir.path(), which is already canonical; it is the prefix the refusals must report.
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    QDir().mkpath(dir.path() + u"/NoTrash/Letters");
    writeFile(dir.path() + u"/AFile", "x");
    // A library without Recently Deleted, a plain file, a path that does not exist, and a relative
    // path, which is reported exactly as given.
    const struct {
        QString given;
        QString reported;
    } cases[] = {
        {dir.path() + u"/via/NoTrash", real + u"/NoTrash"},
        {dir.path() + u"/via/AFile", real + u"/AFile"},
        {dir.path() + u"/via/Unplugged/Library", real + u"/Unplugged/Library"},
        {u"relative/Library"_s, u"relative/Library"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        EXPECT_EQ(refusal(c.given, dir.path() + u"/Out"), Kind::invalidLibrary);
        EXPECT_EQ(lastPath, c.reported);
        EXPECT_EQ(lastError,
            u"The library at " + c.reported
                + u" is unavailable or is missing its Letters or Recently Deleted folder. Reconnect its disk "
                  u"or "
                  u"choose its original folder.");
        // The destination must not even be created when the source is refused.
        EXPECT_FALSE(QFileInfo::exists(dir.path() + u"/Out"));
    }
}

TEST_F(LibraryLocationTest, linksAndSpecialFilesStopTheCopyBeforeAnythingIsWritten)
{
    const QString outside = dir.path() + u"/Outside";
    QDir().mkpath(outside);
    const struct {
        const char *name;
        // Each case plants one bad entry and then undoes it, so the next case sees only its own.
        std::function<QString()> plant; // returns the path the refusal must name
        std::function<void()> remove;
    } cases[] = {
        {"Letters is a link to a folder",
            [&] {
                // The real folder moves aside and Letters becomes a link to it, so the tree looks
                // complete only when links are followed.
                QDir(source + u"/Letters").rename(source + u"/Letters", source + u"/RealLetters");
                QFile::link(source + u"/RealLetters", source + u"/Letters");
                return source + u"/Letters";
            },
            [&] {
                QFile::remove(source + u"/Letters");
                QDir().rename(source + u"/RealLetters", source + u"/Letters");
            }},
        {"a linked letter",
            [&] {
                // A link with a letter-like name that points to a folder outside the library.
                QFile::link(outside, source + u"/Recently Deleted/link.json");
                return source + u"/Recently Deleted/link.json";
            },
            [&] { QFile::remove(source + u"/Recently Deleted/link.json"); }},
        {"a FIFO deep down",
            [&] {
                // A FIFO two folders down shows that the whole tree is checked before anything is
                // written; opening a FIFO for reading would block.
                const QString fifo = source + u"/Extras/Nested/pipe";
                ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
                return fifo;
            },
            [&] { QFile::remove(source + u"/Extras/Nested/pipe"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Planted before the snapshot, so the comparison covers only what the refused copy does.
        const QString planted = c.plant();
        const auto before = snapshot(source);
        const QString destination = dir.path() + u"/Copy";
        EXPECT_EQ(refusal(source, destination), Kind::unsupportedEntry);
        EXPECT_EQ(lastPath, planted);
        EXPECT_EQ(lastError,
            u"The library contains a link or unsupported file at " + planted
                + u". Its original files were left untouched.");
        EXPECT_FALSE(QFileInfo::exists(destination));
        EXPECT_EQ(snapshot(source), before);
        c.remove();
    }
}

TEST_F(LibraryLocationTest, overlappingDestinationsAreRefusedBeforeAnythingIsWritten)
{
    // A link to the library, so that one destination reaches inside it only once links are
    // resolved.
    ASSERT_TRUE(QFile::link(source, dir.path() + u"/Shortcut"));
    // Differs from the library's path only in letter case, and must still be refused as an
    // overlap.
    const QString upper = dir.path() + u"/LIBRARY/Copy";
    // The library itself, a folder inside it, its parent, a path through the link, a path whose .
    // and .. resolve back inside, and the case variant.
    const QString cases[] = {
        source,
        source + u"/Letters/Copy",
        dir.path(),
        dir.path() + u"/Shortcut/Copy",
        source + u"/./Extras/../Copy",
        upper,
    };
    for (const QString &destination : cases) {
        SCOPED_TRACE(destination.toStdString());
        // A snapshot of the whole temporary folder covers both the source and any folder the copy
        // might create.
        const auto before = snapshot(dir.path());
        EXPECT_EQ(refusal(source, destination), Kind::overlappingLocations);
        EXPECT_EQ(snapshot(dir.path()), before);
    }
    // The message is checked once, from the last case's refusal.
    EXPECT_EQ(lastError,
        QStringLiteral(
            "Choose a different folder outside the current library. A library cannot be copied into "
            "itself or into a folder that contains it."));
    // A sibling whose name merely begins with the library's is somewhere else.
    EXPECT_NO_THROW(LibraryLocation::copyLibrary(source, source + u" Copy", fm));
}

TEST_F(LibraryLocationTest, destinationMustBeMissingOrEmpty)
{
    writeFile(dir.path() + u"/AFile", "x");
    writeFile(dir.path() + u"/HiddenOnly/.dotfile", "x");
    // A file, and a folder whose only entry is hidden: both count as not empty.
    for (const QString &destination : QStringList {dir.path() + u"/AFile", dir.path() + u"/HiddenOnly"}) {
        SCOPED_TRACE(destination.toStdString());
        EXPECT_EQ(refusal(source, destination), Kind::destinationNotEmpty);
    }
    // Refused destinations keep exactly what they held.
    EXPECT_EQ(readFile(dir.path() + u"/AFile"), "x");
    EXPECT_EQ(
        QDir(dir.path() + u"/HiddenOnly").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({u".dotfile"_s}));

    // A destination whose parent folder is missing is not a refusal; it fails as a FileSystemError
    // with ENOENT.
    try {
        LibraryLocation::copyLibrary(source, dir.path() + u"/No/Parent", fm);
        FAIL();
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
    // An existing empty folder is accepted as the destination.
    QDir().mkpath(dir.path() + u"/EmptyFolder");
    EXPECT_NO_THROW(LibraryLocation::copyLibrary(source, dir.path() + u"/EmptyFolder", fm));
}

// A bind mount shows a folder of the library somewhere its path does not say. Mounting needs a
// mount namespace of its own, so the copy runs in a child process.
TEST_F(LibraryLocationTest, aBindMountIntoTheLibraryIsAnOverlap)
{
    const QString mountPoint = dir.path() + u"/Mounted";
    QDir().mkpath(mountPoint);
    // Bound once with the library root and once with a folder inside it onto the mount point.
    for (const QString &shown : QStringList {source, source + u"/Letters"}) {
        SCOPED_TRACE(shown.toStdString());
        // One child per case, so the namespace and its mount end with that child and never reach
        // the test process.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Making all mounts private first keeps the bind mount from spreading to the parent's
            // namespace. Exit code 77 marks any setup refusal, and the parent then skips the test.
            if (::unshare(CLONE_NEWNS) != 0
                || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount(QFile::encodeName(shown).constData(), QFile::encodeName(mountPoint).constData(),
                       nullptr, MS_BIND, nullptr)
                    != 0)
                ::_exit(77);
            // Exit codes carry the outcome to the parent; _exit skips the destructors of the
            // child's copy of the test process.
            try {
                LibraryLocation::copyLibrary(source, mountPoint + u"/Copy", fm);
                ::_exit(1);
            } catch (const LibraryLocationError &error) {
                ::_exit(error.kind() == Kind::overlappingLocations ? 0 : 2);
            } catch (...) {
                ::_exit(3);
            }
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77)
            GTEST_SKIP() << "no permission to make a mount namespace here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: copied into itself, 2: another refusal, 3: another error";
        // Checked from the parent, where nothing is mounted over the library, so a Copy folder
        // left inside it would be visible.
        EXPECT_FALSE(QFileInfo::exists(shown + u"/Copy")) << "the folder made for the copy must go again";
    }
}

TEST_F(LibraryLocationTest, aSourceFileSwappedForALinkDuringTheCopyIsRefused)
{
    // Another process replaces a letter by a link to a private file after the listing; a copy
    // that follows links would carry the private file into the new library.
    const QString secret = dir.path() + u"/secret";
    writeFile(secret, "private");
    // Fires only for the letter and leaves the link in place, so the step that copies the file
    // must itself notice that it is now a link.
    fm->beforeCopy = [&](const QString &from, const QString &) {
        if (from == letterPath) {
            QFile::remove(letterPath);
            QFile::link(secret, letterPath);
        }
    };
    const QString destination = dir.path() + u"/Copy";
    EXPECT_EQ(refusal(source, destination), Kind::unsupportedEntry);
    // The refusal names the source path of the swapped entry.
    EXPECT_EQ(lastPath, letterPath);
    const QString copied = destination + u"/Letters/" + QFileInfo(letterPath).fileName();
    // QFileInfo::exists follows links, so isSymbolicLink is needed to catch a link that was
    // copied, even a dangling one.
    EXPECT_FALSE(QFileInfo::exists(copied) || isSymbolicLink(copied));
}

TEST_F(LibraryLocationTest, changesDuringTheCopyFailVerification)
{
    const QString destination = dir.path() + u"/Copy";
    const struct {
        const char *name;
        std::function<void(const QString &from, const QString &to)> meddle;
        QString reported;
    } cases[] = {
        {"a new letter in the source",
            [&](const QString &from, const QString &) {
                if (from == letterPath)
                    writeFile(source + u"/Letters/late.json", "late");
            },
            destination},
        {"a copied file altered", nullptr, destination + u"/Letters/.hidden"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both the previous case's copy and its late file are removed, so each case starts from
        // the fixture's state.
        QDir(destination).removeRecursively();
        QFile::remove(source + u"/Letters/late.json");
        fm->beforeCopy = c.meddle;
        // The compare hook is set only when there is no copy hook, so each case makes exactly one
        // change.
        fm->beforeCompare = c.meddle ? HookedFileManager::Hook() : [&](const QString &, const QString &copy) {
            if (copy == destination + u"/Letters/.hidden")
                writeFile(copy, "tampered");
        };
        EXPECT_EQ(refusal(source, destination), Kind::verificationFailed);
        EXPECT_EQ(lastPath, c.reported);
        EXPECT_EQ(lastError,
            u"Tollaby could not verify the copied file at " + c.reported
                + u". The current library has not changed.");
    }
}

TEST_F(LibraryLocationTest, aFailedWriteCheckPassesTheErrorOnAndRemovesItsProbe)
{
    // Throws only for a write-check probe inside the copy's Letters folder.
    fm->beforeWriteAtomically = [](const QString &path, const QString &) {
        if (path.contains(u"/Letters/.tollaby-write-check-"))
            throw FileSystemError(EXDEV, QStringLiteral("write"), path);
    };
    const QString destination = dir.path() + u"/Copy";
    try {
        LibraryLocation::copyLibrary(source, destination, fm);
        FAIL();
    } catch (const FileSystemError &error) {
        EXPECT_EQ(error.code(), EXDEV);
    }
    // The error passes through unchanged, the probe is removed, and the copied files stay in
    // place.
    EXPECT_TRUE(probesUnder(destination).isEmpty());
    EXPECT_EQ(snapshot(destination).keys(), snapshot(source).keys()) << "the copy stays where it is";
}

} // namespace
