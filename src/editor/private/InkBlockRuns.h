#pragma once

#include "InkBlockStyle.h"
#include "InkLineShape.h"
#include "InkPaperElement.h"
#include "TextRange.h"

#include <QList>
#include <QQueue>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextLayout>

#include <optional>
#include <utility>

/// One stretch of a block's laid-out text with one resolved character format: the document's
/// own format merged with the paper styling over it. Positions count in the block layout's text,
/// which holds input-method preedit text at the preedit position.
struct InkRun {
    enum class Kind { text, hidden, replacement, element, preedit };

    int start = 0;
    int length = 0;
    Kind kind = Kind::text;
    QTextCharFormat format;
    char16_t replacement = 0;
    InkPaperElementPointer element;

    int end() const { return start + length; }
};

/// Per-block state of the ink layout: the paper styling of the block, and the format ranges made
/// of it at the last layout.
class InkBlockData : public QTextBlockUserData {
public:
    /// One laid-out line as drawn: its shape, and the revision its picture is known by. Laying
    /// the block out again keeps the revision of a line that comes out as before.
    struct Line : InkLineShape {
        quint64 revision = 0;
    };
    /// What is known of the change since the last layout, for the next layout to tell the lines
    /// it leaves as they were: nothing yet (just laid out), the span below, or anything (before
    /// the first layout, and when two changes come before one layout).
    enum class Change { none, span, unknown };

    InkBlockStyle style;
    /// All the styling in layout positions, with the letter spacing of glyph keys after it. Let
    /// go while the block has no lines (`ownFormatsLetGo`), and made again when it is laid out.
    QList<QTextLayout::FormatRange> ownFormats;
    /// What of it was handed to the block's `QTextLayout` (to tell them from the formats an input
    /// method adds).
    QList<QTextLayout::FormatRange> layoutFormats;
    QList<Line> lines;
    Change change = Change::unknown;
    /// Layout positions [changedFrom, changedTo) of the new text that may look different (none
    /// when from > to); text after them moved by `shift`.
    int changedFrom = 0;
    int changedTo = 0;
    int shift = 0;
    /// The band of the block (block coordinates) the last layout changed; empty when it changed
    /// no line.
    qreal changedTop = 0;
    qreal changedBottom = 0;
    /// Whether the block carried a paper element when it was laid out.
    bool hasElements = false;
    bool ownFormatsLetGo = false;
    /// The style was set while the block was far from view and without lines: its layout has
    /// not been handed the formats made of it (and may hold older ones) until it is laid out.
    bool formatsOwed = false;
    /// The block's runs as its formats were last handed to its layout (drawing needs them and
    /// they cost a merge of every format to work out); empty when not kept.
    QList<InkRun> runs;
    /// Stylings the block's present text was laid out in before, most recent first: syntax
    /// revealed at the caret is hidden again when it leaves, and a style foreseen for the next
    /// caret move comes true. The lines that come out as they were take back their revisions,
    /// and with them their pictures.
    struct Styling {
        QList<QTextLayout::FormatRange> formats; // as `ownFormats`
        QList<Line> lines;
    };
    QList<Styling> earlier;
    /// Words underlined as misspelt, in positions within the block's text, in order. Drawn over
    /// the text, so they are in neither the formats nor the line pictures.
    QList<TextRange> misspelt;
};

namespace InkBlockRuns {

InkBlockData *data(const QTextBlock &block);
/// The paper styling of a block (empty without one).
const InkBlockStyle &style(const QTextBlock &block);

/// The paper element a format carries; none when it carries none.
InkPaperElementPointer elementOf(const QTextCharFormat &format);

/// The block's runs in layout positions, in order, covering its text and its preedit text.
/// `composable` false: the block has no input method text (so its layout need not exist).
QList<InkRun> resolve(const QTextBlock &block, bool composable = true);
/// The same, as kept when the block's formats were last applied, when that still fits its text.
QList<InkRun> runsOf(const QTextBlock &block);

/// Maps a position within the block's text to a position in its layout's text (the same without
/// a layout).
int toLayout(const QTextLayout *layout, int position);
/// Maps a layout position back to a position within the block's text; positions inside the
/// preedit text map to the preedit position.
int fromLayout(const QTextLayout *layout, int position);

/// Moves style ranges across an edit of the block's own text: `removed` units at `position`
/// replaced by `added` ones. Text typed inside a range joins it; text typed at its edges does not.
void shiftFormats(QList<QTextLayout::FormatRange> &formats, int position, int removed, int added);

/// Puts a block last among the blocks that keep something, and gives the first one when there
/// are more than `count`: it lets go of what it keeps. A block kept again and again is listed
/// once, so it never pushes out what it just kept.
std::optional<QTextBlock> keepAmong(QQueue<QTextBlock> &blocks, const QTextBlock &block, qsizetype count);

/// An edit of a block's layout text: `removed` units at `position` replaced by `added` ones. A
/// restyle, which leaves the text alone, is an edit of nothing.
struct Edit {
    int position = 0;
    int removed = 0;
    int added = 0;
};

/// The layout positions of the text after `edit` whose look may differ between the format ranges
/// `before` (on the text before the edit) and `after`: the edited text and every range that did
/// not stay as it was, in order. None when nothing differs.
std::optional<std::pair<int, int>> changedSpan(const QList<QTextLayout::FormatRange> &before,
    const QList<QTextLayout::FormatRange> &after, const Edit &edit);

} // namespace InkBlockRuns
