/*
 * Exercises MarkdownImages, which turns the picture references in a Markdown document into raster
 * bytes. localUrl resolves a relative reference against the document's folder, and decode
 * recognises a picture by its leading bytes. raster combines both with a folder check and a byte
 * budget that one instance spends across calls. The ImageFolder fixture builds a real temporary
 * tree holding a document folder, a look-alike sibling and a shared folder, so confinement,
 * symbolic links, ScopedImageAccess grants and special files are tested against the file system.
 * The budget tests read remainingBytes after calls to show what each accepted picture costs and
 * that refused ones cost nothing.
 */
#include "MarkdownImages.h"

#include <gtest/gtest.h>

#include "TestPrinters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The eight-byte PNG signature. The byte counts the budget tests expect are built on it: 8 + "a"
// is 9, and two uses of an 8-byte file are 16.
const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);

// A scratch folder with a document "doc/note.md" beside a "shared" folder.
class ImageFolder : public testing::Test {
protected:
    // mkpath also creates the intermediate "doc" folder. The document file itself is never
    // written, because the tests use only its URL.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("doc/img")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("shared")));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("doc2")));
    }

    QString path(const QString &relative) const { return root.filePath(relative); }
    QUrl document() const { return QUrl::fromLocalFile(path(QStringLiteral("doc/note.md"))); }

    // The QFile closes when it goes out of scope, so the bytes are on disk before the test goes on
    // to read them.
    void write(const QString &relative, const QByteArray &bytes) const
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A PNG-signed file of exactly `size` bytes, mostly a hole.
    void writeSized(const QString &relative, qint64 size) const
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngSignature);
        // resize pads the file past the signature with zero bytes to the exact size the budget
        // sees, so multi-mebibyte files cost little to create. A size below eight would cut into
        // the signature.
        ASSERT_TRUE(file.resize(size));
    }

    // It is removed with its contents when the fixture is destroyed, so each test starts from the
    // tree SetUp builds.
    QTemporaryDir root;
};

// One localUrl case: the reference as written and the absolute local path expected, or null when
// no URL may result.
struct ReferenceCase {
    const char *reference;
    const char *resolved; // relative to the document's folder "/docs"; null for nothing
};

class MarkdownImagesLocalUrl : public testing::TestWithParam<ReferenceCase> { };

TEST_P(MarkdownImagesLocalUrl, resolvesAgainstTheDocumentFolder)
{
    // The document is given only as a URL, and resolution here works on its path alone.
    const MarkdownImages images(QUrl::fromLocalFile(QStringLiteral("/docs/note.md")));
    const std::optional<QUrl> url = images.localUrl(QString::fromUtf8(GetParam().reference));
    if (!GetParam().resolved) {
        // gtest evaluates the streamed message only when the expectation fails, that is when url
        // holds a value, so the dereference is reached only then.
        EXPECT_FALSE(url) << url->toString().toStdString();
        return;
    }
    ASSERT_TRUE(url);
    EXPECT_EQ(url->toLocalFile(), QString::fromUtf8(GetParam().resolved));
}

// Relative references are normalised and may climb out of the folder ("../up.png" gives /up.png),
// because confinement happens later, in raster. Valid percent escapes are decoded while a stray %
// stays literal, and query and fragment are dropped. A scheme, an absolute or host path, a lone
// query or fragment, an escape decoding to a non-UTF-8 byte (%FF) or a drive-letter path gives no
// URL.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownImagesLocalUrl,
    testing::Values(ReferenceCase {"pic.png", "/docs/pic.png"},
        ReferenceCase {"img/pic.png", "/docs/img/pic.png"},
        ReferenceCase {"./img/../pic.png", "/docs/pic.png"}, ReferenceCase {"../up.png", "/up.png"},
        ReferenceCase {"sub folder/pic.png", "/docs/sub folder/pic.png"},
        ReferenceCase {"sub%20folder/pic.png", "/docs/sub folder/pic.png"},
        ReferenceCase {"pic.png?v=1#top", "/docs/pic.png"}, ReferenceCase {"bild-ü.png", "/docs/bild-ü.png"},
        ReferenceCase {"100%.png", "/docs/100%.png"}, ReferenceCase {"", nullptr},
        ReferenceCase {"https://example.com/pic.png", nullptr},
        ReferenceCase {"file:///docs/pic.png", nullptr}, ReferenceCase {"/docs/pic.png", nullptr},
        ReferenceCase {"//host/pic.png", nullptr}, ReferenceCase {"data:image/png;base64,AAAA", nullptr},
        ReferenceCase {"mailto:a@b.c", nullptr}, ReferenceCase {"?only=query", nullptr},
        ReferenceCase {"#fragment", nullptr}, ReferenceCase {"%FF.png", nullptr},
        ReferenceCase {"C:\\pics\\a.png", nullptr}));

