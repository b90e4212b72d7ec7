#include "InkLayoutManager.h"

#include "InkAttribute.h"
#include "private/InkBlockHeights.h"
#include "private/InkBlockRuns.h"
#include "private/InkLayoutFormats.h"
#include "private/InkLineCache.h"
#include "private/InkLinePainter.h"
#include "private/InkSpacingFormats.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QMetaMethod>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// The container width before the view has told the document its page width.
constexpr qreal unsetContainerWidth = 640;
// An edit touching more blocks than this lays out the rest in the background.
constexpr int immediateBlocks = 256;
constexpr int backgroundSliceMs = 8;
// How many blocks keep their resolved runs.
constexpr qsizetype keptRunBlocks = 32;
// Stylings of a block kept for its lines to be drawn from their pictures again: the one before
// syntax was revealed, the one before that, and those foreseen for the next caret moves.
constexpr qsizetype keptStylings = 6;
// How many blocks keep earlier stylings.
constexpr qsizetype keptStylingBlocks = 64;
// Longer blocks are not laid out twice between keys to foresee a style.
constexpr int foreseenLength = 2000;
// Line pictures are made between paints once the paper has been still this long, this long at a time.
constexpr int pictureDelayMs = 20;
constexpr int pictureSliceMs = 2;
constexpr int pictureLinesAhead = 3;

// Room around a line of this height for ink that reaches past it: italic overhangs, smudges,
// accents.
QSizeF inkMargins(qreal lineHeight)
{
    return QSizeF(std::ceil(lineHeight * 0.5) + 2, std::ceil(lineHeight * 0.25) + 2);
}

// Whether a line holds no right-to-left text, so that a stretch of it is a stretch of characters.
bool leftToRightOnly(const QTextBlock &block, QStringView text)
{
    return block.textDirection() == Qt::LeftToRight && std::none_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Direction direction = c.direction();
        return direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirRLE
            || direction == QChar::DirRLO || direction == QChar::DirRLI;
    });
}

// The paper element a format carries; none when it carries none.
InkPaperElementPointer elementOf(const QTextCharFormat &format)
{
    return format.hasProperty(InkAttribute::paperElement)
        ? format.property(InkAttribute::paperElement).value<InkPaperElementPointer>()
        : InkPaperElementPointer();
}

// Whether two lists of format ranges (later ones winning) style [from, to) alike: the ranges
// reaching into it are the same, in the same order, as far as they reach into it.
bool sameFormatsOver(
    const QList<QTextLayout::FormatRange> &a, const QList<QTextLayout::FormatRange> &b, int from, int to)
{
    const auto next = [&](const QList<QTextLayout::FormatRange> &list, qsizetype &at) {
        for (; at < list.size(); ++at) {
            const QTextLayout::FormatRange &range = list[at];
            if (range.length > 0 && range.start < to && range.start + range.length > from)
                return &list[at++];
        }
        return static_cast<const QTextLayout::FormatRange *>(nullptr);
    };
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        const QTextLayout::FormatRange *x = next(a, i);
        const QTextLayout::FormatRange *y = next(b, j);
        if (!x || !y)
            return !x && !y;
        if (std::max(x->start, from) != std::max(y->start, from)
            || std::min(x->start + x->length, to) != std::min(y->start + y->length, to)
            || !(x->format == y->format))
            return false;
    }
}

// Puts a block last among the blocks that keep something, and gives the first one when there
// are more than `count`: it lets go of what it keeps. A block restyled again and again is listed
// once, so it never pushes out what it just kept.
std::optional<QTextBlock> keepAmong(QQueue<QTextBlock> &blocks, const QTextBlock &block, qsizetype count)
{
    blocks.removeOne(block);
    blocks.enqueue(block);
    if (blocks.size() <= count)
        return std::nullopt;
    return blocks.dequeue();
}

// The revision of the line that came out as `mark` in an earlier styling of the block's text;
// none when no line did.
quint64 earlierRevision(const InkBlockData &data, const InkBlockData::Line &mark)
{
    // One character of context either side, as for the lines a change leaves alone.
    const int from = mark.start - 1;
    const int to = mark.start + mark.length + 1;
    for (const InkBlockData::Styling &styling : data.earlier) {
        const auto old = std::find_if(styling.lines.cbegin(), styling.lines.cend(),
            [&](const InkBlockData::Line &line) { return line.start == mark.start; });
        if (old != styling.lines.cend() && old->drawnAs(mark)
            && sameFormatsOver(styling.formats, data.ownFormats, from, to))
            return old->revision;
    }
    return 0;
}

} // namespace

struct InkLayoutManager::ElementSlot {
    int position;
    InkPaperElementPointer element;
    QSizeF size;
};

InkLayoutManager::InkLayoutManager(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
    , m_heights(std::make_unique<InkBlockHeights>())
    , m_lineCache(std::make_unique<InkLineCache>())
    , m_layoutFormats(std::make_unique<InkLayoutFormats>())
{
    m_backgroundLayout.setInterval(0);
    m_pictureTimer.setSingleShot(true);
    m_pictureTimer.setInterval(pictureDelayMs);
    connect(&m_pictureTimer, &QTimer::timeout, this, &InkLayoutManager::prepareLinePictures);
    connect(document, &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        m_announcedChange = {from, removed, added};
    });
    connect(&m_backgroundLayout, &QTimer::timeout, this, &InkLayoutManager::layoutInBackground);
}

InkLayoutManager::~InkLayoutManager() = default;

void InkLayoutManager::setWornInk(bool worn)
{
    if (m_wornInk == worn)
        return;
    m_wornInk = worn;
    emitUpdateFrom(0);
}

void InkLayoutManager::setInkBuildup(double buildup)
{
    if (m_inkBuildup == buildup)
        return;
    m_inkBuildup = buildup;
    emitUpdateFrom(0);
}

void InkLayoutManager::setLinePicturesEnabled(bool enabled)
{
    if (m_linePicturesEnabled == enabled)
        return;
    m_linePicturesEnabled = enabled;
    m_lineCache->clear();
}

qsizetype InkLayoutManager::linePictureCount() const
{
    return m_lineCache->count();
}

void InkLayoutManager::setComposing(bool composing)
{
    if (m_composing == composing)
        return;
    m_composing = composing;
    checkSize();
}

void InkLayoutManager::setTextInsets(qreal horizontal, qreal top)
{
    if (m_horizontalInset == horizontal && m_topInset == top)
        return;
    const bool widthChanged = m_horizontalInset != horizontal;
    m_horizontalInset = horizontal;
    m_topInset = top;
    if (widthChanged)
        relayoutAll();
    checkSize();
    emitUpdateFrom(0);
}

qreal InkLayoutManager::containerWidth() const
{
    const qreal page = document()->pageSize().width();
    return page > 0 ? std::max(page - 2 * m_horizontalInset, 1.0) : unsetContainerWidth;
}

