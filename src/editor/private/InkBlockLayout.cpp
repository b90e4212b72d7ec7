#include "InkBlockLayout.h"

#include "InkAttribute.h"
#include "InkBlockHeights.h"
#include "InkFormatPool.h"
#include "InkLayoutFormats.h"
#include "InkLineRevisions.h"
#include "InkSpacingFormats.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How many blocks keep their resolved runs.
constexpr qsizetype keptRunBlocks = 32;

struct ElementSlot {
    int position;
    InkPaperElementPointer element;
    QSizeF size;
};

} // namespace

InkBlockLayout::InkBlockLayout(const QAbstractTextDocumentLayout *owner)
    : m_owner(owner)
    , m_heights(std::make_unique<InkBlockHeights>())
    , m_revisions(std::make_unique<InkLineRevisions>())
    , m_layoutFormats(std::make_unique<InkLayoutFormats>())
    , m_formatPool(std::make_unique<InkFormatPool>())
{
}

InkBlockLayout::~InkBlockLayout() = default;

QTextDocument *InkBlockLayout::document() const
{
    return m_owner->document();
}

void InkBlockLayout::setInsets(qreal horizontal, qreal top)
{
    m_horizontalInset = horizontal;
    m_topInset = top;
}

qreal InkBlockLayout::containerWidth() const
{
    const qreal page = m_owner->document()->pageSize().width();
    return page > 0 ? std::max(page - 2 * m_horizontalInset, 1.0) : unsetContainerWidth;
}

qreal InkBlockLayout::defaultLineHeight() const
{
    const QFont font = m_owner->document()->defaultFont();
    if (m_lineHeightFont != font || m_lineHeight < 0) {
        QTextLayout probe(QStringLiteral("x"), font, m_owner->paintDevice());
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

qreal InkBlockLayout::defaultBandHeight() const
{
    return std::round(defaultLineHeight() + m_lineSpacing);
}

bool InkBlockLayout::hasGlyphKeys(const QTextBlock &block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.hasProperty(InkAttribute::hiddenGlyph)
            || format.hasProperty(InkAttribute::replacementGlyph)
            || format.hasProperty(InkAttribute::paperElement))
            return true;
    }
    return false;
}

bool InkBlockLayout::documentHasGlyphKeys() const
{
    for (const QTextFormat &format : m_owner->document()->allFormats()) {
        if (format.hasProperty(InkAttribute::hiddenGlyph)
            || format.hasProperty(InkAttribute::replacementGlyph)
            || format.hasProperty(InkAttribute::paperElement))
            return true;
    }
    return false;
}

QList<QTextLayout::FormatRange> InkBlockLayout::ownFormats(
    const QTextBlock &block, const InkBlockData *data, const QList<QTextLayout::FormatRange> &spacing)
{
    const QTextLayout *layout = block.layout();
    // Kept per block for as long as the block lives: sized exactly, not with a growing list's
    // slack, which across a long document's blocks adds up to megabytes.
    QList<QTextLayout::FormatRange> own;
    own.reserve((data ? data->style.formats.size() + 1 : 0) + spacing.size());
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
    own += spacing;
    m_formatPool->share(own);
    return own;
}

void InkBlockLayout::applyFormats(const QTextBlock &block, std::optional<std::array<int, 3>> edit)
{
    QTextLayout *layout = block.layout();
    InkBlockData *data = InkBlockRuns::data(block);
    if (data)
        data->formatsOwed = false;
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

    const bool glyphKeys = (data && !data->style.formats.isEmpty()) || hasGlyphKeys(block);
    if (!glyphKeys && !composing) {
        noteChange({});
        if (!current.isEmpty())
            layout->clearFormats();
        if (data) {
            data->earlier = {};
            data->ownFormats = {};
            data->ownFormatsLetGo = false;
            data->layoutFormats = {};
            data->runs = {};
        }
        return;
    }

    QList<InkRun> runs = InkBlockRuns::resolve(block);
    const QList<QTextLayout::FormatRange> spacing = InkSpacingFormats::forRuns(block, runs,
        m_owner->document()->defaultFont(), m_owner->paintDevice(), std::max(containerWidth() - 1, 1.0));
    QList<QTextLayout::FormatRange> own = ownFormats(block, data, spacing);

    const QList<QTextLayout::FormatRange> laid
        = m_layoutFormats->forRuns(block, runs, spacing, m_owner->document()->defaultFont());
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
            data->earlier = {};
        } else if (data->change == InkBlockData::Change::none && !data->hasElements && !data->lines.isEmpty()
            && data->ownFormats != own) {
            m_revisions->keepStyling(block, *data, own);
        }
    }
    noteChange(own);
    if (!data && !own.isEmpty()) {
        data = new InkBlockData;
        QTextBlock(block).setUserData(data);
    }
    if (data) {
        data->ownFormats = own;
        data->ownFormatsLetGo = false;
        data->layoutFormats = laid;
        // Runs are kept only for the blocks restyled or edited last, which are the ones painted
        // next; keeping every block's would cost as much memory as its layout.
        if (edit) {
            keepRuns(block, *data, std::move(runs));
        } else {
            data->runs = {};
        }
    }
    if (current != formats)
        layout->setFormats(formats);
    // The layout holds its formats as the document's shared copies; keeping those instead of our
    // own merged ones spares a copy of every format in every block.
    if (data && !composing)
        data->layoutFormats = layout->formats();
}

