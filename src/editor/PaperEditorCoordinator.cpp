/*
 * Keeps an InkTextView in step with the PaperEditorContent the host hands in and with the writer's
 * edits. Every change funnels into scheduleCaretUpdate(), which queues a single deferredUpdate().
 * That update applies preferences and viewport size to the layout, runs the styler and brings the
 * caret onto the writing line, animated by a 16 ms timer in roll mode. It then reports the caret
 * and emphasis. m_updating marks the coordinator's own changes, so the view callbacks do not take
 * them for the writer's. In Markdown mode, each update restarts two timers that let the styler
 * catch up and foresee in small slices.
 */
#include "PaperEditorCoordinator.h"

#include "DeskPalette.h"
#include "InkLayoutManager.h"
#include "InkRibbon.h"
#include "InkTextStyler.h"
#include "InkTextView.h"
#include "LetterFormatting.h"
#include "MarkdownEmphasisWrap.h"
#include "PaperFeedLayout.h"
#include "PaperRollProjection.h"
#include "WritingFontLookup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>

#include <cmath>

namespace {

// Seconds since the first call, from a monotonic timer started then; this is the default feed
// clock that setClock() replaces.
double uptime()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed() / 1e9;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Compares only the preferences that move text on the paper. A change to the ribbon, ink strength
// or night mode restyles without counting as a layout change.
bool sameLayout(const WritingPreferences &a, const WritingPreferences &b)
{
    return a.paperStartPosition == b.paperStartPosition && a.paperMotion == b.paperMotion
        && a.fontSize == b.fontSize && a.wideMargins == b.wideMargins && a.writingFont == b.writingFont;
}

// How long the paper stays still after an update before the next caret moves are foreseen, and
// after an edit.
constexpr int foresightDelayMs = 20;
// How long after the last edit foresee() keeps waiting before it runs.
constexpr int typingPauseMs = 400;

} // namespace

PaperEditorCoordinator::PaperEditorCoordinator(
    PaperEditor *editor, InkTextView *view, const PaperEditorContent &content)
    : QObject(editor)
    , m_editor(editor)
    , m_view(view)
    , m_parent(content)
    , m_clock(uptime)
{
    // The feed position is computed from the clock, not from the tick count, so a late tick does
    // not slow the motion.
    m_feedTimer.setTimerType(Qt::PreciseTimer);
    m_feedTimer.setInterval(16);
    connect(&m_feedTimer, &QTimer::timeout, this, &PaperEditorCoordinator::advancePaperFeed);
    m_foresightTimer.setSingleShot(true);
    connect(&m_foresightTimer, &QTimer::timeout, this, &PaperEditorCoordinator::foresee);
    m_catchUpTimer.setSingleShot(true);
    connect(&m_catchUpTimer, &QTimer::timeout, this, &PaperEditorCoordinator::catchUp);

    view->setUsesMarkdownSource(content.usesMarkdownSource);
    // A relayout only refreshes reports, while the end of a composition also brings the caret onto
    // the writing line.
    view->onLayout = [this] { scheduleCaretUpdate(false); };
    view->onCompositionEnd = [this] { scheduleCaretUpdate(true); };
    view->onWillEdit = [this] { prepareNativeEdit(); };
    view->setScrollsToCaretLater(true);
    // When the writer clicks or scrolls, any feed is stopped and a pending follow dropped, so the
    // paper stays where the writer put it.
    view->onInteraction = [this] {
        cancelFeed();
        m_pendingFollowCaret = false;
    };
    view->onManualScroll = view->onInteraction;
    view->onStroke = [this](StrokeKind kind) { Q_EMIT m_editor->stroked(kind); };
    view->onKeyEvent = [this](const InkKeyEvent &event) { Q_EMIT m_editor->keyEvent(event); };

    connect(view->document(), &QTextDocument::contentsChanged, this, &PaperEditorCoordinator::textChanged);
    connect(view->document(), &QTextDocument::contentsChange, this, &PaperEditorCoordinator::contentsChange);
    connect(view, &QTextEdit::cursorPositionChanged, this, &PaperEditorCoordinator::selectionChanged);
    connect(view, &QTextEdit::selectionChanged, this, &PaperEditorCoordinator::selectionChanged);
    // Format changes caused by the coordinator itself, for instance in applyStyle(), schedule
    // nothing.
    connect(view, &QTextEdit::currentCharFormatChanged, this, [this] {
        if (!m_updating)
            scheduleCaretUpdate(false);
    });
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // The flat paper scrolls by moving what is drawn (the view does that); on the rolled
        // paper every line changes its curl.
        if (m_view && m_view->inkLayout()->rollGeometry())
            m_view->viewport()->update();
        scheduleCaretUpdate(false);
        emitScrollFraction();
    });

    load(content);
    // Queued, so focus and the first report come after construction has returned to the event
    // loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_view)
                m_view->setFocus(Qt::OtherFocusReason);
            scheduleCaretUpdate(false);
        },
        Qt::QueuedConnection);
}

