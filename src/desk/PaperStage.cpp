/*
 * Hosts the paper editor in a widget and draws what surrounds it: the desk backdrop, the strip of
 * paper below the editor, the typewriter's capsule and rail, and by night a lamp's pool of light.
 * Editor signals and setters update members such as the caret, the preferences, the night blend
 * and the lamp's x; `refresh` then packs them into a PaperStageLayers state that the text view
 * also draws from, works out which regions changed, and repaints only those, in the editor's
 * viewport and in the stage's own strip. Two timers animate the capsule's glide and the lamp's
 * catch-up, and a QVariantAnimation fades the night blend in and out.
 */
#include "PaperStage.h"

#include "DeskControlRow.h"
#include "DeskHoverLabel.h"
#include "DeskLayout.h"
#include "DeskPalette.h"
#include "InkTextView.h"
#include "LitPaperSurface.h"
#include "PaperEditor.h"
#include "PaperStageLayout.h"
#include "PaperSurface.h"
#include "QuietButton.h"
#include "SoundEngine.h"

#include <QEasingCurve>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// How long the capsule's lamp takes to come on or go off.
constexpr int nightFadeMs = 350;
// A key strike shows this long after the latest keystroke.
constexpr int strikeMs = 65;
// How often the moving capsule is drawn anew.
constexpr int caretFrameMs = 16;
// A frame of the lamp's glide draws its whole pool again, paper and text under it: at half the
// caret's rate, half the work. Typed faster than a point a frame, the pool trails the head by a
// few points and takes a little longer steps.
constexpr int lampFrameMs = 33;

// The fixed starting caret used at construction and whenever a different page arrives.
CaretPosition freshCaret()
{
    CaretPosition caret;
    caret.x = 78;
    caret.top = 68;
    caret.bottom = 104;
    caret.visible = true;
    return caret;
}

} // namespace

PaperStage::PaperStage(PaperEditor *editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_caret(freshCaret())
    , m_nightFade(new QVariantAnimation(this))
    , m_hoverLabel(new DeskHoverLabel(this))
{
    // The stage owns and positions the editor; the focus proxy sends keyboard focus given to the
    // stage on to the editor.
    m_editor->setParent(this);
    setFocusProxy(m_editor);
    // This holds because `paintEvent` always fills the event's rectangle, with the backdrop or the
    // background colour, before drawing anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pageID = m_editor->content().pageID;
    m_preferences = m_editor->content().preferences;
    // The blend starts at its end value, so a page opened at night shows no fade.
    m_nightBlend = m_preferences.nightMode ? 1 : 0;

    m_markdownMode = m_editor->content().usesMarkdownSource;
    m_layers.onCapsuleClicked = [this] { clickCapsule(); };
    // The text view draws through the stage's layers object, which is why the destructor detaches
    // it again.
    m_editor->textView()->setPaperLayers(&m_layers);
    strokeSound = [](StrokeKind kind, double volume, TypewriterSound set) {
        SoundEngine::shared().play(kind, volume, set);
    };

    m_caretTick.setInterval(caretFrameMs);
    m_caretTick.setTimerType(Qt::PreciseTimer);
    connect(&m_caretTick, &QTimer::timeout, this, &PaperStage::stepCaretMotion);

    m_lampGlide.setInterval(lampFrameMs);
    connect(&m_lampGlide, &QTimer::timeout, this, &PaperStage::stepLampGlide);
    // A scroll sets `m_lampSnap`, so the next refresh places the lamp straight at the head instead
    // of letting it glide there.
    connect(m_editor->textView()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_lampSnap = true;
        refresh();
    });

    m_nightFade->setDuration(nightFadeMs);
    m_nightFade->setEasingCurve(QEasingCurve::InOutQuad);
    // A changed blend counts as a restyle in `refresh`, which repaints the stage and the viewport
    // whole.
    connect(m_nightFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_nightBlend = value.toDouble();
        refresh();
        m_editor->textView()->viewport()->update();
        update();
    });

    connect(m_editor, &PaperEditor::caretMoved, this, &PaperStage::setCaret);
    connect(m_editor, &PaperEditor::stroked, this, &PaperStage::handleStroke);
    connect(m_editor, &PaperEditor::emphasisChanged, this, &PaperStage::setActiveEmphasis);
    connect(m_editor, &PaperEditor::edited, this, &PaperStage::refresh);
    connect(m_editor, &PaperEditor::keyEvent, this, [this](const InkKeyEvent &event) {
        if (onKeyEvent)
            onKeyEvent(event);
    });

    // Buttons exist before `placeEditor` places them, and `refresh` runs last so the layers' first
    // state uses the placed geometry.
    rebuildButtons();
    placeEditor();
    refresh();
}

