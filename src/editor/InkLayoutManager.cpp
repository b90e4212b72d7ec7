/*
 * Lays out a QTextDocument's blocks through helpers that share one block layout: m_blocks keeps
 * the layouts and the height table, and the picture cache, hit tester and painter all read from
 * it. Every change to layout arrives through documentChanged. A real edit updates the heights,
 * lays out at most 256 changed blocks at once, and leaves the rest to a zero-interval timer that
 * works in 8 ms slices. Styles and misspellings live in per-block user data outside the document.
 * Styles reach a layout only when the block is marked dirty, which brings about another pass of
 * documentChanged. Size and repaint news go out through documentSizeChanged, update, contentMoved
 * and contentShifted, and the rolled paper maps geometry through a RollGeometry built from the
 * visible rect.
 */
#include "InkLayoutManager.h"

#include "private/InkBlockHeights.h"
#include "private/InkBlockLayout.h"
#include "private/InkBlockRuns.h"
#include "private/InkFormatPool.h"
#include "private/InkHitTester.h"
#include "private/InkLayoutPainter.h"
#include "private/InkLinePictures.h"

#include <QElapsedTimer>
#include <QMetaMethod>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <utility>

namespace {

// An edit touching more blocks than this lays out the rest in the background.
constexpr int immediateBlocks = 256;
// Milliseconds one background timer tick may spend settling blocks before it returns to the event
// loop.
constexpr int backgroundSliceMs = 8;
// Longer blocks are not laid out twice between keys to foresee a style.
constexpr int foreseenLength = 2000;
// Blocks more than this many view heights above or below the view keep no lines when laid out
// only to settle their height, or restyled: their shaped text is most of a long document's memory.
constexpr qreal keptViews = 2;

} // namespace

// Each helper takes references to those built before it, so m_blocks must exist before the picture
// cache, the hit tester and the painter.
InkLayoutManager::InkLayoutManager(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
    , m_blocks(std::make_unique<InkBlockLayout>(this))
    , m_pictures(std::make_unique<InkLinePictures>(*m_blocks))
    , m_hits(std::make_unique<InkHitTester>(*m_blocks))
    , m_painter(std::make_unique<InkLayoutPainter>(*m_blocks, *m_pictures, *m_hits))
{
    // However many heights change in one pass, this queues a single size check.
    m_blocks->setHeightChanged([this] { scheduleSizeCheck(); });
    m_blocks->setPayFormats([this](const QTextBlock &block) {
        // Within a pass of the document's changes the formats go straight to the layout; outside
        // one, the block is marked changed to bring such a pass about.
        if (m_inDocumentChanged) {
            m_blocks->applyFormats(block);
            return;
        }
        // The flag lets documentChanged apply this block's formats even when it is a far restyle
        // that would otherwise leave them owed.
        m_payingFormats = true;
        restyleBlock(block);
        m_payingFormats = false;
    });
    // Pictures are prepared for the visible rect only on flat paper. While the roll is active,
    // nothing is prepared here.
    m_pictures->setPrepare([this] {
        if (!rollGeometry())
            m_pictures->prepare(m_visibleRect);
    });
    // With a zero interval, the timer fires each time the event loop is idle, and each tick does
    // one slice.
    m_backgroundLayout.setInterval(0);
    // This is stored so that documentChanged can match a real edit against it. Qt's whole-document
    // reports come without an announcement.
    connect(document, &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        m_announcedChange = {from, removed, added};
    });
    connect(&m_backgroundLayout, &QTimer::timeout, this, &InkLayoutManager::layoutInBackground);
}

InkLayoutManager::~InkLayoutManager() = default;

// Worn ink changes how every line is drawn, so any change repaints from the top.
void InkLayoutManager::setWornInk(bool worn)
{
    if (m_wornInk == worn)
        return;
    m_wornInk = worn;
    emitUpdateFrom(0);
}

// Buildup affects all drawn ink, so any change repaints the whole document.
void InkLayoutManager::setInkBuildup(double buildup)
{
    if (m_inkBuildup == buildup)
        return;
    m_inkBuildup = buildup;
    emitUpdateFrom(0);
}

bool InkLayoutManager::linePicturesEnabled() const
{
    return m_pictures->enabled();
}

void InkLayoutManager::setLinePicturesEnabled(bool enabled)
{
    m_pictures->setEnabled(enabled);
}