void InkLayoutManager::setLineSpacing(qreal spacing)
{
    if (m_lineSpacing == spacing)
        return;
    m_lineSpacing = spacing;
    relayoutAll();
}

qreal InkLayoutManager::defaultLineHeight() const
{
    const QFont font = document()->defaultFont();
    if (m_lineHeightFont != font || m_lineHeight < 0) {
        QTextLayout probe(QStringLiteral("x"), font, paintDevice());
        probe.beginLayout();
        QTextLine line = probe.createLine();
        line.setLeadingIncluded(true);
        line.setLineWidth(1000);
        probe.endLayout();
        m_lineHeightFont = font;
        m_lineHeight = line.height();
    }
    return m_lineHeight;
}

qreal InkLayoutManager::defaultBandHeight() const
{
    return std::round(defaultLineHeight() + m_lineSpacing);
}

void InkLayoutManager::setCaretColor(const QColor &color)
{
    m_caretColor = color;
}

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

void InkLayoutManager::setBlockStyle(const QTextBlock &block, const InkBlockStyle &style)
{
    if (!block.isValid() || block.document() != document())
        return;
    InkBlockData *data = InkBlockRuns::data(block);
    if (data ? data->style == style : style.isEmpty())
        return;
    if (!data) {
        data = new InkBlockData;
        QTextBlock(block).setUserData(data);
    }
    data->style = style;
    restyleBlock(block);
}

void InkLayoutManager::restyleBlock(const QTextBlock &block)
{
    // Formats may reach a block's layout only from documentChanged(): anywhere else Qt folds the
    // call into the range of the next edit. Marking the block dirty brings us there without
    // touching undo or the modified state.
    m_restyling = true;
    document()->markContentsDirty(block.position(), std::max(block.length() - 1, 0));
    m_restyling = false;
}

void InkLayoutManager::relayoutAll()
{
    m_restyling = true;
    document()->markContentsDirty(0, document()->characterCount());
    m_restyling = false;
}

// ----------------------------------------------------------------------------------------------
// Document changes

void InkLayoutManager::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const int length = doc->characterCount();
    const int blockCount = doc->blockCount();
    // Real edits announce themselves through contentsChange() first. setPageSize(),
    // setDefaultFont() and installing the layout report the whole document as inserted without
    // it; they need new layout only when something the layout depends on changed.
    const bool announced = m_announcedChange == std::array<int, 3> {from, charsRemoved, charsAdded};
    m_announcedChange = {-1, -1, -1};
    const bool wholeDocument = m_restyling
        ? from == 0 && charsAdded == length
        : !announced && from == 0 && charsRemoved == 0 && charsAdded == length;
    const bool basisChanged = containerWidth() != m_layoutWidth || doc->defaultFont() != m_layoutFont
        || !(doc->defaultTextOption().tabStopDistance() == m_layoutOption.tabStopDistance()
            && doc->defaultTextOption().flags() == m_layoutOption.flags());
    if (wholeDocument || basisChanged || m_heights->count() == 0) {
        if (!basisChanged && !m_restyling && m_heights->count() == blockCount)
            return;
        m_layoutWidth = containerWidth();
        m_layoutFont = doc->defaultFont();
        m_layoutOption = doc->defaultTextOption();
        const bool fresh = m_heights->count() != blockCount;
        if (fresh)
            m_heights->reset(blockCount, 0);
        else
            m_heights->markAllInexact();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            applyFormats(block);
            if (fresh)
                m_heights->setHeight(block.blockNumber(), estimatedHeight(block), false);
        }
        m_backgroundNext = 0;
        m_backgroundLayout.start();
        checkSize();
        emitUpdateFrom(0);
        return;
    }

    const QTextBlock firstBlock = doc->findBlock(std::clamp(from, 0, length - 1));
    const QTextBlock lastBlock = doc->findBlock(std::clamp(from + charsAdded, 0, length - 1));
    const int first = firstBlock.blockNumber();
    const int changed = lastBlock.blockNumber() - first + 1;
    const int replaced = changed - (blockCount - m_heights->count());
    if (first < 0 || changed < 1 || replaced < 1 || first + replaced > m_heights->count()) {
        // The change does not add up with what we know: start over.
        m_heights->reset(0, 0);
        documentChanged(0, 0, length);
        return;
    }

    const double topBefore = m_heights->top(first);
    const double heightBefore = m_heights->top(first + replaced) - topBefore;
    m_heights->splice(first, replaced, changed, 0);

    // Text typed into a styled paragraph keeps its styling in place until the styler runs again.
    if (changed == 1 && replaced == 1 && charsRemoved != charsAdded && !m_restyling) {
        if (InkBlockData *data = InkBlockRuns::data(firstBlock))
            InkBlockRuns::shiftFormats(
                data->style.formats, from - firstBlock.position(), charsRemoved, charsAdded);
    }

    // Within one block the lines the change leaves alone keep their pictures and are not
    // repainted.
    const bool oneBlock = changed == 1 && replaced == 1;
    std::optional<std::array<int, 3>> edit;
    if (oneBlock)
        edit = m_restyling ? std::array<int, 3> {0, 0, 0}
                           : std::array<int, 3> {from - firstBlock.position(), charsRemoved, charsAdded};
    int laidOut = 0;
    for (QTextBlock block = firstBlock; block.isValid(); block = block.next()) {
        const int number = block.blockNumber();
        if (number >= first + changed)
            break;
        applyFormats(block, edit);
        if (laidOut < immediateBlocks) {
            layoutBlock(block);
            ++laidOut;
        } else {
            m_heights->setHeight(number, estimatedHeight(block), false);
        }
    }
    if (laidOut < changed) {
        m_backgroundNext = std::min(m_backgroundNext, first);
        m_backgroundLayout.start();
    }
    // A foreseen style is laid out and taken back before anything may see it.
    if (m_foreseeing)
        return;

    const double heightAfter = m_heights->top(first + changed) - topBefore;
    checkSize();
    qreal changedTop = 0;
    qreal changedBottom = heightAfter;
    const InkBlockData *data = InkBlockRuns::data(firstBlock);
    if (oneBlock && laidOut == 1 && data) {
        if (data->changedTop >= data->changedBottom && heightAfter == heightBefore)
            return;
        changedTop = data->changedTop;
        changedBottom = data->changedBottom;
    }
    const bool moves = oneBlock && laidOut == 1 && data && changed == replaced
        && isSignalConnected(QMetaMethod::fromSignal(&InkLayoutManager::contentMoved));
    if (heightAfter != heightBefore && moves) {
        // What lies below the block only moves, and is moved rather than drawn again. Ink
        // reaching across the block's old or new bottom is drawn again with the changed lines.
        const qreal reach = inkMargins(4 * std::max(defaultBandHeight(), 1.0)).height();
        const qreal blockTop = m_topInset + topBefore;
        const qreal oldBottom = blockTop + heightBefore;
        const qreal newBottom = blockTop + heightAfter;
        Q_EMIT contentMoved(oldBottom + reach, heightAfter - heightBefore);
        const qreal top = std::min(blockTop + changedTop, std::min(oldBottom, newBottom) - reach);
        Q_EMIT update(QRectF(0, top, std::max(document()->pageSize().width(), m_visibleRect.right()),
            std::max(oldBottom, newBottom) + reach - top));
    } else if (heightAfter != heightBefore || changed != replaced) {
        emitUpdateFrom(m_topInset + topBefore + changedTop);
    } else {
        Q_EMIT update(QRectF(0, m_topInset + topBefore + changedTop, document()->pageSize().width(),
            changedBottom - changedTop));
    }
}

