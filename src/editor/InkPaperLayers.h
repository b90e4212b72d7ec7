#pragma once

#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QString>

class QPainter;

/// What a host draws on the text view's paper besides the text: layers under it that belong to
/// the paper and scroll with it (texture, embossing, margins), and layers over it that stay put
/// on the viewport while the paper feeds (the machine, the night lighting). Both are painted in
/// the viewport's own paint, so scrolling can still move what is already drawn.
class InkPaperLayers {
public:
    virtual ~InkPaperLayers() = default;

    /// Under the text. `exposed` is in viewport coordinates; `scroll` is the document point at
    /// the viewport's top-left corner.
    virtual void paintUnder(QPainter &painter, const QRect &exposed, const QPointF &scroll) = 0;
    /// Over the text, in viewport coordinates.
    virtual void paintOver(QPainter &painter, const QRect &exposed, const QPointF &scroll) = 0;
    /// The viewport region whose pixels do not move with the paper; scrolling redraws it where it
    /// was carried to and where it stays.
    virtual QRegion fixedRegion() const = 0;
    /// What the layers over the text cover with opaque pixels, in viewport coordinates: the
    /// layers under the text need not be drawn there.
    virtual QRegion opaqueRegion() const { return {}; }
    /// A left click in viewport coordinates; answers whether a layer took it.
    virtual bool press(const QPointF &) { return false; }
    /// The tooltip of a layer under a viewport point, or none.
    virtual QString toolTip(const QPointF &) const { return {}; }
};