PaperEditorCoordinator::~PaperEditorCoordinator()
{
    // Stops the feed timer so no tick arrives after destruction.
    stopPaperFeed();
}

// ----------------------------------------------------------------------------------------------
// Loading

void PaperEditorCoordinator::load(const PaperEditorContent &content)
{
    // A feed's origin and target belong to the old page or motion setting, so either change drops
    // it.
    if (content.pageID != m_parent.pageID
        || content.preferences.paperMotion != m_parent.preferences.paperMotion
        || content.preferences.paperStartPosition != m_parent.preferences.paperStartPosition)
        cancelFeed();
    // Switching raw Markdown on or off needs a fresh styling pass.
    if (content.showsRawMarkdown != m_parent.showsRawMarkdown)
        m_needsMarkdownStyling = true;
    m_parent = content;
    if (!m_view)
        return;
    m_view->setMarkdownLineKeys(content.usesMarkdownSource && !content.showsRawMarkdown);

    // Raised while text is replaced, so textChanged() and selectionChanged() do not report it as
    // the writer's edit.
    m_updating = true;
    bool follow = true;
    // A new page replaces the text with the caret at its end. It forgets the applied preferences
    // and the last caret, so the next update restyles and reports afresh, and it focuses the view
    // and follows the caret once queued.
    if (!m_loadedID || *m_loadedID != content.pageID) {
        m_view->breakUndoCoalescing();
        setText(content.text, content.formatting);
        m_view->moveCursor(QTextCursor::End);
        m_loadedID = content.pageID;
        m_appliedPreferences.reset();
        m_lastCaret.reset();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_view)
                    m_view->setFocus(Qt::OtherFocusReason);
                scheduleCaretUpdate(true);
            },
            Qt::QueuedConnection);
    } else if (!m_view->hasMarkedText() && m_editor->text() != content.text) {
        const int caret = m_view->textCursor().position();
        setText(content.text, content.formatting);
        QTextCursor cursor = m_view->textCursor();
        // The same page with new text keeps the caret, clamped to the new end: a caret at 120 in
        // text that now has 80 characters lands at 80.
        cursor.setPosition(std::min(caret, m_view->document()->characterCount() - 1));
        m_view->setTextCursor(cursor);
    } else if (m_view->hasMarkedText() || content.usesMarkdownSource
        || LetterFormatting::runs(*m_view->document()) == content.formatting) {
        m_updating = false;
        scheduleCaretUpdate(false);
        return;
    } else {
        // Only the letter's runs changed: they are applied without moving the paper.
        follow = false;
        LetterFormatting::applyRuns(*m_view->document(), content.formatting);
    }
    m_knownFormatting = content.formatting;
    // applyStyle() will read the typing emphasis from the text before the caret, as the current
    // char format no longer reflects it.
    m_restoreTypingFromText = true;
    // Forces applyStyle() at the next update even when the preferences are equal.
    m_appliedPreferences.reset();
    m_lastEmphasis.reset();
    m_updating = false;
    scheduleCaretUpdate(follow);
}

void PaperEditorCoordinator::setText(const QString &text, const QList<TextFormatRun> &formatting)
{
    QTextDocument *document = m_view->document();
    if (m_parent.usesMarkdownSource) {
        m_view->setPlainText(text);
        return;
    }
    // A letter's text and its emphasis arrive together and are not an edit to undo.
    document->setUndoRedoEnabled(false);
    m_view->setPlainText(text);
    LetterFormatting::applyRuns(*document, formatting);
    document->setUndoRedoEnabled(true);
}

void PaperEditorCoordinator::setStyler(std::unique_ptr<InkTextStyler> styler)
{
    // Takes ownership; the whole text is restyled from scratch at the next update.
    m_styler = std::move(styler);
    restyle();
}

