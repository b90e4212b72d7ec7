/*
 * Lays out one document window's content: a splitter holding the editor and, once a mode needs it,
 * the preview, with the statistics pill floating above them. Editor signals flow to the document,
 * and document signals flow back to the editor, the preview and the pill. The desk keeps a copy of
 * the text, two debouncers for statistics and the split preview, and the last content sent to the
 * preview so that identical renders are skipped. The preview factory, key sound player and desktop
 * motion are process-wide hooks shared by every desk; desktop motion is read only when a desk is
 * built. Hiding cancels pending work, and showing again catches up.
 */
#include "content/DocumentDesk.h"

#include "content/EditorHost.h"
#include "content/StatisticsPill.h"
#include "document/MarkdownDocument.h"
#include "settings/DesktopMotion.h"
#include "settings/WendlePreferences.h"

#include <QApplication>
#include <QFileInfo>
#include <QHideEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A function-local static shared by every desk; it is empty until setPreviewFactory installs one.
DocumentDesk::PreviewFactory &previewFactory()
{
    static DocumentDesk::PreviewFactory factory;
    return factory;
}

DocumentDesk::KeySoundPlayer &keySoundPlayer()
{
    static DocumentDesk::KeySoundPlayer player;
    return player;
}

// Guarded, so a destroyed DesktopMotion reads as null and later desks get full motion.
QPointer<DesktopMotion> &desktopMotion()
{
    static QPointer<DesktopMotion> motion;
    return motion;
}

} // namespace

void DocumentDesk::setDesktopMotion(DesktopMotion *motion)
{
    desktopMotion() = motion;
}

void DocumentDesk::setPreviewFactory(PreviewFactory factory)
{
    previewFactory() = std::move(factory);
}

bool DocumentDesk::hasPreviewFactory()
{
    return bool(previewFactory());
}

void DocumentDesk::setKeySoundPlayer(KeySoundPlayer player)
{
    keySoundPlayer() = std::move(player);
}

DocumentDesk::DocumentDesk(
    MarkdownDocument *document, WendlePreferences *preferences, EditorHost *editor, QWidget *parent)
    : QWidget(parent)
    , m_document(document)
    , m_preferences(preferences)
    , m_editor(editor)
    , m_statisticsDebounce(statisticsDelayMs)
    , m_previewDebounce(previewDelayMs)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panes = new QSplitter(Qt::Horizontal, this);
    // With no collapsing and the minimum widths, neither pane can be dragged narrower than 320 or
    // 280 pixels.
    m_panes->setChildrenCollapsible(false);
    m_panes->setHandleWidth(1);
    m_editor->setParent(m_panes);
    m_editor->setMinimumWidth(editorMinimumWidth);
    m_panes->addWidget(m_editor);
    layout->addWidget(m_panes);
    // Focusing the desk focuses the editor.
    setFocusProxy(m_editor);

    // The pill is a child of the desk outside the layout; placePill positions it and raise keeps
    // it above the splitter.
    m_pill = new StatisticsPill(this);
    m_pill->raise();

    m_editor->setPage(m_document->page().id(), m_document->text());
    connect(m_editor, &EditorHost::textEdited, this, &DocumentDesk::textEdited);
    connect(m_editor, &EditorHost::scrollFractionChanged, this, &DocumentDesk::editorScrolled);
    connect(m_editor, &EditorHost::keyEvent, this, &DocumentDesk::keyEvent);
    connect(m_editor, &EditorHost::editingDraftChanged, m_document, &MarkdownDocument::setEditorDraft);
    connect(m_document, &MarkdownDocument::textReplaced, this, &DocumentDesk::textReplaced);
    connect(m_document, &MarkdownDocument::viewStateChanged, this, &DocumentDesk::viewStateChanged);
    // The file path or image access may have changed, and both feed the editor's location and the
    // preview's document URL.
    connect(m_document, &MarkdownDocument::stateChanged, this, [this] {
        updateDocumentLocation();
        refreshPreview();
    });
    if (m_preferences) {
        connect(m_preferences, &WendlePreferences::writingChanged, this, &DocumentDesk::writingChanged);
        connect(m_preferences, &WendlePreferences::showsWordCountChanged, this, &DocumentDesk::refreshPill);
        m_editor->setStrikeDirection(m_preferences->strikeDirection());
        connect(m_preferences, &WendlePreferences::strikeDirectionChanged, m_editor,
            &EditorHost::setStrikeDirection);
    }
    // Read only here, so desks built before setDesktopMotion is called never follow the setting.
    if (DesktopMotion *motion = desktopMotion()) {
        m_editor->setReduceMotion(motion->reducesMotion());
        connect(motion, &DesktopMotion::reduceMotionChanged, m_editor, &EditorHost::setReduceMotion);
    }

    // appear fills the text and statistics first; viewStateChanged then applies the document's
    // mode, creating the preview if that mode needs one.
    writingChanged();
    appear();
    updateDocumentLocation();
    viewStateChanged();
}