PaperStage::~PaperStage()
{
    m_editor->textView()->setPaperLayers(nullptr);
}

void PaperStage::setPreferences(const WritingPreferences &preferences)
{
    // Only a change to the wider-focus-paper flag moves the editor; other preference changes just
    // repaint.
    const bool geometry = preferences.widerFocusPaper != m_preferences.widerFocusPaper;
    const bool nightChanged = preferences.nightMode != m_preferences.nightMode;
    m_preferences = preferences;
    // While a fade runs it owns the blend; otherwise the blend jumps to the new end value, so a
    // night change made elsewhere shows at once.
    if (nightChanged && m_nightFade->state() != QAbstractAnimation::Running)
        m_nightBlend = preferences.nightMode ? 1 : 0;
    if (geometry)
        placeEditor();
    for (QuietButton *button : std::as_const(m_buttons))
        button->setOnDark(preferences.nightMode);
    refreshControlRow();
    refresh();
    m_editor->textView()->viewport()->update();
    update();
}

void PaperStage::setFocusMode(bool focusMode)
{
    m_focusMode = focusMode;
    placeEditor();
    rebuildButtons();
    refreshControlRow();
    refresh();
    update();
}

void PaperStage::toggleFocusMode()
{
    setFocusMode(!m_focusMode);
    if (onFocusModeChange)
        onFocusModeChange(m_focusMode);
    // Keys go back to the text view after the toggle.
    m_editor->textView()->setFocus(Qt::OtherFocusReason);
}

void PaperStage::toggleSound()
{
    WritingPreferences changed = m_preferences;
    changed.soundEnabled = !changed.soundEnabled;
    setPreferences(changed);
    if (onPreferencesChange)
        onPreferencesChange(changed);
}

void PaperStage::setShowsControls(bool shows)
{
    // Returns early when the row already matches the request, so repeated calls never create a
    // second row or a second set of connections.
    if (shows == (m_controlRow != nullptr))
        return;
    if (shows) {
        m_controlRow = new DeskControlRow(m_hoverLabel, this);
        connect(m_controlRow, &DeskControlRow::soundToggled, this, &PaperStage::toggleSound);
        connect(m_controlRow, &DeskControlRow::focusModeToggled, this, &PaperStage::toggleFocusMode);
        connect(m_controlRow, &DeskControlRow::nightModeToggled, this, &PaperStage::clickCapsule);
        connect(m_controlRow, &DeskControlRow::exportRequested, this, [this] {
            if (m_export)
                m_export();
        });
        connect(m_controlRow, &DeskControlRow::settingsRequested, this, [this] {
            if (m_settings)
                m_settings();
        });
        // The letter's emphasis goes to whichever letter has the keys: no page named.
        connect(m_controlRow, &DeskControlRow::emphasisRequested, this, [this](TextEmphasis emphasis) {
            if (postNotification)
                postNotification(PaperEditor::toggleEmphasisNotification,
                    QVariant::fromValue(qlonglong(emphasis.rawValue)), {});
        });
        refreshControlRow();
        placeButtons();
        m_controlRow->show();
    } else {
        // The shared hover label is hidden first, so no tip shown by the row stays visible once
        // the row is deleted.
        m_hoverLabel->hide();
        delete m_controlRow;
        m_controlRow = nullptr;
    }
}