void PaperEditorCoordinator::restyle()
{
    // Asks the styler to start over rather than carry on from its last state.
    m_needsMarkdownStyling = true;
    m_resetMarkdownStyle = true;
    scheduleCaretUpdate(false);
}

// ----------------------------------------------------------------------------------------------
// The deferred update

void PaperEditorCoordinator::scheduleCaretUpdate(bool followCaret)
{
    // Calls are coalesced: several changes in one event give one deferredUpdate(), and if any of
    // them asked to follow the caret, the update follows it.
    if (followCaret)
        m_pendingFollowCaret = true;
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &PaperEditorCoordinator::deferredUpdate, Qt::QueuedConnection);
}

// Runs a pending update at once, for callers that need its results now.
void PaperEditorCoordinator::flushUpdate()
{
    if (m_scheduled)
        deferredUpdate();
}

void PaperEditorCoordinator::deferredUpdate()
{
    // A flushed update leaves its queued call behind; that call finds nothing to do.
    if (!m_scheduled)
        return;
    ++m_updates;
    // While an input method composes, layout, styling and feeding wait. The follow request stays
    // pending, but the caret is still published.
    if (m_view && !m_view->hasMarkedText()) {
        const bool follow = std::exchange(m_pendingFollowCaret, false);
        const bool layoutChanged = updatePaperLayout();
        // The flags are cleared even without a styler, so stale requests do not pile up for a
        // styler set later.
        if (m_parent.usesMarkdownSource && m_needsMarkdownStyling) {
            if (m_styler) {
                m_updating = true;
                m_styler->refresh(*m_view, m_parent.showsRawMarkdown, m_resetMarkdownStyle);
                m_updating = false;
            }
            m_needsMarkdownStyling = false;
            m_resetMarkdownStyle = false;
        }
        if (m_pendingBlockRange) {
            // The range is clamped because later edits may have shortened the text: with 50
            // characters, a pending 45 to 70 refreshes 45 to 50.
            const int length = m_view->document()->characterCount() - 1;
            const int start = std::clamp(m_pendingBlockRange->first, 0, length);
            const int end = std::clamp(m_pendingBlockRange->second, start, length);
            m_pendingBlockRange.reset();
            if (m_styler) {
                m_updating = true;
                m_styler->refreshBlocks(*m_view, start, end - start);
                m_updating = false;
            }
        }
        // The animation flag and feed origin are taken on every update, so an origin recorded
        // before one edit is not used for a later move.
        const bool animate = std::exchange(m_animateNextFeed, false);
        const std::optional<QPointF> origin = std::exchange(m_pendingFeedOrigin, std::nullopt);
        // A layout change jumps straight to the new position; only a caret follow without a layout
        // change may animate.
        if (layoutChanged || follow)
            followInsertionPoint(!layoutChanged && animate, origin);
    }
    publishCaret();
    if (m_view && !m_parent.usesMarkdownSource) {
        const TextEmphasis emphasis = LetterFormatting::activeEmphasis(*m_view);
        // The emphasis is emitted only when it differs. load() resets the last value, so a new
        // load always reports it.
        if (!m_lastEmphasis || *m_lastEmphasis != emphasis) {
            m_lastEmphasis = emphasis;
            Q_EMIT m_editor->emphasisChanged(emphasis);
        }
    }
    // Cleared only at the end: scheduleCaretUpdate() calls made during the update, such as those
    // from the scroll bar it moves, queue nothing new. A follow request made meanwhile stays
    // pending for the next update.
    m_scheduled = false;
    if (m_styler && m_parent.usesMarkdownSource) {
        m_foresightTimer.start(foresightDelayMs);
        // A zero timeout lets the styler's catch-up run once the queued events are handled.
        m_catchUpTimer.start(0);
    }
}

void PaperEditorCoordinator::catchUp()
{
    // A pending update goes first, and starts this again when it is done.
    if (!m_view || !m_styler || !m_parent.usesMarkdownSource || m_view->hasMarkedText() || m_scheduled)
        return;
    m_updating = true;
    // The styler works in slices; while it reports more to do, the timer restarts at zero, so
    // input is handled between slices.
    const bool more = m_styler->catchUp(*m_view);
    m_updating = false;
    if (more)
        m_catchUpTimer.start(0);
}

