/*
 * Tests how DocumentImageStore turns dropped images into Markdown image lines. store writes the
 * bytes into an assets folder beside the document under the first unused name. Any existing entry,
 * link or folder counts as taken, and an assets folder that is itself a link is refused. Images
 * already under the document's folder whose paths pass linksAsItIs get a relative link instead of
 * a copy. Other tests cover alt-text escaping, base64 embedding and a folder without write
 * permission, each read from an outcome holding lines, an optional error and a permissionDenied
 * flag.
 */
#include "document/DocumentImageStore.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "MarkdownImageDrop.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Builds a PNG drop using name for both name fields; from, when set, is the file the image was
// dropped from.
MarkdownDroppedImage png(const QString &name, const QByteArray &bytes, std::optional<QString> from = {})
{
    return {name, name, bytes, u"png"_qs, u"image/png"_qs, from, false};
}

struct Folder {
    QTemporaryDir dir;
    // The document file itself is never created; store only needs the folder it would live in.
    QString document = dir.filePath(u"notes.md"_qs);
    QString path(const QString &relative) const { return dir.filePath(relative); }
};

} // namespace

TEST(DocumentImageStore, writesIntoAssetsUnderTheFirstFreeName)
{
    Folder folder;
    // Two drops with the same name in one call get shot.png and shot-2.png, so numbering starts at
    // 2.
    const auto first
        = DocumentImageStore::store({png(u"shot"_qs, "one"), png(u"shot"_qs, "two")}, folder.document);
    ASSERT_FALSE(first.error) << first.error->toStdString();
    EXPECT_EQ(first.lines, (QStringList {u"![shot](assets/shot.png)"_qs, u"![shot](assets/shot-2.png)"_qs}));
    EXPECT_EQ(readBytes(folder.path(u"assets/shot.png"_qs)), "one");
    EXPECT_EQ(readBytes(folder.path(u"assets/shot-2.png"_qs)), "two");

    // A later call sees both files already taken and continues at shot-3.
    const auto later = DocumentImageStore::store({png(u"shot"_qs, "three")}, folder.document);
    EXPECT_EQ(later.lines, QStringList {u"![shot](assets/shot-3.png)"_qs});
    EXPECT_EQ(readBytes(folder.path(u"assets/shot-3.png"_qs)), "three");
    // Nothing but the pictures is left behind.
    EXPECT_EQ(
        QDir(folder.path(u"assets"_qs)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList {u"shot-2.png"_qs, u"shot-3.png"_qs, u"shot.png"_qs}));
}

TEST(DocumentImageStore, everyEntryCountsAsTakenAndLinksAreNotFollowed)
{
    Folder folder;
    ASSERT_TRUE(QDir(folder.dir.path()).mkpath(u"assets"_qs));
    // A dangling link and a link to a file outside: writing through either would leave the folder.
    const QString outside = folder.path(u"outside.png"_qs);
    // shot.png is a dangling link, shot-2.png is a link to a real file and shot-3.png is a folder.
    // All three count as taken, so the new picture goes to shot-4.png and neither link target is
    // written.
    ASSERT_TRUE(QFile::link(outside, folder.path(u"assets/shot.png"_qs)));
    writeBytes(folder.path(u"elsewhere.png"_qs), "keep");
    ASSERT_TRUE(QFile::link(folder.path(u"elsewhere.png"_qs), folder.path(u"assets/shot-2.png"_qs)));
    ASSERT_TRUE(QDir(folder.dir.path()).mkpath(u"assets/shot-3.png"_qs));

    const auto outcome = DocumentImageStore::store({png(u"shot"_qs, "new")}, folder.document);
    EXPECT_EQ(outcome.lines, QStringList {u"![shot](assets/shot-4.png)"_qs});
    EXPECT_EQ(readBytes(folder.path(u"assets/shot-4.png"_qs)), "new");
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_EQ(readBytes(folder.path(u"elsewhere.png"_qs)), "keep");
}

TEST(DocumentImageStore, aLinkedAssetsFolderIsRefused)
{
    Folder folder;
    QTemporaryDir elsewhere;
    // With assets a link, store fails and returns no lines, and the failure is not a permission
    // one. The linked folder must stay empty.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder.path(u"assets"_qs)));
    const auto outcome = DocumentImageStore::store({png(u"shot"_qs, "x")}, folder.document);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.lines.isEmpty());
    EXPECT_FALSE(outcome.permissionDenied);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(DocumentImageStore, filesInTheDocumentsFolderAreLinkedWhereTheyLie)
{
    Folder folder;
    ASSERT_TRUE(QDir(folder.dir.path()).mkpath(u"pics"_qs));
    const QString spaced = folder.path(u"pics/my image.png"_qs);
    const QString plain = folder.path(u"pics/a.png"_qs);
    writeBytes(spaced, "x");
    writeBytes(plain, "y");
    QTemporaryDir outside;
    const QString foreign = outside.filePath(u"b.png"_qs);
    writeBytes(foreign, "z");

    // spaced and plain lie under the document's folder, so they are linked relative to it, with
    // the spaced path wrapped in angle brackets. foreign lies outside and is copied into assets.
    const auto outcome = DocumentImageStore::store(
        {png(u"my-image"_qs, "x", spaced), png(u"a"_qs, "y", plain), png(u"b"_qs, "z", foreign)},
        folder.document);
    EXPECT_EQ(outcome.lines,
        (QStringList {
            u"![my-image](<pics/my image.png>)"_qs, u"![a](pics/a.png)"_qs, u"![b](assets/b.png)"_qs}));
    EXPECT_EQ(QDir(folder.path(u"assets"_qs)).entryList(QDir::Files), QStringList {u"b.png"_qs});
}

