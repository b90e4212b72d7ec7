/*
 * Tests MarkdownImageDrop, which turns dropped or pasted data into pictures for a Markdown
 * document, each with a suggested name, alt text, bytes, extension and MIME type, plus a list of
 * problems for what it cannot use. images() takes file URLs or raw picture data from a QMimeData,
 * its second argument telling a drop from a paste, and loadImageFile reads a single file. Helpers
 * build encoded pictures, MIME data holding file URLs and a minimal TIFF.
 */
#include "MarkdownImageDrop.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the picture encoded by Qt in the given format; if saving fails the bytes are empty.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// One red pixel at the origin on a dark cyan field, so a conversion can be checked for keeping
// both size and pixel data.
QImage picture(int width = 3, int height = 2)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setPixel(0, 0, qRgb(200, 10, 10));
    return image;
}

// ASSERT_TRUE here returns only from this helper, so the calling test goes on after a failed open.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QMimeData *filesMime(const QStringList &paths)
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
}

// An uncompressed black-and-white TIFF of `width` × `height`, little-endian: small on disk for
// its canvas, and a real picture that decodes.
QByteArray bilevelTiff(quint32 width, quint32 height)
{
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    const auto u16 = [&](quint16 v) { bytes.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xffff));
        u16(quint16(v >> 16));
    };
    const auto entry = [&](quint16 tag, quint16 type, quint32 value) {
        u16(tag);
        u16(type);
        u32(1);
        if (type == 3) {
            u16(quint16(value));
            u16(0);
        } else {
            u32(value);
        }
    };
    // One bit a pixel, each row padded to whole bytes: 4 × 4 gives 1 × 4 = 4 bytes, and 10001 ×
    // 10000 gives 1251 × 10000 = 12,510,000.
    const quint32 stripBytes = (width + 7) / 8 * height;
    u16(8);
    entry(256, 4, width);
    entry(257, 4, height);
    entry(258, 3, 1); // one bit a sample
    entry(259, 3, 1); // no compression
    entry(262, 3, 0); // white is zero
    // The strip starts after the 8-byte header, the 2-byte entry count, eight 12-byte entries and
    // the 4-byte zero written by u32(0): 8 + 2 + 96 + 4 = 110.
    entry(273, 4, 8 + 2 + 8 * 12 + 4);
    entry(278, 4, height);
    entry(279, 4, stripBytes);
    u32(0);
    bytes.append(QByteArray(qsizetype(stripBytes), '\0'));
    return bytes;
}

} // namespace

TEST(MarkdownImageDrop, readsPictureFilesKeepingOrConvertingTheirBytes)
{
    QTemporaryDir dir;
    const QByteArray png = encoded(picture(), "png");
    const QByteArray jpeg = encoded(picture(), "jpeg");
    const QString photo = dir.filePath(u"My Photo (1).png"_qs);
    const QString scan = dir.filePath(u"scan.TIFF"_qs);
    const QString shot = dir.filePath(u"shot.JPEG"_qs);
    write(photo, png);
    write(scan, encoded(picture(), "tiff"));
    write(shot, jpeg);
    write(dir.filePath(u"diagram.svg"_qs), "<svg/>");

    // The SVG sits between other files; it is skipped without a problem and the order of the rest
    // is kept.
    const std::unique_ptr<QMimeData> mime(filesMime({photo, dir.filePath(u"diagram.svg"_qs), scan, shot}));
    EXPECT_TRUE(MarkdownImageDrop::hasDroppableImage(mime.get()));
    const MarkdownImageDrop::Result result = MarkdownImageDrop::images(mime.get(), false);
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(u' ').toStdString();
    ASSERT_EQ(result.images.size(), 3); // the SVG is not a picture we take

    const MarkdownDroppedImage &first = result.images[0];
    // The slug drops the parentheses and joins words with dashes, while the alt text keeps the
    // base name as written.
    EXPECT_EQ(first.suggestedName, u"My-Photo-1"_qs);
    EXPECT_EQ(first.altText, u"My Photo (1)"_qs);
    EXPECT_EQ(first.data, png);
    EXPECT_EQ(first.fileExtension, u"png"_qs);
    EXPECT_EQ(first.originalPath, photo);
    EXPECT_FALSE(first.converted);

    const MarkdownDroppedImage &tiff = result.images[1];
    // TIFF is converted to PNG; decoding the result must give back the 3 × 2 size and the red
    // origin pixel.
    EXPECT_EQ(tiff.fileExtension, u"png"_qs);
    EXPECT_EQ(tiff.mimeType, u"image/png"_qs);
    EXPECT_TRUE(tiff.converted);
    const QImage back = QImage::fromData(tiff.data, "png");
    EXPECT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.pixel(0, 0), qRgb(200, 10, 10));

    // The uppercase ".JPEG" suffix is kept with its bytes unchanged and given the extension "jpg".
    EXPECT_EQ(result.images[2].fileExtension, u"jpg"_qs);
    EXPECT_EQ(result.images[2].mimeType, u"image/jpeg"_qs);
    EXPECT_EQ(result.images[2].data, jpeg);

    const std::unique_ptr<QMimeData> svgOnly(filesMime({dir.filePath(u"diagram.svg"_qs)}));
    EXPECT_FALSE(MarkdownImageDrop::hasDroppableImage(svgOnly.get()));
    // With only an SVG nothing is droppable, and images() returns no picture even for a drop.
    EXPECT_TRUE(MarkdownImageDrop::images(svgOnly.get(), true).images.isEmpty());
}