void InkLayoutManager::applyFormats(const QTextBlock &block, std::optional<std::array<int, 3>> edit)
{
    QTextLayout *layout = block.layout();
    InkBlockData *data = InkBlockRuns::data(block);
    const bool composing = !layout->preeditAreaText().isEmpty();
    const QList<QTextLayout::FormatRange> current = layout->formats();
    // Which of the block's characters may look different at its next layout: told by all the
    // styling, not only the part the layout is given, since a change of colour shows too.
    const auto noteChange = [&](const QList<QTextLayout::FormatRange> &formats) {
        if (!data)
            return;
        if (data->change != InkBlockData::Change::none || !edit || composing) {
            data->change = InkBlockData::Change::unknown;
            return;
        }
        const auto &[position, removed, added] = *edit;
        const auto span = InkBlockRuns::changedSpan(data->ownFormats, formats, {position, removed, added});
        data->change = InkBlockData::Change::span;
        data->changedFrom = span ? span->first : std::numeric_limits<int>::max();
        data->changedTo = span ? span->second : std::numeric_limits<int>::min();
        data->shift = added - removed;
    };

    bool glyphKeys = data && !data->style.formats.isEmpty();
    for (auto it = block.begin(); !glyphKeys && !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        glyphKeys = format.hasProperty(InkAttribute::hiddenGlyph)
            || format.hasProperty(InkAttribute::replacementGlyph)
            || format.hasProperty(InkAttribute::paperElement);
    }
    if (!glyphKeys && !composing) {
        noteChange({});
        if (!current.isEmpty())
            layout->clearFormats();
        if (data) {
            data->earlier.clear();
            data->ownFormats.clear();
            data->layoutFormats.clear();
            data->runs.clear();
        }
        return;
    }

    QList<QTextLayout::FormatRange> own;
    if (data) {
        const int preedit = layout->preeditAreaPosition();
        const int preeditLength = int(layout->preeditAreaText().size());
        for (QTextLayout::FormatRange range : data->style.formats) {
            if (preeditLength > 0 && range.start < preedit && range.start + range.length > preedit) {
                QTextLayout::FormatRange after = range;
                range.length = preedit - range.start;
                after.start = preedit + preeditLength;
                after.length -= range.length;
                own.append(range);
                own.append(after);
                continue;
            }
            range.start = InkBlockRuns::toLayout(layout, range.start);
            own.append(range);
        }
    }
    QList<InkRun> runs = InkBlockRuns::resolve(block);
    const QList<QTextLayout::FormatRange> spacing = InkSpacingFormats::forRuns(
        block, runs, document()->defaultFont(), paintDevice(), std::max(containerWidth() - 1, 1.0));
    own += spacing;

    const QList<QTextLayout::FormatRange> laid
        = m_layoutFormats->forRuns(block, runs, spacing, document()->defaultFont());
    QList<QTextLayout::FormatRange> formats = laid;
    if (composing) {
        // The text control put the input method's formats on the layout; keep them beside ours.
        QList<QTextLayout::FormatRange> previous
            = data ? data->layoutFormats : QList<QTextLayout::FormatRange> {};
        for (const QTextLayout::FormatRange &range : current) {
            const qsizetype mine = previous.indexOf(range);
            if (mine >= 0)
                previous.removeAt(mine);
            else
                formats.append(range);
        }
    }
    if (data) {
        // Only a restyle keeps the text the earlier stylings were laid out over.
        const bool restyle = edit && *edit == std::array<int, 3> {0, 0, 0} && !composing;
        if (!restyle) {
            data->earlier.clear();
        } else if (data->change == InkBlockData::Change::none && !data->hasElements && !data->lines.isEmpty()
            && data->ownFormats != own) {
            keepStyling(block, *data, own);
        }
    }
    noteChange(own);
    if (!data && !own.isEmpty()) {
        data = new InkBlockData;
        QTextBlock(block).setUserData(data);
    }
    if (data) {
        data->ownFormats = own;
        data->layoutFormats = laid;
        // Runs are kept only for the blocks restyled or edited last, which are the ones painted
        // next; keeping every block's would cost as much memory as its layout.
        if (edit) {
            keepRuns(block, *data, std::move(runs));
        } else {
            data->runs.clear();
        }
    }
    if (current != formats)
        layout->setFormats(formats);
}

void InkLayoutManager::keepRuns(const QTextBlock &block, InkBlockData &data, QList<InkRun> runs) const
{
    data.runs = std::move(runs);
    if (const std::optional<QTextBlock> old = keepAmong(m_blocksWithRuns, block, keptRunBlocks)) {
        if (InkBlockData *oldData = InkBlockRuns::data(*old))
            oldData->runs.clear();
    }
}

void InkLayoutManager::keepStyling(
    const QTextBlock &block, InkBlockData &data, const QList<QTextLayout::FormatRange> &next)
{
    // Foreseen styles come and go several times at one caret: each is kept once, the newest.
    data.earlier.removeIf([&](const InkBlockData::Styling &kept) { return kept.formats == data.ownFormats; });
    data.earlier.prepend({data.ownFormats, data.lines});
    if (data.earlier.size() > keptStylings) {
        // The style being set is the one most worth keeping; the oldest other one makes room.
        const auto last = std::find_if(data.earlier.crbegin(), data.earlier.crend(),
            [&](const InkBlockData::Styling &kept) { return kept.formats != next; });
        data.earlier.removeAt(data.earlier.size() - 1 - (last - data.earlier.crbegin()));
    }
    if (const std::optional<QTextBlock> old = keepAmong(m_blocksWithStylings, block, keptStylingBlocks)) {
        if (InkBlockData *oldData = InkBlockRuns::data(*old))
            oldData->earlier.clear();
    }
}

// ----------------------------------------------------------------------------------------------
// Layout

