#include "WendleLetterStrike.h"

#include "private/InkBlockRuns.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// The struck letter is filled and outlined, a little heavier than the letter in the text.
constexpr qreal outlinePerEm = 0.025;

// The largest a letter grows in flight; its picture is drawn that large and only ever shrunk.
constexpr qreal pictureScale = 1.5;

// The pictures kept for letters typed again: a writer's alphabet in a few faces and sizes fits.
constexpr qsizetype keptPictureBytes = 2 << 20;

qreal horizontalOffset(const QTextEdit *textView)
{
    const QScrollBar *bar = textView->horizontalScrollBar();
    return textView->isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
}

// The character format the view draws the character at `position` of `block` with: the document's
// own format with the paper styling (Markdown) over it. The ink layout keeps the styling beside
// the block's layout, which it hands only what places letters; other layouts hold it themselves.
QTextCharFormat drawnFormat(const QTextBlock &block, int position)
{
    QTextCharFormat format = block.charFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() <= position && position < fragment.position() + fragment.length()) {
            format = fragment.charFormat();
            break;
        }
    }
    const int relative = position - block.position();
    const InkBlockData *data = InkBlockRuns::data(block);
    for (const QTextLayout::FormatRange &range : data ? data->ownFormats : block.layout()->formats()) {
        if (range.start <= relative && relative < range.start + range.length)
            format.merge(range.format);
    }
    return format;
}

} // namespace

WendleLetterStrike::WendleLetterStrike(QWidget *viewport, LetterStrikeAnimator::Clock clock)
    : QWidget(viewport)
    , m_animator(std::move(clock))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    // Shown only while a strike lives: a hidden overlay lets the paper scroll by moving what is
    // drawn, where a shown one, lying over everything, makes it draw everything again.
    setVisible(false);

    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(qRound(LetterStrikeMotion::frameInterval * 1000));
    connect(&m_timer, &QTimer::timeout, this, &WendleLetterStrike::tick);

    if (viewport) {
        viewport->installEventFilter(this);
        coverViewport();
    }
}

WendleLetterStrike::~WendleLetterStrike() = default;

std::optional<QString> WendleLetterStrike::letter(const QString &inserted, bool typing, bool composing)
{
    if (!typing && !composing)
        return std::nullopt;
    if (inserted.isEmpty())
        return std::nullopt;

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, inserted);
    finder.toEnd();
    const qsizetype start = finder.toPreviousBoundary();
    if (start < 0)
        return std::nullopt;
    // A grapheme is whitespace when its first code point is; no whitespace lies outside the BMP.
    if (inserted.at(start).isSpace())
        return std::nullopt;
    // A paste or a completion is not a keystroke; a committed composition strikes its last letter.
    if (start != 0 && !composing)
        return std::nullopt;
    return inserted.mid(start);
}

std::pair<qsizetype, qsizetype> WendleLetterStrike::characterRange(const QString &text, qsizetype index)
{
    if (index < 0 || index >= text.size())
        return {index, index};

    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(index);
    const qsizetype start = finder.isAtBoundary() ? index : finder.toPreviousBoundary();
    finder.setPosition(start);
    const qsizetype end = finder.toNextBoundary();
    return {start, end < 0 ? text.size() : end};
}

void WendleLetterStrike::setDirection(LetterStrikeDirection direction)
{
    m_direction = direction;
}

void WendleLetterStrike::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
}

void WendleLetterStrike::showAfterInsertion(const QString &letter, QTextEdit *textView)
{
    if (!textView || letter.isEmpty())
        return;

    const QTextDocument *document = textView->document();
    const int caret = textView->textCursor().selectionStart();
    if (caret < 1 || caret > document->characterCount() - 1)
        return;

    const QTextBlock block = document->findBlock(caret - 1);
    const auto [start, end] = characterRange(block.text(), caret - 1 - block.position());
    if (end <= start)
        return; // the character before the caret is a paragraph break

    // Measure once the insertion and its layout are complete; the view may be gone by then.
    const int position = block.position() + int(start);
    const int length = int(end - start);
    QPointer<QTextEdit> view(textView);
    QTimer::singleShot(0, this, [this, letter, position, length, view] {
        if (view)
            strikeCharacter(letter, position, length, view);
    });
}

