/*
 * Renders a scaled-down desk scene for the settings window and keeps it as a cached image.
 * setPreferences stores the preferences, clears the cache and refreshes the accessible
 * description. paintEvent rebuilds the image through scene whenever it is null or its pixel size
 * no longer matches the widget, then draws it clipped to a rounded rectangle with a faint outline.
 * scene paints the backdrop in a space designWidth units wide, scaled to the widget's width, then
 * draws the shadowed sheet in unscaled pixels.
 */
#include "DeskAppearancePreview.h"

#include "DeskBackdrop.h"
#include "DeskPalette.h"
#include "PaperSurface.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The sheet's top edge in design units: at a 540-pixel-wide preview (scale 0.5) it lands 29 pixels
// down.
constexpr double paperTop = 58;

} // namespace

DeskAppearancePreview::DeskAppearancePreview(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(previewHeight);
    setAccessibleName(QStringLiteral("Desk finish and accent preview"));
    setAccessibleDescription(accessibleValue(m_preferences));
}

void DeskAppearancePreview::setPreferences(const WritingPreferences &preferences)
{
    // Equal preferences return early, so the cached scene survives and no repaint is queued.
    if (preferences == m_preferences)
        return;
    m_preferences = preferences;
    // A null image makes the next paintEvent rebuild the scene.
    m_scene = {};
    setAccessibleDescription(accessibleValue(preferences));
    update();
}

QString DeskAppearancePreview::accessibleValue(const WritingPreferences &p)
{
    return label(p.deskFinish) + QStringLiteral(", ") + label(p.deskAccent);
}

QImage DeskAppearancePreview::scene(const WritingPreferences &p, const QSize &size, double devicePixelRatio)
{
    // The pixel size is the logical size times the ratio, so 540x236 at ratio 2 gives a 1080x472
    // image.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    // An empty size returns before painting; a zero width would make scale zero and the desk
    // height below a division by zero.
    if (size.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // For example, width 540 gives scale 0.5, so the desk is 1080 by 472 design units (236 / 0.5).
    const double scale = size.width() / designWidth;
    painter.scale(scale, scale);
    const QRectF desk(0, 0, designWidth, size.height() / scale);

    DeskBackdrop::Look look;
    look.finish = p.deskFinish;
    look.accent = p.deskAccent;
    look.paperWidth = paperWidth;
    look.nightMode = p.nightMode;
    look.lampWarmth = p.lampWarmth;
    look.lampIntensity = p.lampIntensity;
    DeskBackdrop::paint(painter, desk, look);

    // The sheet runs off the bottom, as a letter in progress does. It is painted at the preview's
    // own scale: the paper's texture repeats in tiles that a scaled painter would seam.
    const QRectF sheet((designWidth - paperWidth) / 2, paperTop, paperWidth, desk.height());
    painter.setPen(Qt::NoPen);
    // Four translucent rounded rects stack into a soft shadow. Each ring grows 2 units sideways
    // and 2 downward, while its top moves from 2 below the sheet (ring 1) to 1 above it (ring 4),
    // so the shadow falls mostly below.
    for (int ring = 1; ring <= 4; ++ring) {
        painter.setBrush(QColor(0, 0, 0, 14));
        painter.drawRoundedRect(sheet.adjusted(-ring * 2, -ring + 3, ring * 2, ring * 2), 4, 4);
    }
    painter.resetTransform();
    // Maps the sheet into widget pixels, rounded outward: at scale 0.5, x 180 and width 720 become
    // x 90 and width 360.
    const QRect shown = QRectF(sheet.topLeft() * scale, sheet.size() * scale).toAlignedRect();
    painter.translate(shown.topLeft());
    // The sheet is as tall as the whole desk, so the clip keeps its paper from spilling past the
    // image.
    painter.setClipRect(QRect(QPoint(), shown.size()));
    PaperSurface::paint(painter, QRect(QPoint(), shown.size()), QPointF(), shown.width(), p, p.nightMode);
    return image;
}

void DeskAppearancePreview::paintEvent(QPaintEvent *)
{
    const double ratio = devicePixelRatioF();
    // A change of widget size or device pixel ratio, such as moving to another screen, changes the
    // expected pixel size and forces a rebuild.
    if (m_scene.isNull() || m_scene.size() != size() * ratio)
        m_scene = scene(m_preferences, size(), ratio);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // Insetting by 0.3 keeps the 0.6-wide outline stroke inside the widget's bounds.
    clip.addRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 10, 10);
    painter.save();
    painter.setClipPath(clip);
    painter.drawImage(QPointF(), m_scene);
    painter.restore();
    QColor outline(QRgb(DeskPalette::ink));
    outline.setAlphaF(0.13f);
    painter.setPen(QPen(outline, 0.6));
    painter.drawPath(clip);
}