void PaperStage::setRowActions(std::function<void()> exportText, std::function<void()> settings)
{
    m_export = std::move(exportText);
    m_settings = std::move(settings);
    refreshControlRow();
}

void PaperStage::setPageDate(const QDate &date)
{
    m_pageDate = date;
    refreshControlRow();
}

void PaperStage::refreshControlRow()
{
    if (!m_controlRow)
        return;
    DeskControlRow::State state;
    state.date = m_pageDate;
    // Letter mode is the inverse of Markdown mode; export and settings show as available only
    // while their callbacks are set.
    state.letterMode = !m_markdownMode;
    state.soundOn = m_preferences.soundEnabled;
    state.focusMode = m_focusMode;
    state.nightMode = m_preferences.nightMode;
    state.canExport = bool(m_export);
    state.hasSettings = bool(m_settings);
    state.activeEmphasis = m_activeEmphasis;
    m_controlRow->setState(state);
}

void PaperStage::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    // With the tick stopped, `headX` and `railY` return their targets, so a running glide ends at
    // once.
    if (reduce)
        m_caretTick.stop();
    refresh();
}

void PaperStage::setMenuActions(std::function<void()> insertMarkdown, std::function<void()> tableActions)
{
    m_insertMarkdown = std::move(insertMarkdown);
    m_tableActions = std::move(tableActions);
    rebuildButtons();
}

QRectF PaperStage::paperRect() const
{
    // The paper is centred across the stage and spans its full height; only its width depends on
    // focus mode and the wider-paper preference.
    const double width = DeskLayout::paperWidth(this->width(), m_focusMode, m_preferences.widerFocusPaper);
    return QRectF((this->width() - width) / 2, 0, width, height());
}

double PaperStage::editorHeight() const
{
    return PaperStageLayout::markdownEditorHeight(height(), m_preferences.paperStartPosition);
}

double PaperStage::targetHeadX() const
{
    return PaperStageLayout::capsuleX(m_caret.x, m_editor->textView()->viewport()->width());
}

double PaperStage::targetRailY() const
{
    return PaperStageLayout::railY(m_caret, m_preferences.paperStartPosition, editorHeight(), height(),
        m_editor->textView()->document()->isEmpty());
}

double PaperStage::headX() const
{
    const double target = targetHeadX();
    // While the tick runs, the position is interpolated from `m_caretFrom` toward the current
    // target by the motion's progress at the elapsed seconds: from 100 to 200 at progress 0.25
    // gives 125. The target is read anew on each call, so a layout change mid-glide bends the path
    // toward the new spot.
    if (!m_caretTick.isActive())
        return target;
    return m_caretFrom.x()
        + (target - m_caretFrom.x()) * m_caretMotion.progress(m_caretClock.elapsed() / 1000.0);
}

double PaperStage::railY() const
{
    const double target = targetRailY();
    if (!m_caretTick.isActive())
        return target;
    // The rail's height follows the same interpolation as `headX`, sharing the motion and the
    // clock.
    return m_caretFrom.y()
        + (target - m_caretFrom.y()) * m_caretMotion.progress(m_caretClock.elapsed() / 1000.0);
}

bool PaperStage::placeholderShown() const
{
    // This reflects the layers' state from the latest refresh, not the document as it is now.
    return m_layers.state().placeholder;
}

QList<QuietButton *> PaperStage::formattingButtons() const
{
    return m_buttons;
}

