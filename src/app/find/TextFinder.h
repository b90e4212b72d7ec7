#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class QTextDocument;

/// One occurrence of the search text, in UTF-16 units of the searched text.
struct TextMatch {
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    bool operator==(const TextMatch &) const = default;
};

/// The search behind the find bar: every occurrence of a query in a text or document, and which
/// occurrence comes next or before a position, wrapping around the ends. Matches never overlap,
/// so replacing all of them replaces exactly what was counted.
class TextFinder {
public:
    /// Every non-overlapping occurrence of `query` in `text`, in order; none for an empty query.
    static QList<TextMatch> findAll(QStringView text, QStringView query, Qt::CaseSensitivity sensitivity);

    /// The same over a document, in document positions (a paragraph break counts one).
    static QList<TextMatch> findAll(
        const QTextDocument &document, QStringView query, Qt::CaseSensitivity sensitivity);

    /// The first match that starts at or after `position`; past the last match, the first one
    /// when `wrap` is set. None when there is no match to go to.
    static std::optional<qsizetype> nextIndex(
        const QList<TextMatch> &matches, qsizetype position, bool wrap = true);

    /// The last match that starts before `position`; before the first match, the last one when
    /// `wrap` is set.
    static std::optional<qsizetype> previousIndex(
        const QList<TextMatch> &matches, qsizetype position, bool wrap = true);

    /// The match spanning exactly [start, end), such as the current selection, if any.
    static std::optional<qsizetype> indexOf(const QList<TextMatch> &matches, qsizetype start, qsizetype end);

    /// The count shown beside the search field: "3 of 12" for the current match, "12 matches"
    /// when no match is current, "No matches" when there are none.
    static QString summary(std::optional<qsizetype> current, qsizetype total);
};
