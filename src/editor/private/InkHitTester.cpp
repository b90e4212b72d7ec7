/*
 * Maps between flat layout points and document positions for the ink layout. Block and line
 * geometry comes from `InkBlockLayout` (`blockAtY`, `rectOf`, `lineAtY`), while
 * `InkBlockRuns::toLayout`/`fromLayout` convert between document offsets and layout offsets, since
 * runs and lines are counted in layout positions. With a roll geometry, `projectedRect` and
 * `unprojectedPoint` pass a rectangle or point through the roll together with the flat line band
 * it belongs to. `elementHit` builds the frame of a paper element from one format range;
 * `paperElement` scans blocks around the visible area with it, and `paperElementAt` tries it on
 * the ranges starting at one position.
 */
#include "InkHitTester.h"

#include "InkBlockLayout.h"
#include "InkBlockRuns.h"

#include <QTextDocument>

#include <algorithm>

InkHitTester::InkHitTester(InkBlockLayout &blocks)
    : m_blocks(blocks)
{
}

// Fuzzy hits always give a position: 0 with no block, the block's start with no line. Exact hits
// give -1 outside the line's box, whose width is its natural text width. The layout cursor is
// converted back and clamped to `block.length() - 1`, the block's end. For a block at 100 holding
// "abc" (length 4), a cursor past the text gives 103.
int InkHitTester::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    const QTextBlock block = m_blocks.blockAtY(point.y());
    if (!block.isValid())
        return accuracy == Qt::FuzzyHit ? 0 : -1;
    const QRectF rect = m_blocks.rectOf(block);
    const QTextLayout *layout = block.layout();
    const QPointF local = point - rect.topLeft();
    const QTextLine line = m_blocks.lineAtY(layout, local.y());
    if (!line.isValid())
        return accuracy == Qt::FuzzyHit ? block.position() : -1;
    if (accuracy == Qt::ExactHit
        && (local.y() < line.y() || local.y() > line.y() + line.height() || local.x() < line.x()
            || local.x() > line.x() + line.naturalTextWidth()))
        return -1;
    const int position
        = InkBlockRuns::fromLayout(layout, line.xToCursor(local.x(), QTextLine::CursorBetweenCharacters));
    return block.position() + std::clamp(position, 0, block.length() - 1);
}

QRectF InkHitTester::caretRect(int position, qreal width) const
{
    const QTextDocument *document = m_blocks.document();
    // The clamp keeps `findBlock` inside the document: -5 becomes 0, and anything past the end
    // becomes the last character.
    const QTextBlock block = document->findBlock(std::clamp(position, 0, document->characterCount() - 1));
    const QRectF rect = m_blocks.rectOf(block);
    const QTextLayout *layout = block.layout();
    const int at = InkBlockRuns::toLayout(layout, position - block.position());
    const QTextLine line = layout->lineForTextPosition(at);
    // A block without a line yet still gets a caret, at its top-left and one default line high.
    if (!line.isValid())
        return QRectF(rect.left(), rect.top(), width, m_blocks.defaultLineHeight());
    return QRectF(rect.left() + line.cursorToX(at), rect.top() + line.y(), width, line.height());
}

QRectF InkHitTester::compositionCaretRect(const QTextBlock &block, int offset, qreal width) const
{
    const QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
    // An empty rectangle means the block composes nothing, and `drawCaret` then draws no caret.
    if (!layout || layout->preeditAreaText().isEmpty())
        return {};
    // The offset is clamped to the composed text, so the caret never leaves the preedit area.
    const int at
        = layout->preeditAreaPosition() + std::clamp(offset, 0, int(layout->preeditAreaText().size()));
    const QTextLine line = layout->lineForTextPosition(at);
    if (!line.isValid())
        return {};
    const QRectF rect = m_blocks.rectOf(block);
    return QRectF(rect.left() + line.cursorToX(at), rect.top() + line.y(), width, line.height());
}

QRectF InkHitTester::lineRect(int position) const
{
    const QTextDocument *document = m_blocks.document();
    const QTextBlock block = document->findBlock(std::clamp(position, 0, document->characterCount() - 1));
    const QRectF rect = m_blocks.rectOf(block);
    const QTextLayout *layout = block.layout();
    const QTextLine line
        = layout->lineForTextPosition(InkBlockRuns::toLayout(layout, position - block.position()));
    if (!line.isValid())
        return rect;
    // The rectangle takes the block's full width and the line spacing below the line, as
    // `lineBand` does.
    return QRectF(rect.left(), rect.top() + line.y(), rect.width(), line.height() + m_blocks.lineSpacing());
}

