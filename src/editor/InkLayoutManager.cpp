#include "InkLayoutManager.h"

#include "InkAttribute.h"
#include "private/InkBlockHeights.h"
#include "private/InkBlockLayout.h"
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

// An edit touching more blocks than this lays out the rest in the background.
constexpr int immediateBlocks = 256;
constexpr int backgroundSliceMs = 8;
// Longer blocks are not laid out twice between keys to foresee a style.
constexpr int foreseenLength = 2000;
// Line pictures are made between paints once the paper has been still this long, this long at a time.
constexpr int pictureDelayMs = 20;
constexpr int pictureSliceMs = 2;
constexpr int pictureLinesAhead = 3;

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

} // namespace

InkLayoutManager::InkLayoutManager(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
    , m_blocks(std::make_unique<InkBlockLayout>(this))
    , m_lineCache(std::make_unique<InkLineCache>())
{
    m_blocks->setHeightChanged([this] { scheduleSizeCheck(); });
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
    const bool basisChanged = m_blocks->containerWidth() != m_layoutWidth
        || doc->defaultFont() != m_layoutFont
        || !(doc->defaultTextOption().tabStopDistance() == m_layoutOption.tabStopDistance()
            && doc->defaultTextOption().flags() == m_layoutOption.flags());
    if (wholeDocument || basisChanged || m_blocks->heights().count() == 0) {
        if (!basisChanged && !m_restyling && m_blocks->heights().count() == blockCount)
            return;
        m_layoutWidth = m_blocks->containerWidth();
        m_layoutFont = doc->defaultFont();
        m_layoutOption = doc->defaultTextOption();
        const bool fresh = m_blocks->heights().count() != blockCount;
        if (fresh)
            m_blocks->heights().reset(blockCount, 0);
        else
            m_blocks->heights().markAllInexact();
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            m_blocks->applyFormats(block);
            if (fresh)
                m_blocks->heights().setHeight(block.blockNumber(), m_blocks->estimatedHeight(block), false);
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
    const int replaced = changed - (blockCount - m_blocks->heights().count());
    if (first < 0 || changed < 1 || replaced < 1 || first + replaced > m_blocks->heights().count()) {
        // The change does not add up with what we know: start over.
        m_blocks->heights().reset(0, 0);
        documentChanged(0, 0, length);
        return;
    }

    const double topBefore = m_blocks->heights().top(first);
    const double heightBefore = m_blocks->heights().top(first + replaced) - topBefore;
    m_blocks->heights().splice(first, replaced, changed, 0);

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
        m_blocks->applyFormats(block, edit);
        if (laidOut < immediateBlocks) {
            m_blocks->layoutBlock(block);
            ++laidOut;
        } else {
            m_blocks->heights().setHeight(number, m_blocks->estimatedHeight(block), false);
        }
    }
    if (laidOut < changed) {
        m_backgroundNext = std::min(m_backgroundNext, first);
        m_backgroundLayout.start();
    }
    // A foreseen style is laid out and taken back before anything may see it.
    if (m_foreseeing)
        return;

    const double heightAfter = m_blocks->heights().top(first + changed) - topBefore;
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
        const qreal reach
            = InkLineShape::inkMargins(4 * std::max(m_blocks->defaultBandHeight(), 1.0)).height();
        const qreal blockTop = m_blocks->topInset() + topBefore;
        const qreal oldBottom = blockTop + heightBefore;
        const qreal newBottom = blockTop + heightAfter;
        Q_EMIT contentMoved(oldBottom + reach, heightAfter - heightBefore);
        const qreal top = std::min(blockTop + changedTop, std::min(oldBottom, newBottom) - reach);
        Q_EMIT update(QRectF(0, top, std::max(document()->pageSize().width(), m_visibleRect.right()),
            std::max(oldBottom, newBottom) + reach - top));
    } else if (heightAfter != heightBefore || changed != replaced) {
        emitUpdateFrom(m_blocks->topInset() + topBefore + changedTop);
    } else {
        Q_EMIT update(QRectF(0, m_blocks->topInset() + topBefore + changedTop, document()->pageSize().width(),
            changedBottom - changedTop));
    }
}

