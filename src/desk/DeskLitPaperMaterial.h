#pragma once

#include "DeskSceneLayout.h"
#include "WritingPreferences.h"

#include <QImage>
#include <QRectF>

class QPainter;

/// The paper at night on a desk with paired lamps: the night paper, its texture moving with the
/// feed, lit along both edges where the lamps' light reaches it (`DeskPaperLightMask`), in the
/// lamps' light colour. The light stays with the lamps while the paper feeds. It lifts the dark
/// sheet only so far that the light night ink keeps its contrast.
class DeskLitPaperMaterial {
public:
    /// How far the light lifts the night paper towards the light colour where the mask is 1,
    /// at full intensity.
    static constexpr double lightStrength = 0.2;

    /// Paints the part `area` of a sheet `size` large, in paper coordinates; `feedOffset` is how
    /// far the paper has fed (the document's y at the sheet's top).
    static void paint(QPainter &painter, const QRectF &area, const DeskSceneLayout &scene, const QSizeF &size,
        const WritingPreferences &preferences, double feedOffset);
    /// Only the lamps' light, over night paper already drawn.
    static void paintLight(QPainter &painter, const QRectF &area, const DeskSceneLayout &scene,
        const QSizeF &size, const WritingPreferences &preferences);
    /// The light as a picture drawn over the night paper, `size` large.
    static QImage light(
        const DeskSceneLayout &scene, const QSize &size, const WritingPreferences &preferences);
};
