/*
 * Computes the fly-in of a struck letter. frameAt maps a strike's age to opacity, offset and
 * scale. travel picks how far toward the chosen side the letter starts. place sets the rectangle
 * the overlay draws in around the letter's origin. A travel of zero, which reduced motion gives,
 * keeps the letter still at its normal size.
 */
#include "LetterStrikeMotion.h"

#include <algorithm>
#include <cmath>

namespace {

// The start scale is 1.65 times the letter at most (1.5 plus the pulse), so the bounds reserve
// that much room on the side of the flight and around the resting letter.
constexpr double enlargement = 1.65;
constexpr double minimumTravel = 5;

// The right and bottom edges are excluded, so an origin on the far edge of the visible area gets
// no placement.
bool containsHalfOpen(const QRectF &rect, const QPointF &point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

} // namespace

std::optional<LetterStrikeFrame> LetterStrikeMotion::frameAt(double age, double travel)
{
    age = std::max(age, 0.0);
    if (age >= life)
        return std::nullopt;

    // c runs from 0 to 1 over the strike phase, and approach eases from 1 down to 0; e.g. halfway
    // through, c = 0.5 gives approach 0.75.
    const double c = std::min(age / strike, 1.0);
    const double approach = 1 - c * c;

    LetterStrikeFrame frame;
    if (age < strike) {
        // Opacity climbs to 0.52 over the first 38% of the strike. After the strike it fades
        // quadratically from 0.49 to 0 over the fade time.
        frame.opacity = std::min(c / 0.38, 1.0) * 0.52;
    } else {
        const double f = std::max(1 - (age - strike) / fade, 0.0);
        frame.opacity = f * f * 0.49;
    }
    frame.offset = approach * travel;

    // Scale starts at 1.5 and shrinks to 1 as approach reaches 0. The pulse peaks at impact,
    // widening the letter by up to 0.09 and flattening it by up to 0.19.
    const double size = travel == 0 ? 1 : 1 + 0.5 * approach;
    const double pulse = travel == 0 ? 0 : std::max(1 - std::abs(age - impact) / impactHalfWidth, 0.0);
    frame.scaleX = size + 0.09 * pulse;
    frame.scaleY = size - 0.19 * pulse;
    return frame;
}

double LetterStrikeMotion::travel(LetterStrikeDirection direction, const QRectF &visible,
    const QPointF &origin, const LetterStrikeMetrics &metrics, bool reduceMotion)
{
    if (reduceMotion)
        return 0;

    const bool below = direction == LetterStrikeDirection::below;
    // Leave the letter's own descender (or ascender) plus a quarter inside the visible area.
    const double room = below ? visible.bottom() - origin.y() : origin.y() - visible.top();
    const double reach = below ? metrics.descent : metrics.ascent;
    // Example: 100 px of room below with a descent of 4 gives 95. A floor of 5 keeps an edge near
    // the letter from giving zero, and the cap is 1.65 em, so an emSize of 16 limits travel to
    // 26.4.
    const double distance = std::max(room - reach * 1.25, minimumTravel);
    const double limited = std::min(distance, metrics.emSize * enlargement);
    return below ? limited : -limited;
}

std::optional<LetterStrikePlacement> LetterStrikeMotion::place(const QPointF &origin,
    const LetterStrikeMetrics &metrics, const QRectF &visible, LetterStrikeDirection direction,
    bool reduceMotion)
{
    if (!containsHalfOpen(visible, origin))
        return std::nullopt;

    LetterStrikePlacement placement;
    placement.travel = travel(direction, visible, origin, metrics, reduceMotion);

    const double travel = placement.travel;
    // The bounds reserve the travel on its own side plus the enlarged ascent and descent, with
    // small fixed margins, and each part is rounded up to whole pixels.
    const double pad = std::ceil(std::max(metrics.width * 0.4, 8.0));
    const double top = std::ceil(std::max(-travel, 0.0) + metrics.ascent * enlargement + 4);
    const double height
        = top + std::ceil(std::max(travel, 0.0) + (metrics.height - metrics.ascent) * enlargement) + 6;
    placement.bounds = QRectF(origin.x() - pad, origin.y() - top, std::ceil(metrics.width) + 2 * pad, height);
    placement.baseline = QPointF(origin.x() + metrics.width * 0.5, origin.y());
    return placement;
}