qreal InkLayoutManager::layoutBlock(const QTextBlock &block) const
{
    QTextLayout *layout = block.layout();
    const InkBlockStyle &style = InkBlockRuns::style(block);
    const QTextBlockFormat format = block.blockFormat();
    const qreal width = containerWidth();
    const qreal indentWidth = format.indent() * document()->indentWidth();
    const qreal head = format.leftMargin() + indentWidth + style.headIndent;
    const qreal firstHead
        = format.leftMargin() + indentWidth + format.textIndent() + style.firstLineHeadIndent;
    const qreal right = format.rightMargin();

    QList<ElementSlot> elements;
    const qreal available = std::max(width - 1, 1.0);
    for (const QTextLayout::FormatRange &range : style.formats) {
        if (const InkPaperElementPointer element = elementOf(range.format))
            elements.append({InkBlockRuns::toLayout(layout, range.start), element, element->size(available)});
    }
    const bool wholeLineElement
        = elements.size() == 1 && elements.first().element->kind() != InkPaperElement::Kind::image;

    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(wholeLineElement ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(block.textDirection());
    // A right-to-left paragraph starts at the right edge: the layout takes its alignment as
    // given, so leading and trailing are turned into right and left here.
    option.setAlignment(QStyle::visualAlignment(block.textDirection(),
        format.hasProperty(QTextFormat::BlockAlignment) ? format.alignment() : Qt::AlignLeading));
    layout->setTextOption(option);
    layout->setCacheEnabled(true);

    qreal y = std::round(format.topMargin() + style.spacingBefore);
    bool firstLine = true;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        const qreal indent = firstLine ? firstHead : head;
        firstLine = false;
        line.setLeadingIncluded(true);
        line.setLineWidth(std::max(width - indent - right, 1.0));
        const int start = line.textStart();
        const int end = start + line.textLength();
        qreal tallest = 0;
        const ElementSlot *only = nullptr;
        int count = 0;
        for (const ElementSlot &slot : elements) {
            if (slot.position >= start && slot.position < std::max(end, start + 1)) {
                tallest = std::max(tallest, slot.size.height());
                only = &slot;
                ++count;
            }
        }
        if (count == 1 && only->element->kind() != InkPaperElement::Kind::image) {
            // A table row or separator line is exactly as tall as the element.
            const qreal height = only->size.height();
            line.setPosition(QPointF(indent, y + (height - line.height()) / 2));
            y += height;
        } else {
            // An element taller than the text pushes the baseline down so that it stands on it.
            const qreal drop = std::max(tallest - line.ascent(), 0.0);
            line.setPosition(QPointF(indent, y + drop));
            y += std::round(line.height() + drop + m_lineSpacing);
        }
    }
    layout->endLayout();
    ++m_blockLayouts;
    InkBlockData *data = InkBlockRuns::data(block);
    if (!data) {
        data = new InkBlockData;
        QTextBlock(block).setUserData(data);
    }
    data->hasElements = !elements.isEmpty();
    markLines(*data, *layout);

    const qreal height = std::ceil(y + std::round(format.bottomMargin() + style.spacingAfter));
    const int number = block.blockNumber();
    if (number >= 0 && number < m_heights->count() && m_heights->setHeight(number, height, true))
        scheduleSizeCheck();
    return height;
}

void InkLayoutManager::markLines(InkBlockData &data, const QTextLayout &layout) const
{
    const QList<InkBlockData::Line> before = std::move(data.lines);
    QList<InkBlockData::Line> lines;
    lines.reserve(layout.lineCount());
    // A line is as before when it holds the same text, in the same formats, in the same place:
    // away from the change, found among the old lines where the change moved it.
    const bool known = data.change == InkBlockData::Change::span && !data.hasElements;
    qreal top = std::numeric_limits<qreal>::max();
    qreal bottom = std::numeric_limits<qreal>::lowest();
    QVarLengthArray<bool, 16> kept(before.size(), false);
    qsizetype hint = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        InkBlockData::Line mark {InkLineShape::of(line, layout.textOption().textDirection()), 0};
        const int end = mark.start + mark.length;
        // One character of context either side: shaping and wrapping look that far.
        if (known && (end < data.changedFrom - 1 || mark.start > data.changedTo + 1)) {
            const int oldStart = mark.start < data.changedFrom ? mark.start : mark.start - data.shift;
            while (hint < before.size() && before[hint].start < oldStart)
                ++hint;
            if (hint < before.size()) {
                const InkBlockData::Line &old = before[hint];
                if (old.start == oldStart && old.drawnAs(mark)) {
                    mark.revision = old.revision;
                    kept[hint] = true;
                }
            }
        }
        if (mark.revision == 0) {
            mark.revision = data.hasElements ? 0 : earlierRevision(data, mark);
            if (mark.revision == 0)
                mark.revision = ++m_layoutRevision;
            const qreal reach = inkMargins(mark.height).height();
            top = std::min(top, mark.position.y() - reach);
            bottom = std::max(bottom, mark.position.y() + mark.height + m_lineSpacing + reach);
        }
        lines.append(mark);
    }
    // Lines that are gone leave their place to be painted over.
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!kept[i]) {
            const qreal reach = inkMargins(before[i].height).height();
            top = std::min(top, before[i].position.y() - reach);
            bottom = std::max(bottom, before[i].position.y() + before[i].height + m_lineSpacing + reach);
        }
    }
    data.lines = std::move(lines);
    data.change = InkBlockData::Change::none;
    data.changedTop = top <= bottom ? top : 0;
    data.changedBottom = top <= bottom ? bottom : 0;
}

void InkLayoutManager::ensureExact(const QTextBlock &block) const
{
    const int number = block.blockNumber();
    if (number < 0 || number >= m_heights->count())
        return;
    if (!m_heights->isExact(number) || block.layout()->lineCount() == 0)
        layoutBlock(block);
}

double InkLayoutManager::estimatedHeight(const QTextBlock &block) const
{
    static thread_local QFont cachedFont;
    static thread_local qreal cachedAdvance = 0;
    const QFont font = document()->defaultFont();
    if (cachedAdvance <= 0 || !(font == cachedFont)) {
        cachedFont = font;
        cachedAdvance = std::max(QFontMetricsF(font, paintDevice()).averageCharWidth(), 1.0);
    }
    const double perLine = std::max(std::floor(containerWidth() / cachedAdvance), 1.0);
    const double lines = std::max(std::ceil((block.length() - 1) / perLine), 1.0);
    const InkBlockStyle &style = InkBlockRuns::style(block);
    return lines * std::max(defaultBandHeight(), 1.0) + style.spacingBefore + style.spacingAfter;
}

void InkLayoutManager::ensureLaidOut()
{
    for (int number = m_heights->nextInexact(0); number >= 0; number = m_heights->nextInexact(number + 1))
        layoutBlock(document()->findBlockByNumber(number));
    m_backgroundLayout.stop();
    checkSize();
}

