/*
 * Tests that drafts are written privately and read back intact, and that only drafts whose owning
 * process is gone are offered back. An owner is a colon-separated string with the process id
 * second. The last test forks a child process and kills it, to check that a zombie counts as gone
 * and that a reused process id does not revive an owner.
 */
#include "document/DraftStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each call gives a new id and the current UTC time.
Draft sampleDraft(const QString &text)
{
    Draft draft;
    draft.id = QUuid::createUuid();
    draft.displayName = QStringLiteral("Untitled");
    draft.text = text;
    draft.savedAt = QDateTime::currentDateTimeUtc();
    return draft;
}

// The state letter of /proc/PID/stat ('R', 'S', 'Z', …), or 0 when the process is gone.
char processState(pid_t pid)
{
    // The state letter is found two characters after the last ')' because the command name in
    // parentheses may itself hold spaces or brackets. For "123 (sh) S ..." that is the 'S' after
    // ") ".
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    // 0 also when no ')' exists or the text ends too soon after it.
    return close >= 0 && close + 2 < text.size() ? text.at(close + 2) : 0;
}

} // namespace

TEST(DraftStore, keepsADraftPrivateAndReadsItBack)
{
    QTemporaryDir home;
    // The nested folder does not exist in the fresh temporary directory, so save() must create it.
    const DraftStore store(home.filePath(QStringLiteral("Wendle/Autosave")));
    // Non-ASCII letters, a character outside the basic plane and a CRLF check that the text
    // survives the round trip unchanged.
    Draft draft = sampleDraft(QStringLiteral("Ünïcode ✓ 𝄞\r\nsecond line"));
    draft.filePath = QStringLiteral("/home/ada/notes.md");
    store.save(draft);

    const std::optional<Draft> loaded = store.load(draft.id);
    ASSERT_TRUE(loaded);
    // Saving stamps the current process as owner, so the expected draft gets the same owner before
    // the comparison.
    draft.owner = DraftStore::currentOwner();
    draft.savedAt = loaded->savedAt; // stored to the millisecond
    EXPECT_EQ(*loaded, draft);
    // Neither the group nor others may read the draft file.
    EXPECT_EQ(QFileInfo(store.pathFor(draft.id)).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    store.remove(draft.id);
    EXPECT_FALSE(store.load(draft.id));
}

TEST(DraftStore, offersBackOnlyDraftsWhoseProcessIsGone)
{
    QTemporaryDir home;
    const DraftStore store(home.path());
    // A draft owned by this running process must not show up as an orphan.
    const Draft live = sampleDraft(QStringLiteral("still being typed"));
    store.save(live);

    // A draft left by a process of an earlier boot, and a damaged file that must be kept.
    Draft orphan = sampleDraft(QStringLiteral("left behind"));
    orphan.owner = QStringLiteral("another-boot:4242:1234");
    // Written as JSON directly, bypassing save(), which would replace the foreign owner with the
    // current one.
    QFile file(store.pathFor(orphan.id));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(toJson(orphan).dump()));
    file.close();
    // A truncated file with the store's suffix: orphans() skips it and leaves it on disk.
    const QString damaged
        = home.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".wendle-draft");
    QFile broken(damaged);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"id\": ");
    broken.close();

    EXPECT_TRUE(DraftStore::ownerIsAlive(DraftStore::currentOwner()));
    EXPECT_FALSE(DraftStore::ownerIsAlive(orphan.owner));
    const QList<Draft> orphans = store.orphans();
    ASSERT_EQ(orphans.size(), 1);
    EXPECT_EQ(orphans.first().text, QStringLiteral("left behind"));
    EXPECT_TRUE(QFile::exists(damaged));
}

TEST(DraftStore, aKilledOwnerCountsAsGoneBeforeItIsReaped)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    // The owner string records the child's id and start time while it is running.
    const QString owner = DraftStore::ownerOf(child);
    ASSERT_FALSE(owner.isEmpty());
    EXPECT_TRUE(DraftStore::ownerIsAlive(owner));

    // Killed and not yet waited for: a zombie keeps its process id and start time.
    ::kill(child, SIGKILL);
    // Polls up to 500 times at 2 ms, about a second, until the child is a zombie.
    for (int tries = 0; tries < 500 && processState(child) != 'Z'; ++tries)
        QThread::msleep(2);
    ASSERT_EQ(processState(child), 'Z');
    // A zombie still has an entry under /proc, yet it counts as gone.
    EXPECT_FALSE(DraftStore::ownerIsAlive(owner));

    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(DraftStore::ownerIsAlive(owner));
    // Another process given the same id later is another owner: its start time differs.
    QStringList parts = owner.split(QLatin1Char(':'));
    // Uses this test's own process id, which is certainly alive, so only the start time can make
    // the check fail.
    parts[1] = QString::number(::getpid());
    EXPECT_FALSE(DraftStore::ownerIsAlive(parts.join(QLatin1Char(':'))));
}
