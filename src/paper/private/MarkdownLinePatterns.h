#pragma once

#include <QStringView>

#include <optional>

/// The line shapes the paper markup recognises around the parser's nodes: heading sequences,
/// setext underlines, quote prefixes, list and task markers, closing fences and the container
/// prefix before a table row. Each function reads one line's content (without its terminator)
/// and answers in positions of that line.
///
/// They are written as plain scans rather than regular expressions because the editor rescans the
/// whole document on every keystroke: each runs in time linear in the part of the line it reads,
/// also on a line of a megabyte of blanks, where a backtracking matcher turns quadratic.
namespace MarkdownLinePatterns {

/// A match inside a line: where it starts and how many code units it takes.
struct Match {
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    friend bool operator==(const Match &, const Match &) = default;
};

/// `^#{1,6}(?:[ \t]+|$)` from `from`: an ATX opening sequence with the blanks after it.
std::optional<Match> headingPrefix(QStringView line, qsizetype from);

/// The first match of `[ \t]+#+[ \t]*$` at or after `from`: an ATX closing sequence.
std::optional<Match> headingSuffix(QStringView line, qsizetype from);

/// The first match of `(?:=+|-+)[ \t]*$`: the underline characters of a setext heading.
std::optional<Match> setextUnderline(QStringView line);

/// Whether the whole line, after its quote markers and indentation, is a run of "=" or of "-"
/// with blanks around it: `^[ \t>]*(?:=+|-+)[ \t]*$`.
bool isSetextUnderlineLine(QStringView line);

/// The length of `^(?:[ \t]*>[ \t]?)+(?=.)`: the quote prefixes of a line, when one more
/// character follows them.
std::optional<qsizetype> quotePrefix(QStringView line);

/// The length of `^(?:[-+*]|[0-9]{1,9}[.)])[ \t]+` from `from`: a list marker and its blanks.
std::optional<qsizetype> listPrefix(QStringView line, qsizetype from);

/// The length of `^\[[ xX]\][ \t]+` from `from`: a task checkbox and its blanks.
std::optional<qsizetype> taskPrefix(QStringView line, qsizetype from);

/// For `^(?:[ \t]*>[ \t]?)*[ \t]*(F{3,}[ \t]*)$` with F the fence character ("`" or "~"): the
/// captured closing fence with its trailing blanks.
std::optional<Match> closingFence(QStringView line, QChar fence);

/// The length of `^(?:[ \t]*>[ \t]?)*[ \t]*`: the quote markers and indentation before a table
/// row. Any run of blanks and ">" parses as such, so it is the longest such run.
qsizetype containerPrefix(QStringView line);

} // namespace MarkdownLinePatterns
