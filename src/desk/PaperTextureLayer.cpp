/*
 * Chooses and paints the paper's texture tile. fullTile maps each texture to its source image, and
 * smallTile keeps a smoothed 256-pixel copy for screens below ratio 1.5; tile picks between the
 * two. paint fills the requested area with the chosen tile as a brush whose origin is the given
 * document point, at an opacity derived from the texture strength and lowered further at night.
 * Both caches are function statics filled on first use and kept for the rest of the process.
 */
#include "PaperTextureLayer.h"

#include "PaperGrain.h"
#include "PaperTiles.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace {

const QImage &fullTile(PaperTexture texture)
{
    // Smooth paper, and any texture not listed in the switch, ends up with this null image, which
    // paint treats as nothing to draw.
    static const QImage none;
    switch (texture) {
    case PaperTexture::classic:
        return PaperGrain::tile();
    case PaperTexture::laid:
        return PaperTiles::laid();
    case PaperTexture::cotton:
        return PaperTiles::cotton();
    case PaperTexture::smooth:
        break;
    }
    return none;
}

// Screens of ratio 1 get tiles smoothed down once, rather than sampled every paint.
const QImage &smallTile(PaperTexture texture)
{
    static std::array<QImage, 4> tiles;
    static std::array<bool, 4> made {};
    const auto index = std::size_t(texture);
    // The flag is set before any scaling, so a null full tile is looked up only once and its slot
    // then stays a null image.
    if (!made[index]) {
        made[index] = true;
        const QImage &full = fullTile(texture);
        if (!full.isNull()) {
            // Full tiles are drawn at ratio 2 (512 pixels for 256 points). Scaling to 256 pixels
            // and setting ratio 1 keeps the same size in points.
            tiles[index] = full.scaled(PaperTiles::tilePoints, PaperTiles::tilePoints, Qt::IgnoreAspectRatio,
                Qt::SmoothTransformation);
            tiles[index].setDevicePixelRatio(1);
        }
    }
    return tiles[index];
}

} // namespace

QImage PaperTextureLayer::tile(PaperTexture texture, double devicePixelRatio)
{
    // A ratio of 1.5 or more gets the full tile; a ratio of 1.25, for example, gets the 256-pixel
    // copy.
    return devicePixelRatio >= 1.5 ? fullTile(texture) : smallTile(texture);
}

double PaperTextureLayer::opacity(PaperTexture texture, double strength)
{
    const double base = WritingPreferences::textureStrengthRange.defaultValue;
    // Classic grain is scaled so that the default strength gives 0.35, and the other textures give
    // 1 at the default. At half the default strength, classic gets 0.175 and the others 0.5; the
    // clamp keeps results in 0..1.
    const double scale = texture == PaperTexture::classic ? 0.35 / base : 1 / base;
    return std::clamp(strength * scale, 0.0, 1.0);
}

void PaperTextureLayer::paint(QPainter &painter, const QRectF &area, const QPointF &origin,
    const WritingPreferences &preferences, bool night)
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QImage texture = tile(preferences.paperTexture, dpr);
    const double alpha = opacity(preferences.paperTexture, preferences.textureStrength);
    if (texture.isNull() || alpha <= 0)
        return;
    QBrush brush(texture);
    // Translating the brush by the origin anchors the tiles to the document, so they scroll with
    // the paper.
    QTransform transform = QTransform::fromTranslate(origin.x(), origin.y());
    if (texture.devicePixelRatio() > 1)
        transform.scale(1 / texture.devicePixelRatio(), 1 / texture.devicePixelRatio());
    brush.setTransform(transform);
    // The save and restore keep the opacity change from reaching whatever the painter draws next.
    painter.save();
    // At night the fibres show only faintly on the dark sheet.
    painter.setOpacity(night ? alpha * 0.45 : alpha);
    painter.fillRect(area, brush);
    painter.restore();
}