qsizetype InkLayoutManager::linePictureCount() const
{
    return m_pictures->count();
}

// documentSize adds a view height while composing, so the size must be checked again.
void InkLayoutManager::setComposing(bool composing)
{
    if (m_composing == composing)
        return;
    m_composing = composing;
    checkSize();
}

// Only the horizontal inset changes the width text wraps to, so only it relays every block out. A
// new top inset just moves content and the size.
void InkLayoutManager::setTextInsets(qreal horizontal, qreal top)
{
    if (m_blocks->horizontalInset() == horizontal && m_blocks->topInset() == top)
        return;
    const bool widthChanged = m_blocks->horizontalInset() != horizontal;
    m_blocks->setInsets(horizontal, top);
    if (widthChanged)
        relayoutAll();
    checkSize();
    emitUpdateFrom(0);
}

qreal InkLayoutManager::horizontalInset() const
{
    return m_blocks->horizontalInset();
}

qreal InkLayoutManager::topInset() const
{
    return m_blocks->topInset();
}

qreal InkLayoutManager::containerWidth() const
{
    return m_blocks->containerWidth();
}

qreal InkLayoutManager::lineSpacing() const
{
    return m_blocks->lineSpacing();
}

qreal InkLayoutManager::defaultLineHeight() const
{
    return m_blocks->defaultLineHeight();
}

quint64 InkLayoutManager::blockLayoutCount() const
{
    return m_blocks->layoutCount();
}

// Line spacing is part of every block's layout, so every block is marked dirty.
void InkLayoutManager::setLineSpacing(qreal spacing)
{
    if (m_blocks->lineSpacing() == spacing)
        return;
    m_blocks->setLineSpacing(spacing);
    relayoutAll();
}

void InkLayoutManager::setCaretColor(const QColor &color)
{
    m_caretColor = color;
}

// The height feeds documentSize only while a writing limit is set, so only then can a new height
// change the size.
void InkLayoutManager::setVisibleRect(const QRectF &rect)
{
    if (m_visibleRect == rect)
        return;
    const bool heightChanged = m_visibleRect.height() != rect.height();
    m_visibleRect = rect;
    if (heightChanged && m_writingLimit)
        checkSize();
}

void InkLayoutManager::setWritingLimit(std::optional<qreal> limit)
{
    if (m_writingLimit == limit)
        return;
    m_writingLimit = limit;
    checkSize();
}

InkBlockStyle InkLayoutManager::blockStyle(const QTextBlock &block) const
{
    return InkBlockRuns::style(block);
}

// Blocks of another document and invalid blocks are ignored. An empty style on a block without
// data creates no data, so plain blocks stay without user data.
void InkLayoutManager::setBlockStyle(const QTextBlock &block, const InkBlockStyle &style)
{
    if (!block.isValid() || block.document() != document())
        return;
    InkBlockData *data = InkBlockRuns::data(block);
    if (data ? data->style == style : style.isEmpty())
        return;
    if (!data) {
        data = new InkBlockData;
        // QTextBlock(block) copies the const handle so setUserData can be called. From then on the
        // document owns the data.
        QTextBlock(block).setUserData(data);
    }
    data->style = style;
    m_blocks->formats().share(data->style.formats);
    restyleBlock(block);
}

QList<TextRange> InkLayoutManager::misspellings(const QTextBlock &block) const
{
    const InkBlockData *data = InkBlockRuns::data(block);
    return data ? data->misspelt : QList<TextRange>();
}

