#pragma once

#include "MarkdownTableRowSource.h"
#include "TextEmphasis.h"
#include "TextRange.h"
#include "private/MarkdownLabelIndex.h"
#include "private/MarkdownReferenceLabels.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

class MarkdownSourceLines;
struct cmark_node;

/// What live Markdown on the paper needs to know about a document, found in one pass over the
/// parser's tree: the ranges to style, the syntax characters to hide or show as a substitute, the
/// tables to draw as grids, the inline images and the task checkboxes. Every range counts UTF-16
/// code units of the source, the unit of the editor's text.
///
/// Scanning never changes the text: hidden characters stay in it, and the styler decides how they
/// look. A source that cannot be parsed gives empty lists.
class MarkdownPaperMarkup {
public:
    /// Italic, bold and strikethrough over the whole construct, delimiters included; code spans
    /// over their content only, with the code flag.
    struct Emphasis {
        TextEmphasis flags;
        friend bool operator==(const Emphasis &, const Emphasis &) = default;
    };
    /// An ATX or setext heading's lines, level 1 to 6.
    struct Heading {
        int level = 1;
        friend bool operator==(const Heading &, const Heading &) = default;
    };
    /// The first line of a list item: how deeply its list nests (1 at the top) and how many
    /// characters its marker takes.
    struct List {
        int depth = 1;
        int markerWidth = 0;
        friend bool operator==(const List &, const List &) = default;
    };
    /// A line of a block quote that carries a quote prefix.
    struct Quote {
        friend bool operator==(const Quote &, const Quote &) = default;
    };
    /// The lines of an indented or fenced code block.
    struct CodeBlock {
        friend bool operator==(const CodeBlock &, const CodeBlock &) = default;
    };
    /// A link or autolink, whole construct.
    struct Link {
        friend bool operator==(const Link &, const Link &) = default;
    };
    using Style = std::variant<Emphasis, Heading, List, Quote, CodeBlock, Link>;

    struct StyledRange {
        TextRange range;
        Style style;
        friend bool operator==(const StyledRange &, const StyledRange &) = default;
    };

    /// Syntax characters that are hidden, or shown as `replacement` when there is one.
    /// `inlineRange` is the whole inline construct the delimiter belongs to (emphasis, code span,
    /// link), so that it can be revealed while the caret is inside; block markers have none.
    struct Marker {
        TextRange range;
        std::optional<char16_t> replacement;
        std::optional<TextRange> inlineRange;
        friend bool operator==(const Marker &, const Marker &) = default;
    };

    static constexpr char16_t bullet = u'\u2022';
    static constexpr char16_t quoteBar = u'\u2502';
    static constexpr char16_t uncheckedBox = u'\u2610';
    static constexpr char16_t checkedBox = u'\u2611';

    /// "[ ]", "[x]" or "[X]"; `toggleRange` is the one character between the brackets.
    struct TaskCheckbox {
        TextRange range;
        TextRange toggleRange;
        bool checked = false;
        friend bool operator==(const TaskCheckbox &, const TaskCheckbox &) = default;
    };

    struct Image {
        TextRange range;
        QString destination;
        friend bool operator==(const Image &, const Image &) = default;
    };

    struct Table {
        enum class Alignment { left, center, right };

        /// A piece of a cell's text with one emphasis.
        struct Run {
            QString text;
            TextEmphasis emphasis;
            bool link = false;
            friend bool operator==(const Run &, const Run &) = default;
        };

        struct Row {
            TextRange range; // the whole line without its terminator, container prefix included
            MarkdownTableRowSource source; // the row's text after its container prefix
            QList<QList<Run>> cells; // exactly one list per column
            bool isHeader = false;
            friend bool operator==(const Row &, const Row &) = default;
        };

        TextRange range; // from the header line's start to the last row's line end
        TextRange separator; // the delimiter row's line
        MarkdownTableRowSource separatorSource;
        QList<Alignment> alignments; // one per column
        QList<Row> rows; // the header first; the delimiter row is not a row

