/*
 * Paints the desk behind the paper in layers: the base colour, then outside focus mode and
 * charcoal the material texture and a light gradient, a glow in the middle, light pools when lamps
 * are paired, the leather grain and vignette, and last the lamp shadows and lamps or the object at
 * the paper's edge. The widget keeps one Look and repaints only when it changes. The static
 * `paint` works on any painter and bounds, and `scene` gives the lamp layout that the pools,
 * shadows and lamps all share. Focus mode drops the texture, the leather and every accent, which
 * leaves charcoal and the glow.
 */
#include "DeskBackdrop.h"

#include "DeskEdgeAccent.h"
#include "DeskLampShadows.h"
#include "DeskLeatherSurface.h"
#include "DeskLightPools.h"
#include "DeskMaterialTexture.h"
#include "DeskPalette.h"
#include "DeskTwinLamps.h"
#include "LampAppearance.h"

#include <QPainter>

#include <algorithm>

namespace {

bool isLampAccent(DeskAccent accent)
{
    return accent == DeskAccent::brassLamps || accent == DeskAccent::linenLamps;
}

} // namespace

DeskBackdrop::DeskBackdrop(QWidget *parent)
    : QWidget(parent)
{
    // `paint` fills the whole rectangle with the base colour first, so Qt need not clear the
    // background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DeskBackdrop::setLook(const Look &look)
{
    // An equal look skips the repaint.
    if (look == m_look)
        return;
    m_look = look;
    update();
}

QColor DeskBackdrop::baseColor(DeskFinish finish, bool focusMode)
{
    // Focus mode overrides whatever finish is chosen.
    if (focusMode)
        finish = DeskFinish::charcoal;
    switch (finish) {
    case DeskFinish::charcoal:
        return QColor(QRgb(DeskPalette::background));
    case DeskFinish::walnut:
        return {61, 51, 43};
    case DeskFinish::felt:
        return {40, 51, 46};
    case DeskFinish::linen:
        return {56, 54, 47};
    case DeskFinish::oak:
        return {114, 97, 75};
    case DeskFinish::leather:
        return {59, 43, 32};
    }
    // Reached only by a value outside the listed finishes.
    return QColor(QRgb(DeskPalette::background));
}

DeskSceneLayout DeskBackdrop::scene(const QRectF &bounds, const Look &look)
{
    // The lamp flag is set only outside focus mode and only for the brass or linen lamp accents,
    // so `paired` below is false in focus mode.
    return {bounds.width(), bounds.height(), look.paperWidth, 0, look.accent,
        !look.focusMode && isLampAccent(look.accent)};
}

void DeskBackdrop::paint(QPainter &painter, const QRectF &bounds, const Look &look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(bounds, baseColor(look.finish, look.focusMode));
    const DeskSceneLayout scene = DeskBackdrop::scene(bounds, look);
    const bool paired = scene.isVisible();
    const LampAppearance lamp(look.lampWarmth, look.lampIntensity);

    if (!look.focusMode && look.finish != DeskFinish::charcoal) {
        DeskMaterialTexture::draw(painter, bounds, look.finish, paired);
        // With paired lamps the light falls from the top down. Otherwise it runs diagonally from
        // the top-left to the bottom-right.
        QLinearGradient light = paired ? QLinearGradient(bounds.topLeft(), bounds.bottomLeft())
                                       : QLinearGradient(bounds.topLeft(), bounds.bottomRight());
        light.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.025f));
        light.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, 0));
        light.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.16f));
        painter.fillRect(bounds, light);
        // Night mode darkens the material by a further layer of 16% black.
        if (look.nightMode)
            painter.fillRect(bounds, QColor::fromRgbF(0, 0, 0, 0.16f));
    }

    // A faint glow in the middle of the desk, under the paper.
    QRadialGradient glow(bounds.center(), 700);
    // The glow keeps full strength within 100 points of the centre and fades out by 700.
    glow.setColorAt(100.0 / 700.0, QColor::fromRgbF(59 / 255.f, 60 / 255.f, 48 / 255.f, 0.18f));
    glow.setColorAt(1, QColor::fromRgbF(59 / 255.f, 60 / 255.f, 48 / 255.f, 0));
    painter.fillRect(bounds, glow);

    // The pools are painted before the leather grain and vignette, so on leather these are laid
    // over them.
    if (paired)
        DeskLightPools::paint(painter, scene, lamp);

    if (!look.focusMode && look.finish == DeskFinish::leather) {
        DeskLeatherSurface::draw(painter, bounds, 0.4);
        const double shorter = std::min(bounds.width(), bounds.height());
        const double longer = std::max(bounds.width(), bounds.height());
        // For example, on a 1200 × 800 desk the radius is 804 and the clear stop is 224 / 804 ≈
        // 0.28. Darkening starts there and reaches 32% black at the radius. The clamp keeps the
        // stop inside the gradient's range.
        const double radius = 0.67 * longer;
        QRadialGradient vignette(bounds.center(), radius);
        vignette.setColorAt(std::clamp(0.28 * shorter / radius, 0.0, 1.0), QColor(0, 0, 0, 0));
        vignette.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.32f));
        painter.fillRect(bounds, vignette);
    }

    if (!look.focusMode) {
        if (paired) {
            DeskLampShadows::paint(painter, scene);
            DeskTwinLamps::draw(painter, scene, lamp);
        } else {
            DeskEdgeAccent::draw(painter, look.accent, bounds, look.paperWidth, look.nightMode);
        }
    }
    // Undoes the save above and the antialiasing hint, so the caller's painter is left as it was.
    painter.restore();
}

void DeskBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_look);
}
