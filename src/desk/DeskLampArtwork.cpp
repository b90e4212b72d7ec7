/*
 * Draws a bronze or linen desk lamp into a box. The painter is mapped so the artwork is drawn in
 * the fixed lamp space of DeskSceneLayout (`lampWidth` × `lampHeight`), and mirrored when asked.
 * Then the body is drawn, and an emitter is drawn at that style's emitter point. The emitter's
 * glow is painted on an offscreen layer of device pixels, softened by three rounds of box blurs,
 * and laid under a sharp emitter core. Its colour and strength come from the LampAppearance.
 */
#include "DeskLampArtwork.h"

#include "DeskSceneLayout.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QColor lightColor(const LampAppearance &appearance, double alpha)
{
    const LampRGB rgb = appearance.lightRGB();
    // Alpha is clamped into 0 to 1, the range `fromRgbF` takes.
    return QColor::fromRgbF(
        float(rgb.red), float(rgb.green), float(rgb.blue), float(std::clamp(alpha, 0.0, 1.0)));
}

// Dark at both ends with a highlight at 45%, and the far end darker still by 130, so a surface
// reads as rounded metal or wood.
QLinearGradient metal(QPointF from, QPointF to, QColor dark, QColor light)
{
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, dark);
    gradient.setColorAt(0.45, light);
    gradient.setColorAt(1, dark.darker(130));
    return gradient;
}

} // namespace