void InkLayoutManager::layoutInBackground()
{
    if (document()->pageSize().width() <= 0) {
        m_backgroundLayout.stop();
        return;
    }
    // Keep what is on screen where it is while blocks above it settle.
    const QTextBlock anchor = blockAtY(m_visibleRect.top());
    const double anchorTop = m_heights->top(anchor.blockNumber());
    QElapsedTimer slice;
    slice.start();
    int number = m_heights->nextInexact(m_backgroundNext);
    while (number >= 0 && slice.elapsed() < backgroundSliceMs) {
        layoutBlock(document()->findBlockByNumber(number));
        number = m_heights->nextInexact(number + 1);
    }
    if (number < 0 && m_backgroundNext > 0)
        number = m_heights->nextInexact(0);
    m_backgroundNext = std::max(number, 0);
    if (number < 0)
        m_backgroundLayout.stop();
    checkSize();
    const double shift = m_heights->top(anchor.blockNumber()) - anchorTop;
    if (shift != 0 && anchor.isValid())
        Q_EMIT contentShifted(shift);
}

void InkLayoutManager::scheduleSizeCheck() const
{
    if (m_sizeCheckQueued)
        return;
    m_sizeCheckQueued = true;
    auto *self = const_cast<InkLayoutManager *>(this);
    QMetaObject::invokeMethod(
        self, [self] { self->checkSize(); }, Qt::QueuedConnection);
}

void InkLayoutManager::checkSize()
{
    m_sizeCheckQueued = false;
    const QSizeF size = documentSize();
    if (size == m_lastSize)
        return;
    m_lastSize = size;
    Q_EMIT documentSizeChanged(size);
}

void InkLayoutManager::emitUpdateFrom(qreal y)
{
    const qreal bottom = std::max(documentSize().height(), m_visibleRect.bottom());
    Q_EMIT update(
        QRectF(0, y, std::max(document()->pageSize().width(), m_visibleRect.right()), bottom - y + 1));
}

// ----------------------------------------------------------------------------------------------
// Geometry

QTextBlock InkLayoutManager::blockAtY(qreal y) const
{
    int number = m_heights->blockAt(y - m_topInset);
    if (number < 0)
        return {};
    // Laying a block out settles its height; the point may then lie in a neighbour.
    for (;;) {
        const QTextBlock block = document()->findBlockByNumber(number);
        ensureExact(block);
        const double top = m_topInset + m_heights->top(number);
        if (y >= top + m_heights->height(number) && number + 1 < m_heights->count())
            ++number;
        else
            return block;
    }
}

QRectF InkLayoutManager::rectOf(const QTextBlock &block) const
{
    ensureExact(block);
    const int number = block.blockNumber();
    if (number < 0 || number >= m_heights->count())
        return {};
    return QRectF(
        m_horizontalInset, m_topInset + m_heights->top(number), containerWidth(), m_heights->height(number));
}

QRectF InkLayoutManager::blockBoundingRect(const QTextBlock &block) const
{
    return rectOf(block);
}

QRectF InkLayoutManager::frameBoundingRect(QTextFrame *) const
{
    return QRectF(QPointF(0, 0), documentSize());
}

QSizeF InkLayoutManager::documentSize() const
{
    const qreal width = document()->pageSize().width() > 0 ? document()->pageSize().width()
                                                           : unsetContainerWidth + 2 * m_horizontalInset;
    qreal height = 2 * m_topInset + m_heights->total();
    if (m_writingLimit && m_visibleRect.height() > 0) {
        // Scrolling ends where the end of the text reaches the writing line; while an input
        // method composes, its text may run past that.
        height = m_visibleRect.height() + std::max(textBottom() - *m_writingLimit, 0.0);
        if (m_composing)
            height += m_visibleRect.height();
    }
    return QSizeF(width, height);
}

QTextLine InkLayoutManager::lineAtY(const QTextLayout *layout, qreal y) const
{
    const int count = layout->lineCount();
    if (count == 0)
        return {};
    // Lines are in order; each owns the band down to its text bottom plus the line spacing.
    int low = 0;
    int high = count - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        const QTextLine line = layout->lineAt(middle);
        if (line.y() + line.height() + m_lineSpacing > y)
            high = middle;
        else
            low = middle + 1;
    }
    return layout->lineAt(low);
}

int InkLayoutManager::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    return flatHitTest(unprojectedPoint(point), accuracy);
}

int InkLayoutManager::flatHitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    const QTextBlock block = blockAtY(point.y());
    if (!block.isValid())
        return accuracy == Qt::FuzzyHit ? 0 : -1;
    const QRectF rect = rectOf(block);
    const QTextLayout *layout = block.layout();
    const QPointF local = point - rect.topLeft();
    const QTextLine line = lineAtY(layout, local.y());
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

QRectF InkLayoutManager::caretRect(int position) const
{
    const QTextBlock block = document()->findBlock(std::clamp(position, 0, document()->characterCount() - 1));
    const QRectF rect = rectOf(block);
    const QTextLayout *layout = block.layout();
    const int at = InkBlockRuns::toLayout(layout, position - block.position());
    const QTextLine line = layout->lineForTextPosition(at);
    const qreal width = std::max(property("cursorWidth").toReal(), 1.0);
    if (!line.isValid())
        return QRectF(rect.left(), rect.top(), width, defaultLineHeight());
    return QRectF(rect.left() + line.cursorToX(at), rect.top() + line.y(), width, line.height());
}

QRectF InkLayoutManager::compositionCaretRect(const QTextBlock &block, int offset) const
{
    const QTextLayout *layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || layout->preeditAreaText().isEmpty())
        return {};
    const int at
        = layout->preeditAreaPosition() + std::clamp(offset, 0, int(layout->preeditAreaText().size()));
    const QTextLine line = layout->lineForTextPosition(at);
    if (!line.isValid())
        return {};
    const QRectF rect = rectOf(block);
    return QRectF(rect.left() + line.cursorToX(at), rect.top() + line.y(),
        std::max(property("cursorWidth").toReal(), 1.0), line.height());
}

QRectF InkLayoutManager::lineRect(int position) const
{
    const QTextBlock block = document()->findBlock(std::clamp(position, 0, document()->characterCount() - 1));
    const QRectF rect = rectOf(block);
    const QTextLayout *layout = block.layout();
    const QTextLine line
        = layout->lineForTextPosition(InkBlockRuns::toLayout(layout, position - block.position()));
    if (!line.isValid())
        return rect;
    return QRectF(rect.left(), rect.top() + line.y(), rect.width(), line.height() + m_lineSpacing);
}

qreal InkLayoutManager::textBottom() const
{
    return caretRect(document()->characterCount() - 1).bottom();
}

QTextCharFormat InkLayoutManager::formatAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return {};
    const int at = InkBlockRuns::toLayout(block.layout(), position - block.position());
    for (const InkRun &run : InkBlockRuns::resolve(block)) {
        if (at >= run.start && at < run.end())
            return run.format;
    }
    return block.charFormat();
}

