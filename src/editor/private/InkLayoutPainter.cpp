#include "InkLayoutPainter.h"

#include "InkBlockLayout.h"
#include "InkHitTester.h"
#include "InkLinePictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>

#include <algorithm>

namespace {

// Whether a line holds no right-to-left text, so that a stretch of it is a stretch of characters.
bool leftToRightOnly(const QTextBlock &block, QStringView text)
{
    return block.textDirection() == Qt::LeftToRight && std::none_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Direction direction = c.direction();
        return direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirRLE
            || direction == QChar::DirRLO || direction == QChar::DirRLI;
    });
}

// A muted red, quiet on paper by day and by night.
constexpr QRgb misspeltColor = qRgba(188, 64, 52, 190);

} // namespace

InkLayoutPainter::InkLayoutPainter(
    InkBlockLayout &blocks, InkLinePictures &pictures, const InkHitTester &hits)
    : m_blocks(blocks)
    , m_pictures(pictures)
    , m_hits(hits)
{
}

InkLayoutPainter::~InkLayoutPainter() = default;

void InkLayoutPainter::draw(
    QPainter *painter, const QAbstractTextDocumentLayout::PaintContext &context, const Frame &frame)
{
    // The renderer is kept from paint to paint, unless a paint comes inside another.
    std::unique_ptr<InkLinePainter> nested;
    if (m_drawing) {
        nested = std::make_unique<InkLinePainter>(painter, frame.ink);
    } else if (!m_renderer || !(m_renderer->ink() == frame.ink)) {
        m_renderer = std::make_unique<InkLinePainter>(painter, frame.ink);
    }
    InkLinePainter &linePainter = nested ? *nested : *m_renderer;
    linePainter.setPainter(painter);
    const bool outermost = !m_drawing;
    m_drawing = true;

    const bool pictured = !frame.roll && m_pictures.beginPaint(painter, frame.ink, context.cursorPosition);
    const QRectF &clip = frame.clip;
    for (QTextBlock block = m_blocks.blockAtY(clip.top()); block.isValid(); block = block.next()) {
        const QRectF rect = m_blocks.rectOf(block);
        if (rect.top() > clip.bottom())
            break;
        if (rect.bottom() >= clip.top())
            drawBlock(painter, linePainter, block, context, frame, pictured);
    }
    linePainter.flush();
    linePainter.setPainter(nullptr);
    if (outermost)
        m_drawing = false;
    drawCaret(painter, context, frame);
}

