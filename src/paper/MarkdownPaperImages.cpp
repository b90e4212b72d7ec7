#include "MarkdownPaperImages.h"

#include "MarkdownImages.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

MarkdownPaperImages::MarkdownPaperImages()
    : m_images(costLimit)
{
}

void MarkdownPaperImages::clear()
{
    m_images.clear();
    m_failedFiles.clear();
}

std::optional<MarkdownPaperImages::FileStamp> MarkdownPaperImages::fileStamp(
    const QString &destination, const MarkdownImages &resolver)
{
    const std::optional<QUrl> url = resolver.localUrl(destination);
    if (!url)
        return std::nullopt;
    const QFileInfo info(url->toLocalFile());
    const QString path = info.canonicalFilePath();
    if (path.isEmpty())
        return std::nullopt;
    return FileStamp {path, info.size(), info.lastModified()};
}

QImage MarkdownPaperImages::image(const QString &destination, MarkdownImages &resolver)
{
    if (const QImage *cached = m_images.object(destination))
        return *cached;
    // A picture that failed is asked for again at every keystroke; a look at its file is cheap,
    // reading and decoding it again is not.
    const std::optional<FileStamp> file = fileStamp(destination, resolver);
    if (file) {
        const auto failed = m_failedFiles.constFind(file->path);
        if (failed != m_failedFiles.constEnd() && *failed == *file)
            return {};
    }
    const qint64 budget = resolver.remainingBytes();
    const std::optional<MarkdownImages::Raster> raster = resolver.raster(destination);
    const QImage decoded = raster ? thumbnail(raster->data) : QImage();
    if (decoded.isNull()) {
        // Missing the budget of this page, which other pictures took, is no fault of the file.
        if (file && file->size <= budget)
            m_failedFiles.insert(file->path, *file);
        return {};
    }
    if (file)
        m_failedFiles.remove(file->path);
    const qsizetype cost = qsizetype(decoded.bytesPerLine()) * decoded.height();
    m_images.insert(destination, new QImage(decoded), std::max<qsizetype>(cost, 1));
    return decoded;
}

QImage MarkdownPaperImages::thumbnail(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    // Qt's allocation limit stays in force as a second guard behind the header check.
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > pixelLimit)
        return {};
    const int longer = std::max(size.width(), size.height());
    if (longer > thumbnailSide) {
        const qreal scale = qreal(thumbnailSide) / longer;
        reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * scale))),
            std::max(1, int(std::lround(size.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return {};
    return image;
}
