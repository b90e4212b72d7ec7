#pragma once

#include "RibbonColor.h"

#include <QColor>
#include <QFont>
#include <QPalette>

/// The colours of the Settings window. By night (the application's own layout with the paper in
/// night mode) the window turns dark to match the paper; otherwise it wears the desk's day palette.
/// The tint of every control is the desk's accent either way.
struct SettingsStyling {
    bool night = false;
    QColor ink;
    QColor muted;
    QColor background;
    QColor cardFill;
    QColor accent;

    static SettingsStyling forNight(bool night);

    /// The palette the window's widgets paint with: window and text colours from above, the
    /// accent as highlight, the muted text as placeholder text.
    QPalette palette() const;

    /// The interface font at `size` pixels (the window is laid out in pixels).
    static QFont systemFont(double size, QFont::Weight weight = QFont::Normal);
    /// The typewriter face of titles, as the "Courier" writing font resolves.
    static QFont courierFont(double size);

    /// A ribbon's ink as the Settings window shows it in swatches and samples.
    static QColor ribbonColor(RibbonColor ribbon);
};
