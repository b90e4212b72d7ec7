/*
 * Turns sheet, viewport and line sizes into editor height, caret limit, first-line inset and
 * scroll offset. A bottom start keeps the caret near a fixed line, and a top start only scrolls
 * forward.
 */
#include "PaperFeedLayout.h"

#include "private/GeometryMath.h"

using namespace GeometryMath;

double PaperFeedLayout::editorHeight(double paperHeight, PaperStartPosition position, PaperMotion)
{
    // Motion is ignored; a 1000-high sheet starting at the top gives 852.
    const double margins = position == PaperStartPosition::bottom ? 172 : 148;
    return std::max(finiteOr(paperHeight, 0) - margins, 1.0);
}

double PaperFeedLayout::caretLimit(double viewportHeight, PaperStartPosition position)
{
    const bool bottom = position == PaperStartPosition::bottom;
    return std::max(finiteOr(viewportHeight, 0) - (bottom ? 4 : 28), bottom ? 1.0 : 100.0);
}

double PaperFeedLayout::topInset(double viewportHeight, double lineHeight, PaperStartPosition position)
{
    if (position != PaperStartPosition::bottom)
        return 68;
    // A fresh sheet that starts at the bottom puts its first line on the lower
    // writing line.
    double inset = std::max(finiteOr(viewportHeight, 0) - 4, 1.0);
    if (std::isfinite(lineHeight) && lineHeight >= 0)
        inset -= lineHeight;
    return std::max(inset, 68.0);
}

double PaperFeedLayout::desiredScrollOffset(
    double caretBottom, double currentOffset, double viewportHeight, PaperStartPosition position)
{
    const double target = saturate(finiteOr(caretBottom, 0) - caretLimit(viewportHeight, position));
    if (position == PaperStartPosition::bottom)
        return std::max(target, 0.0);
    // From the top the offset never drops: viewport 600 gives a limit of 572 and caret bottom 700
    // a target of 128, yet a current offset of 150 stays.
    return std::max({finiteOr(currentOffset, 0), target, 0.0});
}