// Same rules as setBlockStyle: no data is created just to store an empty list.
void InkLayoutManager::setMisspellings(const QTextBlock &block, const QList<TextRange> &ranges)
{
    if (!block.isValid() || block.document() != document())
        return;
    InkBlockData *data = InkBlockRuns::data(block);
    if (data ? data->misspelt == ranges : ranges.isEmpty())
        return;
    if (!data) {
        data = new InkBlockData;
        QTextBlock(block).setUserData(data);
    }
    // Only the lines of underlines that come or go are painted again.
    QList<TextRange> changed;
    // changed is the symmetric difference of the old and new ranges. A range present in both lists
    // is neither added nor repainted.
    for (const TextRange &range : std::as_const(data->misspelt)) {
        if (!ranges.contains(range))
            changed.append(range);
    }
    for (const TextRange &range : ranges) {
        if (!data->misspelt.contains(range))
            changed.append(range);
    }
    data->misspelt = ranges;
    // Without laid-out lines nothing is on screen to repaint, but the new ranges are already
    // stored.
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return;
    const QRectF rect = m_blocks->rectOf(block);
    const qreal width = std::max(document()->pageSize().width(), m_visibleRect.right());
    QRectF dirty;
    for (const TextRange &range : std::as_const(changed)) {
        // A range's first and last characters are both looked up, so a range wrapping over two
        // lines dirties both. For range 10..15 that means positions 10 and 14; a zero-length range
        // uses its start twice.
        for (const qsizetype position : {range.location, std::max(range.location, range.end() - 1)}) {
            const QTextLine line = layout->lineForTextPosition(InkBlockRuns::toLayout(layout, int(position)));
            // The rect spans the full paint width and the line's height plus the line spacing,
            // below the block's top.
            if (line.isValid())
                dirty |= QRectF(0, rect.top() + line.y(), width, line.height() + m_blocks->lineSpacing());
        }
    }
    if (!dirty.isEmpty())
        Q_EMIT update(dirty);
}

// For an edit within one block, underlines clear of the edit are kept and shifted by added minus
// removed. For an edit over several blocks, every touched block loses its underlines.
void InkLayoutManager::followMisspellings(
    const QTextBlock &first, int blocks, int from, int removed, int added)
{
    if (blocks == 1) {
        InkBlockData *data = InkBlockRuns::data(first);
        if (!data || data->misspelt.isEmpty())
            return;
        // A word the edit touches is being typed: its underline waits for the next check. Space
        // or punctuation typed against a word leaves it as it was.
        const int at = from - first.position();
        const auto joins = [](QChar c) {
            return c.isLetterOrNumber() || c.isMark() || c == u'\'' || c == QChar(0x2019) || c == u'_';
        };
        QTextDocument *doc = document();
        // apart holds only for a pure insertion whose first and last inserted characters do not
        // join a word.
        const bool apart = removed == 0 && added > 0 && !joins(doc->characterAt(from))
            && !joins(doc->characterAt(from + added - 1));
        QList<TextRange> kept;
        for (TextRange range : std::as_const(data->misspelt)) {
            // For example, with a misspelt word at 2..5 and a character typed at 5: typing "x"
            // gives apart false, so the range is dropped. Typing a space gives apart true, so it
            // is kept unchanged.
            if (range.end() < at || (apart && range.end() == at)) {
                kept.append(range);
            } else if (range.location > at + removed || (apart && range.location == at)) {
                range.location += added - removed;
                kept.append(range);
            }
        }
        data->misspelt = kept;
        return;
    }
    // Ranges cannot be followed across split or joined blocks, so each touched block waits for the
    // next spelling check.
    QTextBlock block = first;
    for (int i = 0; i < blocks && block.isValid(); ++i, block = block.next()) {
        if (InkBlockData *data = InkBlockRuns::data(block))
            data->misspelt.clear();
    }
}

void InkLayoutManager::restyleBlock(const QTextBlock &block)
{
    // Formats may reach a block's layout only from documentChanged(): anywhere else Qt folds the
    // call into the range of the next edit. Marking the block dirty brings us there without
    // touching undo or the modified state.
    m_restyling = true;
    // m_restyling tells documentChanged this is no text edit, so it neither shifts formats nor
    // follows misspellings. Length minus one leaves out the block separator, so an empty block
    // marks zero characters.
    document()->markContentsDirty(block.position(), std::max(block.length() - 1, 0));
    m_restyling = false;
}

void InkLayoutManager::relayoutAll()
{
    m_restyling = true;
    // Under m_restyling, a report from 0 adding the whole length takes documentChanged's
    // whole-document branch, which reapplies formats and marks every height inexact.
    document()->markContentsDirty(0, document()->characterCount());
    m_restyling = false;
}

// ----------------------------------------------------------------------------------------------
// Document changes

