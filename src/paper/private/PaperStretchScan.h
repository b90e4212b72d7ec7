#pragma once

#include "MarkdownPaperMarkup.h"

#include <QString>

#include <optional>

/// The scan of the stretch around the caret, which shows how a long document most likely looks
/// there before the whole of it is scanned.
class PaperStretchScan {
public:
    /// How the stretch of `text` within about `reach` of `at` most likely looks: that stretch,
    /// cut after blank lines, parsed alone with the definitions closing the text, placed where it
    /// stands after a block at 0. `scanned` receives the stretch. None when the cuts leave no
    /// stretch shorter than eight times `reach`.
    static std::optional<MarkdownPaperMarkup> around(
        const QString &text, qsizetype at, qsizetype reach, TextRange *scanned);
};
