#pragma once

#include "MarkdownLinePrefix.h"

#include <QTextCursor>

#include <optional>

/// Return and Home on Markdown source lines: Return continues a list item or a quote, Home stops
/// after the syntax the paper hides before going to the line's start. Positions are in the
/// document; lines inside fenced code are left to the plain keys.
class InkLineKeys {
public:
    /// The edit Return makes at the caret (no selection), or none for a plain line break.
    static std::optional<MarkdownLinePrefix::Edit> returnEdit(const QTextCursor &caret);
    /// Where Home takes the caret's position, or none to let the line's start do.
    static std::optional<int> homeTarget(const QTextCursor &caret);

private:
    static bool inFencedCode(const QTextCursor &caret);
};