// ----------------------------------------------------------------------------------------------
// Layout

void InkLayoutManager::ensureLaidOut()
{
    for (int number = m_blocks->heights().nextInexact(0); number >= 0;
         number = m_blocks->heights().nextInexact(number + 1))
        m_blocks->layoutBlock(document()->findBlockByNumber(number));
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
    const QTextBlock anchor = m_blocks->blockAtY(m_visibleRect.top());
    const double anchorTop = m_blocks->heights().top(anchor.blockNumber());
    QElapsedTimer slice;
    slice.start();
    int number = m_blocks->heights().nextInexact(m_backgroundNext);
    while (number >= 0 && slice.elapsed() < backgroundSliceMs) {
        m_blocks->layoutBlock(document()->findBlockByNumber(number));
        number = m_blocks->heights().nextInexact(number + 1);
    }
    if (number < 0 && m_backgroundNext > 0)
        number = m_blocks->heights().nextInexact(0);
    m_backgroundNext = std::max(number, 0);
    if (number < 0)
        m_backgroundLayout.stop();
    checkSize();
    const double shift = m_blocks->heights().top(anchor.blockNumber()) - anchorTop;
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
    const qreal width = document()->pageSize().width() > 0
        ? document()->pageSize().width()
        : InkBlockLayout::unsetContainerWidth + 2 * m_blocks->horizontalInset();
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
    return flatHitTest(unprojectedPoint(point), accuracy);
}

int InkLayoutManager::flatHitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    const QTextBlock block = m_blocks->blockAtY(point.y());
    if (!block.isValid())
        return accuracy == Qt::FuzzyHit ? 0 : -1;
    const QRectF rect = m_blocks->rectOf(block);
    const QTextLayout *layout = block.layout();
    const QPointF local = point - rect.topLeft();
    const QTextLine line = m_blocks->lineAtY(layout, local.y());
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
    const QRectF rect = m_blocks->rectOf(block);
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
    const QRectF rect = m_blocks->rectOf(block);
    return QRectF(rect.left() + line.cursorToX(at), rect.top() + line.y(),
        std::max(property("cursorWidth").toReal(), 1.0), line.height());
}

QRectF InkLayoutManager::lineRect(int position) const
{
    const QTextBlock block = document()->findBlock(std::clamp(position, 0, document()->characterCount() - 1));
    const QRectF rect = m_blocks->rectOf(block);
    const QTextLayout *layout = block.layout();
    const QTextLine line
        = layout->lineForTextPosition(InkBlockRuns::toLayout(layout, position - block.position()));
    if (!line.isValid())
        return rect;
    return QRectF(rect.left(), rect.top() + line.y(), rect.width(), line.height() + m_blocks->lineSpacing());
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
    const QRectF rect = m_blocks->rectOf(block);
    const QTextLayout *layout = block.layout();
    const int at = InkBlockRuns::toLayout(layout, range.start);
    const QTextLine line = layout->lineForTextPosition(at);
    if (!line.isValid())
        return std::nullopt;
    const QSizeF size = element->size(std::max(m_blocks->containerWidth() - 1, 1.0));
    // A table row fills its line; a picture stands on the baseline.
    const qreal top = element->kind() == InkPaperElement::Kind::row
        ? line.y() + (line.height() - size.height()) / 2
        : line.y() + line.ascent() - size.height();
    const QRectF flat(rect.left() + line.cursorToX(at), rect.top() + top, size.width(), size.height());
    const QRectF band(0, rect.top() + line.y() - m_blocks->topInset(), m_blocks->containerWidth(),
        line.height() + m_blocks->lineSpacing());
    return PaperHit {element, projectedRect(flat, band)};
}

