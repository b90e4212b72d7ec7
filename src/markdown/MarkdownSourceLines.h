#pragma once

#include "SourceRange.h"

#include <QList>
#include <QString>

#include <cmark-gfm.h>

#include <optional>
#include <vector>

/// The line index of a Markdown source, which converts the parser's positions (1-based lines,
/// UTF-8 byte columns) into UTF-16 offsets of the text. Lines end at "\r\n", "\r" or "\n"; a line's
/// range excludes its terminator, and there is always a line after the last terminator, so n
/// terminators make n + 1 lines.
///
/// For ASCII text a position converts in constant time; otherwise the index keeps checkpoints so
/// a conversion walks at most a short stretch of its line, even on a line megabytes long.
class MarkdownSourceLines {
public:
    explicit MarkdownSourceLines(const QString &source);

    const QString &text() const { return m_text; }
    /// Line n is `lines()[n - 1]`.
    const QList<SourceRange> &lines() const { return m_lines; }
    int lineCount() const { return int(m_lines.size()); }
    /// True when every character is one byte in the parser's view of the text.
    bool isAscii() const { return m_ascii; }

    /// Line `number` (1-based) without its terminator.
    std::optional<SourceRange> line(int number) const;
    /// The offset of byte `bytes` of line `line`; nothing for a line outside the text, a negative
    /// byte, a byte past the line's end or one inside a multi-byte character.
    std::optional<qsizetype> offset(int line, int bytes) const;
    /// Line `number` with its terminator (to the end of the text for the last line).
    std::optional<SourceRange> paragraph(int number) const;
    /// The source range a parsed node covers, when both ends convert and it is not empty.
    std::optional<SourceRange> span(cmark_node *node) const;
    /// Whether the `count` code units from `start` lie inside the text and all equal `unit`.
    bool repeats(QChar unit, qsizetype start, qsizetype count) const;
    /// Where a new block goes for a caret at `offset`: after the top-level block holding it, or
    /// before it when that block is code or HTML (so the new block does not land inside it).
    qsizetype blockInsertionOffset(qsizetype offset) const;

private:
    /// The underline of a setext heading parsed over lines `startLine`…`endLine`, if it has one.
    std::optional<SourceRange> setextUnderline(int startLine, int endLine) const;

    struct Checkpoint {
        qsizetype byte;
        qsizetype unit;
    };

    QString m_text;
    QList<SourceRange> m_lines;
    bool m_ascii = true;
    // Only for non-ASCII text: UTF-8 offsets of each line's start and content end, and
    // (byte, unit) pairs at character boundaries every few dozen units.
    std::vector<qsizetype> m_lineStartBytes;
    std::vector<qsizetype> m_lineEndBytes;
    std::vector<Checkpoint> m_checkpoints;
};