void PaperEditorCoordinator::foresee()
{
    if (!m_view || !m_styler || !m_parent.usesMarkdownSource || m_parent.showsRawMarkdown
        || m_view->hasMarkedText() || m_scheduled)
        return;
    // The paper feeds first; foreseeing waits until it is still. While the writer types it waits
    // for a pause: caret moves come after one.
    if (m_feedTimer.isActive()) {
        m_foresightTimer.start(foresightDelayMs);
        return;
    }
    if (m_sinceEdit.isValid() && m_sinceEdit.elapsed() < typingPauseMs) {
        // An edit 150 ms ago waits another 250 ms before foreseeing.
        m_foresightTimer.start(int(typingPauseMs - m_sinceEdit.elapsed()));
        return;
    }
    m_updating = true;
    const bool more = m_styler->foresee(*m_view);
    m_updating = false;
    // One move at a time, so that a key pressed meanwhile waits little.
    if (more)
        m_foresightTimer.start(0);
}

// Applies preferences and viewport size to the layout, and answers whether the caret should now be
// brought onto the writing line.
bool PaperEditorCoordinator::updatePaperLayout()
{
    if (!m_view)
        return false;
    const QSize viewport = m_view->viewport()->size();
    if (viewport.width() <= 0 || viewport.height() <= 0)
        return false;
    const WritingPreferences &preferences = m_parent.preferences;
    InkLayoutManager *layout = m_view->inkLayout();

    bool layoutChange = false;
    if (!m_appliedPreferences || *m_appliedPreferences != preferences) {
        // The first application always counts as a layout change.
        layoutChange = !m_appliedPreferences || !sameLayout(*m_appliedPreferences, preferences);
        m_updating = true;
        applyStyle();
        m_appliedPreferences = preferences;
        m_updating = false;
    }
    const bool sizeChanged = !m_viewportSize || *m_viewportSize != viewport;
    // A feed's pixel target is stale once the size or layout changes.
    if (sizeChanged || layoutChange)
        cancelFeed();
    // A new width lays the text out again only after this update, which still sees the caret
    // where it was; the next update brings it onto the writing line, unless the writer scrolls.
    if (m_viewportSize && m_viewportSize->width() != viewport.width()
        && (!m_lastCaret || m_lastCaret->visible))
        m_pendingFollowCaret = true;
    m_viewportSize = viewport;

    const PaperStartPosition start = preferences.paperStartPosition;
    const qreal oldTop = layout->topInset();
    const qreal oldWidth = layout->containerWidth();
    // The top inset depends on the viewport height, line height and start position, so a height
    // change moves the writing line.
    const qreal top = PaperFeedLayout::topInset(viewport.height(), layout->defaultLineHeight(), start);
    layout->setTextInsets(preferences.wideMargins ? 76 : 46, top);
    const bool widthChanged = layout->containerWidth() != oldWidth;

    // With an unchanged size: if neither the width nor the layout changed, there is nothing to do.
    // A layout change always follows the caret. A width change alone follows it only when the
    // caret was on screen or not yet reported.
    if (!sizeChanged) {
        if (!widthChanged && !layoutChange)
            return false;
        fitDocument();
        if (layoutChange)
            return true;
        if (!widthChanged)
            return false;
        return !m_lastCaret || m_lastCaret->visible;
    }
    fitDocument();
    if (layoutChange)
        return true;
    if (m_lastCaret && !m_lastCaret->visible) {
        // Keep the reading position: the text moved down with the taller inset.
        setScrollOrigin(scrollOrigin() + QPointF(0, std::max(top - oldTop, 0.0)));
        return false;
    }
    return true;
}