void InkLayoutManager::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // The rollback restores the flag on every early return and on the recursive restart. While it
    // is set, the pay-formats callback applies formats directly.
    const QScopedValueRollback<bool> inPass(m_inDocumentChanged, true);
    QTextDocument *doc = document();
    InkBlockHeights &heights = m_blocks->heights();
    const int length = doc->characterCount();
    const int blockCount = doc->blockCount();
    // Real edits announce themselves through contentsChange() first. setPageSize(),
    // setDefaultFont() and installing the layout report the whole document as inserted without
    // it; they need new layout only when something the layout depends on changed.
    const bool announced = m_announcedChange == std::array<int, 3> {from, charsRemoved, charsAdded};
    // Reset so each announcement matches at most one report.
    m_announcedChange = {-1, -1, -1};
    // During a restyle, any report from 0 adding the whole length counts as whole-document.
    // Otherwise only an unannounced report that removes nothing counts.
    const bool wholeDocument = m_restyling
        ? from == 0 && charsAdded == length
        : !announced && from == 0 && charsRemoved == 0 && charsAdded == length;
    // Layouts depend on the container width, the default font, and the default option's tab stop
    // distance and flags. Any change in these invalidates every block.
    const bool basisChanged = m_blocks->containerWidth() != m_layoutWidth
        || doc->defaultFont() != m_layoutFont
        || !(doc->defaultTextOption().tabStopDistance() == m_layoutOption.tabStopDistance()
            && doc->defaultTextOption().flags() == m_layoutOption.flags());
    if (wholeDocument || basisChanged || heights.count() == 0) {
        // With the basis unchanged, no restyle, and one height per block already, a whole-document
        // report needs no new layout.
        if (!basisChanged && !m_restyling && heights.count() == blockCount)
            return;
        m_layoutWidth = m_blocks->containerWidth();
        m_layoutFont = doc->defaultFont();
        m_layoutOption = doc->defaultTextOption();
        // When the block count differs, heights start over from estimates. Otherwise the known
        // heights stay but are marked inexact, for the background to settle.
        const bool fresh = heights.count() != blockCount;
        if (fresh)
            heights.reset(blockCount, 0);
        else
            heights.markAllInexact();
        // Plain blocks that were never styled have nothing to hand their layouts, which are made
        // only when needed: a long document's are much of what it costs to open.
        const bool glyphKeys = m_blocks->documentHasGlyphKeys();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            if (InkBlockRuns::data(block) || (glyphKeys && InkBlockLayout::hasGlyphKeys(block)))
                m_blocks->applyFormats(block);
            if (fresh)
                heights.setHeight(block.blockNumber(), m_blocks->estimatedHeight(block), false);
        }
        // The background starts again from the first block and settles every inexact height.
        m_backgroundNext = 0;
        m_backgroundLayout.start();
        checkSize();
        emitUpdateFrom(0);
        return;
    }

    // Positions are clamped into the document so findBlock always gets one. from + charsAdded is
    // the end of the inserted text.
    const QTextBlock firstBlock = doc->findBlock(std::clamp(from, 0, length - 1));
    const QTextBlock lastBlock = doc->findBlock(std::clamp(from + charsAdded, 0, length - 1));
    const int first = firstBlock.blockNumber();
    const int changed = lastBlock.blockNumber() - first + 1;
    // replaced counts the old blocks the change covers: the changed blocks less the blocks the
    // edit added. For example, pressing Return in block 4 of 10 gives first 4, changed 2,
    // blockCount 11, heights 10, so replaced is 1.
    const int replaced = changed - (blockCount - heights.count());
    if (first < 0 || changed < 1 || replaced < 1 || first + replaced > heights.count()) {
        // The change does not add up with what we know: start over.
        heights.reset(0, 0);
        // With no heights left, the recursive call takes the whole-document branch and rebuilds
        // every height.
        documentChanged(0, 0, length);
        return;
    }

    // Measured before the splice, so the old extent of the replaced blocks can be compared with
    // the new one.
    const double topBefore = heights.top(first);
    const double heightBefore = heights.top(first + replaced) - topBefore;
    // The replaced old entries give way to changed new ones, which the loop below fills.
    heights.splice(first, replaced, changed, 0);

    // Text typed into a styled paragraph keeps its styling in place until the styler runs again.
    if (changed == 1 && replaced == 1 && charsRemoved != charsAdded && !m_restyling) {
        // The shift is skipped when the lengths are equal, since nothing moves, and during
        // restyles, which change no text.
        if (InkBlockData *data = InkBlockRuns::data(firstBlock))
            InkBlockRuns::shiftFormats(
                data->style.formats, from - firstBlock.position(), charsRemoved, charsAdded);
    }

    // Restyles leave the text as it was, so underlines are followed only for real edits.
    if (!m_restyling)
        followMisspellings(firstBlock, changed, from, charsRemoved, charsAdded);

    // Within one block the lines the change leaves alone keep their pictures and are not
    // repainted.
    const bool oneBlock = changed == 1 && replaced == 1;
    // Within one block the edit tells applyFormats which lines the change left alone; a restyle
    // passes an empty edit. Over several blocks no edit is passed.
    std::optional<std::array<int, 3>> edit;
    if (oneBlock)
        edit = m_restyling ? std::array<int, 3> {0, 0, 0}
                           : std::array<int, 3> {from - firstBlock.position(), charsRemoved, charsAdded};
    int laidOut = 0;
    // Looked up at most once per change, and only if a plain block beyond the immediate limit is
    // reached.
    std::optional<bool> glyphKeys;
    for (QTextBlock block = firstBlock; block.isValid(); block = block.next()) {
        const int number = block.blockNumber();
        if (number >= first + changed)
            break;
        if (laidOut >= immediateBlocks && !InkBlockRuns::data(block)) {
            // Plain blocks of a long insertion (a document loaded) wait for the background, and
            // have no formats to take.
            if (!glyphKeys)
                glyphKeys = m_blocks->documentHasGlyphKeys();
            if (!*glyphKeys || !InkBlockLayout::hasGlyphKeys(block)) {
                heights.setHeight(number, m_blocks->estimatedHeight(block), false);
                continue;
            }
        }
        // A far restyle is one not foreseen, of a single block, with that block more than two view
        // heights from the view.
        const bool farRestyle = m_restyling && oneBlock && !m_foreseeing && farFromView(number);
        // A far restyle skips applying formats only when the block owes formats and this is not a
        // payment. Every other case applies them now.
        if (!farRestyle || m_payingFormats || !m_blocks->oweFormats(block))
            m_blocks->applyFormats(block, edit);
        if (farRestyle) {
            // A restyle far from view (the styler's first pass over a long document) waits for
            // the background layout, keeping the height it had meanwhile.
            heights.setHeight(number, heightBefore, false);
        } else if (laidOut < immediateBlocks) {
            m_blocks->layoutBlock(block);
            ++laidOut;
        } else {
            // Past the immediate limit a block gets an inexact estimate, which the background
            // settles later.
            heights.setHeight(number, m_blocks->estimatedHeight(block), false);
        }
    }
    // Any block not laid out now has an inexact height. The background resumes no later than this
    // change's first block.
    if (laidOut < changed) {
        m_backgroundNext = std::min(m_backgroundNext, first);
        m_backgroundLayout.start();
    }
    // A foreseen style is laid out and taken back before anything may see it.
    if (m_foreseeing)
        return;

    // The new extent of the changed blocks, measured from the same top as heightBefore.
    const double heightAfter = heights.top(first + changed) - topBefore;
    checkSize();
    qreal changedTop = 0;
    qreal changedBottom = heightAfter;
    const InkBlockData *data = InkBlockRuns::data(firstBlock);
    // A single laid-out block with data knows which of its rows changed. An empty row range with
    // an unchanged height means nothing needs repainting.
    if (oneBlock && laidOut == 1 && data) {
        if (data->changedTop >= data->changedBottom && heightAfter == heightBefore)
            return;
        changedTop = data->changedTop;
        changedBottom = data->changedBottom;
    }
    // Moving content helps only when something listens to contentMoved. Otherwise the fallbacks
    // below repaint.
    const bool moves = oneBlock && laidOut == 1 && data && changed == replaced
        && isSignalConnected(QMetaMethod::fromSignal(&InkLayoutManager::contentMoved));
    if (heightAfter != heightBefore && moves) {
        // What lies below the block only moves, and is moved rather than drawn again. Ink
        // reaching across the block's old or new bottom is drawn again with the changed lines.
        const qreal reach
            = InkLineShape::inkMargins(4 * std::max(m_blocks->defaultBandHeight(), 1.0)).height();
        const qreal blockTop = m_blocks->topInset() + topBefore;
        const qreal oldBottom = blockTop + heightBefore;
        const qreal newBottom = blockTop + heightAfter;
        // Everything from the old bottom plus reach moves by the height difference. For example, a
        // block 20 px taller moves that content down by 20.
        Q_EMIT contentMoved(oldBottom + reach, heightAfter - heightBefore);
        const qreal top = std::min(blockTop + changedTop, std::min(oldBottom, newBottom) - reach);
        Q_EMIT update(QRectF(0, top, std::max(document()->pageSize().width(), m_visibleRect.right()),
            std::max(oldBottom, newBottom) + reach - top));
    } else if (heightAfter != heightBefore || changed != replaced) {
        // A height change nobody moves, or a different block count, shifts everything below, so
        // everything from the first changed row down is repainted.
        emitUpdateFrom(m_blocks->topInset() + topBefore + changedTop);
    } else {
        // Same height and block count: only the changed rows, across the page width, are drawn
        // again.
        Q_EMIT update(QRectF(0, m_blocks->topInset() + topBefore + changedTop, document()->pageSize().width(),
            changedBottom - changedTop));
    }
}