void InkBlockLayout::keepRuns(const QTextBlock &block, InkBlockData &data, QList<InkRun> runs)
{
    data.runs = std::move(runs);
    if (const std::optional<QTextBlock> old
        = InkBlockRuns::keepAmong(m_blocksWithRuns, block, keptRunBlocks)) {
        if (InkBlockData *oldData = InkBlockRuns::data(*old))
            oldData->runs = {};
    }
}

qreal InkBlockLayout::placeLines(QTextLayout &layout, const QTextBlock &block, bool &hasElements) const
{
    const InkBlockStyle &style = InkBlockRuns::style(block);
    const QTextBlockFormat format = block.blockFormat();
    const qreal width = containerWidth();
    const qreal indentWidth = format.indent() * m_owner->document()->indentWidth();
    const qreal head = format.leftMargin() + indentWidth + style.headIndent;
    const qreal firstHead
        = format.leftMargin() + indentWidth + format.textIndent() + style.firstLineHeadIndent;
    const qreal right = format.rightMargin();

    QList<ElementSlot> elements;
    const qreal available = std::max(width - 1, 1.0);
    for (const QTextLayout::FormatRange &range : style.formats) {
        if (const InkPaperElementPointer element = InkBlockRuns::elementOf(range.format))
            elements.append({InkBlockRuns::toLayout(&layout, range.start), element, element->size(available)});
    }
    const bool wholeLineElement
        = elements.size() == 1 && elements.first().element->kind() != InkPaperElement::Kind::image;

    QTextOption option = m_owner->document()->defaultTextOption();
    option.setWrapMode(wholeLineElement ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(block.textDirection());
    // A right-to-left paragraph starts at the right edge: the layout takes its alignment as
    // given, so leading and trailing are turned into right and left here.
    option.setAlignment(QStyle::visualAlignment(block.textDirection(),
        format.hasProperty(QTextFormat::BlockAlignment) ? format.alignment() : Qt::AlignLeading));
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    qreal y = std::round(format.topMargin() + style.spacingBefore);
    bool firstLine = true;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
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
    layout.endLayout();
    hasElements = !elements.isEmpty();
    return std::ceil(y + std::round(format.bottomMargin() + style.spacingAfter));
}

void InkBlockLayout::settleHeight(const QTextBlock &block, qreal height)
{
    const int number = block.blockNumber();
    if (number >= 0 && number < m_heights->count() && m_heights->setHeight(number, height, true)
        && m_heightChanged)
        m_heightChanged();
}

qreal InkBlockLayout::layoutBlock(const QTextBlock &block)
{
    if (const InkBlockData *owing = InkBlockRuns::data(block); owing && owing->formatsOwed)
        m_payFormats(block);
    QTextLayout *layout = block.layout();
    if (InkBlockData *data = InkBlockRuns::data(block); data && data->ownFormatsLetGo) {
        // Its lines are told apart by them again from now on.
        const QList<InkRun> runs = InkBlockRuns::resolve(block);
        data->ownFormats = ownFormats(block, data,
            InkSpacingFormats::forRuns(block, runs, m_owner->document()->defaultFont(), m_owner->paintDevice(),
                std::max(containerWidth() - 1, 1.0)));
        data->ownFormatsLetGo = false;
    }
    bool hasElements = false;
    const qreal height = placeLines(*layout, block, hasElements);
    ++m_layoutCount;
    InkBlockData *data = InkBlockRuns::data(block);
    if (!data) {
        data = new InkBlockData;
        QTextBlock(block).setUserData(data);
    }
    data->hasElements = hasElements;
    m_revisions->mark(*data, *layout, m_lineSpacing);
    settleHeight(block, height);
    return height;
}

qreal InkBlockLayout::settleApart(const QTextBlock &block)
{
    const auto laidOutAndLetGo = [&] {
        const qreal height = layoutBlock(block);
        release(block);
        return height;
    };
    InkBlockData *data = InkBlockRuns::data(block);
    // A block never styled has no layout formats; one styled has them on its own layout, which
    // exists then. Laid out once, its lines are its own: those are relaid as before.
    QList<QTextLayout::FormatRange> formats;
    if (data && data->formatsOwed) {
        // Owed only far from view, without lines or input method text: the block's own layout,
        // which may not even exist, is left alone.
        const QList<InkRun> runs = InkBlockRuns::resolve(block, false);
        const QFont font = m_owner->document()->defaultFont();
        formats = m_layoutFormats->forRuns(block, runs,
            InkSpacingFormats::forRuns(
                block, runs, font, m_owner->paintDevice(), std::max(containerWidth() - 1, 1.0), false),
            font, false);
    } else if (data) {
        if (!data->lines.isEmpty())
            return laidOutAndLetGo();
        const QTextLayout *own = block.layout();
        if (own->lineCount() > 0 || !own->preeditAreaText().isEmpty())
            return laidOutAndLetGo();
        formats = own->formats();
    }
    // The document's own formats would reach the block's layout and not this one; so would
    // inline objects and the block's tab stops.
    if (!block.blockFormat().tabPositions().isEmpty())
        return laidOutAndLetGo();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().propertyCount() > 0)
            return laidOutAndLetGo();
    }
    const QString text = block.text();
    if (text.contains(QChar::ObjectReplacementCharacter))
        return laidOutAndLetGo();

    QTextLayout apart(text, m_owner->document()->defaultFont(), m_owner->paintDevice());
    apart.setFormats(formats);
    bool hasElements = false;
    const qreal height = placeLines(apart, block, hasElements);
    ++m_layoutCount;
    if (data) {
        data->hasElements = hasElements;
        letGoOfLines(*data);
    }
    settleHeight(block, height);
    return height;
}