std::optional<PaperHit> InkLayoutManager::elementHit(
    const QTextBlock &block, const QTextLayout::FormatRange &range) const
{
    const InkPaperElementPointer element = elementOf(range.format);
    if (!element)
        return std::nullopt;
    const QRectF rect = rectOf(block);
    const QTextLayout *layout = block.layout();
    const int at = InkBlockRuns::toLayout(layout, range.start);
    const QTextLine line = layout->lineForTextPosition(at);
    if (!line.isValid())
        return std::nullopt;
    const QSizeF size = element->size(std::max(containerWidth() - 1, 1.0));
    // A table row fills its line; a picture stands on the baseline.
    const qreal top = element->kind() == InkPaperElement::Kind::row
        ? line.y() + (line.height() - size.height()) / 2
        : line.y() + line.ascent() - size.height();
    const QRectF flat(rect.left() + line.cursorToX(at), rect.top() + top, size.width(), size.height());
    const QRectF band(0, rect.top() + line.y() - m_topInset, containerWidth(), line.height() + m_lineSpacing);
    return PaperHit {element, projectedRect(flat, band)};
}

std::optional<PaperHit> InkLayoutManager::paperElement(const QPointF &point) const
{
    const qreal reach = 120;
    const QRectF band = m_visibleRect.isValid() ? m_visibleRect.adjusted(0, -reach, 0, reach)
                                                : QRectF(point.x(), point.y() - reach, 1, 2 * reach);
    for (QTextBlock block = blockAtY(band.top()); block.isValid(); block = block.next()) {
        if (rectOf(block).top() > band.bottom())
            break;
        for (const QTextLayout::FormatRange &range : InkBlockRuns::style(block).formats) {
            const std::optional<PaperHit> hit = elementHit(block, range);
            if (hit && hit->element->kind() != InkPaperElement::Kind::separator && hit->frame.contains(point))
                return hit;
        }
    }
    return std::nullopt;
}

std::optional<PaperHit> InkLayoutManager::paperElementAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    for (const QTextLayout::FormatRange &range : InkBlockRuns::style(block).formats) {
        if (block.position() + range.start == position && range.length > 0) {
            if (std::optional<PaperHit> hit = elementHit(block, range))
                return hit;
        }
    }
    return std::nullopt;
}

// ----------------------------------------------------------------------------------------------
// Drawing

namespace {

// How the painter a line picture is for draws: a picture must come out as the letters drawn
// there directly would.
struct PictureDevice {
    QPainter::RenderHints hints;
    qreal pixelRatio = 1;
    // Fonts given in points (replacement glyphs, decorations) must resolve as on the device.
    int dpiX = 96;
    int dpiY = 96;
};

// Where a line's picture is known in the cache, and the whole pixel it is drawn at: the one at or
// above-left of the origin, the rest of the origin (to 1/64 of a pixel) being where its letters
// lie inside the picture.
std::pair<InkLineCache::Key, QPointF> linePictureKey(
    const InkBlockData &data, int lineIndex, const QPointF &origin)
{
    const qint64 x64 = qRound64(origin.x() * 64);
    const qint64 y64 = qRound64(origin.y() * 64);
    const qint64 wholeX = x64 >= 0 ? x64 / 64 : -((-x64 + 63) / 64);
    const qint64 wholeY = y64 >= 0 ? y64 / 64 : -((-y64 + 63) / 64);
    return {{data.lines[lineIndex].revision, int(x64 - wholeX * 64), int(y64 - wholeY * 64)},
        QPointF(qreal(wholeX), qreal(wholeY))};
}

const InkLineCache::Picture *makeLinePicture(InkLineCache &cache, InkLinePainter &renderer,
    const PictureDevice &device, const InkLineCache::Key &key, const InkLineShape &shape,
    const QTextLine &line, const std::function<const QList<InkRun> &()> &runs, QStringView text)
{
    const QPointF local(key.fractionX / 64.0, key.fractionY / 64.0);
    const QSizeF margins = inkMargins(line.height());
    // The letters' own span, which alignment may put anywhere along the line.
    const int left = int(std::floor(local.x() + line.x() + shape.left - margins.width()));
    const int top = int(std::floor(local.y() + line.y() - margins.height()));
    const int right = int(std::ceil(local.x() + line.x() + shape.right + margins.width()));
    const int bottom = int(std::ceil(local.y() + line.y() + line.height() + margins.height()));
    QImage image(QSize(int(std::ceil((right - left) * device.pixelRatio)),
                     int(std::ceil((bottom - top) * device.pixelRatio))),
        QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return nullptr;
    image.setDevicePixelRatio(device.pixelRatio);
    image.setDotsPerMeterX(qRound(device.dpiX / 0.0254));
    image.setDotsPerMeterY(qRound(device.dpiY / 0.0254));
    image.fill(Qt::transparent);
    {
        QPainter imagePainter(&image);
        imagePainter.setRenderHints(device.hints);
        imagePainter.translate(-left, -top);
        renderer.setPainter(&imagePainter);
        renderer.drawBackgrounds(line, runs(), local);
        renderer.drawLine(line, text, runs(), local);
        renderer.flush();
        renderer.setPainter(nullptr);
    }
    return cache.insert(key, {std::move(image), QPointF(left, top)});
}

} // namespace

// What drawing line pictures needs: the ink to draw them with and the device they are for. Kept
// from the last paint, so that pictures can also be made between paints.
struct InkLayoutManager::LinePictures {
    LinePictures(const InkLinePainter::Ink &ink, const PictureDevice &device, quint64 basis)
        : renderer(nullptr, ink)
        , ink(ink)
        , device(device)
        , basis(basis)
    {
    }

    // Whether pictures made for this ink and device are those another paint wants.
    bool suits(const InkLinePainter::Ink &other, const PictureDevice &on) const
    {
        return ink.worn == other.worn && ink.buildup == other.buildup
            && ink.defaultColor == other.defaultColor && ink.defaultFont == other.defaultFont
            && device.pixelRatio == on.pixelRatio && device.hints == on.hints && device.dpiX == on.dpiX
            && device.dpiY == on.dpiY;
    }

