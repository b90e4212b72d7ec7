#pragma once

#include "PaperStartPosition.h"

#include <QtGlobal>

#include <optional>

/// Where the editor's caret is on screen, reported after every update so that the desk can place
/// the typing machine's capsule over it. Lengths are pixels of the editor's viewport.
struct CaretPosition {
    qreal x = 0; // caret left edge from the viewport's left edge
    qreal top = 0; // caret top below the top of the viewport
    qreal bottom = 0; // caret bottom below the top of the viewport
    /// Letter mode with the top start position only: the bottom of the text that follows the caret.
    std::optional<qreal> followingTextBottom;
    qreal scrollOffset = 0; // the paper's scroll position, at least 0
    bool visible = false; // the bottom lies between 0 and the viewport height plus 4
    std::optional<PaperStartPosition> startPosition;

    friend bool operator==(const CaretPosition &, const CaretPosition &) = default;
};
