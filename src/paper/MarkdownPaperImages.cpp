#include "MarkdownPaperImages.h"

#include "MarkdownImages.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

MarkdownPaperImages::MarkdownPaperImages()
    : m_images(costLimit)
{
}

QImage MarkdownPaperImages::image(const QString &destination, MarkdownImages &resolver)
{
    if (const QImage *cached = m_images.object(destination))
        return *cached;
    const std::optional<MarkdownImages::Raster> raster = resolver.raster(destination);
    if (!raster)
        return {};
    const QImage decoded = thumbnail(raster->data);
    if (decoded.isNull())
        return {};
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