    InkLinePainter renderer;
    InkLinePainter::Ink ink;
    PictureDevice device;
    // Tells the pictures of this ink and device from those of any other.
    quint64 basis = 0;
};

void InkLayoutManager::draw(QPainter *painter, const PaintContext &context)
{
    const std::optional<RollGeometry> roll = rollGeometry();
    QRectF clip = context.clip.isValid() ? context.clip : m_visibleRect;
    if (roll) {
        // On the rolled paper the visible band decides what is drawn: the clip and the lines that
        // curl away above it.
        clip = QRectF(roll->clip.left(), roll->clip.top() - roll->projection.bendHeight(), roll->clip.width(),
            roll->projection.bendHeight() + roll->clip.height());
    }
    if (!clip.isValid())
        clip = QRectF(QPointF(0, 0), documentSize());

    InkLinePainter::Ink ink;
    ink.worn = m_wornInk;
    ink.buildup = m_inkBuildup;
    ink.defaultColor = context.palette.color(QPalette::Text);
    ink.defaultFont = document()->defaultFont();
    ink.availableWidth = std::max(containerWidth() - 1, 1.0);
    // The renderer is kept from paint to paint with the room its glyph batches grew, unless a
    // paint comes inside another.
    std::unique_ptr<InkLinePainter> nested;
    if (m_drawing) {
        nested = std::make_unique<InkLinePainter>(painter, ink);
    } else if (!m_renderer || !(m_renderer->ink() == ink)) {
        m_renderer = std::make_unique<InkLinePainter>(painter, ink);
    }
    InkLinePainter &linePainter = nested ? *nested : *m_renderer;
    linePainter.setPainter(painter);
    const bool outermost = !m_drawing;
    m_drawing = true;

    LinePictures *pictures = nullptr;
    const QTransform transform = painter->transform();
    const bool wholePixels = transform.type() <= QTransform::TxTranslate
        && transform.dx() == std::round(transform.dx()) && transform.dy() == std::round(transform.dy());
    if (m_linePicturesEnabled && !roll && wholePixels && painter->paintEngine()
        && painter->paintEngine()->type() == QPaintEngine::Raster) {
        const QPaintDevice *device = painter->device();
        const PictureDevice on {painter->renderHints(), device ? device->devicePixelRatio() : 1.0,
            device ? device->logicalDpiX() : 96, device ? device->logicalDpiY() : 96};
        if (!m_pictures || !m_pictures->suits(ink, on))
            m_pictures = std::make_unique<LinePictures>(ink, on, ++m_pictureBasis);
        m_lineCache->setBasis(m_pictures->basis);
        pictures = m_pictures.get();
        m_paintedCursor = context.cursorPosition;
        m_pictureTimer.start();
    }

    for (QTextBlock block = blockAtY(clip.top()); block.isValid(); block = block.next()) {
        const QRectF rect = rectOf(block);
        if (rect.top() > clip.bottom())
            break;
        if (rect.bottom() >= clip.top())
            drawBlock(painter, linePainter, block, context, roll, pictures);
    }
    linePainter.flush();
    linePainter.setPainter(nullptr);
    if (outermost)
        m_drawing = false;
    drawCaret(painter, context);
}

bool InkLayoutManager::foresee(const QTextBlock &block, const InkBlockStyle &style)
{
    InkBlockData *data = InkBlockRuns::data(block);
    const QTextLayout *layout = block.layout();
    const int number = block.blockNumber();
    if (!m_pictures || !m_linePicturesEnabled || m_drawing || m_foreseeing || rollGeometry() || !data
        || data->hasElements || data->style == style || block.length() > foreseenLength || !layout
        || !layout->preeditAreaText().isEmpty() || number < 0 || number >= m_heights->count()
        || !m_heights->isExact(number) || data->lines.size() != layout->lineCount())
        return false;
    if (std::any_of(style.formats.cbegin(), style.formats.cend(),
            [](const QTextLayout::FormatRange &range) { return bool(elementOf(range.format)); }))
        return false;
    const QRectF band = pictureBand();
    const QRectF before = rectOf(block);
    if (!band.isValid() || before.bottom() < band.top() || before.top() > band.bottom())
        return false;

    m_foreseeing = true;
    const InkBlockStyle own = std::exchange(data->style, style);
    restyleBlock(block);
    pictureLines(block, band, false, nullptr);
    // Laid out as it was, its lines find their revisions among the stylings kept.
    data->style = own;
    restyleBlock(block);
    m_foreseeing = false;
    return true;
}

void InkLayoutManager::prepareLinePictures()
{
    if (!m_pictures || !m_linePicturesEnabled || !m_visibleRect.isValid() || rollGeometry())
        return;
    // In slices, so that a key pressed meanwhile waits little.
    QElapsedTimer clock;
    clock.start();
    // Elements cost little to ready and a table skipped feeds the paper by all of its rows at
    // once, so they are readied a whole view ahead.
    const QRectF wanted = pictureBand();
    const QRectF readied = m_visibleRect.adjusted(0, -m_visibleRect.height(), 0, m_visibleRect.height());
    for (QTextBlock block = blockAtY(std::max(readied.top(), 0.0)); block.isValid(); block = block.next()) {
        const QRectF rect = rectOf(block);
        if (rect.top() > readied.bottom())
            break;
        const QTextLayout *layout = block.layout();
        const InkBlockData *data = InkBlockRuns::data(block);
        if (data && data->hasElements) {
            // Elements are drawn whole on every paint rather than kept as pictures; what they
            // lay out for drawing is readied instead.
            const qreal available = std::max(containerWidth() - 1, 1.0);
            for (const QTextLayout::FormatRange &range : data->style.formats) {
                if (const InkPaperElementPointer element = elementOf(range.format))
                    element->prepare(available);
            }
            if (clock.elapsed() >= pictureSliceMs) {
                m_pictureTimer.start();
                return;
            }
            continue;
        }
        if (!data || data->lines.size() != layout->lineCount() || !layout->preeditAreaText().isEmpty()
            || rect.bottom() < wanted.top() || rect.top() > wanted.bottom())
            continue;
        // The line being written changes again with the next key.
        if (!pictureLines(block, wanted, true, &clock)) {
            m_pictureTimer.start();
            return;
        }
    }
}

QRectF InkLayoutManager::pictureBand() const
{
    // A few lines past either edge too: the paper feeds them into view next.
    const qreal ahead = pictureLinesAhead * std::max(defaultBandHeight(), 1.0);
    return m_visibleRect.adjusted(0, -ahead, 0, ahead);
}

bool InkLayoutManager::pictureLines(
    const QTextBlock &block, const QRectF &band, bool skipCaretLine, const QElapsedTimer *clock)
{
    const InkBlockData *data = InkBlockRuns::data(block);
    const QTextLayout *layout = block.layout();
    const QPointF origin = rectOf(block).topLeft();
    const QString text = block.text();
    std::optional<QList<InkRun>> resolved;
    const std::function<const QList<InkRun> &()> runs = [&]() -> const QList<InkRun> & {
        if (!resolved)
            resolved = InkBlockRuns::runsOf(block);
        return *resolved;
    };
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const qreal top = origin.y() + line.y();
        if (top > band.bottom() || top + line.height() < band.top())
            continue;
        const int cursor = m_paintedCursor - block.position();
        if (skipCaretLine && cursor >= line.textStart() && cursor <= line.textStart() + line.textLength())
            continue;
        const auto [key, whole] = linePictureKey(*data, i, origin);
        if (m_lineCache->find(key))
            continue;
        makeLinePicture(
            *m_lineCache, m_pictures->renderer, m_pictures->device, key, data->lines[i], line, runs, text);
        if (clock && clock->elapsed() >= pictureSliceMs)
            return false;
    }
    return true;
}

