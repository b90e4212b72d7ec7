#pragma once

#include <QtGlobal>

/// A span of text as a location and a length in UTF-16 code units, the unit in which every range
/// of the document text is counted. It checks nothing: callers decide what an impossible range
/// means for them.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    constexpr qsizetype end() const { return location + length; }
    constexpr bool contains(qsizetype position) const { return position >= location && position < end(); }
    constexpr bool isEmpty() const { return length == 0; }

    friend constexpr bool operator==(const TextRange &, const TextRange &) = default;
};