// ----------------------------------------------------------------------------------------------
// Layout

void InkLayoutManager::ensureLaidOut()
{
    // Settles every inexact height at once. Afterwards the background has nothing left, so it is
    // stopped.
    InkBlockHeights &heights = m_blocks->heights();
    for (int number = heights.nextInexact(0); number >= 0; number = heights.nextInexact(number + 1))
        layoutToSettle(document()->findBlockByNumber(number));
    m_backgroundLayout.stop();
    checkSize();
}

void InkLayoutManager::layoutInBackground()
{
    InkBlockHeights &heights = m_blocks->heights();
    // Without a page width there is nothing to wrap against, so the background stops until a width
    // is set.
    if (document()->pageSize().width() <= 0) {
        m_backgroundLayout.stop();
        return;
    }
    // Keep what is on screen where it is while blocks above it settle.
    const QTextBlock anchor = m_blocks->blockAtY(m_visibleRect.top());
    const double anchorTop = heights.top(anchor.blockNumber());
    QElapsedTimer slice;
    slice.start();
    // Resumes where the previous slice left off and stops after 8 ms, even in the middle of a long
    // document.
    int number = heights.nextInexact(m_backgroundNext);
    while (number >= 0 && slice.elapsed() < backgroundSliceMs) {
        layoutToSettle(document()->findBlockByNumber(number));
        number = heights.nextInexact(number + 1);
    }
    // Reaching the end from a later start wraps once to the top, so blocks above the start are not
    // missed.
    if (number < 0 && m_backgroundNext > 0)
        number = heights.nextInexact(0);
    m_backgroundNext = std::max(number, 0);
    if (number < 0)
        m_backgroundLayout.stop();
    checkSize();
    // If blocks above the anchor settled to new heights, the view is told to scroll by the
    // difference. For example, blocks above growing by 30 px gives a shift of 30.
    const double shift = heights.top(anchor.blockNumber()) - anchorTop;
    if (shift != 0 && anchor.isValid())
        Q_EMIT contentShifted(shift);
}

