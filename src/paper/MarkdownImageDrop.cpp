/*
 * Turns what is dropped or pasted onto the paper into images ready to store, along with readable
 * messages for anything that could not be used. Local files named in the MIME data come first.
 * Each file with a supported extension is read under the byte limit: PNG, JPEG, GIF and WebP keep
 * their bytes, while TIFF and HEIC are decoded and re-encoded as PNG. Only when no file yields an
 * image are raw PNG or TIFF clipboard bytes used, and only when the clipboard holds no text,
 * unless the caller allows it. The remaining helpers build file-name-safe names and paths relative
 * to a folder.
 */
#include "MarkdownImageDrop.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>
#include <QMimeData>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString pngType = QStringLiteral("image/png");
const QString tiffType = QStringLiteral("image/tiff");

// Messages name only the file, not its full path, in curly quotes.
QString quoted(const QString &path)
{
    return u'“' + QFileInfo(path).fileName() + u'”';
}

// Reads a regular file of at most `byteLimit` bytes. The file is opened without blocking and
// checked again once open, so a pipe or device put in its place cannot stall the editor.
std::optional<QByteArray> readRegularFile(const QString &path, QString &problem)
{
    // stat runs before open so that a non-regular path is turned away without opening it.
    // O_NONBLOCK keeps open itself from waiting on a FIFO, and the fstat afterwards catches a path
    // swapped between the two calls.
    const QByteArray native = QFile::encodeName(path);
    struct stat info { };
    if (::stat(native.constData(), &info) != 0) {
        problem
            = quoted(path) + QStringLiteral(" could not be read: ") + QString::fromLocal8Bit(strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = quoted(path) + QStringLiteral(" is not a file.");
        return std::nullopt;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        problem
            = quoted(path) + QStringLiteral(" could not be read: ") + QString::fromLocal8Bit(strerror(errno));
        return std::nullopt;
    }
    QByteArray bytes;
    bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
        // One byte past the limit tells a file that is too large from one that is just large enough.
        const qint64 wanted = MarkdownImageDrop::byteLimit + 1;
        // The buffer starts at the reported size plus one, capped at the limit plus one. For a
        // 1000-byte file that is 1001 bytes: 1000 are read, then the next read returns 0. The max
        // with 0 guards against a negative st_size.
        bytes.resize(qsizetype(std::min<qint64>(std::max<qint64>(info.st_size, 0) + 1, wanted)));
        qsizetype filled = 0;
        while (filled < wanted) {
            // A full buffer doubles, up to the cap, so a file that grew after fstat is still read
            // as far as the limit plus one.
            if (filled == bytes.size())
                bytes.resize(qsizetype(std::min<qint64>(qint64(bytes.size()) * 2, wanted)));
            const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            // A read interrupted by a signal is simply retried.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                problem = quoted(path) + QStringLiteral(" could not be read: ")
                    + QString::fromLocal8Bit(strerror(errno));
                ::close(fd);
                return std::nullopt;
            }
            if (got == 0)
                break;
            filled += got;
        }
        // Cuts the buffer down to what was actually read, dropping the spare byte or unused room.
        bytes.truncate(filled);
    }
    ::close(fd);
    // Reported the same way as the stat check, but only after the descriptor is closed.
    if (!regular) {
        problem = quoted(path) + QStringLiteral(" is not a file.");
        return std::nullopt;
    }
    // Only reachable when the spare byte past the limit was filled.
    if (bytes.size() > MarkdownImageDrop::byteLimit) {
        problem = quoted(path) + QStringLiteral(" is larger than 50 MB.");
        return std::nullopt;
    }
    if (bytes.isEmpty()) {
        problem = quoted(path) + QStringLiteral(" is empty.");
        return std::nullopt;
    }
    return bytes;
}

