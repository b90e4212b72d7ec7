#pragma once

/// How wide the sheet of paper is for a window: the desk keeps a margin on either side and
/// caps the sheet at a comfortable writing width, a wider one in focus mode when asked for.
struct DeskLayout {
    static constexpr double regularPaperWidth = 720;
    static constexpr double focusPaperWidth = 960;
    static constexpr double minimumSideInset = 52;

    /// The paper width for a window width; at least 1, and 1 for a width that is not finite.
    static double paperWidth(double windowWidth, bool focusMode, bool widerFocusPaper);
};