bool InkLayoutManager::farFromView(int blockNumber) const
{
    const InkBlockHeights &heights = m_blocks->heights();
    // Before the view says what it shows, it shows the top.
    const QRectF visible = m_visibleRect.height() > 0 ? m_visibleRect : QRectF(0, 0, 1, 1000);
    // Two view heights beyond each edge: with a view of 0..800, blocks meeting -1600..2400 count
    // as near.
    const qreal reach = keptViews * visible.height();
    const qreal top = m_blocks->topInset() + heights.top(blockNumber);
    return top > visible.bottom() + reach || top + heights.height(blockNumber) < visible.top() - reach;
}

std::pair<int, int> InkLayoutManager::blocksNearView() const
{
    const InkBlockHeights &heights = m_blocks->heights();
    // An empty table gives first 0 and last -1, an empty range.
    if (heights.count() == 0)
        return {0, -1};
    const QRectF visible = m_visibleRect.height() > 0 ? m_visibleRect : QRectF(0, 0, 1, 1000);
    const qreal reach = keptViews * visible.height();
    const int first = heights.blockAt(visible.top() - reach - m_blocks->topInset());
    const int last = heights.blockAt(visible.bottom() + reach - m_blocks->topInset());
    // A last edge below every block gives the last block, and a negative first is raised to 0.
    return {std::max(first, 0), last < 0 ? heights.count() - 1 : last};
}

void InkLayoutManager::layoutToSettle(const QTextBlock &block)
{
    // Far blocks only settle their height and keep no lines, which saves their shaped text. Near
    // blocks are laid out in full.
    if (farFromView(block.blockNumber()))
        m_blocks->settleApart(block);
    else
        m_blocks->layoutBlock(block);
}