TEST(DocumentImageStore, convertedOrUnlinkableFilesAreCopiedUnderASlug)
{
    Folder folder;
    // A TIFF in the folder: its PNG is what shows, so the PNG is stored.
    const QString tiff = folder.path(u"scan.tiff"_qs);
    writeBytes(tiff, "tiff bytes");
    MarkdownDroppedImage converted = png(u"scan"_qs, "png bytes", tiff);
    // A converted image stores its PNG bytes in assets even though the TIFF lies inside the
    // folder.
    converted.converted = true;

    // Names with characters that break or change a Markdown link destination must be copied into
    // assets under their sanitized slug.
    const QStringList awkward {u"a#b.png"_qs, u"what?.png"_qs, u"x<y>.png"_qs, u"half).png"_qs, u"c:d.png"_qs,
        u"two\nlines.png"_qs, u"50%41.png"_qs};
    QList<MarkdownDroppedImage> images {converted};
    for (const QString &name : awkward) {
        writeBytes(folder.path(name), "w");
        images.append(
            png(MarkdownImageDrop::sanitizeSlug(QFileInfo(name).completeBaseName()), "w", folder.path(name)));
    }
    const auto outcome = DocumentImageStore::store(images, folder.document);
    ASSERT_EQ(outcome.lines.size(), images.size());
    EXPECT_EQ(outcome.lines[0], u"![scan](assets/scan.png)"_qs);
    EXPECT_EQ(readBytes(folder.path(u"assets/scan.png"_qs)), "png bytes");
    for (qsizetype i = 1; i < outcome.lines.size(); ++i)
        EXPECT_TRUE(outcome.lines[i].contains(u"](assets/"_qs)) << outcome.lines[i].toStdString();

    // Each pair is a path and whether linksAsItIs accepts it unchanged. A colon passes after a
    // slash but not in the first segment, a balanced pair of parentheses passes, and unbalanced or
    // reversed parentheses and a backslash are refused.
    const std::pair<QString, bool> paths[] {
        {u"pics/a.png"_qs, true},
        {u"a (1).png"_qs, true},
        {u"sub/c:d.png"_qs, true},
        {u"c:d/e.png"_qs, false},
        {u"a(.png"_qs, false},
        {u"a)(.png"_qs, false},
        {u"a\\_b.png"_qs, false},
    };
    for (const auto &[path, links] : paths)
        EXPECT_EQ(DocumentImageStore::linksAsItIs(path), links) << path.toStdString();
}

TEST(DocumentImageStore, altTextIsEscapedAndEmbeddedPicturesCarryTheirBytes)
{
    // Brackets and backslashes gain a backslash, and CRLF, LF and the Unicode line separator each
    // become one space.
    EXPECT_EQ(DocumentImageStore::escapedAltText(u"[a b] \\c"_qs), u"\\[a b\\] \\\\c"_qs);
    EXPECT_EQ(
        DocumentImageStore::escapedAltText(u"one\r\ntwo\nthree\u2028four"_qs), u"one two three four"_qs);
    // Embedding needs no folder: the line is a data URL built from the MIME type and the base64 of
    // the bytes.
    EXPECT_EQ(DocumentImageStore::embedded({png(u"dot"_qs, "\x89PNG")}),
        QStringList {u"![dot](data:image/png;base64,iVBORw==)"_qs});
}

TEST(DocumentImageStore, aFolderThatRefusesWritingIsReportedAsAPermissionFailure)
{
    // The superuser bypasses permission bits, so the refusal could not be observed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    Folder folder;
    // Read and execute only: the folder can be entered, but assets cannot be created inside it.
    ASSERT_TRUE(QFile::setPermissions(folder.dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const auto outcome = DocumentImageStore::store({png(u"shot"_qs, "x")}, folder.document);
    // Write permission is restored before any assertion, so QTemporaryDir can still delete the
    // folder if an assertion returns early.
    QFile::setPermissions(folder.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.permissionDenied);
    EXPECT_TRUE(outcome.lines.isEmpty());
}
