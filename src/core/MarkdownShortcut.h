#pragma once

#include "TextEmphasis.h"
#include "TextRange.h"

#include <QStringView>

#include <optional>
#include <type_traits>

/// An inline Markdown construct found in plain text: emphasis, strong emphasis,
/// strikethrough or a code span (and, when importing, a few HTML emphasis
/// tags), recognised with CommonMark's flanking rules but without a parser. The
/// editor asks after every typed delimiter whether it completed one, to turn it
/// into formatting; the Markdown converters scan whole ranges.
class MarkdownShortcut {
public:
    TextRange range; // the whole construct, delimiters included
    TextRange contentRange; // the text between the delimiters; never empty
    TextEmphasis emphasis;

    /// The construct that the character just before position completed, or none.
    /// position is where the caret stands after the keystroke.
    static std::optional<MarkdownShortcut> match(QStringView text, qsizetype position);

    /// Calls emit(const MarkdownShortcut &) for every construct in range (clipped
    /// to the text), in the order of their closing delimiters. importing also
    /// recognises the HTML tags strong, em, u and del.
    template<typename Emit> static void scan(QStringView text, TextRange range, bool importing, Emit &&emit)
    {
        using Target = std::remove_reference_t<Emit>;
        scanRange(
            text, range, importing,
            [](void *target, const MarkdownShortcut &found) { (*static_cast<Target *>(target))(found); },
            const_cast<void *>(static_cast<const void *>(&emit)));
    }

    friend bool operator==(const MarkdownShortcut &, const MarkdownShortcut &) = default;

private:
    using EmitFunction = void (*)(void *target, const MarkdownShortcut &found);
    static void scanRange(QStringView text, TextRange range, bool importing, EmitFunction emit, void *target);
};