TEST(MarkdownImages, resolvesNothingWithoutADocument)
{
    // Without a local document there is no folder to resolve against, whether the URL is empty or
    // remote.
    EXPECT_FALSE(MarkdownImages().localUrl(QStringLiteral("pic.png")));
    EXPECT_FALSE(
        MarkdownImages(QUrl(QStringLiteral("https://example.com/a.md"))).localUrl(QStringLiteral("p.png")));
}

// Leading bytes, and the MIME type decode should report for them.
struct SignatureCase {
    QByteArray bytes;
    const char *mime; // null for not a picture
};

class MarkdownImagesDecode : public testing::TestWithParam<SignatureCase> { };

TEST_P(MarkdownImagesDecode, recognisesFourFormatsBySignature)
{
    // decode is static and sniffs only the first bytes. An accepted raster keeps the input bytes
    // unchanged.
    const std::optional<MarkdownImages::Raster> raster = MarkdownImages::decode(GetParam().bytes);
    if (!GetParam().mime) {
        EXPECT_FALSE(raster);
        return;
    }
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->mime, QString::fromLatin1(GetParam().mime));
    EXPECT_EQ(raster->data, GetParam().bytes);
}

// Accepted: PNG, JPEG, both GIF versions and a RIFF container whose form type is WEBP. Refused: a
// PNG signature one byte short, RIFF holding WAVE, BMP, SVG text, an unknown GIF version and empty
// input.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownImagesDecode,
    testing::Values(SignatureCase {pngSignature + "rest", "image/png"},
        SignatureCase {QByteArray("\xff\xd8\xff\xe0", 4), "image/jpeg"},
        SignatureCase {"GIF87a...", "image/gif"}, SignatureCase {"GIF89a...", "image/gif"},
        SignatureCase {QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp"},
        SignatureCase {QByteArray("\x89PNG\r\n\x1a", 7), nullptr},
        SignatureCase {QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), nullptr},
        SignatureCase {"BM\x36\0\0\0", nullptr},
        SignatureCase {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", nullptr},
        SignatureCase {"GIF88a", nullptr}, SignatureCase {QByteArray(), nullptr}));

TEST(MarkdownImages, rasterDecodesForDrawing)
{
    // A real 4×3 PNG is encoded in memory, so image() must actually decode it rather than only
    // sniff it, and dataUrl must carry the unchanged bytes under the sniffed type.
    QImage source(4, 3, QImage::Format_RGB32);
    source.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "PNG"));
    const std::optional<MarkdownImages::Raster> raster = MarkdownImages::decode(png);
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->image().size(), QSize(4, 3));
    EXPECT_EQ(raster->dataUrl(), "data:image/png;base64," + png.toBase64());
}

TEST_F(ImageFolder, readsPicturesInsideTheDocumentFolder)
{
    write(QStringLiteral("doc/img/a.png"), pngSignature + "a");
    MarkdownImages images(document());
    // The reference wanders through "img/.." and "./" yet resolves to doc/img/a.png inside the
    // document folder. Reading it charges 9 bytes: the 8-byte signature plus "a".
    const std::optional<MarkdownImages::Raster> raster
        = images.localRaster(*images.localUrl(QStringLiteral("img/../img/./a.png")));
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->data, QByteArray(pngSignature + "a"));
    EXPECT_EQ(images.remainingBytes(), MarkdownImages::byteBudget - 9);
}