void PaperEditorCoordinator::applyStyle()
{
    const WritingPreferences &preferences = m_parent.preferences;
    InkLayoutManager *layout = m_view->inkLayout();

    // The paper measures type in pixels of the view, as the design measured it in points.
    QFont font = WritingFontLookup::font(preferences.writingFont, preferences.fontSize);
    // Sets the point size so the type is fontSize view pixels high: 18 at 96 dpi gives 13.5
    // points. The max() guards against a zero dpi.
    font.setPointSizeF(preferences.fontSize * 72.0 / std::max(m_view->logicalDpiY(), 1));
    // One glyph per letter: spacing switches ligatures off.
    font.setLetterSpacing(QFont::PercentageSpacing, 100);

    const QColor ribbon = InkRibbon::color(preferences.ribbon);
    QColor ink;
    QColor caret;
    // The night paper is dark in either mode, so the ink turns light in either mode too.
    if (preferences.nightMode) {
        const QColor paper = QColor::fromRgbF(0.99f, 0.98f, 0.93f);
        // Night ink is the cream paper tint moved a tenth of the way toward the ribbon: a red of
        // 0.99 with a ribbon red of 0.2 gives 0.911. Its alpha is never below 0.78.
        const auto blend = [](float a, float b) { return a + (b - a) * 0.1f; };
        ink = QColor::fromRgbF(blend(paper.redF(), ribbon.redF()), blend(paper.greenF(), ribbon.greenF()),
            blend(paper.blueF(), ribbon.blueF()), float(std::max(preferences.inkStrength, 0.78)));
        caret = withAlpha(ink, 0.85);
    } else {
        ink = withAlpha(ribbon, preferences.inkStrength);
        caret = withAlpha(ink, 0.48);
    }

    // The typing emphasis is read before setFont() and setBaseFormat() change the current char
    // format, then reapplied in letter mode.
    const TextEmphasis typing = m_restoreTypingFromText
        ? LetterFormatting::emphasisBeforeCaret(*m_view)
        : LetterFormatting::emphasisOf(m_view->currentCharFormat());
    m_view->setFont(font);
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::HighlightedText, ink);
    palette.setColor(QPalette::Highlight, QColor::fromRgbF(0.55f, 0.59f, 0.44f, 0.28f));
    // The text view paints its own paper, so that scrolling can move what is already drawn
    // instead of drawing everything again.
    palette.setColor(QPalette::Base,
        QColor(QRgb(preferences.nightMode ? DeskPalette::nightPaperColor(preferences.paper)
                                          : DeskPalette::paperColor(preferences.paper))));
    m_view->setPalette(palette);
    m_view->viewport()->setAutoFillBackground(true);
    QTextCharFormat base;
    base.setFont(font);
    base.setForeground(ink);
    m_view->setBaseFormat(base);
    layout->setCaretColor(caret);
    // Line spacing scales with the type: size 18 gives 6.12 pixels.
    layout->setLineSpacing(0.34 * preferences.fontSize);

    if (!m_parent.usesMarkdownSource) {
        LetterFormatting::setTypingEmphasis(*m_view, typing);
        // Letter mode restyles every block at once with the new font and ink.
        if (m_styler)
            m_styler->refreshBlocks(*m_view, 0, m_view->document()->characterCount() - 1);
    }
    m_needsMarkdownStyling = true;
    m_resetMarkdownStyle = true;
    // Any pending block range is dropped; with a styler, the whole text was just refreshed.
    m_pendingBlockRange.reset();
    m_restoreTypingFromText = false;

    layout->setWornInk(preferences.wornInk);
    layout->setInkBuildup(preferences.inkBuildup);
    layout->setPaperRollEnabled(preferences.paperMotion == PaperMotion::roll);
    m_view->viewport()->update();
}

// ----------------------------------------------------------------------------------------------
// Feeding the paper

void PaperEditorCoordinator::fitDocument()
{
    // Sets how far down the paper the caret line may sit before the paper feeds, from the viewport
    // height and start position.
    InkLayoutManager *layout = m_view->inkLayout();
    layout->setWritingLimit(
        PaperFeedLayout::caretLimit(m_view->viewport()->height(), m_parent.preferences.paperStartPosition));
}

