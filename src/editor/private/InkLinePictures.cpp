#include "InkLinePictures.h"

#include "InkBlockLayout.h"

#include <QElapsedTimer>
#include <QPaintEngine>

#include <cmath>

namespace {

// Line pictures are made between paints once the paper has been still this long, this long at a time.
constexpr int pictureDelayMs = 20;
constexpr int pictureSliceMs = 2;
constexpr int pictureLinesAhead = 3;
// Lines known by their content; past this many the oldest go with the rest.
constexpr qsizetype knownContents = 1024;

// A line's text with one character of context either side: shaping looks that far.
QStringView withContext(const QTextLine &line, QStringView text)
{
    const qsizetype from = std::max(line.textStart() - 1, 0);
    const qsizetype to = std::min<qsizetype>(line.textStart() + line.textLength() + 1, text.size());
    return text.mid(from, to - from);
}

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

} // namespace

struct InkLinePictures::Basis {
    Basis(const InkLinePainter::Ink &ink, const Device &device, quint64 id)
        : renderer(nullptr, ink)
        , ink(ink)
        , device(device)
        , id(id)
    {
    }

    // Whether pictures made for this ink and device are those another paint wants.
    bool suits(const InkLinePainter::Ink &other, const Device &on) const
    {
        return ink.worn == other.worn && ink.buildup == other.buildup
            && ink.defaultColor == other.defaultColor && ink.defaultFont == other.defaultFont && device == on;
    }

    InkLinePainter renderer;
    InkLinePainter::Ink ink;
    Device device;
    // Tells the pictures of this ink and device from those of any other.
    quint64 id = 0;
};

InkLinePictures::InkLinePictures(InkBlockLayout &blocks)
    : m_blocks(blocks)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(pictureDelayMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        if (m_prepare)
            m_prepare();
    });
}

InkLinePictures::~InkLinePictures() = default;

void InkLinePictures::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    m_cache.clear();
    m_byContent.clear();
}

bool InkLinePictures::beginPaint(QPainter *painter, const InkLinePainter::Ink &ink, int cursor)
{
    const QTransform transform = painter->transform();
    const bool wholePixels = transform.type() <= QTransform::TxTranslate
        && transform.dx() == std::round(transform.dx()) && transform.dy() == std::round(transform.dy());
    if (!m_enabled || !wholePixels || !painter->paintEngine()
        || painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    const QPaintDevice *device = painter->device();
    const Device on {painter->renderHints(), device ? device->devicePixelRatio() : 1.0,
        device ? device->logicalDpiX() : 96, device ? device->logicalDpiY() : 96};
    if (!m_basis || !m_basis->suits(ink, on))
        m_basis = std::make_unique<Basis>(ink, on, ++m_bases);
    m_cache.setBasis(m_basis->id);
    if (m_contentBasis != m_basis->id) {
        m_byContent.clear();
        m_contentBasis = m_basis->id;
    }
    m_paintedCursor = cursor;
    m_timer.start();
    return true;
}

bool InkLinePictures::same(const Content &a, const Content &b)
{
    if (a.fractionX != b.fractionX || a.fractionY != b.fractionY || !(a.shape == b.shape) || a.text != b.text
        || a.runs.size() != b.runs.size())
        return false;
    for (qsizetype i = 0; i < a.runs.size(); ++i) {
        const InkRun &x = a.runs[i];
        const InkRun &y = b.runs[i];
        if (x.start != y.start || x.length != y.length || x.kind != y.kind || x.replacement != y.replacement
            || x.element != y.element || x.format != y.format)
            return false;
    }
    return true;
}

size_t InkLinePictures::contentHash(
    const InkLineCache::Key &key, const InkLineShape &shape, const QTextLine &line, QStringView text)
{
    return qHashMulti(0, withContext(line, text), line.textStart() == 0, shape.length, qRound64(shape.width * 64),
        qRound64(shape.position.x() * 64), key.fractionX, key.fractionY);
}

InkLinePictures::Content InkLinePictures::contentOf(const InkLineCache::Key &key, const InkLineShape &shape,
    const QTextLine &line, const QList<InkRun> &runs, QStringView text)
{
    Content content;
    const int start = line.textStart();
    const int end = start + line.textLength();
    content.text = withContext(line, text).toString();
    if (start == 0)
        content.text.prepend(QChar::ParagraphSeparator);
    for (const InkRun &run : runs) {
        if (run.end() <= start || run.start >= end)
            continue;
        InkRun over = run;
        over.start = std::max(run.start, start) - start;
        over.length = std::min(run.end(), end) - start - over.start;
        content.runs.append(std::move(over));
    }
    content.shape = shape;
    content.shape.start = 0;
    content.shape.position.setY(0);
    content.fractionX = key.fractionX;
    content.fractionY = key.fractionY;
    return content;
}

const InkLineCache::Picture *InkLinePictures::sameAs(const InkLineCache::Key &key, const InkLineShape &shape,
    const QTextLine &line, const Runs &runs, QStringView text)
{
    if (m_byContent.isEmpty())
        return nullptr;
    const auto known = m_byContent.constFind(contentHash(key, shape, line, text));
    if (known == m_byContent.cend() || !same(known->content, contentOf(key, shape, line, runs(), text)))
        return nullptr;
    const InkLineCache::Picture *picture = m_cache.find(known->key);
    // Lines lie at whole pixels in their blocks; elsewhere the picture would come out otherwise.
    const qreal down = line.y() - known->top;
    if (!picture || down != std::round(down))
        return nullptr;
    return m_cache.insert(key, {picture->image, picture->offset + QPointF(0, down)});
}

const InkLineCache::Picture *InkLinePictures::make(const InkLineCache::Key &key, const InkLineShape &shape,
    const QTextLine &line, const Runs &runs, QStringView text)
{
    const QPointF local(key.fractionX / 64.0, key.fractionY / 64.0);
    const QSizeF margins = InkLineShape::inkMargins(line.height());
    // The letters' own span, which alignment may put anywhere along the line.
    const int left = int(std::floor(local.x() + line.x() + shape.left - margins.width()));
    const int top = int(std::floor(local.y() + line.y() - margins.height()));
    const int right = int(std::ceil(local.x() + line.x() + shape.right + margins.width()));
    const int bottom = int(std::ceil(local.y() + line.y() + line.height() + margins.height()));
    const Device &device = m_basis->device;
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
        InkLinePainter &renderer = m_basis->renderer;
        renderer.setPainter(&imagePainter);
        renderer.drawBackgrounds(line, runs(), local);
        renderer.drawLine(line, text, runs(), local);
        renderer.flush();
        renderer.setPainter(nullptr);
    }
    const InkLineCache::Picture *made = m_cache.insert(key, {std::move(image), QPointF(left, top)});
    if (made) {
        if (m_byContent.size() >= knownContents)
            m_byContent.clear();
        m_byContent.insert(
            contentHash(key, shape, line, text), {contentOf(key, shape, line, runs(), text), key, line.y()});
    }
    return made;
}

