#pragma once

#include <QString>

#include <algorithm>

/// Line boundaries of a Markdown text as the parser reads them, for the rescan's cuts.
namespace PaperTextLines {

/// Lines end at "\n", "\r" or "\r\n", as the parser reads them.
inline bool isLineStart(const QString &text, qsizetype at)
{
    if (at <= 0 || at > text.size())
        return at == 0;
    const QChar before = text[at - 1];
    return before == u'\n' || (before == u'\r' && (at == text.size() || text[at] != u'\n'));
}

inline qsizetype lineStart(const QString &text, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    while (!isLineStart(text, at))
        --at;
    return at;
}

/// The start of the line after the one holding `at`, or the end of the text.
inline qsizetype nextLineStart(const QString &text, qsizetype at)
{
    const qsizetype size = text.size();
    while (at < size && text[at] != u'\n' && text[at] != u'\r')
        ++at;
    if (at < size)
        at += text[at] == u'\r' && at + 1 < size && text[at + 1] == u'\n' ? 2 : 1;
    return at;
}

/// Where a run of definitions closing the text starts: the line after the blank line above
/// them, when every line from there on names a label before "]:" and the run is no longer than a
/// piece; the end of the text otherwise.
qsizetype definitionsAtTheEnd(const QString &text, qsizetype piece);

} // namespace PaperTextLines