void PaperEditorCoordinator::followInsertionPoint(bool animate, std::optional<QPointF> origin)
{
    if (!m_view || m_view->hasMarkedText())
        return;
    fitDocument();
    // Where the text control would scroll to show the caret, found without scrolling there:
    // every scroll moves the viewport's pixels, and the feed below may scroll again.
    QScrollBar *bar = m_view->verticalScrollBar();
    QScrollBar *across = m_view->horizontalScrollBar();
    const int wasDown = bar->value();
    const int wasAcross = across->value();
    int shownDown = wasDown;
    int shownAcross = wasAcross;
    {
        const QSignalBlocker holdDown(bar);
        const QSignalBlocker holdAcross(across);
        m_view->ensureCursorVisible();
        shownDown = bar->value();
        shownAcross = across->value();
        bar->setValue(wasDown);
        across->setValue(wasAcross);
    }
    if (bar->value() != wasDown || across->value() != wasAcross) {
        // A range that shrank kept a bar from going back: the text shows where the bars are.
        m_view->viewport()->update();
    }

    const PaperStartPosition start = m_parent.preferences.paperStartPosition;
    const int position
        = std::clamp(m_view->textCursor().position(), 0, m_view->document()->characterCount() - 1);
    const QRectF caret = m_view->inkLayout()->caretRect(position);
    const double limit = PaperFeedLayout::caretLimit(m_view->viewport()->height(), start);
    const double e = caret.bottom() - limit;
    // With the bottom start, the paper always scrolls so the caret's bottom rests on the limit.
    // Otherwise it scrolls at least as far as showing the caret needs, and further only once the
    // caret passes the limit. With a limit of 600 and a caret bottom of 650, the target is 50 or
    // more.
    double target = start == PaperStartPosition::bottom ? std::max(e, 0.0) : std::max<double>(shownDown, e);
    target = std::clamp(target, 0.0, double(bar->maximum()));

    const double fontSize = m_parent.preferences.fontSize;
    // Only roll mode without reduced motion, with an origin from prepareNativeEdit(), animates,
    // and only over more than half a pixel and at most max(4 × font size, 80) pixels. For size 18
    // the cap is 80, for size 24 it is 96; larger moves jump.
    const bool animated = animate && m_parent.preferences.paperMotion == PaperMotion::roll && !m_reduceMotion
        && origin && std::abs(target - origin->y()) > 0.5
        && std::abs(target - origin->y()) <= std::max(4 * fontSize, 80.0);
    if (animated) {
        const QPointF to(0, target);
        // The view is put back where it stood before the edit and fed from there. A feed already
        // heading to the same target keeps its start time.
        setScrollOrigin(*origin);
        if (!m_feedTarget || *m_feedTarget != to)
            startPaperFeed(*origin, to);
        return;
    }
    stopPaperFeed();
    // Within half a pixel of where showing the caret would scroll, the bars go to those values,
    // including the horizontal one.
    if (std::abs(target - shownDown) > 0.5) {
        setScrollOrigin(QPointF(0, target));
    } else {
        bar->setValue(shownDown);
        across->setValue(shownAcross);
    }
}

void PaperEditorCoordinator::startPaperFeed(const QPointF &from, const QPointF &to)
{
    stopPaperFeed();
    m_feedOrigin = from;
    m_feedTarget = to;
    // The start time comes from m_clock, so a test clock drives the whole feed.
    m_feedStartedAt = m_clock();
    m_feedTimer.start();
}

void PaperEditorCoordinator::advancePaperFeed()
{
    if (!m_feedTarget) {
        stopPaperFeed();
        return;
    }
    // A composition stops the feed and drops any origin waiting for the next one.
    if (!m_view || m_view->hasMarkedText()) {
        stopPaperFeed();
        m_pendingFeedOrigin.reset();
        m_animateNextFeed = false;
        return;
    }
    const double t
        = m_reduceMotion ? 1.0 : std::clamp((m_clock() - m_feedStartedAt) / feedDuration, 0.0, 1.0);
    // Cubic ease-out: halfway through the time, the paper has covered 87.5% of the distance.
    // Reduced motion jumps straight to the end.
    const double eased = 1 - std::pow(1 - t, 3);
    const QPointF target = *m_feedTarget;
    setScrollOrigin(QPointF(target.x(), m_feedOrigin.y() + eased * (target.y() - m_feedOrigin.y())));
    // Published every frame, so the host's caret follows the moving paper.
    publishCaret();
    if (t >= 1)
        stopPaperFeed();
}

void PaperEditorCoordinator::stopPaperFeed()
{
    m_feedTimer.stop();
    m_feedTarget.reset();
}

void PaperEditorCoordinator::cancelFeed()
{
    stopPaperFeed();
    // Unlike stopPaperFeed(), it also drops the recorded origin and animation flag, so the next
    // update cannot start a feed from them.
    m_pendingFeedOrigin.reset();
    m_animateNextFeed = false;
}

QPointF PaperEditorCoordinator::scrollOrigin() const
{
    // Only vertical scrolling counts; the horizontal offset is always reported as 0.
    return m_view ? QPointF(0, m_view->verticalScrollBar()->value()) : QPointF();
}

void PaperEditorCoordinator::setScrollOrigin(const QPointF &origin)
{
    if (!m_view)
        return;
    QScrollBar *bar = m_view->verticalScrollBar();
    // Rounds to whole pixels and clamps to the bar's range; the horizontal bar is pinned to 0.
    bar->setValue(std::clamp(int(std::lround(origin.y())), 0, bar->maximum()));
    m_view->horizontalScrollBar()->setValue(0);
}

