#pragma once

#include <QtGlobal>

/// A stretch of a document's text in UTF-16 code units, as `QString` indices count them: the unit
/// in which the outline, the paper markup and the insertion commands report positions.
struct SourceRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool contains(qsizetype offset) const { return offset >= location && offset < end(); }

    friend bool operator==(const SourceRange &, const SourceRange &) = default;
};
