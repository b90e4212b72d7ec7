#pragma once

#include <QString>
#include <QStringView>

#include <optional>

/// The Markdown syntax that opens one source line: block quote markers, then either an ATX
/// heading marker or indentation and a list marker with an optional task box. Unlike
/// `MarkdownBlockPrefix` it reads nested quotes, indented items and tasks, which is what the keys
/// that continue a list or skip the hidden syntax need. Offsets are UTF-16 code units into the line.
class MarkdownLinePrefix {
public:
    enum class List { none, bullet, ordered };

    int lastQuoteStart = -1; // where the innermost ">" starts, or -1 outside quotes
    int quoteEnd = 0; // after every quote marker and the one space after each
    int itemStart = 0; // where the list or heading marker starts (after any indentation)
    int contentStart = 0; // where the text after all the syntax starts
    int headingLevel = 0; // 1 to 6 on a heading line
    List list = List::none;
    QChar bullet; // "-", "*" or "+" for a bullet item
    qint64 number = 0; // the number of an ordered item
    QChar delimiter; // "." or ")" after an ordered item's number
    QString markerSpacing; // the white space between the list marker and what follows
    bool task = false; // a "[ ]", "[x]" or "[X]" box after the list marker

    static MarkdownLinePrefix read(QStringView line);

    bool isQuote() const { return lastQuoteStart >= 0; }
    /// Whether the line opens with any syntax the paper hides or styles as a marker.
    bool hasSyntax() const
    {
        return contentStart > 0 && (isQuote() || headingLevel > 0 || list != List::none);
    }

    /// An edit of one line: replace [from, to) with `text`; the caret goes after it.
    struct Edit {
        int from = 0;
        int to = 0;
        QString text;

        friend bool operator==(const Edit &, const Edit &) = default;
    };

    /// What Return does at `caret` in `line` when it continues a list or a quote: the next item
    /// with the same marker (numbers count up, tasks start unchecked) and the same quote markers;
    /// on an item or quote line with nothing after its syntax, the innermost list or quote ends:
    /// the line becomes a blank one and the caret goes to a new line after it. None: Return types
    /// a plain line break.
    static std::optional<Edit> returnEdit(QStringView line, int caret);

    /// Where Home goes from `caret` on the first visual line of `line`: to the text after the
    /// syntax, and from there (or from inside the syntax) to the line's start.
    static int homeTarget(QStringView line, int caret);
};
