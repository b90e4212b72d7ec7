#pragma once

#include "WritingPreferences.h"

#include <QImage>

class QPainter;
class QRectF;

/// The paper's texture by `PaperTexture`: the grain resource for classic paper, nothing for
/// smooth, the generated tiles for laid and cotton. Tiles are anchored to the document, so the
/// texture moves with the paper as it feeds.
class PaperTextureLayer {
public:
    /// The tile of a texture for a device pixel ratio (256 points wide); null for smooth paper
    /// and for a missing grain resource.
    static QImage tile(PaperTexture texture, double devicePixelRatio);
    /// How strongly the tile is drawn for the preferences' texture strength.
    static double opacity(PaperTexture texture, double strength);
    /// Fills `area` (painter coordinates) with the texture, whose tiles start at `origin`.
    static void paint(QPainter &painter, const QRectF &area, const QPointF &origin,
        const WritingPreferences &preferences, bool night);
};