void PaperStage::clickCapsule()
{
    WritingPreferences changed = m_preferences;
    changed.nightMode = !changed.nightMode;
    // Read before `setPreferences`, which jumps the blend to its end value because the stop below
    // leaves the fade idle.
    const double from = m_nightBlend;
    m_nightFade->stop();
    setPreferences(changed);
    if (!m_reduceMotion) {
        // The lamp fades from wherever it is, also when clicked again mid-fade.
        m_nightBlend = from;
        m_nightFade->setStartValue(from);
        m_nightFade->setEndValue(changed.nightMode ? 1.0 : 0.0);
        m_nightFade->start();
    }
    refresh();
    if (onPreferencesChange)
        onPreferencesChange(changed);
    m_editor->textView()->setFocus(Qt::OtherFocusReason);
}

void PaperStage::setBackdrop(std::function<void(QPainter &, const QRectF &)> backdrop)
{
    m_backdrop = std::move(backdrop);
    update();
}

void PaperStage::setDeskScene(const std::optional<DeskSceneLayout> &scene)
{
    // An unchanged scene returns without a refresh.
    if (scene == m_deskScene)
        return;
    m_deskScene = scene;
    refresh();
}

void PaperStage::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_backdrop) {
        painter.save();
        // The backdrop is given the whole widget rectangle but clipped to the area being painted.
        painter.setClipRect(event->rect());
        m_backdrop(painter, rect());
        painter.restore();
    } else {
        painter.fillRect(event->rect(), QColor(QRgb(DeskPalette::background)));
    }
    // The strip of paper under the editor, where the controls sit and where the rail runs with
    // the bottom start position.
    const QRectF paper = paperRect();
    const double top = editorHeight();
    const QRectF strip(paper.left(), top, paper.width(), height() - top);
    // Above the strip the editor covers the stage, so nothing else is drawn for paints that miss
    // the strip.
    if (!strip.intersects(event->rect()))
        return;
    // From here on, coordinates are relative to the paper, as the layers and surfaces expect.
    painter.translate(paper.topLeft());
    // The strip's paper stays put while the sheet above it feeds, so scrolling never has to
    // draw it again. A capsule move asks for its two bands only: draw those, not the strip.
    const QRegion asked = event->region() & strip.toAlignedRect();
    // Each rectangle of the requested region is clipped and painted on its own, so a small capsule
    // update repaints only its bands.
    for (const QRect &rect : asked) {
        const QRectF local = QRectF(rect).translated(-paper.topLeft()) & strip.translated(-paper.topLeft());
        painter.setClipRect(local);
        // By night the machine's lamp lights this paper in `paintMachine`, over it.
        if (m_preferences.nightMode && m_layers.pairedLamps())
            LitPaperSurface::paint(painter, local, m_layers.state().paper, m_layers.lampX(), railY(),
                m_preferences, 0, m_layers.state().deskScene);
        else
            PaperSurface::paint(painter, local, QPointF(), paper.width(), m_preferences, m_preferences.nightMode);
        // The machine is drawn over the paper within each clipped rectangle.
        m_layers.paintMachine(painter, local);
    }
}

void PaperStage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEditor();
    refresh();
}

void PaperStage::placeEditor()
{
    const QRect paper = paperRect().toAlignedRect();
    // The editor spans the paper's width from the top down to `editorHeight`; the stage's own
    // strip lies below it.
    m_editor->setGeometry(paper.x(), 0, paper.width(), int(editorHeight()));
    placeButtons();
}