void WendleLetterStrike::strikeCharacter(const QString &letter, int start, int length, QTextEdit *textView)
{
    const QTextDocument *document = textView->document();
    if (length <= 0 || start + length > document->characterCount() - 1)
        return;

    const QTextBlock block = document->findBlock(start);
    const int relative = start - block.position();
    if (!block.isValid() || relative + length > block.length() - 1)
        return;
    if (block.text().mid(relative, length) != letter)
        return; // the text changed since the insertion

    // Asking for the block's rectangle lays it out when needed; its top left is the origin of
    // the block's layout.
    const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    if (!layout)
        return;
    const QTextLine line = layout->lineForTextPosition(relative);
    if (!line.isValid())
        return;
    const qreal left = line.cursorToX(relative);
    const qreal right = line.cursorToX(relative + length);
    if (std::abs(right - left) < 0.5)
        return; // hidden syntax takes no width and is not drawn

    const QTextCharFormat format = drawnFormat(block, start);
    QFont font = format.font().resolve(document->defaultFont());
    const QBrush foreground = format.foreground();
    const QColor ink
        = foreground.style() != Qt::NoBrush ? foreground.color() : textView->palette().color(QPalette::Text);

    QPointF origin = blockRect.topLeft() + QPointF(std::min(left, right), line.y() + line.ascent());
    origin -= QPointF(horizontalOffset(textView), textView->verticalScrollBar()->value());
    QWidget *source = textView->viewport();
    if (source != parentWidget())
        origin = parentWidget()->mapFromGlobal(source->mapToGlobal(origin));
    strike(letter, font, ink, origin);
}

bool WendleLetterStrike::strike(
    const QString &letter, const QFont &font, const QColor &ink, QPointF baselineOrigin)
{
    if (letter.isEmpty() || !parentWidget() || !parentWidget()->isVisible())
        return false;
    coverViewport();

    // Spacing is for the text's own slots (ligatures off, hidden syntax); the copy is one glyph.
    QFont face(font, this);
    face.setLetterSpacing(QFont::PercentageSpacing, 100);
    const QFontMetricsF metrics(face, this);
    const qreal emSize = face.pixelSize() > 0 ? face.pixelSize() : face.pointSizeF() * logicalDpiY() / 72.0;
    const LetterStrikeMetrics measured {
        metrics.horizontalAdvance(letter), metrics.height(), metrics.ascent(), metrics.descent(), emSize};

    const std::optional<LetterStrikePlacement> placement = LetterStrikeMotion::place(
        mapFromParent(baselineOrigin), measured, QRectF(rect()), m_direction, m_reduceMotion);
    if (!placement)
        return false;

    Glyph glyph;
    glyph.text = letter;
    glyph.font = face;
    glyph.ink = ink;
    glyph.ink.setAlphaF(1);
    glyph.halfWidth = measured.width * 0.5;
    glyph.picture = picture(letter, face, glyph.ink, glyph.halfWidth, emSize);
    glyph.baseline = placement->baseline;
    glyph.bounds = placement->bounds;

    const LetterStrikeAnimator::Started started = m_animator.start(placement->travel);
    forget(started.pushedOut);
    m_glyphs.insert(started.strike.id, glyph);
    invalidate(glyph.bounds);

    raise();
    show();
    if (!m_timer.isActive())
        m_timer.start();
    return true;
}

// Stroking a large letter's outline costs more than the rest of a key's repaint, and each frame
// would do it again; a picture drawn once is only scaled and faded per frame.
WendleLetterStrike::Picture WendleLetterStrike::picture(
    const QString &letter, const QFont &face, const QColor &ink, qreal halfWidth, qreal emSize)
{
    const qreal ratio = devicePixelRatioF();
    const QString key = letter + u'\n' + face.key() + u'\n' + QString::number(ink.rgb(), 16) + u'\n'
        + QString::number(ratio) + u'\n' + QString::number(halfWidth);
    if (const auto kept = m_pictures.constFind(key); kept != m_pictures.cend())
        return *kept;

    Picture made;
    QPainterPath outline;
    outline.addText(-halfWidth, 0, face, letter);
    if (!outline.isEmpty()) {
        const qreal width = emSize * outlinePerEm;
        const qreal pen = width / 2 + 1;
        const qreal scale = pictureScale * ratio;
        const QRectF reach = outline.boundingRect().adjusted(-pen, -pen, pen, pen);
        const QRect device = QRectF(reach.topLeft() * scale, reach.size() * scale).toAlignedRect();
        made.rect = QRectF(QPointF(device.topLeft()) / scale, QSizeF(device.size()) / scale);
        const auto draw = [&](const QPen &pen, const QBrush &brush) {
            QImage image(device.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-device.topLeft());
            painter.scale(scale, scale);
            painter.setPen(pen);
            painter.setBrush(brush);
            painter.drawPath(outline);
            return image;
        };
        made.fill = draw(Qt::NoPen, ink);
        made.outline = draw(QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), Qt::NoBrush);
    }
    const qsizetype bytes = made.fill.sizeInBytes() + made.outline.sizeInBytes();
    if (m_pictureBytes + bytes > keptPictureBytes) {
        m_pictures.clear();
        m_pictureBytes = 0;
    }
    m_pictures.insert(key, made);
    m_pictureBytes += bytes;
    return made;
}