        qsizetype columnCount() const { return alignments.size(); }
        friend bool operator==(const Table &, const Table &) = default;
    };

    /// A top-level block: from the start of the line where the parser opens it, with nothing
    /// above left open, to the next one's start (blank lines and definitions the tree drops
    /// included). Text read from such a start parses as it does in place, given the document's
    /// definitions, which is what lets an edit be scanned again from one.
    struct Block {
        qsizetype start = 0;
        /// Where the text whose labels count begins: past the code or HTML a block holds.
        qsizetype labelsFrom = 0;
        MarkdownReferenceLabels labels; // those its text names
        /// The footnotes the parser found referred to in it, as sorted label keys: whether a
        /// footnote's definition shows. A reference whose label cannot be told is left out.
        QList<quint64> refersTo;
        friend bool operator==(const Block &, const Block &) = default;
    };

    /// The alignment a delimiter byte stands for: "l", "c" or "r"; anything else is none.
    static std::optional<Table::Alignment> alignment(char raw);
    static char rawValue(Table::Alignment alignment);

    MarkdownPaperMarkup() = default;
    /// Parses `source` and scans it.
    explicit MarkdownPaperMarkup(const QString &source);
    /// Scans a tree already parsed from the text of `lines`, for callers that parse once and
    /// read the tree for more than this.
    MarkdownPaperMarkup(const MarkdownSourceLines &lines, cmark_node *root);

    /// A bound on the walk the parser's bracket guard estimates for `text` (a step per emphasis
    /// run pending in a paragraph at each closing bracket): per run of lines between blank lines,
    /// its emphasis characters times its closing brackets. Past `bracketWalkGranted` the guard
    /// may turn the links of costly paragraphs into text by a budget that grows with the whole
    /// text, so that a paragraph parsed alone may come out otherwise.
    static qint64 bracketWalk(QStringView text);
    static constexpr qint64 bracketWalkGranted = qint64(1) << 23;

    /// Reads the labels of the blocks [`first`, `last`) (to the end when negative) out of `text`,
    /// which starts at `textStart` of the source and ends where block `last` starts; a block at 0
    /// is added when the first one starts later.
    void labelBlocks(QStringView text, qsizetype first, qsizetype textStart = 0, qsizetype last = -1);
    /// The blocks, as sorted indexes into `blocks`, that may define one of `defined` or use one of
    /// `used` (sorted keys), and those whose labels are unsure: never one less, found by label
    /// rather than by asking every block. Indexed at the first question; labelBlocks() and
    /// blocksReplaced() keep the index up to date.
    QList<qsizetype> blocksNaming(const QList<quint64> &defined, const QList<quint64> &used) const;
    /// The blocks that started in [`from`, `oldEnd`) were replaced (and labelled again), and those
    /// after moved by `delta`.
    void blocksReplaced(qsizetype from, qsizetype oldEnd, qsizetype delta);
    /// Files away what the index was told since it was last brought up to date, so that after
    /// labelling a whole text the first edit need not.
    void settleLabelIndex();

    QList<Image> images;
    QList<Table> tables;
    QList<StyledRange> styles; // block by block, in tree order: an outer construct before its children
    QList<Marker> markers;
    QList<TaskCheckbox> checkboxes;
    QList<Block> blocks; // in text order, the first at 0; items lie in them in this order
    qint64 bracketWalkBound = 0; // bracketWalk() of the source

    friend bool operator==(const MarkdownPaperMarkup &, const MarkdownPaperMarkup &) = default;

private:
    mutable MarkdownLabelIndex m_labelIndex;
};
// A long document has tens of thousands of blocks; one added or joined moves the rest in one copy.
Q_DECLARE_TYPEINFO(MarkdownPaperMarkup::Block, Q_RELOCATABLE_TYPE);