void DeskLampArtwork::draw(
    QPainter &painter, const QRectF &box, bool linen, const LampAppearance &appearance, bool mirrored)
{
    if (box.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The horizontal scale alone sizes the glow's margin and resolution below.
    const double scale = box.width() / DeskSceneLayout::lampWidth;
    painter.translate(box.topLeft());
    painter.scale(box.width() / DeskSceneLayout::lampWidth, box.height() / DeskSceneLayout::lampHeight);
    // Flips about the vertical axis, then shifts back so the artwork still covers 0 to
    // `lampWidth`.
    if (mirrored) {
        painter.translate(DeskSceneLayout::lampWidth, 0);
        painter.scale(-1, 1);
    }
    if (linen) {
        drawLinen(painter);
        // The emitter's half-width is 24 lamp units for linen and 14 for bronze.
        drawEmitter(
            painter, {DeskSceneLayout::linenEmitterX, DeskSceneLayout::linenEmitterY}, 24, scale, appearance);
    } else {
        drawBronze(painter);
        drawEmitter(painter, {DeskSceneLayout::bronzeEmitterX, DeskSceneLayout::bronzeEmitterY}, 14, scale,
            appearance);
    }
    painter.restore();
}

void DeskLampArtwork::drawBronze(QPainter &painter)
{
    const QColor bronze(122, 88, 46);
    const QColor shine(214, 170, 104);
    const QPointF foot(DeskSceneLayout::lampFootX, DeskSceneLayout::lampFootY);

    // The round foot, seen a little from above.
    painter.setPen(Qt::NoPen);
    // A wide dark ellipse below and a narrower, lighter one raised above it give the foot its top
    // face.
    painter.setBrush(metal({foot.x() - 34, 0}, {foot.x() + 34, 0}, bronze.darker(140), shine));
    painter.drawEllipse(QRectF(foot.x() - 34, foot.y() - 8, 68, 22));
    painter.setBrush(metal({foot.x() - 24, 0}, {foot.x() + 24, 0}, bronze, shine.lighter(110)));
    painter.drawEllipse(QRectF(foot.x() - 24, foot.y() - 12, 48, 14));

    // The arm: up from the foot, a joint, and across to the shade.
    const QPointF elbow(foot.x() - 6, 96);
    const QPointF head(DeskSceneLayout::bronzeEmitterX - 22, DeskSceneLayout::bronzeEmitterY - 26);
    QPen arm(metal({0, 0}, {6, 0}, bronze.darker(120), shine), 6, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(arm);
    painter.drawLine(foot - QPointF(0, 8), elbow);
    painter.drawLine(elbow, head);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shine);
    // A disc of shine covers the joint where the two arm lines meet.
    painter.drawEllipse(elbow, 5.5, 5.5);

    // The domed shade, open towards the paper below it.
    const QPointF e(DeskSceneLayout::bronzeEmitterX, DeskSceneLayout::bronzeEmitterY);
    QPainterPath shade;
    // The dome runs from the left rim over the top to the right rim. A shallow curve under the
    // emitter closes it, and a light line across the rim marks its opening.
    shade.moveTo(e + QPointF(-40, 8));
    shade.cubicTo(e + QPointF(-38, -30), e + QPointF(-14, -44), e + QPointF(6, -42));
    shade.cubicTo(e + QPointF(28, -40), e + QPointF(44, -20), e + QPointF(44, 8));
    shade.quadTo(e + QPointF(2, 16), e + QPointF(-40, 8));
    painter.setBrush(metal(e + QPointF(-40, 0), e + QPointF(44, 0), bronze.darker(150), shine));
    painter.drawPath(shade);
    painter.setPen(QPen(shine.lighter(115), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(e + QPointF(-40, 8), e + QPointF(44, 8));
}

void DeskLampArtwork::drawLinen(QPainter &painter)
{
    const QColor wood(96, 70, 50);
    const QPointF foot(DeskSceneLayout::lampFootX, DeskSceneLayout::lampFootY);
    const QPointF e(DeskSceneLayout::linenEmitterX, DeskSceneLayout::linenEmitterY);

    // A turned stand from its foot up under the shade.
    painter.setPen(Qt::NoPen);
    painter.setBrush(metal({foot.x() - 30, 0}, {foot.x() + 30, 0}, wood.darker(150), wood.lighter(140)));
    painter.drawEllipse(QRectF(foot.x() - 30, foot.y() - 6, 60, 18));
    QPainterPath stand;
    stand.moveTo(foot + QPointF(-5, 0));
    // One side of the stand tapers from the foot up to 30 units below the emitter, and the other
    // side mirrors it.
    stand.cubicTo(foot + QPointF(-12, -40), e + QPointF(-12, 80), e + QPointF(-4, 30));
    stand.lineTo(e + QPointF(4, 30));
    stand.cubicTo(e + QPointF(12, 80), foot + QPointF(12, -40), foot + QPointF(5, 0));
    stand.closeSubpath();
    painter.setBrush(
        metal(foot + QPointF(-12, 0), foot + QPointF(12, 0), wood.darker(140), wood.lighter(150)));
    painter.drawPath(stand);

    // The drum of linen, lit a little from within.
    QPainterPath drum;
    drum.moveTo(e + QPointF(-44, 14));
    drum.lineTo(e + QPointF(-34, -52));
    drum.lineTo(e + QPointF(34, -52));
    drum.lineTo(e + QPointF(44, 14));
    drum.closeSubpath();
    QLinearGradient cloth(e + QPointF(-44, 0), e + QPointF(44, 0));
    cloth.setColorAt(0, QColor(170, 160, 138));
    cloth.setColorAt(0.5, QColor(222, 214, 192));
    cloth.setColorAt(1, QColor(150, 140, 120));
    painter.setBrush(cloth);
    painter.drawPath(drum);
    painter.save();
    // Clipped to the drum, the weave lines fall only inside the trapezoid: 22 of them, 3 units
    // apart from −52 to 11.
    painter.setClipPath(drum, Qt::IntersectClip);
    painter.setPen(QPen(QColor(120, 110, 92, 60), 0.6));
    for (double y = -52; y < 14; y += 3)
        painter.drawLine(e + QPointF(-46, y), e + QPointF(46, y));
    painter.restore();
}

void DeskLampArtwork::drawEmitter(
    QPainter &painter, QPointF at, double radius, double scale, const LampAppearance &appearance)
{
    // The emitter is an ellipse 35% as tall as it is wide.
    const QSizeF half(radius, radius * 0.35);
    const QColor light = lightColor(appearance, 1);

    // The glow: the emitter blurred by `glowRadius` points, drawn on a layer of device pixels.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const double pixelsPerUnit = scale * ratio;
    // The margin is three glow radii, converted from points to lamp units, so the blur has room to
    // spread before the layer's edge.
    const double margin = 3 * glowRadius / scale;
    const QRectF area(at - QPointF(half.width() + margin, half.height() + margin),
        QSizeF(2 * (half.width() + margin), 2 * (half.height() + margin)));
    QImage layer(
        (area.size() * pixelsPerUnit).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter on(&layer);
        on.setRenderHint(QPainter::Antialiasing);
        // Lamp units are scaled to device pixels. The ellipse is drawn at its offset within
        // `area`.
        on.scale(pixelsPerUnit, pixelsPerUnit);
        on.setPen(Qt::NoPen);
        on.setBrush(light);
        on.drawEllipse(at - area.topLeft(), half.width(), half.height());
    }
    // The reach is half the glow radius in device pixels, at least 1. Three rounds of box blurs
    // with reach r give a spread of about √(r(r + 1)) pixels; for example, r = 4 gives about 4.5.
    blur(layer, std::max(1, int(std::lround(glowRadius * ratio / 2))));
    painter.save();
    // The glow's strength is the intensity times 0.72, clamped, so an intensity of 0.7 draws it at
    // about 0.5.
    painter.setOpacity(painter.opacity() * std::clamp(appearance.intensity() * 0.72, 0.0, 1.0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The device-pixel layer is drawn back into `area` in lamp units and scaled smoothly.
    painter.drawImage(area, layer);
    painter.restore();

    painter.setPen(Qt::NoPen);
    // The sharp core is drawn over the glow at the appearance's emitter opacity.
    painter.setBrush(lightColor(appearance, appearance.emitterOpacity()));
    painter.drawEllipse(at, half.width(), half.height());
}

void DeskLampArtwork::blur(QImage &image, int reach)
{
    // Three box blurs each way come close to a Gaussian.
    const int w = image.width();
    const int h = image.height();
    // Each row or column is copied here first, so the sums read unblurred values while the results
    // are written in place.
    std::vector<QRgb> line(size_t(std::max(w, h)));
    const auto pass = [&](int count, int length, auto at) {
        for (int n = 0; n < count; ++n) {
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = *at(n, i);
            for (int i = 0; i < length; ++i) {
                int sum[4] = {0, 0, 0, 0};
                // Taps beyond the edge are skipped, but the sum is still divided by all 2·reach +
                // 1 taps, so the image fades toward transparent at its borders. Averaging
                // premultiplied pixels keeps every channel at or below alpha.
                for (int k = i - reach; k <= i + reach; ++k) {
                    if (k < 0 || k >= length)
                        continue;
                    const QRgb p = line[size_t(k)];
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    sum[3] += qAlpha(p);
                }
                const int taps = 2 * reach + 1;
                *at(n, i) = qRgba(sum[0] / taps, sum[1] / taps, sum[2] / taps, sum[3] / taps);
            }
        }
    };
    // Each round blurs every row and then every column.
    for (int round = 0; round < 3; ++round) {
        // The accessors map (line, index) to a pixel: row y and column x for the horizontal pass,
        // the reverse for the vertical.
        pass(h, w, [&](int y, int x) { return reinterpret_cast<QRgb *>(image.scanLine(y)) + x; });
        pass(w, h, [&](int x, int y) { return reinterpret_cast<QRgb *>(image.scanLine(y)) + x; });
    }
}