TEST_F(ImageFolder, rejectsWhatIsNotAReadablePicture)
{
    write(QStringLiteral("doc/empty.png"), QByteArray());
    write(QStringLiteral("doc/shape.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    write(QStringLiteral("doc/text.png"), "just text");
    ASSERT_TRUE(QDir(path(QStringLiteral("doc"))).mkdir(QStringLiteral("folder.png")));
    // Opening a FIFO for reading blocks until a writer appears, so this entry also shows that
    // raster refuses it without hanging.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("doc/pipe.png"))).constData(), 0600), 0);

    MarkdownImages images(document());
    for (const char *name : {"empty.png", "shape.svg", "text.png", "folder.png", "pipe.png", "missing.png"}) {
        EXPECT_FALSE(images.raster(QString::fromLatin1(name))) << name;
    }
    // Refusals are free: none of the six references touched the budget.
    EXPECT_EQ(images.remainingBytes(), MarkdownImages::byteBudget);
}

TEST_F(ImageFolder, keepsToTheDocumentFolderUnlessGranted)
{
    write(QStringLiteral("shared/s.png"), pngSignature);
    write(QStringLiteral("doc2/n.png"), pngSignature);
    write(QStringLiteral("doc/in.png"), pngSignature);

    MarkdownImages confined(document());
    // Confinement is judged after resolution. "../doc/in.png" comes back into doc and is read,
    // while shared lies outside.
    EXPECT_FALSE(confined.raster(QStringLiteral("../shared/s.png")));
    // A sibling whose name starts like the document's folder is still outside it.
    EXPECT_FALSE(confined.raster(QStringLiteral("../doc2/n.png")));
    EXPECT_TRUE(confined.raster(QStringLiteral("../doc/in.png")));

    // A grant widens the allowed area to its own folder only, so doc2 stays outside. A grant on
    // the root covers every folder in the tree.
    MarkdownImages granted(
        document(), {ScopedImageAccess(QUrl::fromLocalFile(path(QStringLiteral("shared"))))});
    EXPECT_TRUE(granted.raster(QStringLiteral("../shared/s.png")));
    EXPECT_FALSE(granted.raster(QStringLiteral("../doc2/n.png")));

    MarkdownImages wholeTree(document(), {ScopedImageAccess(QUrl::fromLocalFile(root.path()))});
    EXPECT_TRUE(wholeTree.raster(QStringLiteral("../doc2/n.png")));
}

TEST_F(ImageFolder, followsSymbolicLinksBeforeDeciding)
{
    write(QStringLiteral("shared/s.png"), pngSignature);
    write(QStringLiteral("doc/img/in.png"), pngSignature);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("shared/s.png")), path(QStringLiteral("doc/escape.png"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("shared")), path(QStringLiteral("doc/sharedlink"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("doc/img/in.png")), path(QStringLiteral("doc/alias.png"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("doc")), path(QStringLiteral("doclink"))));

    MarkdownImages images(document());
    // The decision follows a link to its target, not to where the link sits. A file or folder link
    // inside doc that points outside is refused, and a link whose target is inside doc is read.
    EXPECT_FALSE(images.raster(QStringLiteral("escape.png")));
    EXPECT_FALSE(images.raster(QStringLiteral("sharedlink/s.png")));
    EXPECT_TRUE(images.raster(QStringLiteral("alias.png")));

    // A document opened through a linked folder still reaches its own pictures.
    MarkdownImages throughLink(QUrl::fromLocalFile(path(QStringLiteral("doclink/note.md"))));
    // Here both the document URL and the reference pass through doclink while the real files lie
    // under doc. The test expects the two to count as the same folder.
    EXPECT_TRUE(throughLink.raster(QStringLiteral("img/in.png")));
}

TEST(ScopedImageAccess, grantsOnlyAnExistingFolder)
{
    QTemporaryDir folder;
    // Built on an existing folder, the grant starts and reports the URL it was given.
    const ScopedImageAccess grant(QUrl::fromLocalFile(folder.path()));
    EXPECT_TRUE(grant.started());
    EXPECT_EQ(grant.url(), QUrl::fromLocalFile(folder.path()));
    EXPECT_FALSE(grant.id().isNull());
    // Each instance gets its own id, even for the same folder.
    EXPECT_NE(grant.id(), ScopedImageAccess(QUrl::fromLocalFile(folder.path())).id());
    // covers is strict and bounded by the folder. A path beneath canonicalFolder is covered. The
    // folder itself is not, and neither is a sibling whose name merely begins with the folder's
    // name.
    EXPECT_TRUE(grant.covers(grant.canonicalFolder() + QStringLiteral("/a/b.png")));
    EXPECT_FALSE(grant.covers(grant.canonicalFolder()));
    EXPECT_FALSE(grant.covers(grant.canonicalFolder() + QStringLiteral("x/b.png")));

    // A folder that does not exist gives a grant that never starts and covers nothing, and so does
    // a default-constructed one.
    const ScopedImageAccess missing(QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone"))));
    EXPECT_FALSE(missing.started());
    EXPECT_FALSE(missing.covers(folder.filePath(QStringLiteral("gone/a.png"))));
    EXPECT_FALSE(ScopedImageAccess().covers(QStringLiteral("/a.png")));
}

TEST_F(ImageFolder, budgetAdmitsExactlyTwelveMebibytes)
{
    // 12582912 is 12 × 1024 × 1024. Reading it leaves remainingBytes at 0, so byteBudget is
    // exactly that. One byte more is refused outright, with nothing charged.
    writeSized(QStringLiteral("doc/exact.png"), 12582912);
    writeSized(QStringLiteral("doc/over.png"), 12582913);

    MarkdownImages over(document());
    EXPECT_FALSE(over.raster(QStringLiteral("over.png")));
    EXPECT_EQ(over.remainingBytes(), MarkdownImages::byteBudget);

    MarkdownImages exact(document());
    EXPECT_TRUE(exact.raster(QStringLiteral("exact.png")));
    EXPECT_EQ(exact.remainingBytes(), 0);
}

TEST_F(ImageFolder, everyUseOfACachedPictureIsCharged)
{
    writeSized(QStringLiteral("doc/big.png"), 7000000);
    MarkdownImages images(document());
    EXPECT_TRUE(images.raster(QStringLiteral("big.png")));
    // "./big.png" is the same file and is served from the cache, but it is charged again.
    // 7,000,000 more would exceed the 5,582,912 left, so it is refused and the remainder is
    // unchanged.
    EXPECT_FALSE(images.raster(QStringLiteral("./big.png")));
    EXPECT_EQ(images.remainingBytes(), MarkdownImages::byteBudget - 7000000);

    write(QStringLiteral("doc/small.png"), pngSignature);
    EXPECT_TRUE(images.raster(QStringLiteral("small.png")));
    // Served from the cache although the file is gone: one render reads a file once.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("doc/small.png"))));
    EXPECT_TRUE(images.raster(QStringLiteral("small.png")));
    // small.png was charged for both uses: 8 + 8 = 16.
    EXPECT_EQ(images.remainingBytes(), MarkdownImages::byteBudget - 7000000 - 16);
}

// name labels the generated test, and accepted says whether raster should return a picture.
struct DataUrlCase {
    const char *name;
    QString reference;
    bool accepted;
};

class MarkdownImagesDataUrl : public testing::TestWithParam<DataUrlCase> { };

TEST_P(MarkdownImagesDataUrl, acceptsOnlyBase64Pictures)
{
    MarkdownImages images;
    // No document is needed for data URLs. The budget drops by exactly the decoded bytes when the
    // URL is accepted, and not at all otherwise.
    const std::optional<MarkdownImages::Raster> raster = images.raster(GetParam().reference);
    EXPECT_EQ(bool(raster), GetParam().accepted);
    EXPECT_EQ(images.remainingBytes(), MarkdownImages::byteBudget - (raster ? raster->data.size() : 0));
}

// Ten bytes encode to 16 base64 characters ending in "==" padding, so pngBase64.left(8) splits it
// mid-way.
const QString pngBase64 = QString::fromLatin1(QByteArray(pngSignature + "ab").toBase64());

// The declared image type is overridden by the sniffed one. The data URL must still say base64,
// use only the base64 alphabet with padding and no line breaks, declare an image type, contain a
// comma and decode to a recognised picture. The lambda names each generated test after its name
// field.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownImagesDataUrl,
    testing::Values(DataUrlCase {"png", QStringLiteral("data:image/png;base64,") + pngBase64, true},
        DataUrlCase {"mime_mismatch_sniffed", QStringLiteral("data:image/gif;base64,") + pngBase64, true},
        DataUrlCase {"no_base64", QStringLiteral("data:image/png,") + pngBase64, false},
        DataUrlCase {"line_break",
            QStringLiteral("data:image/png;base64,") + pngBase64.left(8) + QLatin1Char('\n')
                + pngBase64.mid(8),
            false},
        DataUrlCase {"bad_alphabet", QStringLiteral("data:image/png;base64,iVBO*w0KGgo="), false},
        DataUrlCase {"no_padding", QStringLiteral("data:image/png;base64,iVBORw0KGgphYg"), false},
        DataUrlCase {"not_image", QStringLiteral("data:text/plain;base64,") + pngBase64, false},
        DataUrlCase {"not_a_picture", QStringLiteral("data:image/png;base64,aGVsbG8="), false},
        DataUrlCase {"no_comma", QStringLiteral("data:image/png;base64"), false}),
    [](const testing::TestParamInfo<DataUrlCase> &info) { return std::string(info.param.name); });

TEST_F(ImageFolder, dataUrlsAreChargedAndRefusedBeyondTheBudget)
{
    // This leaves exactly 10 bytes of budget, the size of the data URL's payload.
    writeSized(QStringLiteral("doc/most.png"), MarkdownImages::byteBudget - 10);
    MarkdownImages images(document());
    ASSERT_TRUE(images.raster(QStringLiteral("most.png")));

    const QString tenBytes = QStringLiteral("data:image/png;base64,")
        + QString::fromLatin1(QByteArray(pngSignature + "ab").toBase64());
    EXPECT_TRUE(images.raster(tenBytes));
    EXPECT_EQ(images.remainingBytes(), 0);
    // Data URLs are charged on each use, like files. The first use takes the last 10 bytes, and
    // the repeat finds 0 left and is refused.
    EXPECT_FALSE(images.raster(tenBytes));
}

} // namespace