void InkLayoutManager::scheduleSizeCheck() const
{
    // The flag coalesces many height changes into one queued checkSize, which runs once control
    // returns to the event loop.
    if (m_sizeCheckQueued)
        return;
    m_sizeCheckQueued = true;
    auto *self = const_cast<InkLayoutManager *>(this);
    QMetaObject::invokeMethod(
        self, [self] { self->checkSize(); }, Qt::QueuedConnection);
}

void InkLayoutManager::checkSize()
{
    // Clearing the flag first lets a height change after this check queue another one.
    m_sizeCheckQueued = false;
    const QSizeF size = documentSize();
    // documentSizeChanged is emitted only when the size really differs from the last one reported.
    if (size == m_lastSize)
        return;
    m_lastSize = size;
    Q_EMIT documentSizeChanged(size);
}

void InkLayoutManager::emitUpdateFrom(qreal y)
{
    // Reaching down to the larger of the document and the view means a shrinking document still
    // gets its vacated area repainted.
    const qreal bottom = std::max(documentSize().height(), m_visibleRect.bottom());
    Q_EMIT update(
        QRectF(0, y, std::max(document()->pageSize().width(), m_visibleRect.right()), bottom - y + 1));
}

// ----------------------------------------------------------------------------------------------
// Geometry

QRectF InkLayoutManager::blockBoundingRect(const QTextBlock &block) const
{
    return m_blocks->rectOf(block);
}

QRectF InkLayoutManager::frameBoundingRect(QTextFrame *) const
{
    return QRectF(QPointF(0, 0), documentSize());
}

QSizeF InkLayoutManager::documentSize() const
{
    // Without a page width, the width is the unset container width plus an inset on each side.
    const qreal width = document()->pageSize().width() > 0
        ? document()->pageSize().width()
        : InkBlockLayout::unsetContainerWidth + 2 * m_blocks->horizontalInset();
    // The top inset is counted twice, once as a top and once as a bottom margin.
    qreal height = 2 * m_blocks->topInset() + m_blocks->heights().total();
    if (m_writingLimit && m_visibleRect.height() > 0) {
        // Scrolling ends where the end of the text reaches the writing line; while an input
        // method composes, its text may run past that.
        height = m_visibleRect.height() + std::max(textBottom() - *m_writingLimit, 0.0);
        if (m_composing)
            height += m_visibleRect.height();
    }
    return QSizeF(width, height);
}

int InkLayoutManager::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    // The point is first passed through unprojectedPoint with the current roll geometry, so on
    // rolled paper hits land on the flat text.
    return m_hits->hitTest(unprojectedPoint(point), accuracy);
}

qreal InkLayoutManager::caretWidth() const
{
    // At least 1, so an unset or zero cursorWidth still gives a drawn caret.
    return std::max(property("cursorWidth").toReal(), 1.0);
}

QRectF InkLayoutManager::caretRect(int position) const
{
    return m_hits->caretRect(position, caretWidth());
}

QRectF InkLayoutManager::compositionCaretRect(const QTextBlock &block, int offset) const
{
    return m_hits->compositionCaretRect(block, offset, caretWidth());
}

QRectF InkLayoutManager::lineRect(int position) const
{
    return m_hits->lineRect(position);
}

qreal InkLayoutManager::textBottom() const
{
    // characterCount() - 1 is the position before the final separator, so its caret marks the
    // bottom of the last line.
    return caretRect(document()->characterCount() - 1).bottom();
}

QTextCharFormat InkLayoutManager::formatAt(int position) const
{
    return m_hits->formatAt(position);
}

std::optional<PaperHit> InkLayoutManager::paperElement(const QPointF &point) const
{
    return m_hits->paperElement(point, m_visibleRect, rollGeometry());
}

std::optional<PaperHit> InkLayoutManager::paperElementAt(int position) const
{
    return m_hits->paperElementAt(position, rollGeometry());
}

// ----------------------------------------------------------------------------------------------
// Drawing

