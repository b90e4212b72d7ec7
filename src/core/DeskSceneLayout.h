#pragma once

#include "DeskAccent.h"

#include <QHashFunctions>

/// Where the pair of desk lamps stand beside the paper, how large they are
/// drawn, and how much light they throw on the desk and along the paper's edge.
/// Desk, paper and lamp drawing all read the same numbers from here. Lengths
/// are window points with y growing downwards; lamp drawing constants are in
/// unscaled lamp units, a lamp's box being 160 by 270.
class DeskSceneLayout {
public:
    static constexpr double lampWidth = 160;
    static constexpr double lampHeight = 270;
    static constexpr double bronzeEmitterX = 112.5853; // the bronze lamp's light source in its box
    static constexpr double bronzeEmitterY = 67.0969;
    static constexpr double linenEmitterX = 60.0325; // the linen lamp's light source in its box
    static constexpr double linenEmitterY = 100.1217;
    static constexpr double lampFootX = 46.8735; // the lamp's foot in its box
    static constexpr double lampFootY = 225.5433;
    static constexpr double paperReach = 42; // how far in from the paper's edge the light reaches

    /// Lays out the lamps for a window and its paper; enabled says whether lamps
    /// are wanted, accent chooses linen or bronze. Sizes that are not finite fall
    /// back to 1 (paperTop to 58).
    DeskSceneLayout(double windowWidth, double windowHeight, double paperWidth, double paperTop,
        DeskAccent accent, bool enabled);

    double windowWidth() const { return m_windowWidth; }
    double windowHeight() const { return m_windowHeight; }
    double paperWidth() const { return m_paperWidth; }
    double paperTop() const { return m_paperTop; }
    bool linen() const { return m_linen; }
    /// Lamps need a gutter of at least 156 points and a window at least 400 tall.
    bool isVisible() const { return m_isVisible; }
    double lampScale() const { return m_lampScale; } // 0.1 to 1.52
    double leftLampX() const { return m_leftLampX; } // left edge of the left lamp's box
    double lampTop() const { return m_lampTop; } // top edge of both lamps' boxes

    double gutter() const;
    double rightLampX() const; // the right lamp mirrors the left one
    double leftEmitterX() const;
    double rightEmitterX() const;
    double emitterY() const;
    double leftFootX() const;
    double footY() const;
    double edgeLightCenterY() const;

    /// The light of one lamp on the desk at a point x across and y below its
    /// light source, in unscaled lamp units: a beam that drifts outward and
    /// widens as it falls, 0 to 1.
    static double desktopLight(double x, double y, bool linen);
    /// The lamp light on the paper at distance inside its edge, at window height
    /// sceneY.
    double paperLight(double distance, double sceneY) const;

    friend bool operator==(const DeskSceneLayout &, const DeskSceneLayout &) = default;

private:
    double emitterOffsetX() const { return m_linen ? linenEmitterX : bronzeEmitterX; }
    double emitterOffsetY() const { return m_linen ? linenEmitterY : bronzeEmitterY; }

    double m_windowWidth;
    double m_windowHeight;
    double m_paperWidth;
    double m_paperTop;
    bool m_linen;
    bool m_isVisible;
    double m_lampScale;
    double m_leftLampX;
    double m_lampTop;
};

size_t qHash(const DeskSceneLayout &layout, size_t seed = 0);