void PaperStage::rebuildButtons()
{
    // The old buttons are deleted on every rebuild, and their connections go with them.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_hoverLabel->hide();
    // Only Markdown has these marks to toggle, and focus mode keeps the paper bare.
    if (m_focusMode || !m_markdownMode)
        return;
    struct Emphasis {
        const char *symbol;
        const char *label;
        TextEmphasis emphasis;
    };
    // These symbols are also the keys that `setActiveEmphasis` maps back to emphases, so both
    // tables must list the same strings.
    const Emphasis emphases[] = {
        {"bold", "Bold \u00b7 Ctrl+B", TextEmphasis::bold},
        {"italic", "Italic \u00b7 Ctrl+I", TextEmphasis::italic},
        {"strikethrough", "Strikethrough", TextEmphasis::strikethrough},
        {"chevron.left.forwardslash.chevron.right", "Inline code", TextEmphasis::code},
    };
    for (const Emphasis &e : emphases) {
        auto *button
            = new QuietButton(QString::fromLatin1(e.symbol), QString::fromUtf8(e.label), m_hoverLabel, this);
        const TextEmphasis emphasis = e.emphasis;
        // The emphasis is captured by value, so each button posts its own.
        connect(button, &QAbstractButton::clicked, this, [this, emphasis] { postEmphasis(emphasis); });
        button->setActive(m_activeEmphasis.contains(emphasis));
        m_buttons.append(button);
    }
    // Insert and Table buttons appear only when their callbacks are set.
    if (m_insertMarkdown) {
        auto *insert = new QuietButton(QStringLiteral("plus"), QStringLiteral("Insert"), m_hoverLabel, this);
        connect(insert, &QAbstractButton::clicked, this, [this] { m_insertMarkdown(); });
        m_buttons.append(insert);
    }
    if (m_tableActions) {
        auto *table
            = new QuietButton(QStringLiteral("tablecells"), QStringLiteral("Table"), m_hoverLabel, this);
        connect(table, &QAbstractButton::clicked, this, [this] { m_tableActions(); });
        m_buttons.append(table);
    }
    for (QuietButton *button : std::as_const(m_buttons)) {
        button->setOnDark(m_preferences.nightMode);
        button->show();
    }
    placeButtons();
}

void PaperStage::placeButtons()
{
    // Bottom right of the paper: 22 points from its trailing edge, 13 from the bottom.
    const QRectF paper = paperRect();
    // Buttons are laid out from the last to the first, each 40 points wide, leftward from 22
    // points inside the paper's right edge: with the right edge at 600, three buttons start at
    // 538, 498 and 458, all 53 points above the bottom.
    int right = int(paper.right()) - 22;
    const int y = height() - 13 - 40;
    for (auto it = m_buttons.crbegin(); it != m_buttons.crend(); ++it) {
        right -= 40;
        (*it)->setGeometry(right, y, 40, 40);
    }
    if (m_controlRow) {
        // The row's width is clamped at zero when the paper is narrower than twice the side
        // padding.
        const int rowWidth = std::max(int(paper.width()) - 2 * DeskControlRow::sidePadding, 0);
        m_controlRow->setGeometry(int(paper.left()) + DeskControlRow::sidePadding,
            height() - DeskControlRow::bottomPadding - DeskControlRow::rowHeight, rowWidth,
            DeskControlRow::rowHeight);
    }
}

void PaperStage::setCaret(const CaretPosition &caret)
{
    const PaperEditorContent &content = m_editor->content();
    // Markdown mode is taken from the content on each caret move, and a change rebuilds the
    // buttons and the control row.
    if (content.usesMarkdownSource != m_markdownMode) {
        m_markdownMode = content.usesMarkdownSource;
        rebuildButtons();
        refreshControlRow();
    }
    if (content.pageID != m_pageID) {
        // Another page: the machine starts afresh, not from where the last one left it.
        m_pageID = content.pageID;
        m_striking = false;
        m_caret = freshCaret();
        m_caretTick.stop();
    }
    // CaretMotion decides from the old caret, the new caret, the preferences and reduced motion
    // whether the machine jumps or glides.
    const CaretMotion motion = CaretMotion::forCaret(m_caret, caret, !m_markdownMode,
        m_preferences.paperStartPosition, m_preferences.paperMotion, m_reduceMotion);
    if (motion.kind() == CaretMotion::Kind::immediate) {
        m_caretTick.stop();
    } else {
        // From wherever the machine is now, also when it is still on its way.
        m_caretFrom = QPointF(headX(), railY());
        m_caretMotion = motion;
        m_caretClock.start();
        m_caretTick.start();
    }
    m_caret = caret;
    refresh();
}

