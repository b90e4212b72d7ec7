/*
 * Computes where the paired lamps light the sheet: region bounds two bands along the paper's
 * edges, light combines the left lamp's paperLight with the right lamp's, measured from the right
 * edge, and mask samples light into an alpha image inside region, cached for one scene and size.
 */
#include "DeskPaperLightMask.h"

#include <algorithm>
#include <cmath>

namespace {

// A lamp's light on the desk ends this far above and below its source (lamp units).
constexpr double lightAbove = 12;
constexpr double lightBelow = 370;

QImage makeMask(const DeskSceneLayout &scene, const QSize &size)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    // Pixels outside the region are never sampled and stay 0.
    for (const QRect &band : DeskPaperLightMask::region(scene, size)) {
        for (int row = band.top(); row <= band.bottom(); ++row) {
            uchar *line = mask.scanLine(row);
            for (int column = band.left(); column <= band.right(); ++column)
                line[column] = uchar(
                    std::lround(DeskPaperLightMask::light(scene, size, column + 0.5, row + 0.5) * 255));
        }
    }
    return mask;
}

} // namespace

double DeskPaperLightMask::light(const DeskSceneLayout &scene, const QSizeF &size, double x, double y)
{
    // Converts paper y to scene y; the right lamp's light is read at the distance from the right
    // edge.
    const double sceneY = scene.paperTop() + y;
    const double left = scene.paperLight(x, sceneY);
    const double right = scene.paperLight(size.width() - x, sceneY);
    return 1 - (1 - left) * (1 - right);
}

QImage DeskPaperLightMask::mask(const DeskSceneLayout &scene, const QSize &size)
{
    static DeskSceneLayout madeFor(0, 0, 0, 0, DeskAccent::none, false);
    static QImage made;
    if (made.isNull() || made.size() != size || !(scene == madeFor)) {
        madeFor = scene;
        made = makeMask(scene, size.expandedTo(QSize(1, 1)));
    }
    return made;
}

QRegion DeskPaperLightMask::region(const DeskSceneLayout &scene, const QSize &size)
{
    if (!scene.isVisible() || size.isEmpty())
        return {};
    const double s = scene.lampScale();
    // The beams' vertical reach in lamp units, scaled and shifted into paper coordinates.
    const int top = int(std::floor(scene.emitterY() - lightAbove * s - scene.paperTop()));
    const int bottom = int(std::ceil(scene.emitterY() + lightBelow * s - scene.paperTop()));
    const int reach = int(std::ceil(DeskSceneLayout::paperReach));
    const QRect paper(QPoint(0, 0), size);
    QRegion region;
    // Each band is ceil(paperReach) wide and clipped to the sheet; on a sheet narrower than twice
    // that, the bands overlap and merge.
    region += QRect(0, top, reach, bottom - top) & paper;
    region += QRect(size.width() - reach, top, reach, bottom - top) & paper;
    return region;
}
