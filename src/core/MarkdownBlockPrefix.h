#pragma once

#include "TextRange.h"

#include <QString>
#include <QStringView>

#include <optional>

/// The block marker at the start of a paragraph (an ATX heading's hashes, a block quote's
/// greater-than sign or a list marker) together with the one space or tab after it. The editor
/// reads it while the user types to keep headings, quotes and lists styled, without a parser.
class MarkdownBlockPrefix {
public:
    /// What the prefix is; compares by case and, for headings, by level.
    struct Kind {
        enum class Case { heading, quote, list };

        Case value = Case::list;
        int level = 0; // 1 to 6 for a heading, 0 otherwise

        static constexpr Kind heading(int level) { return {Case::heading, level}; }
        static constexpr Kind quote() { return {Case::quote, 0}; }
        static constexpr Kind list() { return {Case::list, 0}; }

        friend constexpr bool operator==(const Kind &, const Kind &) = default;
    };

    Kind kind;
    TextRange range; // the marker and the one separator after it
    QString source; // the text of range

    /// The prefix at the start of paragraph, or none. No indentation is allowed before the
    /// marker, and the marker is at most ten code units long.
    static std::optional<MarkdownBlockPrefix> read(QStringView text, TextRange paragraph);

    friend bool operator==(const MarkdownBlockPrefix &, const MarkdownBlockPrefix &) = default;
};