void WendleLetterStrike::clear()
{
    forget(m_animator.clear());
    m_timer.stop();
    hide();
}

bool WendleLetterStrike::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        coverViewport();
    return QWidget::eventFilter(watched, event);
}

void WendleLetterStrike::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Scrolling the viewport moves its children with the text. Keep the strikes on their
    // letters, but bring the overlay back over the whole viewport.
    const QPoint shift = pos();
    if (shift.isNull())
        return;
    for (Glyph &glyph : m_glyphs) {
        glyph.baseline += shift;
        glyph.bounds.translate(shift);
    }
    move(0, 0);
    update();
}

void WendleLetterStrike::paintEvent(QPaintEvent *event)
{
    if (m_animator.isEmpty())
        return;
    // The overlay covers the viewport, so it is painted with whatever the viewport repaints (the
    // desk's capsule bands at each key); a letter's path costs the same however little shows.
    const QRegion asked = event->region();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const LetterStrikeAnimator::Strike &strike : m_animator.strikes()) {
        const auto glyph = m_glyphs.constFind(strike.id);
        const std::optional<LetterStrikeFrame> frame = m_animator.frame(strike);
        if (glyph == m_glyphs.cend() || !frame)
            continue;
        QTransform placed;
        placed.translate(glyph->baseline.x(), glyph->baseline.y() + frame->offset);
        placed.scale(frame->scaleX, frame->scaleY);
        // Where the letter is in this frame, rather than anywhere along its flight: most of the
        // flight lies over the capsule's bands, which every key repaints.
        QRect ink = glyph->bounds.toAlignedRect();
        if (!glyph->picture.fill.isNull())
            ink &= placed.mapRect(glyph->picture.rect).toAlignedRect().adjusted(-1, -1, 1, 1);
        const QRegion reached = asked & ink;
        if (reached.isEmpty())
            continue;

        painter.save();
        // Within one rectangle of the region Qt fills the path on its fast path; against a
        // region of several it goes span by span.
        painter.setClipRect(
            reached.rectCount() == 1 ? QRectF(reached.boundingRect()) & glyph->bounds : glyph->bounds);
        painter.setOpacity(frame->opacity);
        painter.setTransform(placed, true);
        if (!glyph->picture.fill.isNull()) {
            painter.drawImage(glyph->picture.rect, glyph->picture.fill);
            painter.drawImage(glyph->picture.rect, glyph->picture.outline);
        } else {
            painter.setPen(glyph->ink);
            painter.setFont(glyph->font);
            painter.drawText(QPointF(-glyph->halfWidth, 0), glyph->text);
        }
        painter.restore();
    }
}

void WendleLetterStrike::tick()
{
    // A strike whose view is no longer shown (window closed, editor hidden) is dropped.
    forget(isVisible() ? m_animator.tick() : m_animator.clear());
    for (const LetterStrikeAnimator::Strike &strike : m_animator.strikes())
        invalidate(m_glyphs.value(strike.id).bounds);
    if (m_animator.isEmpty()) {
        m_timer.stop();
        hide();
    }
}

void WendleLetterStrike::forget(const std::vector<LetterStrikeAnimator::Strike> &strikes)
{
    for (const LetterStrikeAnimator::Strike &strike : strikes) {
        invalidate(m_glyphs.value(strike.id).bounds);
        m_glyphs.remove(strike.id);
    }
}

void WendleLetterStrike::invalidate(const QRectF &bounds)
{
    if (!bounds.isEmpty())
        update(bounds.toAlignedRect());
}

void WendleLetterStrike::coverViewport()
{
    if (QWidget *viewport = parentWidget(); viewport && geometry() != viewport->rect())
        setGeometry(viewport->rect());
}