// ----------------------------------------------------------------------------------------------
// Reports

void PaperEditorCoordinator::publishCaret()
{
    if (!m_view)
        return;
    const int length = m_view->document()->characterCount() - 1;
    const int position = std::clamp(m_view->textCursor().position(), 0, length);
    const QRectF caret = m_view->drawnCaretRect(position);
    // A caret rect that is not finite yields no report.
    if (!std::isfinite(caret.top()) || !std::isfinite(caret.bottom()) || !std::isfinite(caret.left()))
        return;
    const qreal height = m_view->viewport()->height();
    const PaperStartPosition start = m_parent.preferences.paperStartPosition;

    CaretPosition report;
    report.x = caret.left();
    report.top = caret.top();
    report.bottom = caret.bottom();
    report.scrollOffset = std::max(m_view->verticalScrollBar()->value(), 0);
    // The caret counts as visible while its bottom lies within the view, with 4 pixels of slack
    // below.
    report.visible = report.bottom >= 0 && report.bottom <= height + 4;
    report.startPosition = start;
    // In letter mode with the top start, when the caret is not at the end or is below the view,
    // the report carries where the visible text ends. On the rolled paper, that bottom is
    // projected onto the curl.
    if (!m_parent.usesMarkdownSource && start == PaperStartPosition::top
        && (position != length || report.bottom > height)) {
        const qreal textBottom = m_view->inkLayout()->textBottom() - m_view->verticalScrollBar()->value();
        qreal following = std::min(textBottom, height);
        if (following < height && m_parent.preferences.paperMotion == PaperMotion::roll)
            following = PaperRollProjection(m_view->viewport()->width(), height).projectY(following);
        report.followingTextBottom = following;
    }
    // An unchanged report is not emitted again.
    if (m_lastCaret && *m_lastCaret == report)
        return;
    m_lastCaret = report;
    Q_EMIT m_editor->caretMoved(report);
}

void PaperEditorCoordinator::emitScrollFraction()
{
    if (!m_view)
        return;
    const QScrollBar *bar = m_view->verticalScrollBar();
    const double range = bar->maximum();
    // A range of 1 or less reports 0; a value of 150 with a maximum of 600 reports 0.25.
    const double fraction = range > 1 ? std::clamp(bar->value() / range, 0.0, 1.0) : 0.0;
    if (m_lastScrollFraction && *m_lastScrollFraction == fraction)
        return;
    m_lastScrollFraction = fraction;
    Q_EMIT m_editor->scrollFractionChanged(fraction);
}

// ----------------------------------------------------------------------------------------------
// Text view callbacks

void PaperEditorCoordinator::textChanged()
{
    // Changes the coordinator makes itself are not edits.
    if (m_updating || !m_view)
        return;
    m_needsMarkdownStyling = true;
    m_knownFormatting
        = m_parent.usesMarkdownSource ? QList<TextFormatRun> {} : LetterFormatting::runs(*m_view->document());
    Q_EMIT m_editor->edited();
    // Undo or redo can bring back text in other formats, so the style is reapplied and the typing
    // emphasis is taken from the text.
    if (m_view->isUndoingOrRedoing()) {
        m_appliedPreferences.reset();
        m_restoreTypingFromText = true;
    }
    m_view->inkLayout()->setComposing(m_view->hasMarkedText());
    // Only a native edit outside a composition may animate the feed that follows it.
    m_animateNextFeed = m_view->performingNativeEdit() && !m_view->hasMarkedText();
    scheduleCaretUpdate(true);
}

void PaperEditorCoordinator::selectionChanged()
{
    if (m_updating || !m_view)
        return;
    m_needsMarkdownStyling = true;
    // A caret move that is not part of an edit, such as a click or an arrow key, stops the feed.
    // An undo or redo keeps a pending follow.
    if (!m_view->performingNativeEdit()) {
        cancelFeed();
        if (!m_view->isUndoingOrRedoing())
            m_pendingFollowCaret = false;
    }
    // The text control repaints the caret where it was and where it is. A selection's band
    // reaches into the line spacing below its lines, which the control does not know of, so a
    // selection that changes repaints the paper.
    const bool selecting = m_view->textCursor().hasSelection();
    if (selecting || m_hadSelection || m_view->inkLayout()->rollGeometry())
        m_view->viewport()->update();
    m_hadSelection = selecting;
    scheduleCaretUpdate(false);
}