DocumentDesk::~DocumentDesk()
{
    // Cancels any statistics or preview update still pending.
    disappear();
}

// ---- Appearing and disappearing

void DocumentDesk::appear()
{
    m_visible = true;
    // Resets the copy from the document, so edits made while the desk was hidden are taken in
    // whole.
    m_text = m_document->text();
    setDebouncedPreviewSource(m_text);
    setStats(MarkdownStats::compute(m_text));
}

void DocumentDesk::disappear()
{
    m_visible = false;
    m_statisticsDebounce.cancel();
    m_previewDebounce.cancel();
}

void DocumentDesk::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The constructor already called appear, so the first show does no extra work; only a show
    // after a non-spontaneous hide catches up.
    if (!m_visible) {
        appear();
        refreshPreview();
    }
    placePill();
}

void DocumentDesk::hideEvent(QHideEvent *event)
{
    // A minimised window stays on the desk; a closed or hidden one does not.
    if (!event->spontaneous())
        disappear();
    QWidget::hideEvent(event);
}

// ---- The text

void DocumentDesk::textEdited(const QString &text)
{
    m_document->textEdited(text);
    pageTextChanged();
}

void DocumentDesk::textReplaced()
{
    m_editor->setPage(m_document->page().id(), m_document->text());
    pageTextChanged();
}

void DocumentDesk::pageTextChanged()
{
    const QString text = m_document->text();
    // Unchanged text does nothing, so a document echoing the editor's own edit costs no work.
    if (text == m_text)
        return;
    m_text = text;
    if (!m_visible)
        return; // caught up when the desk shows again
    // Captures this text by value, so the delayed count uses the text as it was when scheduled.
    m_statisticsDebounce.schedule([this, text] { setStats(MarkdownStats::compute(text)); });
    // Only the split view waits: in edit mode the source is set at once with no render, and in
    // preview mode refreshPreview reads the document's text directly.
    if (m_mode == DocumentViewMode::split)
        m_previewDebounce.schedule([this, text] { setDebouncedPreviewSource(text); });
    else
        setDebouncedPreviewSource(text);
    if (m_mode == DocumentViewMode::preview)
        refreshPreview();
}

void DocumentDesk::setStats(const MarkdownStats &stats)
{
    m_stats = stats;
    m_pill->setSummary(stats.summary());
    placePill();
    Q_EMIT statsChanged(stats);
}

void DocumentDesk::setDebouncedPreviewSource(const QString &source)
{
    // Repeated sources emit nothing and cause no render.
    if (source == m_debouncedPreviewSource)
        return;
    m_debouncedPreviewSource = source;
    Q_EMIT debouncedPreviewSourceChanged(source);
    if (m_mode == DocumentViewMode::split)
        refreshPreview();
}

// ---- Editor callbacks

void DocumentDesk::editorScrolled(double fraction)
{
    // With 0.500 stored, a move to 0.501 differs by 0.001 and is dropped; a move to 0.503 is
    // passed on.
    if (std::abs(fraction - m_document->editorScrollFraction()) > scrollFractionThreshold)
        m_document->setEditorScrollFraction(fraction);
}

void DocumentDesk::keyEvent(const InkKeyEvent &event)
{
    if (!m_preferences || !keySoundPlayer())
        return;
    const WritingPreferences &writing = m_preferences->writing();
    // A volume of 0 plays nothing even with sound switched on.
    if (writing.soundEnabled && writing.soundVolume > 0)
        keySoundPlayer()(event, writing.typewriterSound, writing.soundVolume);
}

// ---- View state

void DocumentDesk::updateDocumentLocation()
{
    // The paper reads linked pictures from beside the file and from the granted folder.
    std::optional<ScopedImageAccess> access;
    if (m_document->imageAccess())
        access = *m_document->imageAccess();
    m_editor->setDocumentLocation(m_document->filePath(), access);
}

void DocumentDesk::viewStateChanged()
{
    applyViewMode(m_document->viewMode());
    updateDocumentLocation();
    // Scrolling changes the view state too; the editor hears only about what concerns it.
    if (m_document->showsRawMarkdown() != m_editorShowsRaw) {
        m_editorShowsRaw = m_document->showsRawMarkdown();
        m_editor->setShowsRawMarkdown(m_editorShowsRaw);
    }
    if (m_document->focusMode() != m_editorFocusMode) {
        m_editorFocusMode = m_document->focusMode();
        m_editor->setFocusMode(m_editorFocusMode);
    }
    refreshPill();
    refreshPreview();
}

