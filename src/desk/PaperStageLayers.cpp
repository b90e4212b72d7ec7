#include "PaperStageLayers.h"

#include "CapsuleView.h"
#include "DeskLitPaperMaterial.h"
#include "DeskPalette.h"
#include "DeskPaperLightMask.h"
#include "LampFootprint.h"
#include "LitPaperSurface.h"
#include "MechanismStyle.h"
#include "PaperOutline.h"
#include "PaperRoll.h"
#include "PaperStageLayout.h"
#include "PaperSurface.h"
#include "RailView.h"

#include <QPainter>

#include <cmath>

namespace {

// Paints the painter's clip one rectangle at a time. Over a clip of many rectangles Qt draws a
// picture span by span, handing tall areas to other threads; within one rectangle it copies or
// blends the rows directly, several times faster and never waiting on a busy machine.
template<typename Paint> void eachClipRect(QPainter &painter, const QRect &exposed, Paint paint)
{
    const QRegion region = painter.hasClipping() ? painter.clipRegion() : QRegion(exposed);
    painter.save();
    for (const QRect &rect : region) {
        painter.setClipRect(rect);
        paint(rect);
    }
    painter.restore();
}

// Where the rail's end caps stand in from the paper's edges.
constexpr double railLeft = 10;

} // namespace

void PaperStageLayers::paintUnder(QPainter &painter, const QRect &exposed, const QPointF &scroll)
{
    const bool dark = m_state.preferences.nightMode;
    // The machine's lamp lights the paper over the text, with the dark (`paintMachine`).
    eachClipRect(painter, exposed, [&](const QRect &rect) {
        PaperSurface::paint(painter, rect, scroll, m_state.paper.width(), m_state.preferences, dark);
        if (rolled())
            PaperRoll::paint(painter, rect, scroll, m_state.paper.width(), m_state.viewportHeight,
                m_state.preferences, dark);
        if (dark && pairedLamps())
            DeskLitPaperMaterial::paintLight(
                painter, rect, *pairedLamps(), m_state.paper, m_state.preferences);
    });
}

void PaperStageLayers::paintOver(QPainter &painter, const QRect &exposed, const QPointF &)
{
    eachClipRect(painter, exposed, [&](const QRect &rect) { paintMachine(painter, rect); });
    // The layers are clipped to the sheet's outline: the desk shows above a curved edge.
    if (curvedEdge() && QRectF(exposed).intersects(rollRegion())) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(PaperOutline::outside(QRectF(QPointF(), m_state.paper), true, 0),
            QColor(QRgb(DeskPalette::background)));
        painter.restore();
    }
}

QRect PaperStageLayers::rollRegion() const
{
    if (!rolled())
        return {};
    QRectF region = PaperRoll::band(m_state.paper.width(), m_state.viewportHeight);
    if (curvedEdge())
        region |= PaperOutline::edgeBand(QRectF(QPointF(), m_state.paper), true, 0);
    return region.toAlignedRect();
}

