#include "PaperGrain.h"

#include "ValueNoise.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>

QImage PaperGrain::generate()
{
    constexpr int size = 512;
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            // Three octaves that all repeat within the tile: a faint cloudiness, mottling, and
            // the fine tooth that carries most of the grain.
            const double cloud = ValueNoise::periodic(x / 64.0, y / 64.0, 8, 17);
            const double mottle = ValueNoise::periodic(x / 8.0, y / 8.0, 64, 29);
            const double tooth = ValueNoise::periodic(x / 2.0, y / 2.0, 256, 43);
            const double value = 0.15 * cloud + 0.3 * mottle + 0.55 * tooth;
            // Only the darker part of the noise leaves a mark, so the paper keeps its colour.
            const double alpha = std::clamp((0.5 - value) * 0.9, 0.0, 0.22);
            row[x] = qRgba(92, 80, 58, int(std::lround(alpha * 255)));
        }
    }
    image.setDevicePixelRatio(2);
    return image;
}

QImage PaperGrain::load(const QString &path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(2);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QImage &PaperGrain::tile()
{
    static const QImage grain = load(resourcePath);
    return grain;
}