void DocumentDesk::applyViewMode(DocumentViewMode mode)
{
    const bool changed = mode != m_mode;
    m_mode = mode;
    if (changed && mode == DocumentViewMode::split) {
        // The preview appears with the text as it is now, not as it was a keystroke ago.
        m_previewDebounce.cancel();
        setDebouncedPreviewSource(m_document->text());
    }
    // The preview is created on the first non-edit mode; if no factory is set or it returns null,
    // this is tried again on the next mode change.
    if (mode != DocumentViewMode::edit && !m_preview) {
        ensurePreview();
        keepWindowActive();
    }

    const bool previewOnly = mode == DocumentViewMode::preview;
    // Under the preview the editor keeps its text, caret and scroll position, but can be neither
    // seen, clicked nor reached with the keyboard.
    if (previewOnly && m_editor->isAncestorOf(QApplication::focusWidget()))
        QApplication::focusWidget()->clearFocus();
    m_editor->setEnabled(!previewOnly);
    m_editor->setVisible(!previewOnly);
    if (m_preview)
        m_preview->setVisible(mode != DocumentViewMode::edit);
    // Halves the panes the first time split is shown with a laid-out splitter: a width of 901
    // gives 450 and 451. A width of 0 leaves sizing to a later switch to split.
    if (changed && mode == DocumentViewMode::split && !m_splitSized && m_panes->width() > 0) {
        m_splitSized = true;
        const int half = m_panes->width() / 2;
        m_panes->setSizes({half, m_panes->width() - half});
    }
}

void DocumentDesk::keepWindowActive()
{
    // The web view's first showing recreates the window's native surface for GPU drawing, and on
    // X11 the keyboard focus stays with the old surface: the window would count as inactive and
    // its menus and toolbar would go grey. Once the new surface is up, take the focus back.
    if (!window()->isActiveWindow())
        return;
    m_surfaceBeforePreview = window()->winId();
    // 40 checks at 25 ms watch the window for about one second.
    m_surfaceChecks = 40;
    if (!m_surfaceWatch) {
        m_surfaceWatch = new QTimer(this);
        m_surfaceWatch->setInterval(25);
        connect(m_surfaceWatch, &QTimer::timeout, this, &DocumentDesk::checkSurface);
    }
    m_surfaceWatch->start();
}

void DocumentDesk::checkSurface()
{
    QWidget *window = this->window();
    // Decrementing first means the 40th tick stops the timer, so 39 ticks actually examine the
    // window.
    if (--m_surfaceChecks <= 0) {
        m_surfaceWatch->stop();
        return;
    }
    // internalWinId returns the current native id without creating one, unlike winId, so the check
    // itself cannot make a new surface.
    if (window->internalWinId() == m_surfaceBeforePreview || !window->isVisible())
        return;
    m_surfaceWatch->stop();
    // Only reactivates when no window of the application is active, so focus that has moved to
    // another of its windows is left alone.
    if (!window->isActiveWindow() && !QApplication::activeWindow())
        window->activateWindow();
}

void DocumentDesk::ensurePreview()
{
    if (m_preview || !previewFactory())
        return;
    m_preview = previewFactory()(m_panes);
    if (!m_preview)
        return;
    m_preview->setMinimumWidth(previewMinimumWidth);
    m_panes->addWidget(m_preview);
    // Forgetting the last content makes the first refresh always render into the new pane.
    m_shownContent.reset();
    m_pill->raise();
}

void DocumentDesk::refreshPreview()
{
    if (!m_preview || m_mode == DocumentViewMode::edit)
        return;
    RenderedMarkdown content;
    const bool split = m_mode == DocumentViewMode::split;
    // The split view shows the debounced source; preview-only mode shows the text as it is now.
    content.source = split ? m_debouncedPreviewSource : m_document->text();
    if (m_document->hasFile())
        content.documentUrl = QUrl::fromLocalFile(m_document->filePath());
    if (const auto &access = m_document->imageAccess())
        content.imageAccess = *access;
    content.nightMode = m_preferences && m_preferences->writing().nightMode;
    // Only the split view follows the editor's scroll position.
    if (split)
        content.scrollFraction = m_document->editorScrollFraction();
    content.jumpSlug = m_document->pendingPreviewSlug();
    content.jumpToken = m_document->pendingPreviewJumpToken();
    // Needs RenderedMarkdown equality; identical content, including the jump token, skips
    // showContent.
    if (content == m_shownContent)
        return;
    m_shownContent = content;
    m_preview->showContent(content);
}

void DocumentDesk::writingChanged()
{
    if (m_preferences) {
        const WritingPreferences &writing = m_preferences->writing();
        m_editor->setWritingPreferences(writing);
        m_pill->setPaper(writing.nightMode, writing.paper);
    }
    refreshPreview();
}

// ---- The statistics pill

void DocumentDesk::refreshPill()
{
    const bool wanted = m_preferences && m_preferences->showsWordCount();
    // The pill is also hidden in focus mode and in preview-only mode, whatever the preference
    // says.
    m_pill->setShown(wanted && !m_document->focusMode() && m_mode != DocumentViewMode::preview);
}

void DocumentDesk::placePill()
{
    m_pill->resize(m_pill->sizeHint());
    // Anchored to the bottom-left corner: with a desk 600 high and a pill 27 high, it sits at x
    // 22, y 600 - 13 - 27 = 560.
    m_pill->move(pillLeadingPadding, height() - pillBottomPadding - m_pill->height());
}

void DocumentDesk::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePill();
}
