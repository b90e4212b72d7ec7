/*
 * Places the writing line in paper coordinates: the capsule's x held inside the sheet, the rail's
 * y from the caret and the start position, and the rectangles that the housing, the rail and the
 * capsule's drawing cover. Width and caret values that are not finite fall back to defaults, so a
 * NaN never reaches a clamp.
 */
#include "PaperStageLayout.h"

#include "MechanismMaterial.h"
#include "PaperFeedLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double capsuleInset = 64;

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

double PaperStageLayout::capsuleX(double caretX, double paperWidth)
{
    const double width = std::max(finiteOr(paperWidth, 0), 0.0);
    // Below 128 points the clamp's low bound would pass its high one, which std::clamp forbids, so
    // the capsule is centred instead.
    if (width < 2 * capsuleInset)
        return width / 2;
    // On a 500-point sheet, a caret at 30 gives 64 and a caret at 480 gives 436.
    return std::clamp(finiteOr(caretX, capsuleInset), capsuleInset, width - capsuleInset);
}

double PaperStageLayout::railY(const CaretPosition &caret, PaperStartPosition position, double editorHeight,
    double stageHeight, bool pageEmpty)
{
    if (position == PaperStartPosition::bottom)
        return PaperFeedLayout::caretLimit(editorHeight, position) + 42;
    // The upper bound is applied last, so on a short stage it wins even below 150: caret bottom
    // 300 on a 400-point stage gives min(342, 292) = 292.
    const double base = std::min(std::max(caret.bottom + 42, 150.0), stageHeight - 108);
    if (caret.startPosition == PaperStartPosition::top) {
        if (caret.followingTextBottom)
            return std::max(std::min(editorHeight, *caret.followingTextBottom) + 56, base);
        return base;
    }
    // On a page with text, the rail goes below the whole editor.
    return pageEmpty ? base : std::max(editorHeight + 56, base);
}

double PaperStageLayout::markdownEditorHeight(double stageHeight, PaperStartPosition position)
{
    return PaperFeedLayout::editorHeight(stageHeight, position, PaperMotion::sheet);
}

QRectF PaperStageLayout::capsuleRect(double centreX, double railY)
{
    const double width = MechanismMaterial::housingWidth;
    const double height = MechanismMaterial::housingHeight;
    return {centreX - width / 2, railY - height / 2, width, height};
}

QRectF PaperStageLayout::railBand(double railY, double paperWidth)
{
    return {0, railY - 16, paperWidth, 32};
}

QRectF PaperStageLayout::capsuleBand(double centreX, double railY, bool lampOn)
{
    // The shadow reaches a little past the sides and below; the lamp's glow far above and past
    // the sides. Each keystroke draws the band twice, so it holds them and no more.
    return lampOn ? capsuleRect(centreX, railY).adjusted(-22, -30, 22, 10)
                  : capsuleRect(centreX, railY).adjusted(-14, -2, 14, 8);
}
