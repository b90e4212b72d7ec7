#include "NightLighting.h"

#include "DeskPaperLightMask.h"
#include "LampAppearance.h"
#include "LampFootprint.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

QImage NightLighting::pool(double intensity)
{
    QImage image(LampFootprint::mask().size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 0, 0, darkAlpha));
    QPainter painter(&image);
    // A brighter lamp clears more of the dark.
    painter.setOpacity(0.55 + 0.45 * LampAppearance(0.5, intensity).intensity());
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.drawImage(0, 0, LampFootprint::mask());
    painter.end();
    // Kept premultiplied like the window: Qt blends that format directly, four to five times
    // faster than black drawn from an alpha image, which it converts pixel by pixel first.
    return image;
}

namespace {

// Makes the pixels of `pool` that differ from the even dark by no more than the tolerance the
// even dark exactly, but for those between the first and the last that differ more in each band
// of rows, and answers those bands.
QRegion snapToEvenDark(QImage &pool)
{
    const QRgb even = qRgba(0, 0, 0, NightLighting::darkAlpha);
    const auto differs = [](QRgb pixel) {
        // Over white a premultiplied pixel leaves c + 255 − a, the even dark 255 − 204; over
        // black c and nothing.
        const int alpha = qAlpha(pixel);
        for (const int c : {qRed(pixel), qGreen(pixel), qBlue(pixel)}) {
            if (c > NightLighting::evenTolerance
                || std::abs(c + NightLighting::darkAlpha - alpha) > NightLighting::evenTolerance)
                return true;
        }
        return std::abs(NightLighting::darkAlpha - alpha) > NightLighting::evenTolerance;
    };
    QRegion lit;
    for (int top = 0; top < pool.height(); top += NightLighting::litBandRows) {
        const int bottom = std::min(top + NightLighting::litBandRows, pool.height());
        int left = pool.width();
        int right = -1;
        for (int y = top; y < bottom; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(pool.constScanLine(y));
            for (int x = 0; x < left; ++x)
                if (differs(line[x])) {
                    left = x;
                    break;
                }
            for (int x = pool.width() - 1; x > right; --x)
                if (differs(line[x])) {
                    right = x;
                    break;
                }
        }
        for (int y = top; y < bottom; ++y) {
            auto *line = reinterpret_cast<QRgb *>(pool.scanLine(y));
            for (int x = 0; x < pool.width(); ++x)
                if (x < left || x > right)
                    line[x] = even;
        }
        if (right >= left)
            lit += QRect(left, top, right - left + 1, bottom - top);
    }
    return lit;
}

} // namespace

void NightLighting::build(double intensity, const QImage *wash)
{
    const qint64 washKey = wash ? wash->cacheKey() : 0;
    if (!m_pool.isNull() && intensity == m_intensity && washKey == m_washKey)
        return;
    m_intensity = intensity;
    m_washKey = washKey;
    m_pool = pool(intensity);
    if (wash) {
        // The dark over the wash, as the two would be drawn in turn.
        QImage lit = wash->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter over(&lit);
        over.drawImage(0, 0, m_pool);
        over.end();
        m_pool = lit;
    }
    // Where the light has faded to nothing the pool is the even dark: there the paper need not
    // be lit again as it feeds.
    m_lit = snapToEvenDark(m_pool);
    ++m_builds;
}

QRegion NightLighting::litRegion(double intensity, const QImage *wash)
{
    build(intensity, wash);
    return m_lit;
}

void NightLighting::paint(
    QPainter &painter, const QRectF &area, double headX, double railY, double intensity, const QImage *wash)
{
    build(intensity, wash);
    const QRect exposed = area.toAlignedRect();
    const QRect pool = LampFootprint::rect(headX, railY).toRect();
    if (m_dark.isNull()) {
        m_dark = QImage(darkTile, QImage::Format_ARGB32_Premultiplied);
        m_dark.fill(QColor(0, 0, 0, darkAlpha));
    }
    // The even dark blended from a block of it: Qt fills a tall area of a colour that is not
    // opaque span by span, slower than it blends a picture.
    for (const QRect &rect : QRegion(exposed) - pool) {
        for (int y = rect.top(); y <= rect.bottom(); y += darkTile.height())
            for (int x = rect.left(); x <= rect.right(); x += darkTile.width()) {
                const QRect piece = QRect(x, y, darkTile.width(), darkTile.height()) & rect;
                painter.drawImage(piece.topLeft(), m_dark, QRect(QPoint(), piece.size()));
            }
    }
    const QRect lit = exposed & pool;
    if (!lit.isEmpty())
        painter.drawImage(lit, m_pool, lit.translated(-pool.topLeft()));
}

void NightLighting::paint(QPainter &painter, const QRectF &area, double headX, double railY, double intensity,
    const DeskSceneLayout &scene, const QSize &paper)
{
    const QRect exposed = area.toAlignedRect();
    const QRegion lit = DeskPaperLightMask::region(scene, paper) & exposed;
    for (const QRect &rect : QRegion(exposed) - lit)
        paint(painter, rect, headX, railY, intensity);
    if (lit.isEmpty())
        return;
    // Along the edges the dark is made apart, with the lamps' light cut out of it, so that the
    // cut never reaches the paper under it.
    const QImage mask = DeskPaperLightMask::mask(scene, paper);
    for (const QRect &rect : lit) {
        QImage piece(rect.size(), QImage::Format_ARGB32_Premultiplied);
        piece.fill(Qt::transparent);
        QPainter dark(&piece);
        dark.translate(-rect.topLeft());
        paint(dark, rect, headX, railY, intensity);
        dark.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        dark.drawImage(rect.topLeft(), mask, rect);
        dark.end();
        painter.drawImage(rect.topLeft(), piece);
    }
}
