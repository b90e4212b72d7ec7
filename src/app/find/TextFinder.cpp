/*
 * Finds every occurrence of a query in plain text or a document and answers the find bar's
 * navigation questions from that list. findAll returns matches in ascending start order, and
 * nextIndex, previousIndex and indexOf rely on that order for their binary searches.
 */
#include "find/TextFinder.h"

#include <QCoreApplication>
#include <QTextDocument>

#include <algorithm>

QList<TextMatch> TextFinder::findAll(QStringView text, QStringView query, Qt::CaseSensitivity sensitivity)
{
    QList<TextMatch> matches;
    if (query.isEmpty())
        return matches;
    // Each search resumes after the end of the previous match, so matches never overlap: "aa" in
    // "aaaa" gives starts 0 and 2, not 0, 1 and 2.
    for (qsizetype at = text.indexOf(query, 0, sensitivity); at >= 0;
         at = text.indexOf(query, at + query.size(), sensitivity)) {
        matches.append(TextMatch {at, query.size()});
    }
    return matches;
}

QList<TextMatch> TextFinder::findAll(
    const QTextDocument &document, QStringView query, Qt::CaseSensitivity sensitivity)
{
    // The plain text keeps the document's positions: each paragraph break becomes one "\n".
    return findAll(document.toPlainText(), query, sensitivity);
}

std::optional<qsizetype> TextFinder::nextIndex(const QList<TextMatch> &matches, qsizetype position, bool wrap)
{
    // lower_bound finds the first match starting at or after position: with starts 3, 10 and 20,
    // position 10 gives index 1, and position 21 reaches the end, which wraps to 0.
    const auto it = std::lower_bound(matches.cbegin(), matches.cend(), position,
        [](const TextMatch &match, qsizetype at) { return match.start < at; });
    if (it != matches.cend())
        return it - matches.cbegin();
    if (wrap && !matches.isEmpty())
        return 0;
    return std::nullopt;
}

std::optional<qsizetype> TextFinder::previousIndex(
    const QList<TextMatch> &matches, qsizetype position, bool wrap)
{
    const auto it = std::lower_bound(matches.cbegin(), matches.cend(), position,
        [](const TextMatch &match, qsizetype at) { return match.start < at; });
    // The match just before the first one starting at or after position is the last one starting
    // before it: with starts 3, 10 and 20, position 10 gives index 0, and position 2 wraps to
    // index 2.
    if (it != matches.cbegin())
        return (it - matches.cbegin()) - 1;
    if (wrap && !matches.isEmpty())
        return matches.size() - 1;
    return std::nullopt;
}

std::optional<qsizetype> TextFinder::indexOf(const QList<TextMatch> &matches, qsizetype start, qsizetype end)
{
    const auto it = std::lower_bound(matches.cbegin(), matches.cend(), start,
        [](const TextMatch &match, qsizetype at) { return match.start < at; });
    // Both ends must agree, so a selection covering only part of a match does not make it current.
    if (it != matches.cend() && it->start == start && it->end() == end)
        return it - matches.cbegin();
    return std::nullopt;
}

QString TextFinder::summary(std::optional<qsizetype> current, qsizetype total)
{
    if (total == 0)
        return QCoreApplication::translate("TextFinder", "No matches");
    // The index is zero-based, so current 2 with total 12 reads "3 of 12".
    if (current)
        return QCoreApplication::translate("TextFinder", "%1 of %2").arg(*current + 1).arg(total);
    if (total == 1)
        return QCoreApplication::translate("TextFinder", "1 match");
    return QCoreApplication::translate("TextFinder", "%1 matches").arg(total);
}