bool InkLinePictures::draw(QPainter *painter, const InkBlockData &data, const QTextLine &line, int lineIndex,
    const Runs &runs, QStringView text, const QPointF &origin, bool mayMake)
{
    const auto [key, whole] = linePictureKey(data, lineIndex, origin);
    const InkLineCache::Picture *picture = m_cache.find(key);
    if (!picture)
        picture = sameAs(key, data.lines[lineIndex], line, runs, text);
    if (!picture && (!mayMake || !m_cache.wanted(key)))
        return false;
    if (!picture)
        picture = make(key, data.lines[lineIndex], line, runs, text);
    if (!picture)
        return false;
    painter->drawImage(whole + picture->offset, picture->image);
    return true;
}

bool InkLinePictures::pictureLines(
    const QTextBlock &block, const QRectF &band, bool skipCaretLine, const QElapsedTimer *clock)
{
    const InkBlockData *data = InkBlockRuns::data(block);
    const QTextLayout *layout = block.layout();
    const QPointF origin = m_blocks.rectOf(block).topLeft();
    const QString text = block.text();
    std::optional<QList<InkRun>> resolved;
    const Runs runs = [&]() -> const QList<InkRun> & {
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
        if (m_cache.find(key))
            continue;
        make(key, data->lines[i], line, runs, text);
        if (clock && clock->elapsed() >= pictureSliceMs)
            return false;
    }
    return true;
}

void InkLinePictures::prepare(const QRectF &visible)
{
    if (!canMake() || !visible.isValid())
        return;
    // In slices, so that a key pressed meanwhile waits little.
    QElapsedTimer clock;
    clock.start();
    // Elements cost little to ready and a table skipped feeds the paper by all of its rows at
    // once, so they are readied a whole view ahead.
    const QRectF wanted = band(visible);
    const QRectF readied = visible.adjusted(0, -visible.height(), 0, visible.height());
    for (QTextBlock block = m_blocks.blockAtY(std::max(readied.top(), 0.0)); block.isValid();
         block = block.next()) {
        const QRectF rect = m_blocks.rectOf(block);
        if (rect.top() > readied.bottom())
            break;
        const QTextLayout *layout = block.layout();
        const InkBlockData *data = InkBlockRuns::data(block);
        if (data && data->hasElements) {
            // Elements are drawn whole on every paint rather than kept as pictures; what they
            // lay out for drawing is readied instead.
            const qreal available = std::max(m_blocks.containerWidth() - 1, 1.0);
            for (const QTextLayout::FormatRange &range : data->style.formats) {
                if (const InkPaperElementPointer element = InkBlockRuns::elementOf(range.format))
                    element->prepare(available);
            }
            if (clock.elapsed() >= pictureSliceMs) {
                m_timer.start();
                return;
            }
            continue;
        }
        if (!data || data->lines.size() != layout->lineCount() || !layout->preeditAreaText().isEmpty()
            || rect.bottom() < wanted.top() || rect.top() > wanted.bottom())
            continue;
        // The line being written changes again with the next key.
        if (!pictureLines(block, wanted, true, &clock)) {
            m_timer.start();
            return;
        }
    }
}

QRectF InkLinePictures::band(const QRectF &visible) const
{
    // A few lines past either edge too: the paper feeds them into view next.
    const qreal ahead = pictureLinesAhead * std::max(m_blocks.defaultBandHeight(), 1.0);
    return visible.adjusted(0, -ahead, 0, ahead);
}
