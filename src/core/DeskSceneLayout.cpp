/*
 * Fixes, in the constructor, the lamps' scale, left position and top for one window and paper,
 * from which the other methods derive points, mirroring the right lamp about the window's centre.
 * desktopLight models one beam in unscaled lamp units; paperLight maps a point on the paper's edge
 * into those units to read it. Equality and the hash cover all stored fields.
 */
#include "DeskSceneLayout.h"

#include "private/GeometryMath.h"

#include <cmath>

using namespace GeometryMath;

DeskSceneLayout::DeskSceneLayout(double windowWidth, double windowHeight, double paperWidth, double paperTop,
    DeskAccent accent, bool enabled)
    : m_windowWidth(std::max(finiteOr(windowWidth, 1), 1.0))
    , m_windowHeight(std::max(finiteOr(windowHeight, 1), 1.0))
    , m_paperWidth(std::max(finiteOr(paperWidth, 1), 1.0))
    , m_paperTop(std::max(finiteOr(paperTop, 58), 0.0))
    , m_linen(accent == DeskAccent::linenLamps)
{
    // Visibility tests the raw gutter g, so paper wider than the window hides the lamps, while the
    // clamped gutter feeds the geometry.
    const double g = (m_windowWidth - m_paperWidth) * 0.5;
    const double gutter = std::max(g, 0.0);
    m_isVisible = enabled && g >= 156 && m_windowHeight >= 400;
    // E.g. a 300-point gutter gives (300 − 44) / 160 = 1.6, clamped to 1.52.
    m_lampScale = std::clamp((gutter - 44) / lampWidth, 0.1, 1.52);
    // The lamp's box ends 26 points before the paper, but starts no nearer than 12 to the window
    // edge.
    m_leftLampX = std::max(gutter - 26 - lampWidth * m_lampScale, 12.0);
    // The foot sits at 61% of the window height unless the lamp would then come within 48 of the
    // bottom; its top never rises above 70.
    m_lampTop = std::max(std::min(0.61 * m_windowHeight - lampFootY * m_lampScale,
                             m_windowHeight - lampHeight * m_lampScale - 48),
        70.0);
}

double DeskSceneLayout::gutter() const
{
    return std::max((m_windowWidth - m_paperWidth) * 0.5, 0.0);
}

double DeskSceneLayout::rightLampX() const
{
    return m_windowWidth - m_leftLampX - lampWidth * m_lampScale;
}

double DeskSceneLayout::leftEmitterX() const
{
    return m_leftLampX + emitterOffsetX() * m_lampScale;
}

double DeskSceneLayout::rightEmitterX() const
{
    return m_windowWidth - leftEmitterX();
}

double DeskSceneLayout::emitterY() const
{
    return m_lampTop + emitterOffsetY() * m_lampScale;
}

double DeskSceneLayout::leftFootX() const
{
    return m_leftLampX + lampFootX * m_lampScale;
}

double DeskSceneLayout::footY() const
{
    return m_lampTop + lampFootY * m_lampScale;
}

double DeskSceneLayout::edgeLightCenterY() const
{
    return emitterY() + 100 * m_lampScale;
}

double DeskSceneLayout::desktopLight(double x, double y, bool linen)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return 0;
    const double below = std::max(y, 0.0);
    // The beam drifts outward and widens as it falls.
    const double centre = (linen ? 0.32 : 0.22) * below + 8;
    // Above the source (y < 0) the width stays at its y = 0 value instead of shrinking.
    const double width = y >= 0 ? (linen ? 0.72 * y + 55 : 0.53 * y + 32) : (linen ? 55 : 32);
    const double u = (x - centre) / width;
    const double across = std::exp(-1.9 * u * u);
    const double reach = below / 158;
    const double falloff = 1 / (1 + reach * reach);
    const double fadeIn = smoothstep(clamp01((y + 12) / 32));
    const double fadeOut = 1 - smoothstep(clamp01((y - 235) / 135));
    const double light = fadeOut * fadeIn * across * falloff;
    return std::isfinite(light) ? light : 0;
}

double DeskSceneLayout::paperLight(double distance, double sceneY) const
{
    if (!m_isVisible || !std::isfinite(distance) || !std::isfinite(sceneY) || distance < 0
        || distance >= paperReach)
        return 0;
    // The paper's edge lies at the gutter, so x is its offset from the left emitter, turned back
    // into lamp units.
    const double x = (gutter() - leftEmitterX()) / m_lampScale;
    const double y = (sceneY - emitterY()) / m_lampScale;
    const double lamp = desktopLight(x, y, m_linen);
    // Light decays with distance in from the edge and fades out between 27 and 42 points; the lamp
    // term is boosted 2.25 times and capped at 1.
    return std::exp(-distance / 13) * (1 - smoothstep(clamp01((distance - 27) / 15)))
        * std::min(2.25 * lamp, 1.0);
}

size_t qHash(const DeskSceneLayout &layout, size_t seed)
{
    return qHashMulti(seed, layout.windowWidth(), layout.windowHeight(), layout.paperWidth(),
        layout.paperTop(), layout.linen(), layout.isVisible(), layout.lampScale(), layout.leftLampX(),
        layout.lampTop());
}
