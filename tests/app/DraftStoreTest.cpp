#include "DraftStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

Draft sampleDraft(const QString &text)
{
    Draft draft;
    draft.id = QUuid::createUuid();
    draft.displayName = QStringLiteral("Untitled");
    draft.text = text;
    draft.savedAt = QDateTime::currentDateTimeUtc();
    return draft;
}

} // namespace

TEST(DraftStore, keepsADraftPrivateAndReadsItBack)
{
    QTemporaryDir home;
    const DraftStore store(home.filePath(QStringLiteral("Wendle/Autosave")));
    Draft draft = sampleDraft(QStringLiteral("Ünïcode ✓ 𝄞\r\nsecond line"));
    draft.filePath = QStringLiteral("/home/ada/notes.md");
    store.save(draft);

    const std::optional<Draft> loaded = store.load(draft.id);
    ASSERT_TRUE(loaded);
    draft.owner = DraftStore::currentOwner();
    draft.savedAt = loaded->savedAt; // stored to the millisecond
    EXPECT_EQ(*loaded, draft);
    EXPECT_EQ(QFileInfo(store.pathFor(draft.id)).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    store.remove(draft.id);
    EXPECT_FALSE(store.load(draft.id));
}

TEST(DraftStore, offersBackOnlyDraftsWhoseProcessIsGone)
{
    QTemporaryDir home;
    const DraftStore store(home.path());
    const Draft live = sampleDraft(QStringLiteral("still being typed"));
    store.save(live);

    // A draft left by a process of an earlier boot, and a damaged file that must be kept.
    Draft orphan = sampleDraft(QStringLiteral("left behind"));
    orphan.owner = QStringLiteral("another-boot:4242:1234");
    QFile file(store.pathFor(orphan.id));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(toJson(orphan).dump()));
    file.close();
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