void PaperStageLayers::paintMachine(QPainter &painter, const QRectF &area)
{
    const WritingPreferences &p = m_state.preferences;
    if (m_state.placeholder && area.intersects(placeholderRect())) {
        QColor color = p.nightMode ? QColor(216, 214, 200) : QColor(QRgb(DeskPalette::mutedInk));
        color.setAlphaF(p.nightMode ? 0.68f : 0.43f);
        painter.save();
        painter.setFont(m_state.font);
        painter.setPen(color);
        painter.drawText(placeholderRect(), Qt::AlignLeft | Qt::AlignVCenter, placeholderText);
        painter.restore();
    }
    if (m_state.nightBlend > 0) {
        painter.save();
        if (m_state.nightBlend < 1)
            painter.setOpacity(m_state.nightBlend);
        const QRectF dark = area.intersected(QRectF(QPointF(), m_state.paper));
        if (const DeskSceneLayout *scene = pairedLamps())
            m_night.paint(
                painter, dark, lampX(), m_state.railY, p.lampIntensity, *scene, m_state.paper.toSize());
        else
            // The wash goes with the dark, over the text: blended under it too, every pixel of the
            // pool would be blended twice at each line fed.
            m_night.paint(painter, dark, lampX(), m_state.railY, p.lampIntensity, washFor(p));
        painter.restore();
    }
    const double brightness = 1 - 0.3 * m_state.nightBlend;
    const double width = m_state.paper.width();
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QRectF rail = PaperStageLayout::railBand(m_state.railY, width);
    if (area.intersects(rail)) {
        const RailKey key {width, p.effectiveRailFinish(), brightness, ratio};
        if (!(key == m_railKey)) {
            m_railKey = key;
            QImage image((rail.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter picture(&image);
            RailView::paint(
                picture, railLeft, width - railLeft, rail.height() / 2, p.effectiveRailFinish(), brightness);
            picture.end();
            m_rail = OpaqueCorePicture(image);
        }
        m_rail.draw(painter, rail.topLeft());
    }
    const QRectF band
        = PaperStageLayout::capsuleBand(m_state.headX, m_state.railY, m_state.preferences.nightMode);
    if (area.intersects(band)) {
        CapsuleView capsule;
        capsule.finish = p.capsule;
        capsule.style = p.mechanismStyle;
        capsule.striking = m_state.striking;
        capsule.lampOn = p.nightMode;
        capsule.lampWarmth = p.lampWarmth;
        capsule.lampIntensity = p.lampIntensity;
        capsule.reduceMotion = m_state.reduceMotion;
        // The capsule looks the same wherever it rides: draw it once per look.
        const CapsuleKey key {capsule.finish, capsule.style, capsule.striking && !capsule.reduceMotion,
            capsule.lampOn, capsule.lampWarmth, capsule.lampIntensity, ratio, band.size()};
        if (!(key == m_capsuleKey)) {
            m_capsuleKey = key;
            QImage image((band.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter picture(&image);
            capsule.paint(picture, capsuleRect().translated(-band.topLeft()));
            picture.end();
            m_capsule = OpaqueCorePicture(image);
        }
        m_capsule.draw(painter, band.topLeft());
    }
}

QRegion PaperStageLayers::lampRegion() const
{
    if (!night())
        return {};
    const QRect pool = LampFootprint::rect(lampX(), m_state.railY).toRect();
    const WritingPreferences &p = m_state.preferences;
    return m_night.litRegion(p.lampIntensity, washFor(p)).translated(pool.topLeft())
        & QRect(QPoint(0, 0), m_state.paper.toSize());
}

const QImage *PaperStageLayers::washFor(const WritingPreferences &preferences) const
{
    return preferences.nightMode && !pairedLamps() ? &LitPaperSurface::wash(preferences) : nullptr;
}

QRegion PaperStageLayers::fixedRegion() const
{
    // By night the lamp's pool stays put while the paper feeds; the even dark around it moves
    // with the paper as a fresh paint would draw it.
    QRegion region = machineRegion() + lampRegion() + rollRegion() + paperLightRegion();
    if (m_state.placeholder)
        region += placeholderRect().toAlignedRect();
    return region;
}

const DeskSceneLayout *PaperStageLayers::pairedLamps() const
{
    return m_state.deskScene && m_state.deskScene->isVisible() ? &*m_state.deskScene : nullptr;
}

QRegion PaperStageLayers::paperLightRegion() const
{
    const DeskSceneLayout *scene = pairedLamps();
    if (!scene || !night())
        return {};
    return DeskPaperLightMask::region(*scene, m_state.paper.toSize());
}

void PaperStageLayers::setState(const State &state)
{
    m_state = state;
    m_opaque.reset();
    m_machine.reset();
}

QRegion PaperStageLayers::opaqueRegion() const
{
    if (!m_opaque)
        m_opaque = opaqueRegionOf();
    return *m_opaque;
}

QRegion PaperStageLayers::machineRegion() const
{
    if (!m_machine)
        m_machine = machineRegionOf();
    return *m_machine;
}

QRegion PaperStageLayers::opaqueRegionOf() const
{
    // The whole pixels inside `rect`, two in from its edges: the pictures land on the pixel
    // grid rounded and their edges are antialiased.
    const auto inside = [](const QRectF &rect) {
        const QRectF inner = rect.adjusted(2, 2, -2, -2);
        const QPoint topLeft(int(std::ceil(inner.left())), int(std::ceil(inner.top())));
        const QPoint end(int(std::floor(inner.right())), int(std::floor(inner.bottom())));
        return end.x() > topLeft.x() && end.y() > topLeft.y() ? QRegion(QRect(topLeft, end - QPoint(1, 1)))
                                                              : QRegion();
    };
    // The housing's body within its rounded corners, wherever a strike dips it.
    QRectF body = capsuleRect();
    body.setTop(body.top() + CapsuleView::strikeDip);
    const double radius = material(m_state.preferences.mechanismStyle).cornerRadius;
    QRegion region
        = inside(body.adjusted(radius, 0, -radius, 0)) + inside(body.adjusted(0, radius, 0, -radius));
    // The rail's bar between its caps.
    const double width = m_state.paper.width();
    region += inside(QRectF(railLeft + RailView::capWidth, m_state.railY - RailView::barHeight / 2,
        width - 2 * (railLeft + RailView::capWidth), RailView::barHeight));
    return region;
}

QRegion PaperStageLayers::machineRegionOf() const
{
    // The rail's own pixels rather than its band: a rail or scroll move repaints half as much.
    const std::pair railKey(m_state.paper.width(), m_state.railY);
    if (railKey != m_railFootprintKey) {
        m_railFootprintKey = railKey;
        m_railFootprint = RailView::footprint(railLeft, m_state.paper.width() - railLeft, m_state.railY);
    }
    QRegion region = m_railFootprint;
    region += PaperStageLayout::capsuleBand(m_state.headX, m_state.railY, m_state.preferences.nightMode)
                  .toAlignedRect();
    return region;
}

QRectF PaperStageLayers::capsuleRect() const
{
    return PaperStageLayout::capsuleRect(m_state.headX, m_state.railY);
}

QRectF PaperStageLayers::capsuleBand() const
{
    return PaperStageLayout::capsuleBand(m_state.headX, m_state.railY, m_state.preferences.nightMode);
}

QRectF PaperStageLayers::placeholderRect() const
{
    const QFontMetricsF metrics(m_state.font);
    const double height = std::max(m_state.caret.height(), metrics.height());
    return {m_state.caret.left(), m_state.caret.center().y() - height / 2,
        metrics.horizontalAdvance(placeholderText) + 4, height};
}

bool PaperStageLayers::press(const QPointF &point)
{
    if (!capsuleRect().contains(point) || !onCapsuleClicked)
        return false;
    onCapsuleClicked();
    return true;
}

QString PaperStageLayers::toolTip(const QPointF &point) const
{
    return capsuleRect().contains(point) ? capsuleHelp : QString();
}
