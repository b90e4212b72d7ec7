#pragma once

#include "LetterStrikeDirection.h"

#include <QPointF>
#include <QRectF>

#include <optional>

/// How a strike looks at one moment: its opacity, how far it still is from its resting baseline
/// (signed, y grows downwards) and its scale about its baseline centre.
struct LetterStrikeFrame {
    double opacity = 0;
    double offset = 0;
    double scaleX = 1;
    double scaleY = 1;

    bool operator==(const LetterStrikeFrame &) const = default;
};

/// Measurements of the struck letter in its font, in the host's pixels.
struct LetterStrikeMetrics {
    double width = 0; // the letter's advance
    double height = 0; // ascent plus descent
    double ascent = 0;
    double descent = 0; // below the baseline, positive
    double emSize = 0; // the font's size in pixels

    bool operator==(const LetterStrikeMetrics &) const = default;
};

/// Where a strike sits in its host: the signed distance it flies in from, the baseline centre it
/// lands on, and the rectangle that holds the letter at its largest; all in host coordinates.
struct LetterStrikePlacement {
    double travel = 0;
    QPointF baseline;
    QRectF bounds;

    bool operator==(const LetterStrikePlacement &) const = default;
};

/// The motion of a struck letter: it flies in from a little above or below its line, shrinking
/// from one and a half times its size, squashes against the paper and fades out, all within 0.46 s.
/// Pure arithmetic over the strike's age, so the timings can be checked without a display.
class LetterStrikeMotion {
public:
    static constexpr double life = 0.46; // older strikes are drawn no more
    static constexpr double strike = 0.16; // flight into place
    static constexpr double fade = 0.30; // fade-out after the impact
    static constexpr double impact = 0.187; // centre of the squash pulse
    static constexpr double impactHalfWidth = 0.027;
    static constexpr double frameInterval = 1.0 / 60.0;

    /// The frame `age` seconds after the strike began, or none once its life is over.
    static std::optional<LetterStrikeFrame> frameAt(double age, double travel);

    /// Signed start distance for a letter whose baseline starts at `origin`: positive comes from
    /// below. It stays inside `visible` when there is room, is at least 5 pixels and at most 1.65
    /// times the font size, and is 0 when motion is reduced.
    static double travel(LetterStrikeDirection direction, const QRectF &visible, const QPointF &origin,
        const LetterStrikeMetrics &metrics, bool reduceMotion);

    /// Placement of a strike for the letter whose baseline starts at `origin` (the left end of its
    /// advance), or none when that point lies outside `visible`.
    static std::optional<LetterStrikePlacement> place(const QPointF &origin,
        const LetterStrikeMetrics &metrics, const QRectF &visible, LetterStrikeDirection direction,
        bool reduceMotion);
};