TEST(MarkdownImageDrop, filesThatCannotBeUsedAreReportedOneByOne)
{
    QTemporaryDir dir;
    write(dir.filePath(u"photo.heic"_qs),
        QByteArray("\0\0\0\x18"
                   "ftypheic not really",
            23));
    write(dir.filePath(u"empty.png"_qs), {});
    write(dir.filePath(u"broken.tif"_qs), "II*\0garbage");
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.png"_qs));
    write(dir.filePath(u"good.gif"_qs), "GIF89a kept as it is");

    const std::unique_ptr<QMimeData> mime(filesMime(
        {dir.filePath(u"photo.heic"_qs), dir.filePath(u"empty.png"_qs), dir.filePath(u"broken.tif"_qs),
            dir.filePath(u"folder.png"_qs), dir.filePath(u"missing.png"_qs), dir.filePath(u"good.gif"_qs)}));
    // Of six files only good.gif is accepted; each other file gives one problem, in the order
    // dropped: the HEIC file, the empty file, the broken TIFF, the folder and the missing file.
    const MarkdownImageDrop::Result result = MarkdownImageDrop::images(mime.get(), true);
    ASSERT_EQ(result.images.size(), 1);
    EXPECT_EQ(result.images[0].fileExtension, u"gif"_qs);
    // Wording is checked only for the first, second and fourth problems.
    ASSERT_EQ(result.problems.size(), 5) << result.problems.join(u'\n').toStdString();
    EXPECT_TRUE(result.problems[0].contains(u"HEIC"_qs)) << result.problems[0].toStdString();
    EXPECT_TRUE(result.problems[1].contains(u"empty"_qs));
    EXPECT_TRUE(result.problems[3].contains(u"not a file"_qs));
}

TEST(MarkdownImageDrop, aPipeNamedLikeAPictureDoesNotStallTheReader)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"x.png"_qs);
    // A named pipe with nothing writing to it, so a plain open for reading would wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The load runs on another thread so that a blocked read shows up in the three-second wait.
    auto reading = std::async(std::launch::async, [&] { return MarkdownImageDrop::loadImageFile(fifo); });
    if (reading.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        // Let the blocked reader go before failing.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        FAIL() << "reading a pipe blocked";
    }
    const MarkdownImageDrop::Result result = reading.get();
    EXPECT_TRUE(result.images.isEmpty());
    ASSERT_EQ(result.problems.size(), 1);
    // The pipe is reported as not a file rather than read.
    EXPECT_TRUE(result.problems[0].contains(u"not a file"_qs));

    // A link to a picture is read through.
    const QString real = dir.filePath(u"real.png"_qs);
    write(real, encoded(picture(), "png"));
    ASSERT_TRUE(QFile::link(real, dir.filePath(u"linked.png"_qs)));
    // A symbolic link to a real PNG is followed and gives one picture.
    EXPECT_EQ(MarkdownImageDrop::loadImageFile(dir.filePath(u"linked.png"_qs)).images.size(), 1);
}

TEST(MarkdownImageDrop, filesAboveTheSizeLimitAreRefused)
{
    QTemporaryDir dir;
    const auto sparse = [&](const char *name, qint64 size) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.resize(size);
        return file.fileName();
    };
    const MarkdownImageDrop::Result atLimit
        = MarkdownImageDrop::loadImageFile(sparse("limit.png", MarkdownImageDrop::byteLimit));
    // A file of exactly byteLimit bytes is accepted and read whole; one byte more is refused with
    // a problem mentioning "larger", and the same limit applies to clipboard data.
    ASSERT_EQ(atLimit.images.size(), 1);
    EXPECT_EQ(atLimit.images[0].data.size(), MarkdownImageDrop::byteLimit);
    const MarkdownImageDrop::Result over
        = MarkdownImageDrop::loadImageFile(sparse("over.png", MarkdownImageDrop::byteLimit + 1));
    EXPECT_TRUE(over.images.isEmpty());
    ASSERT_EQ(over.problems.size(), 1);
    EXPECT_TRUE(over.problems[0].contains(u"larger"_qs));

    QMimeData clipboard;
    clipboard.setData(u"image/png"_qs, QByteArray(MarkdownImageDrop::byteLimit + 1, 'x'));
    const MarkdownImageDrop::Result pasted = MarkdownImageDrop::images(&clipboard, false);
    EXPECT_TRUE(pasted.images.isEmpty());
    EXPECT_EQ(pasted.problems.size(), 1);
}