std::optional<PaperHit> InkLayoutManager::paperElement(const QPointF &point) const
{
    const qreal reach = 120;
    const QRectF band = m_visibleRect.isValid() ? m_visibleRect.adjusted(0, -reach, 0, reach)
                                                : QRectF(point.x(), point.y() - reach, 1, 2 * reach);
    for (QTextBlock block = m_blocks->blockAtY(band.top()); block.isValid(); block = block.next()) {
        if (m_blocks->rectOf(block).top() > band.bottom())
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
    const QSizeF margins = InkLineShape::inkMargins(line.height());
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
    ink.availableWidth = std::max(m_blocks->containerWidth() - 1, 1.0);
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

    for (QTextBlock block = m_blocks->blockAtY(clip.top()); block.isValid(); block = block.next()) {
        const QRectF rect = m_blocks->rectOf(block);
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
        || !layout->preeditAreaText().isEmpty() || number < 0 || number >= m_blocks->heights().count()
        || !m_blocks->heights().isExact(number) || data->lines.size() != layout->lineCount())
        return false;
    if (std::any_of(style.formats.cbegin(), style.formats.cend(),
            [](const QTextLayout::FormatRange &range) { return bool(elementOf(range.format)); }))
        return false;
    const QRectF band = pictureBand();
    const QRectF before = m_blocks->rectOf(block);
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
    for (QTextBlock block = m_blocks->blockAtY(std::max(readied.top(), 0.0)); block.isValid();
         block = block.next()) {
        const QRectF rect = m_blocks->rectOf(block);
        if (rect.top() > readied.bottom())
            break;
        const QTextLayout *layout = block.layout();
        const InkBlockData *data = InkBlockRuns::data(block);
        if (data && data->hasElements) {
            // Elements are drawn whole on every paint rather than kept as pictures; what they
            // lay out for drawing is readied instead.
            const qreal available = std::max(m_blocks->containerWidth() - 1, 1.0);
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
    const qreal ahead = pictureLinesAhead * std::max(m_blocks->defaultBandHeight(), 1.0);
    return m_visibleRect.adjusted(0, -ahead, 0, ahead);
}

bool InkLayoutManager::pictureLines(
    const QTextBlock &block, const QRectF &band, bool skipCaretLine, const QElapsedTimer *clock)
{
    const InkBlockData *data = InkBlockRuns::data(block);
    const QTextLayout *layout = block.layout();
    const QPointF origin = m_blocks->rectOf(block).topLeft();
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
    const QRectF rect = m_blocks->rectOf(block);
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
                m_blocks->keepRuns(block, *kept, *resolved);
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
            const QRectF band(
                0, rect.top() + line.y(), rect.width(), line.height() + m_blocks->lineSpacing());
            const std::optional<QTransform> transform = roll->lineTransform(band);
            if (!transform)
                continue;
            painter->save();
            painter->setTransform(*transform, true);
        }
        const QRectF band(
            origin.x(), origin.y() + line.y(), rect.width(), line.height() + m_blocks->lineSpacing());
        // Where the paint region reaches this line's ink, when it does not take in most of it.
        std::optional<std::pair<qreal, qreal>> reach;
        // Whether the region reaches the line itself, not only the ink it may spill around it.
        bool reached = true;
        if (m_paintRegion && !roll) {
            const QSizeF margins = InkLineShape::inkMargins(line.height());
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
        for (QTextBlock block = m_blocks->blockAtY(m_visibleRect.top()); block.isValid();
             block = block.next()) {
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
        QPointF(m_blocks->horizontalInset(), m_blocks->topInset())};
}

std::optional<QRectF> InkLayoutManager::rawLine(const QPointF &point) const
{
    // The flat line band under a point, in container coordinates.
    const QTextBlock block = m_blocks->blockAtY(point.y());
    if (!block.isValid())
        return std::nullopt;
    const QRectF rect = m_blocks->rectOf(block);
    const QTextLine line = m_blocks->lineAtY(block.layout(), point.y() - rect.top());
    if (!line.isValid())
        return std::nullopt;
    return QRectF(0, rect.top() + line.y() - m_blocks->topInset(), m_blocks->containerWidth(),
        line.height() + m_blocks->lineSpacing());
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
