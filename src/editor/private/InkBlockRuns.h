#pragma once

#include "InkBlockStyle.h"
#include "InkPaperElement.h"

#include <QList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextLayout>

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

/// Per-block state of the ink layout: the paper styling of the block and the format ranges last
/// handed to the block's `QTextLayout` (to tell them from the formats an input method adds).
class InkBlockData : public QTextBlockUserData {
public:
    InkBlockStyle style;
    QList<QTextLayout::FormatRange> ownFormats;
    /// Changes whenever the block is laid out; pictures of its lines are known by it.
    quint64 layoutRevision = 0;
    /// Whether the block carried a paper element when it was laid out.
    bool hasElements = false;
};

namespace InkBlockRuns {

InkBlockData *data(const QTextBlock &block);
/// The paper styling of a block (empty without one).
const InkBlockStyle &style(const QTextBlock &block);

/// The block's runs in layout positions, in order, covering its text and its preedit text.
QList<InkRun> resolve(const QTextBlock &block);

/// Maps a position within the block's text to a position in its layout's text.
int toLayout(const QTextLayout *layout, int position);
/// Maps a layout position back to a position within the block's text; positions inside the
/// preedit text map to the preedit position.
int fromLayout(const QTextLayout *layout, int position);

/// Moves style ranges across an edit of the block's own text: `removed` units at `position`
/// replaced by `added` ones. Text typed inside a range joins it; text typed at its edges does not.
void shiftFormats(QList<QTextLayout::FormatRange> &formats, int position, int removed, int added);

} // namespace InkBlockRuns