void PaperEditorCoordinator::contentsChange(int from, int removed, int added)
{
    // Times every writer edit in both modes, for foresee()'s typing pause.
    if (!m_updating)
        m_sinceEdit.start();
    if (m_updating || m_parent.usesMarkdownSource)
        return;
    const int end = from + added;
    if (!m_pendingBlockRange) {
        m_pendingBlockRange = {from, end};
        return;
    }
    // The pending range moves with the text behind the change.
    auto [start, pendingEnd] = *m_pendingBlockRange;
    // Merges a new change into the pending range. With 10 to 20 pending, inserting 3 at 5 gives 5
    // to 23. Inserting 2 at 30 gives 10 to 32, and removing 10 at 15 shrinks it to 10 to 15.
    if (pendingEnd > from)
        pendingEnd = std::max(pendingEnd + added - removed, from);
    m_pendingBlockRange = {std::min(start, from), std::max(pendingEnd, end)};
}

void PaperEditorCoordinator::prepareNativeEdit()
{
    // In roll mode, the scroll position before a native edit becomes the origin of the feed that
    // follows it.
    if (m_parent.preferences.paperMotion == PaperMotion::roll && m_view && !m_view->hasMarkedText())
        m_pendingFeedOrigin = scrollOrigin();
}

// ----------------------------------------------------------------------------------------------
// Requests

bool PaperEditorCoordinator::acceptsRequests() const
{
    // Focus and emphasis requests act only on an editor that is shown in the active window while
    // no modal widget is open.
    return m_view && m_view->isVisible() && m_view->window()->isActiveWindow()
        && !QApplication::activeModalWidget();
}

void PaperEditorCoordinator::focusEditor(const QVariant &pageID)
{
    const QUuid id = pageID.toUuid();
    // Markdown mode needs the exact, non-null page ID. Letter mode also accepts a request with no
    // object at all.
    if (m_parent.usesMarkdownSource ? id != m_parent.pageID || id.isNull()
                                    : pageID.isValid() && id != m_parent.pageID)
        return;
    if (!acceptsRequests())
        return;
    m_view->setFocus(Qt::OtherFocusReason);
    scheduleCaretUpdate(false);
}

void PaperEditorCoordinator::toggleEmphasis(const QVariant &emphasis, const QVariantMap &userInfo)
{
    if (!acceptsRequests())
        return;
    const auto page = userInfo.find(QStringLiteral("pageID"));
    if (page != userInfo.end() && page->toUuid() != m_parent.pageID)
        return;
    const TextEmphasis toggled(emphasis.toLongLong());
    // An open table cell editor takes the command for its own selection.
    auto *cell = qobject_cast<QTextEdit *>(QApplication::focusWidget());
    // A text edit inside the view with focus is a table cell; its own selection gets the Markdown
    // markers.
    if (cell && cell != m_view && m_view->isAncestorOf(cell)) {
        MarkdownEmphasisWrap::wrapSelection(*cell, toggled);
        return;
    }
    m_view->setFocus(Qt::OtherFocusReason);
    if (m_parent.usesMarkdownSource)
        MarkdownEmphasisWrap::wrapSelection(*m_view, toggled);
    else
        LetterFormatting::toggleEmphasis(*m_view, toggled);
}

void PaperEditorCoordinator::jumpToRange(const QVariantMap &userInfo)
{
    // Unlike the other requests, a jump only checks the page ID, not window activity. Only the
    // location of the range is used.
    if (!m_view || userInfo.value(QStringLiteral("pageID")).toUuid() != m_parent.pageID)
        return;
    const QVariantList range = userInfo.value(QStringLiteral("range")).toList();
    if (range.isEmpty())
        return;
    cancelFeed();
    m_pendingFollowCaret = false;
    m_view->setFocus(Qt::OtherFocusReason);
    const int length = m_view->document()->characterCount() - 1;
    const int location = std::clamp(range.first().toInt(), 0, length);
    QTextCursor cursor = m_view->textCursor();
    cursor.setPosition(location);
    m_view->setTextCursor(cursor);
    // The line of the target sits a little below the top of the view, where the eye looks for it.
    const QRectF line = m_view->inkLayout()->lineRect(std::min(location, std::max(length - 1, 0)));
    setScrollOrigin(QPointF(0, std::max(line.top() - 72, 0.0)));
    emitScrollFraction();
}
