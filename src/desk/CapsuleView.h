#pragma once

#include "CapsuleFinish.h"
#include "MechanismStyle.h"

#include <QRectF>

class QPainter;

/// The typing machine's capsule on the rail: a soft elliptical shadow, the lamp's glow when it
/// is on, and the housing — the classic capsule in its finish for the classic style, otherwise
/// the style's housing. While a key strikes, the housing dips a little (not with reduced motion).
struct CapsuleView {
    CapsuleFinish finish = CapsuleFinish::porcelain;
    MechanismStyle style = MechanismStyle::classic;
    bool striking = false;
    bool lampOn = false;
    double lampWarmth = 0.65;
    double lampIntensity = 0.82;
    bool reduceMotion = false;
    /// How far the housing dips while a key strikes.
    static constexpr double strikeDip = 1.5;

    /// Paints the capsule whose housing is `housing` (110 × 46 points).
    void paint(QPainter &painter, const QRectF &housing) const;
    /// The classic capsule alone.
    static void paintClassicHousing(QPainter &painter, const QRectF &rect, CapsuleFinish finish, bool lampOn);
};