void InkLayoutManager::draw(QPainter *painter, const PaintContext &context)
{
    InkLayoutPainter::Frame frame;
    frame.roll = rollGeometry();
    // A context without a clip falls back to the visible rect. If that is not valid either, the
    // whole document is used.
    frame.clip = context.clip.isValid() ? context.clip : m_visibleRect;
    if (const std::optional<RollGeometry> &roll = frame.roll) {
        // On the rolled paper the visible band decides what is drawn: the clip and the lines that
        // curl away above it.
        frame.clip = QRectF(roll->clip.left(), roll->clip.top() - roll->projection.bendHeight(),
            roll->clip.width(), roll->projection.bendHeight() + roll->clip.height());
    }
    if (!frame.clip.isValid())
        frame.clip = QRectF(QPointF(0, 0), documentSize());
    frame.visible = m_visibleRect;
    // The painter gets a pointer into m_paintRegion when one is set, and null otherwise.
    frame.region = m_paintRegion ? &*m_paintRegion : nullptr;
    frame.ink.worn = m_wornInk;
    frame.ink.buildup = m_inkBuildup;
    frame.ink.defaultColor = context.palette.color(QPalette::Text);
    frame.ink.defaultFont = document()->defaultFont();
    // One pixel less than the container width, and never below 1.
    frame.ink.availableWidth = std::max(m_blocks->containerWidth() - 1, 1.0);
    frame.caretColor = m_caretColor;
    frame.caretWidth = caretWidth();
    m_painter->draw(painter, context, frame);
}

bool InkLayoutManager::foresee(const QTextBlock &block, const InkBlockStyle &style)
{
    InkBlockData *data = InkBlockRuns::data(block);
    const QTextLayout *layout = block.layout();
    const int number = block.blockNumber();
    // Returns false, leaving everything untouched, when foreseeing would be costly or unsound:
    // while drawing, while foreseeing, on rolled paper, or with elements, an unchanged style, long
    // text, preedit, an inexact height, or a line count that differs from the kept lines.
    if (!m_pictures->canMake() || m_painter->drawing() || m_foreseeing || rollGeometry() || !data
        || data->hasElements || data->style == style || block.length() > foreseenLength || !layout
        || !layout->preeditAreaText().isEmpty() || number < 0 || number >= m_blocks->heights().count()
        || !m_blocks->heights().isExact(number) || data->lines.size() != layout->lineCount())
        return false;
    // A style bringing paper elements is not foreseen either.
    if (std::any_of(style.formats.cbegin(), style.formats.cend(), [](const QTextLayout::FormatRange &range) {
            return bool(InkBlockRuns::elementOf(range.format));
        }))
        return false;
    // Only a block meeting the picture band has lines worth picturing in advance.
    const QRectF band = m_pictures->band(m_visibleRect);
    const QRectF before = m_blocks->rectOf(block);
    if (!band.isValid() || before.bottom() < band.top() || before.top() > band.bottom())
        return false;

    // While this is set, documentChanged returns before checking the size or repainting, so
    // neither relayout is seen.
    m_foreseeing = true;
    // The new style goes in while the block's own style is kept, so it can be put back after the
    // pictures are made.
    const InkBlockStyle own = std::exchange(data->style, style);
    restyleBlock(block);
    // Pictures are made for the new style's lines inside the band.
    m_pictures->pictureLines(block, band, false, nullptr);
    // Laid out as it was, its lines find their revisions among the stylings kept.
    data->style = own;
    restyleBlock(block);
    m_foreseeing = false;
    return true;
}

// ----------------------------------------------------------------------------------------------
// The rolled paper

void InkLayoutManager::setPaperRollEnabled(bool enabled)
{
    // The roll changes where everything is drawn, so the whole document is repainted.
    if (m_paperRollEnabled == enabled)
        return;
    m_paperRollEnabled = enabled;
    emitUpdateFrom(0);
}

std::optional<InkLayoutManager::RollGeometry> InkLayoutManager::rollGeometry() const
{
    // The projection is sized by the view, so the roll needs a view with width and height above 0.
    if (!m_paperRollEnabled || m_visibleRect.width() <= 0 || m_visibleRect.height() <= 0)
        return std::nullopt;
    return RollGeometry {PaperRollProjection(m_visibleRect.width(), m_visibleRect.height()), m_visibleRect,
        QPointF(m_blocks->horizontalInset(), m_blocks->topInset())};
}

QRectF InkLayoutManager::projectedRect(const QRectF &rect, std::optional<QRectF> containerLine) const
{
    return m_hits->projectedRect(rollGeometry(), rect, containerLine);
}

QPointF InkLayoutManager::unprojectedPoint(const QPointF &point) const
{
    return m_hits->unprojectedPoint(rollGeometry(), point);
}