// Non-local URLs are skipped, and a list without URLs gives an empty result.
QList<QString> localFiles(const QMimeData *mime)
{
    QList<QString> files;
    if (!mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

// Pasted bitmaps have no file, so the name comes from the current time and the alt text is fixed.
MarkdownDroppedImage pastedImage(const QByteArray &png)
{
    return MarkdownDroppedImage {QStringLiteral("image-") + MarkdownImageDrop::timestampSlug(),
        QStringLiteral("Image"), png, QStringLiteral("png"), pngType, std::nullopt, false};
}

} // namespace

bool MarkdownImageDrop::isSupportedExtension(const QString &extension)
{
    static const QStringList supported {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
        QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("tif"), QStringLiteral("tiff")};
    // suffix() carries no dot, and the comparison ignores case, so "PNG" matches.
    return supported.contains(extension.toLower());
}

// Only names and formats are checked here, so a file accepted here can still fail in
// loadImageFile.
bool MarkdownImageDrop::hasDroppableImage(const QMimeData *mime)
{
    if (!mime)
        return false;
    for (const QString &file : localFiles(mime)) {
        if (isSupportedExtension(QFileInfo(file).suffix()))
            return true;
    }
    return mime->hasFormat(pngType) || mime->hasFormat(tiffType);
}

MarkdownImageDrop::Result MarkdownImageDrop::images(const QMimeData *mime, bool allowWhenTextPresent)
{
    Result result;
    if (!mime)
        return result;
    for (const QString &file : localFiles(mime)) {
        const Result loaded = loadImageFile(file);
        result.images += loaded.images;
        result.problems += loaded.problems;
    }
    // Any image from a file wins over clipboard bitmaps. Problems with other files are still
    // returned.
    if (!result.images.isEmpty())
        return result;
    // Applications often put text and a bitmap on the clipboard together; unless the caller allows
    // it, the text paste is left to win.
    if (!allowWhenTextPresent && mime->hasText() && !mime->text().isEmpty())
        return result;

    // PNG is tried before TIFF. An oversized bitmap ends the search at once, and the first usable
    // format returns.
    for (const QString &type : {pngType, tiffType}) {
        if (!mime->hasFormat(type))
            continue;
        const QByteArray bytes = mime->data(type);
        if (bytes.isEmpty())
            continue;
        if (bytes.size() > byteLimit) {
            result.problems.append(QStringLiteral("The picture on the clipboard is larger than 50 MB."));
            return result;
        }
        if (type == pngType) {
            result.images.append(pastedImage(bytes));
            return result;
        }
        if (const std::optional<QByteArray> png = convertToPNG(bytes)) {
            MarkdownDroppedImage image = pastedImage(*png);
            image.converted = true;
            result.images.append(image);
            return result;
        }
        // A TIFF that fails to decode leaves only this message, since it is the last format tried.
        result.problems.append(QStringLiteral("The picture on the clipboard could not be read."));
    }
    return result;
}

MarkdownImageDrop::Result MarkdownImageDrop::loadImageFile(const QString &path)
{
    Result result;
    const QFileInfo info(path);
    const QString extension = info.suffix().toLower();
    // Unsupported files are skipped silently, without a problem message.
    if (!isSupportedExtension(extension))
        return result;
    QString problem;
    const std::optional<QByteArray> bytes = readRegularFile(path, problem);
    if (!bytes) {
        result.problems.append(problem);
        return result;
    }

    MarkdownDroppedImage image;
    // The slug is sanitized while the alt text keeps the name as written. completeBaseName drops
    // only the last suffix: "my photo.v2.png" gives alt text "my photo.v2" and slug "my-photov2".
    image.suggestedName = sanitizeSlug(info.completeBaseName());
    image.altText = info.completeBaseName();
    image.originalPath = path;
    image.data = *bytes;
    // "jpeg" is stored as "jpg", so only four extensions ever appear.
    if (extension == u"png") {
        image.fileExtension = QStringLiteral("png");
        image.mimeType = pngType;
    } else if (extension == u"jpg" || extension == u"jpeg") {
        image.fileExtension = QStringLiteral("jpg");
        image.mimeType = QStringLiteral("image/jpeg");
    } else if (extension == u"gif") {
        image.fileExtension = QStringLiteral("gif");
        image.mimeType = QStringLiteral("image/gif");
    } else if (extension == u"webp") {
        image.fileExtension = QStringLiteral("webp");
        image.mimeType = QStringLiteral("image/webp");
    } else {
        // What remains of the supported list (tif, tiff, heic, heif) must be converted.
        const std::optional<QByteArray> png = convertToPNG(*bytes);
        if (!png) {
            // "hei" covers both heic and heif.
            if (extension.startsWith(u"hei"))
                result.problems.append(
                    quoted(path) + QStringLiteral(" is a HEIC picture, which this system cannot read."));
            else
                result.problems.append(quoted(path) + QStringLiteral(" could not be read as a picture."));
            return result;
        }
        image.data = *png;
        image.fileExtension = QStringLiteral("png");
        image.mimeType = pngType;
        image.converted = true;
    }
    result.images.append(image);
    return result;
}

std::optional<QString> MarkdownImageDrop::relativePath(const QString &filePath, const QString &folderPath)
{
    // canonicalFilePath resolves symbolic links and returns empty for a path that does not exist,
    // so both must exist.
    const QString file = QFileInfo(filePath).canonicalFilePath();
    QString folder = QFileInfo(folderPath).canonicalFilePath();
    if (file.isEmpty() || folder.isEmpty())
        return std::nullopt;
    // The trailing slash keeps "/a/bc" from counting as inside "/a/b". For example, the folder
    // "/docs" and the file "/docs/img/x.png" give "img/x.png".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    if (!file.startsWith(folder) || file.size() == folder.size())
        return std::nullopt;
    return file.mid(folder.size());
}

QString MarkdownImageDrop::sanitizeSlug(const QString &name)
{
    QString slug;
    // Letters, digits, "-" and "_" are kept, and any other character is dropped. Each whitespace
    // becomes "-" unless the slug already ends in one, so "a  b" and "a- b" both give "a-b".
    for (const char32_t scalar : name.trimmed().toUcs4()) {
        if (QChar::isLetterOrNumber(scalar) || scalar == U'-' || scalar == U'_') {
            slug += QString::fromUcs4(&scalar, 1);
        } else if (QChar::isSpace(scalar)) {
            if (!slug.endsWith(u'-'))
                slug += u'-';
        }
    }
    // Hyphens at either end are stripped. If nothing is left, as with "!!!", a timestamp name
    // takes its place.
    qsizetype start = 0;
    qsizetype end = slug.size();
    while (start < end && slug.at(start) == u'-')
        ++start;
    while (end > start && slug.at(end - 1) == u'-')
        --end;
    slug = slug.mid(start, end - start);
    return slug.isEmpty() ? QStringLiteral("image-") + timestampSlug() : slug;
}

QString MarkdownImageDrop::timestampSlug()
{
    // The C locale keeps the digits and format the same whatever the user's locale.
    return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMdd-HHmmss"));
}

std::optional<QByteArray> MarkdownImageDrop::convertToPNG(const QByteArray &bytes)
{
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // The header's size decides before any pixel is decoded: a small file can declare a huge canvas.
    const QSize size = reader.size();
    // Empty or invalid sizes are refused. The product is taken in 64 bits, so two large sides
    // cannot overflow int.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > pixelLimit)
        return std::nullopt;
    // Room for the largest canvas allowed at 8 bytes a pixel, beyond Qt's default cap.
    reader.setAllocationLimit(int(pixelLimit * 8 / (1024 * 1024)) + 1);
    // Applies the orientation stored in the file, so the PNG, which keeps no such tag, shows
    // upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "png");
    if (!writer.write(image))
        return std::nullopt;
    return png;
}
