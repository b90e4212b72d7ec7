#pragma once

#include "PaperMotion.h"
#include "PaperStartPosition.h"

/// How the paper feeds: how tall the editor is inside the sheet, how low the
/// caret line may go before the paper moves, and how far to scroll to keep the
/// writing line in place. A sheet that starts at the bottom keeps the caret on
/// one fixed lower line; one that starts at the top only ever feeds upward,
/// once the caret passes the limit. Inputs that are not finite count as 0.
struct PaperFeedLayout {
    static double editorHeight(double paperHeight, PaperStartPosition position, PaperMotion motion);
    /// The lowest y in the editor's visible area that the bottom of the caret
    /// line may reach.
    static double caretLimit(double viewportHeight, PaperStartPosition position);
    static double topInset(double viewportHeight, double lineHeight, PaperStartPosition position);
    static double desiredScrollOffset(
        double caretBottom, double currentOffset, double viewportHeight, PaperStartPosition position);
};