void InkLayoutManager::drawBlock(QPainter *painter, InkLinePainter &linePainter, const QTextBlock &block,
    const PaintContext &context, const std::optional<RollGeometry> &roll, LinePictures *pictures) const
{
    const QRectF rect = rectOf(block);
    const QTextLayout *layout = block.layout();
    const QPointF origin = rect.topLeft();
    // Resolving the runs costs more than drawing a line's picture: only lines drawn anew need them.
    std::optional<QList<InkRun>> resolved;
    const std::function<const QList<InkRun> &()> runs = [&]() -> const QList<InkRun> & {
        if (!resolved) {
            resolved = InkBlockRuns::runsOf(block);
            // Kept for the paints to come: the line the caret left is drawn again next.
            InkBlockData *kept = InkBlockRuns::data(block);
            if (kept && kept->runs.isEmpty() && layout->preeditAreaText().isEmpty())
                keepRuns(block, *kept, *resolved);
        }
        return *resolved;
    };
    QString text = block.text();
    const bool composing = !layout->preeditAreaText().isEmpty();
    if (composing)
        text.insert(layout->preeditAreaPosition(), layout->preeditAreaText());
    // Text being composed changes with every key of the input method, and paper elements draw
    // themselves from state of their own: neither is kept as a picture.
    const InkBlockData *data = InkBlockRuns::data(block);
    const bool picturable
        = pictures && !composing && data && !data->hasElements && data->lines.size() == layout->lineCount();

    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (roll) {
            const QRectF band(0, rect.top() + line.y(), rect.width(), line.height() + m_lineSpacing);
            const std::optional<QTransform> transform = roll->lineTransform(band);
            if (!transform)
                continue;
            painter->save();
            painter->setTransform(*transform, true);
        }
        const QRectF band(origin.x(), origin.y() + line.y(), rect.width(), line.height() + m_lineSpacing);
        // Where the paint region reaches this line's ink, when it does not take in most of it.
        std::optional<std::pair<qreal, qreal>> reach;
        // Whether the region reaches the line itself, not only the ink it may spill around it.
        bool reached = true;
        if (m_paintRegion && !roll) {
            const QSizeF margins = inkMargins(line.height());
            const QRect inked
                = band.adjusted(-margins.width(), -margins.height(), margins.width(), margins.height())
                      .toAlignedRect();
            if (!m_paintRegion->intersects(inked))
                continue;
            reached = m_paintRegion->intersects(band.toAlignedRect());
            const QRect touched = (*m_paintRegion & inked).boundingRect();
            // Paper elements draw whole, wherever the region touches them; right-to-left text
            // does not map a stretch of the line onto a stretch of its characters.
            if (data && !data->hasElements && touched.width() * 2 < inked.width()
                && leftToRightOnly(block, QStringView(text).mid(line.textStart(), line.textLength())))
                reach = std::pair(touched.left() - margins.width() - origin.x(),
                    touched.right() + 1 + margins.width() - origin.x());
        }
        for (const Selection &selection : context.selections)
            linePainter.drawSelection(block, i, band, selection.cursor, selection.format);
        if (reach) {
            // Only the letters whose ink can reach the region: a picture of the whole line would
            // cost more than it saves here.
            const int from = line.xToCursor(reach->first, QTextLine::CursorBetweenCharacters);
            const int to = line.xToCursor(reach->second, QTextLine::CursorBetweenCharacters);
            linePainter.drawBackgrounds(line, runs(), origin);
            linePainter.drawLine(line, text, runs(), origin, from, to);
        } else if (!picturable
            || !drawLinePicture(painter, *pictures, *data, line, i, runs, text, origin, reached)) {
            linePainter.drawBackgrounds(line, runs(), origin);
            linePainter.drawLine(line, text, runs(), origin);
        }
        if (roll) {
            // Each rolled line has a transform of its own.
            linePainter.flush();
            painter->restore();
        }
    }
}

bool InkLayoutManager::drawLinePicture(QPainter *painter, LinePictures &pictures, const InkBlockData &data,
    const QTextLine &line, int lineIndex, const std::function<const QList<InkRun> &()> &runs,
    QStringView text, const QPointF &origin, bool mayMake) const
{
    const auto [key, whole] = linePictureKey(data, lineIndex, origin);
    const InkLineCache::Picture *picture = m_lineCache->find(key);
    if (!picture && (!mayMake || !m_lineCache->wanted(key)))
        return false;
    if (!picture)
        picture = makeLinePicture(
            *m_lineCache, pictures.renderer, pictures.device, key, data.lines[lineIndex], line, runs, text);
    if (!picture)
        return false;
    painter->drawImage(whole + picture->offset, picture->image);
    return true;
}

void InkLayoutManager::drawCaret(QPainter *painter, const PaintContext &context) const
{
    if (context.cursorPosition == -1)
        return;
    QRectF caret;
    if (context.cursorPosition < -1) {
        // While an input method composes, the caret sits inside the preedit text.
        for (QTextBlock block = blockAtY(m_visibleRect.top()); block.isValid(); block = block.next()) {
            if (block.layout()->preeditAreaText().isEmpty())
                continue;
            caret = compositionCaretRect(block, -(context.cursorPosition + 2));
            break;
        }
    } else {
        caret = caretRect(context.cursorPosition);
    }
    if (caret.isEmpty())
        return;
    caret = projectedRect(caret);
    painter->fillRect(caret, m_caretColor.isValid() ? m_caretColor : context.palette.color(QPalette::Text));
}

// ----------------------------------------------------------------------------------------------
// The rolled paper

void InkLayoutManager::setPaperRollEnabled(bool enabled)
{
    if (m_paperRollEnabled == enabled)
        return;
    m_paperRollEnabled = enabled;
    emitUpdateFrom(0);
}

std::optional<InkLayoutManager::RollGeometry> InkLayoutManager::rollGeometry() const
{
    if (!m_paperRollEnabled || m_visibleRect.width() <= 0 || m_visibleRect.height() <= 0)
        return std::nullopt;
    return RollGeometry {PaperRollProjection(m_visibleRect.width(), m_visibleRect.height()), m_visibleRect,
        QPointF(m_horizontalInset, m_topInset)};
}

std::optional<QRectF> InkLayoutManager::rawLine(const QPointF &point) const
{
    // The flat line band under a point, in container coordinates.
    const QTextBlock block = blockAtY(point.y());
    if (!block.isValid())
        return std::nullopt;
    const QRectF rect = rectOf(block);
    const QTextLine line = lineAtY(block.layout(), point.y() - rect.top());
    if (!line.isValid())
        return std::nullopt;
    return QRectF(0, rect.top() + line.y() - m_topInset, containerWidth(), line.height() + m_lineSpacing);
}

QRectF InkLayoutManager::projectedRect(const QRectF &rect, std::optional<QRectF> containerLine) const
{
    const std::optional<RollGeometry> roll = rollGeometry();
    if (!roll)
        return rect;
    return roll->project(rect, containerLine ? containerLine : rawLine(rect.center()));
}

QPointF InkLayoutManager::unprojectedPoint(const QPointF &point) const
{
    const std::optional<RollGeometry> roll = rollGeometry();
    if (!roll)
        return point;
    return roll->unproject(point, rawLine(roll->estimate(point)));
}