void PaperStage::stepCaretMotion()
{
    // The tick stops once the motion has finished; the refresh that follows still draws the final
    // frame, at the target.
    if (m_caretMotion.finished(m_caretClock.elapsed() / 1000.0))
        m_caretTick.stop();
    refresh();
}

void PaperStage::stepLampGlide()
{
    // The step is 1 point or a twelfth of the distance, whichever is larger: 60 points away moves
    // 5, 6 away moves 1; within one step the lamp lands on the head, so it never overshoots.
    const double distance = headX() - m_lampX;
    // A point a frame changes no pixel of the lit paper by more than a few levels. A far head
    // (a click, Home, End) is caught up with faster, as the capsule travels there too.
    const double step = std::max(1.0, std::abs(distance) / 12);
    m_lampX = std::abs(distance) <= step ? headX() : m_lampX + std::copysign(step, distance);
    // Marks this refresh as a glide frame, so it repaints at once instead of scheduling an update.
    m_lampFrame = true;
    refresh();
}

void PaperStage::handleStroke(StrokeKind kind)
{
    // Sound plays here only when no key-event handler is installed, sound is enabled and a player
    // is set.
    if (!onKeyEvent && m_preferences.soundEnabled && strokeSound)
        strokeSound(kind, m_preferences.soundVolume, m_preferences.typewriterSound);
    // In Markdown mode the letter strike overlay shows the strike; arrows never strike.
    if (m_editor->content().usesMarkdownSource || kind == StrokeKind::navigation)
        return;
    // Each stroke bumps the sequence; the timer of an earlier stroke then finds a newer one and
    // leaves the strike on, so a burst of keys shows until 65 ms after the last.
    const int sequence = ++m_strokeSequence;
    m_striking = true;
    refresh();
    QTimer::singleShot(strikeMs, this, [this, sequence] {
        if (m_strokeSequence != sequence)
            return;
        m_striking = false;
        refresh();
    });
}

void PaperStage::setActiveEmphasis(TextEmphasis emphasis)
{
    m_activeEmphasis = emphasis;
    refreshControlRow();
    for (QuietButton *button : std::as_const(m_buttons)) {
        // Built once; buttons whose symbol is not listed, such as Insert and Table, are left as
        // they are.
        static const QHash<QString, TextEmphasis> bySymbol {{QStringLiteral("bold"), TextEmphasis::bold},
            {QStringLiteral("italic"), TextEmphasis::italic},
            {QStringLiteral("strikethrough"), TextEmphasis::strikethrough},
            {QStringLiteral("chevron.left.forwardslash.chevron.right"), TextEmphasis::code}};
        const auto it = bySymbol.find(button->symbol());
        if (it != bySymbol.end())
            button->setActive(emphasis.contains(*it));
    }
}

void PaperStage::postEmphasis(TextEmphasis emphasis)
{
    // Unlike the control row's request, this one names the stage's page.
    if (postNotification)
        postNotification(PaperEditor::toggleEmphasisNotification,
            QVariant::fromValue(qlonglong(emphasis.rawValue)), {{QStringLiteral("pageID"), m_pageID}});
}