TEST(MarkdownImageDrop, aCanvasAboveTheLimitIsRefusedBeforeDecoding)
{
    const std::optional<QByteArray> small = MarkdownImageDrop::convertToPNG(bilevelTiff(4, 4));
    ASSERT_TRUE(small);
    EXPECT_EQ(QImage::fromData(*small, "png").size(), QSize(4, 4));

    // 12.5 MB of file for a hundred million and ten thousand pixels.
    const QByteArray huge = bilevelTiff(10001, 10000);
    // convertToPNG returns nothing for it, and the same data pasted from the clipboard gives no
    // picture and one problem.
    EXPECT_FALSE(MarkdownImageDrop::convertToPNG(huge));
    QMimeData clipboard;
    clipboard.setData(u"image/tiff"_qs, huge);
    const MarkdownImageDrop::Result pasted = MarkdownImageDrop::images(&clipboard, false);
    EXPECT_TRUE(pasted.images.isEmpty());
    EXPECT_EQ(pasted.problems.size(), 1);
}

TEST(MarkdownImageDrop, aPasteWithTextStaysATextPasteButADropTakesThePicture)
{
    const QByteArray png = encoded(picture(), "png");
    QMimeData both;
    both.setData(u"image/png"_qs, png);
    both.setText(u"caption"_qs);
    EXPECT_TRUE(MarkdownImageDrop::images(&both, false).images.isEmpty());
    const MarkdownImageDrop::Result dropped = MarkdownImageDrop::images(&both, true);
    ASSERT_EQ(dropped.images.size(), 1);
    EXPECT_EQ(dropped.images[0].data, png);

    QMimeData screenshot;
    screenshot.setData(u"image/png"_qs, png);
    const MarkdownImageDrop::Result pasted = MarkdownImageDrop::images(&screenshot, false);
    ASSERT_EQ(pasted.images.size(), 1);
    // A pasted picture has no file name, so its name is "image-", eight digits, a dash and six
    // digits; its alt text is "Image" and it has no original path.
    EXPECT_TRUE(
        QRegularExpression(u"^image-\\d{8}-\\d{6}$"_qs).match(pasted.images[0].suggestedName).hasMatch());
    EXPECT_EQ(pasted.images[0].altText, u"Image"_qs);
    EXPECT_FALSE(pasted.images[0].originalPath);

    QMimeData tiff;
    tiff.setData(u"image/tiff"_qs, encoded(picture(), "tiff"));
    EXPECT_TRUE(MarkdownImageDrop::hasDroppableImage(&tiff));
    const MarkdownImageDrop::Result converted = MarkdownImageDrop::images(&tiff, false);
    ASSERT_EQ(converted.images.size(), 1);
    EXPECT_EQ(QImage::fromData(converted.images[0].data, "png").size(), QSize(3, 2));
}

TEST(MarkdownImageDrop, slugsKeepLettersDigitsDashesAndUnderscores)
{
    // Per these cases, runs of spaces and tabs become one dash, characters other than letters,
    // digits, dashes and underscores are dropped, leading and trailing dashes go, and non-ASCII
    // letters stay.
    const std::pair<QString, QString> cases[] {
        {u"My Photo (1)"_qs, u"My-Photo-1"_qs},
        {u"  a \t b  "_qs, u"a-b"_qs},
        {u"--x_y--"_qs, u"x_y"_qs},
        {u"Ünïcode 写真 #2"_qs, u"Ünïcode-写真-2"_qs},
        {u"a#b?c"_qs, u"abc"_qs},
    };
    for (const auto &[name, slug] : cases)
        EXPECT_EQ(MarkdownImageDrop::sanitizeSlug(name), slug) << name.toStdString();
    // A name with nothing left, like a lone em dash, falls back to the same image-digits pattern
    // as a paste.
    EXPECT_TRUE(QRegularExpression(u"^image-\\d{8}-\\d{6}$"_qs)
                    .match(MarkdownImageDrop::sanitizeSlug(u"—"_qs))
                    .hasMatch());
}

TEST(MarkdownImageDrop, relativePathsOnlyInsideTheFolderWithLinksResolved)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(u"doc/pics"_qs));
    ASSERT_TRUE(root.mkpath(u"other"_qs));
    write(root.filePath(u"doc/pics/a.png"_qs), "x");
    write(root.filePath(u"other/b.png"_qs), "x");
    // alias is a symbolic link to doc, so paths through it must resolve into doc, even with a
    // trailing slash on the folder.
    ASSERT_TRUE(QFile::link(root.filePath(u"doc"_qs), root.filePath(u"alias"_qs)));

    EXPECT_EQ(MarkdownImageDrop::relativePath(root.filePath(u"doc/pics/a.png"_qs), root.filePath(u"doc"_qs)),
        u"pics/a.png"_qs);
    EXPECT_EQ(
        MarkdownImageDrop::relativePath(root.filePath(u"alias/pics/a.png"_qs), root.filePath(u"doc/"_qs)),
        u"pics/a.png"_qs);
    // A file outside the folder, and the folder itself, give no relative path.
    EXPECT_FALSE(MarkdownImageDrop::relativePath(root.filePath(u"other/b.png"_qs), root.filePath(u"doc"_qs)));
    EXPECT_FALSE(MarkdownImageDrop::relativePath(root.filePath(u"doc"_qs), root.filePath(u"doc"_qs)));
}