void InkBlockLayout::release(const QTextBlock &block)
{
    QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0 || !layout->preeditAreaText().isEmpty())
        return;
    // Without its glyph cache a layout frees what shaping made as the layout ends; an empty
    // layout leaves nothing behind.
    layout->setCacheEnabled(false);
    layout->beginLayout();
    layout->endLayout();
    layout->setCacheEnabled(true);
    if (InkBlockData *data = InkBlockRuns::data(block)) {
        if (data->style.isEmpty() && data->misspelt.isEmpty() && data->ownFormats.isEmpty()
            && !data->ownFormatsLetGo && data->layoutFormats.isEmpty() && data->runs.isEmpty() && !data->hasElements) {
            // A plain block keeps nothing but what laying it out again makes anew.
            QTextBlock(block).setUserData(nullptr);
            return;
        }
        letGoOfLines(*data);
    }
}

bool InkBlockLayout::oweFormats(const QTextBlock &block)
{
    InkBlockData *data = InkBlockRuns::data(block);
    if (!data || !data->lines.isEmpty() || !m_payFormats)
        return false;
    data->formatsOwed = true;
    data->ownFormats = {};
    data->ownFormatsLetGo = false;
    data->earlier = {};
    data->runs = {};
    data->change = InkBlockData::Change::unknown;
    return true;
}

void InkBlockLayout::letGoOfLines(InkBlockData &data)
{
    // The lines' revisions and earlier stylings only serve pictures of lines in view; laid out
    // again, the block's lines are new ones. Its own formats only tell its lines apart, and are
    // made again with them.
    data.lines = {};
    data.earlier = {};
    data.change = InkBlockData::Change::unknown;
    if (!data.ownFormats.isEmpty()) {
        data.ownFormats = {};
        data.ownFormatsLetGo = true;
    }
}

void InkBlockLayout::ensureExact(const QTextBlock &block)
{
    const int number = block.blockNumber();
    if (number < 0 || number >= m_heights->count())
        return;
    if (!m_heights->isExact(number) || block.layout()->lineCount() == 0)
        layoutBlock(block);
}

double InkBlockLayout::estimatedHeight(const QTextBlock &block) const
{
    static thread_local QFont cachedFont;
    static thread_local qreal cachedAdvance = 0;
    const QFont font = m_owner->document()->defaultFont();
    if (cachedAdvance <= 0 || !(font == cachedFont)) {
        cachedFont = font;
        cachedAdvance = std::max(QFontMetricsF(font, m_owner->paintDevice()).averageCharWidth(), 1.0);
    }
    const double perLine = std::max(std::floor(containerWidth() / cachedAdvance), 1.0);
    const double lines = std::max(std::ceil((block.length() - 1) / perLine), 1.0);
    const InkBlockStyle &style = InkBlockRuns::style(block);
    return lines * std::max(defaultBandHeight(), 1.0) + style.spacingBefore + style.spacingAfter;
}

QTextBlock InkBlockLayout::blockAtY(qreal y)
{
    int number = m_heights->blockAt(y - m_topInset);
    if (number < 0)
        return {};
    // Laying a block out settles its height; the point may then lie in a neighbour.
    for (;;) {
        const QTextBlock block = m_owner->document()->findBlockByNumber(number);
        ensureExact(block);
        const double top = m_topInset + m_heights->top(number);
        if (y >= top + m_heights->height(number) && number + 1 < m_heights->count())
            ++number;
        else
            return block;
    }
}

QRectF InkBlockLayout::rectOf(const QTextBlock &block)
{
    ensureExact(block);
    const int number = block.blockNumber();
    if (number < 0 || number >= m_heights->count())
        return {};
    return QRectF(
        m_horizontalInset, m_topInset + m_heights->top(number), containerWidth(), m_heights->height(number));
}

QTextLine InkBlockLayout::lineAtY(const QTextLayout *layout, qreal y) const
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