void PaperStage::refresh()
{
    // Reads and clears the glide-frame flag in one step, so only the refresh right after a glide
    // step repaints immediately.
    const bool now = std::exchange(m_lampFrame, false);
    InkTextView *view = m_editor->textView();
    // The old state and regions are captured before `setState`, so both the old and the new area
    // of anything that moved get repainted.
    const PaperStageLayers::State old = m_layers.state();
    const QRect oldCapsule = m_layers.capsuleBand().toAlignedRect();
    const QRegion oldMachine = m_layers.machineRegion();
    const QRegion oldLamp = m_layers.lampRegion();
    // Measuring the placeholder costs more than the rest of a caret move: only on an empty page.
    const QRectF oldPlaceholder = old.placeholder ? m_layers.placeholderRect() : QRectF();

    PaperStageLayers::State state;
    state.preferences = m_preferences;
    state.paper = QSizeF(view->viewport()->width(), height());
    state.viewportHeight = view->viewport()->height();
    state.headX = headX();
    state.railY = railY();
    state.striking = m_striking;
    state.reduceMotion = m_reduceMotion;
    state.placeholder = view->document()->isEmpty();
    state.caret = QRectF(m_caret.x, m_caret.top, 1, std::max(m_caret.bottom - m_caret.top, 1.0));
    state.font = view->font();
    state.nightBlend = m_nightBlend;
    state.deskScene = m_deskScene;
    // A move is a change of head, rail or strike; a restyle is any change that alters the look of
    // the whole paper.
    const bool moved = old.headX != state.headX || old.railY != state.railY || old.striking != state.striking;
    const bool restyled = !(old.preferences == state.preferences) || old.paper != state.paper
        || old.viewportHeight != state.viewportHeight || old.nightBlend != state.nightBlend
        || old.reduceMotion != state.reduceMotion || old.deskScene != state.deskScene;
    const bool lit = state.preferences.nightMode || state.nightBlend > 0;
    // The lamp jumps to the head on a restyle, when nothing is lit, after a scroll, on a rail
    // change, or when its x is NaN; otherwise it keeps its place and the glide timer walks it
    // toward the head.
    if (restyled || !lit || m_lampSnap || old.railY != state.railY || std::isnan(m_lampX))
        m_lampX = state.headX;
    m_lampSnap = false;
    state.lampX = m_lampX;
    m_layers.setState(state);
    // The glide timer runs only while the lamp lags behind the head.
    if (m_lampX == state.headX)
        m_lampGlide.stop();
    else if (!m_lampGlide.isActive())
        m_lampGlide.start();
    const bool lampMoved = old.lampX != state.lampX || old.railY != state.railY;
    // A restyle repaints both surfaces whole and skips the region bookkeeping.
    if (restyled) {
        view->viewport()->update();
        update();
        return;
    }
    QRegion changed;
    if (moved) {
        // Along a line only the capsule moves; the rail across the paper stays as drawn.
        changed = QRegion(oldCapsule) + m_layers.capsuleBand().toAlignedRect();
        // A rail change moves the whole machine, so both its old and its new regions are added.
        if (old.railY != state.railY)
            changed += oldMachine + m_layers.machineRegion();
    }
    // By night the lamp's pool moves, leaving the even dark around it as it was.
    if (lampMoved) {
        changed += oldLamp;
        changed += m_layers.lampRegion();
    }
    // The placeholder is repainted when it appears or vanishes, or, while shown, whenever the
    // caret moves.
    if (old.placeholder != state.placeholder || (state.placeholder && old.caret != state.caret)) {
        changed += oldPlaceholder.toAlignedRect();
        if (state.placeholder)
            changed += m_layers.placeholderRect().toAlignedRect();
    }
    if (changed.isEmpty())
        return;
    // A frame of the lamp's glide is drawn at once, between keys, rather than left to the
    // paint of the next key.
    if (now)
        view->viewport()->repaint(changed);
    else
        view->viewport()->update(changed);
    // The part of the machine below the editor belongs to the stage's own strip.
    const double top = editorHeight();
    // The changed region is in viewport coordinates; whatever part lies below the editor is
    // shifted by the paper's top-left into stage coordinates and repainted by the stage.
    const QRegion below = changed.intersected(QRect(0, int(top), int(state.paper.width()), height()));
    if (below.isEmpty())
        return;
    if (now)
        repaint(below.translated(paperRect().topLeft().toPoint()));
    else
        update(below.translated(paperRect().topLeft().toPoint()));
}