QTextCharFormat InkHitTester::formatAt(int position) const
{
    const QTextBlock block = m_blocks.document()->findBlock(position);
    if (!block.isValid())
        return {};
    // Runs are counted in layout positions. A position that no run covers falls back to the
    // block's own format.
    const int at = InkBlockRuns::toLayout(block.layout(), position - block.position());
    for (const InkRun &run : InkBlockRuns::resolve(block)) {
        if (at >= run.start && at < run.end())
            return run.format;
    }
    return block.charFormat();
}

std::optional<QRectF> InkHitTester::lineBand(const QPointF &point) const
{
    const QTextBlock block = m_blocks.blockAtY(point.y());
    if (!block.isValid())
        return std::nullopt;
    const QRectF rect = m_blocks.rectOf(block);
    const QTextLine line = m_blocks.lineAtY(block.layout(), point.y() - rect.top());
    if (!line.isValid())
        return std::nullopt;
    // Container coordinates: the band starts at x 0, is shifted up by the top inset and spans the
    // container width.
    return QRectF(0, rect.top() + line.y() - m_blocks.topInset(), m_blocks.containerWidth(),
        line.height() + m_blocks.lineSpacing());
}

QRectF InkHitTester::projectedRect(
    const Roll &roll, const QRectF &rect, std::optional<QRectF> containerLine) const
{
    if (!roll)
        return rect;
    return roll->project(rect, containerLine ? containerLine : lineBand(rect.center()));
}

QPointF InkHitTester::unprojectedPoint(const Roll &roll, const QPointF &point) const
{
    if (!roll)
        return point;
    // The true flat point is not known yet, so the band is looked up at the roll's estimate of it.
    return roll->unproject(point, lineBand(roll->estimate(point)));
}

std::optional<PaperHit> InkHitTester::elementHit(
    const QTextBlock &block, const QTextLayout::FormatRange &range, const Roll &roll) const
{
    const InkPaperElementPointer element = InkBlockRuns::elementOf(range.format);
    if (!element)
        return std::nullopt;
    const QRectF rect = m_blocks.rectOf(block);
    const QTextLayout *layout = block.layout();
    const int at = InkBlockRuns::toLayout(layout, range.start);
    const QTextLine line = layout->lineForTextPosition(at);
    if (!line.isValid())
        return std::nullopt;
    const qreal containerWidth = m_blocks.containerWidth();
    // The element is sized for one less than the container width, and never for less than 1.
    const QSizeF size = element->size(std::max(containerWidth - 1, 1.0));
    // A table row fills its line; a picture stands on the baseline.
    const qreal top = element->kind() == InkPaperElement::Kind::row
        ? line.y() + (line.height() - size.height()) / 2
        : line.y() + line.ascent() - size.height();
    const QRectF flat(rect.left() + line.cursorToX(at), rect.top() + top, size.width(), size.height());
    // The same band as `lineBand` gives, but taken from this element's line, not from a point.
    const QRectF band(0, rect.top() + line.y() - m_blocks.topInset(), containerWidth,
        line.height() + m_blocks.lineSpacing());
    return PaperHit {element, projectedRect(roll, flat, band)};
}

std::optional<PaperHit> InkHitTester::paperElement(
    const QPointF &point, const QRectF &visible, const Roll &roll) const
{
    // The scan runs from 120 above to 120 below the visible rectangle. With no valid visible
    // rectangle it covers a 1-wide, 240-high strip around the point.
    const qreal reach = 120;
    const QRectF band = visible.isValid() ? visible.adjusted(0, -reach, 0, reach)
                                          : QRectF(point.x(), point.y() - reach, 1, 2 * reach);
    // Blocks are walked in document order until one starts below the band, so the first matching
    // element in that order wins.
    for (QTextBlock block = m_blocks.blockAtY(band.top()); block.isValid(); block = block.next()) {
        if (m_blocks.rectOf(block).top() > band.bottom())
            break;
        for (const QTextLayout::FormatRange &range : InkBlockRuns::style(block).formats) {
            const std::optional<PaperHit> hit = elementHit(block, range, roll);
            if (hit && hit->element->kind() != InkPaperElement::Kind::separator && hit->frame.contains(point))
                return hit;
        }
    }
    return std::nullopt;
}

std::optional<PaperHit> InkHitTester::paperElementAt(int position, const Roll &roll) const
{
    const QTextBlock block = m_blocks.document()->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    for (const QTextLayout::FormatRange &range : InkBlockRuns::style(block).formats) {
        // Only a non-empty range that starts exactly at the position counts.
        if (block.position() + range.start == position && range.length > 0) {
            if (std::optional<PaperHit> hit = elementHit(block, range, roll))
                return hit;
        }
    }
    return std::nullopt;
}
