/*
 * Fits the paper to a window: its width less two side insets, never below 1, capped by mode.
 */
#include "DeskLayout.h"

#include <algorithm>
#include <cmath>

double DeskLayout::paperWidth(double windowWidth, bool focusMode, bool widerFocusPaper)
{
    if (!std::isfinite(windowWidth) || windowWidth < 1)
        return 1;
    const double cap = focusMode && widerFocusPaper ? focusPaperWidth : regularPaperWidth;
    // E.g. width 600 gives 600 − 104 = 496, under the 720 cap.
    return std::min(std::max(windowWidth - 2 * minimumSideInset, 1.0), cap);
}