void InkLayoutPainter::drawBlock(QPainter *painter, InkLinePainter &linePainter, const QTextBlock &block,
    const QAbstractTextDocumentLayout::PaintContext &context, const Frame &frame, bool pictured)
{
    const std::optional<InkRollGeometry> &roll = frame.roll;
    const QRectF rect = m_blocks.rectOf(block);
    const QTextLayout *layout = block.layout();
    const QPointF origin = rect.topLeft();
    // Resolving the runs costs more than drawing a line's picture: only lines drawn anew need them.
    std::optional<QList<InkRun>> resolved;
    const InkLinePictures::Runs runs = [&]() -> const QList<InkRun> & {
        if (!resolved) {
            resolved = InkBlockRuns::runsOf(block);
            // Kept for the paints to come: the line the caret left is drawn again next.
            InkBlockData *kept = InkBlockRuns::data(block);
            if (kept && kept->runs.isEmpty() && layout->preeditAreaText().isEmpty())
                m_blocks.keepRuns(block, *kept, *resolved);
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
        = pictured && !composing && data && !data->hasElements && data->lines.size() == layout->lineCount();

    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (roll) {
            const QRectF band(0, rect.top() + line.y(), rect.width(), line.height() + m_blocks.lineSpacing());
            const std::optional<QTransform> transform = roll->lineTransform(band);
            if (!transform)
                continue;
            painter->save();
            painter->setTransform(*transform, true);
        }
        const QRectF band(
            origin.x(), origin.y() + line.y(), rect.width(), line.height() + m_blocks.lineSpacing());
        // Where the paint region reaches this line's ink, when it does not take in most of it.
        std::optional<std::pair<qreal, qreal>> reach;
        // Whether the region reaches the line itself, not only the ink it may spill around it.
        bool reached = true;
        if (frame.region && !roll) {
            const QSizeF margins = InkLineShape::inkMargins(line.height());
            const QRect inked
                = band.adjusted(-margins.width(), -margins.height(), margins.width(), margins.height())
                      .toAlignedRect();
            if (!frame.region->intersects(inked))
                continue;
            reached = frame.region->intersects(band.toAlignedRect());
            const QRect touched = (*frame.region & inked).boundingRect();
            // Paper elements draw whole, wherever the region touches them; right-to-left text
            // does not map a stretch of the line onto a stretch of its characters.
            if (data && !data->hasElements && touched.width() * 2 < inked.width()
                && leftToRightOnly(block, QStringView(text).mid(line.textStart(), line.textLength())))
                reach = std::pair(touched.left() - margins.width() - origin.x(),
                    touched.right() + 1 + margins.width() - origin.x());
        }
        for (const QAbstractTextDocumentLayout::Selection &selection : context.selections)
            linePainter.drawSelection(block, i, band, selection.cursor, selection.format);
        if (reach) {
            // Only the letters whose ink can reach the region: a picture of the whole line would
            // cost more than it saves here.
            const int from = line.xToCursor(reach->first, QTextLine::CursorBetweenCharacters);
            const int to = line.xToCursor(reach->second, QTextLine::CursorBetweenCharacters);
            linePainter.drawBackgrounds(line, runs(), origin);
            linePainter.drawLine(line, text, runs(), origin, from, to);
        } else if (!picturable || !m_pictures.draw(painter, *data, line, i, runs, text, origin, reached)) {
            linePainter.drawBackgrounds(line, runs(), origin);
            linePainter.drawLine(line, text, runs(), origin);
        }
        if (data && !data->misspelt.isEmpty())
            drawMisspellings(painter, *data, layout, line, origin);
        if (roll) {
            // Each rolled line has a transform of its own.
            linePainter.flush();
            painter->restore();
        }
    }
}

void InkLayoutPainter::drawMisspellings(QPainter *painter, const InkBlockData &data,
    const QTextLayout *layout, const QTextLine &line, const QPointF &origin)
{
    const int lineStart = line.textStart();
    const int lineEnd = lineStart + line.textLength();
    QPainterPath path;
    // Low in the descent, so that the wave stays inside the line's band and is painted with it.
    const qreal y = origin.y() + line.y() + line.ascent() + std::max(2.0, line.descent() * 0.55);
    constexpr qreal amplitude = 1.0;
    constexpr qreal halfWave = 2.0;
    for (const TextRange &range : data.misspelt) {
        const int from = std::max(InkBlockRuns::toLayout(layout, int(range.location)), lineStart);
        const int to = std::min(InkBlockRuns::toLayout(layout, int(range.end())), lineEnd);
        if (from >= to)
            continue;
        const qreal left = origin.x() + line.cursorToX(from);
        const qreal right = origin.x() + line.cursorToX(to);
        if (right - left < 1)
            continue;
        path.moveTo(left, y);
        int step = 0;
        for (qreal x = left + halfWave; x < right + halfWave; x += halfWave, ++step)
            path.lineTo(std::min(x, right), y + (step % 2 ? -amplitude : amplitude));
    }
    if (path.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor::fromRgba(misspeltColor), 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(path);
    painter->restore();
}

void InkLayoutPainter::drawCaret(
    QPainter *painter, const QAbstractTextDocumentLayout::PaintContext &context, const Frame &frame) const
{
    if (context.cursorPosition == -1)
        return;
    QRectF caret;
    if (context.cursorPosition < -1) {
        // While an input method composes, the caret sits inside the preedit text.
        for (QTextBlock block = m_blocks.blockAtY(frame.visible.top()); block.isValid();
             block = block.next()) {
            if (block.layout()->preeditAreaText().isEmpty())
                continue;
            caret = m_hits.compositionCaretRect(block, -(context.cursorPosition + 2), frame.caretWidth);
            break;
        }
    } else {
        caret = m_hits.caretRect(context.cursorPosition, frame.caretWidth);
    }
    if (caret.isEmpty())
        return;
    caret = m_hits.projectedRect(frame.roll, caret, std::nullopt);
    painter->fillRect(
        caret, frame.caretColor.isValid() ? frame.caretColor : context.palette.color(QPalette::Text));
}
