#pragma once

/// The curl of a paper roll at the top of the editor: lines above the bend roll away from the
/// reader, drawn higher and narrower than they lie in the flat text. It maps flat text
/// coordinates to drawn ones and back, so that drawing and hit testing agree.
class PaperRollProjection {
public:
    /// A roll for a text container width and the visible height of the editor.
    PaperRollProjection(double width, double viewportHeight);

    double width() const { return m_width; } // at least 1
    double bendHeight() const { return m_bendHeight; } // height of the curled band, at least 1

    /// Drawn y of a flat y: unchanged at or below the bend, rolled away above it.
    double projectY(double y) const;
    /// Flat y of a drawn y; the inverse of projectY.
    double unprojectY(double y) const;
    /// How much a line at flat y is narrowed: 0.88 rolled fully away, 1 below the bend.
    double horizontalScale(double y) const;
    double projectX(double x, double y) const;
    double unprojectX(double x, double y) const;

    friend bool operator==(const PaperRollProjection &, const PaperRollProjection &) = default;

private:
    double m_width;
    double m_bendHeight;
};
