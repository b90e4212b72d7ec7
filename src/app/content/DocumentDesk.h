#pragma once

#include "InkKeyEvent.h"
#include "MarkdownStats.h"
#include "TypewriterSound.h"
#include "content/PreviewPane.h"
#include "document/DocumentViewMode.h"
#include "support/Debouncer.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class DesktopMotion;
class EditorHost;
class MarkdownDocument;
class QSplitter;
class QTimer;
class StatisticsPill;
class WendlePreferences;

/// The content of a document window: the editing area alone, beside the rendered preview, or
/// hidden under it, as the document's view mode says, with the word-count pill in the corner.
///
/// It connects the editor to the document (edits, scrolling, focus and raw-source display) and
/// keeps the preview and the statistics in step with the text without redoing either on every
/// keystroke: statistics follow 120 ms after typing pauses, the split view's preview 180 ms.
/// The preview is created only when a mode first needs it, as it starts the web engine.
class DocumentDesk : public QWidget {
    Q_OBJECT
public:
    /// Makes the preview pane; none is available until one is installed.
    using PreviewFactory = std::function<PreviewPane *(QWidget *parent)>;
    /// Plays a key sound for a key going down or up, in `sound`'s style at `volume` (0...1).
    using KeySoundPlayer
        = std::function<void(const InkKeyEvent &event, TypewriterSound sound, double volume)>;

    static constexpr int statisticsDelayMs = 120;
    static constexpr int previewDelayMs = 180;
    /// Scroll movements this small are not passed on, so they do not re-render the window.
    static constexpr double scrollFractionThreshold = 0.002;
    static constexpr int editorMinimumWidth = 320;
    static constexpr int previewMinimumWidth = 280;
    static constexpr int pillLeadingPadding = 22;
    static constexpr int pillBottomPadding = 13;

    static void setPreviewFactory(PreviewFactory factory);
    static bool hasPreviewFactory();
    static void setKeySoundPlayer(KeySoundPlayer player);
    /// The desktop's reduced-motion setting, which every editor follows; none means full motion.
    static void setDesktopMotion(DesktopMotion *motion);

    /// `editor` becomes the desk's; neither the document nor the preferences (which may be null)
    /// are owned.
    DocumentDesk(MarkdownDocument *document, WendlePreferences *preferences, EditorHost *editor,
        QWidget *parent = nullptr);
    ~DocumentDesk() override;

    MarkdownDocument *document() const { return m_document; }
    EditorHost *editor() const { return m_editor; }
    /// Null until the split or preview mode has first been shown.
    PreviewPane *preview() const { return m_preview; }
    StatisticsPill *statisticsPill() const { return m_pill; }

    DocumentViewMode viewMode() const { return m_mode; }
    /// The text the split view's preview shows; it trails typing by the preview delay.
    QString debouncedPreviewSource() const { return m_debouncedPreviewSource; }
    const MarkdownStats &stats() const { return m_stats; }
    bool statisticsPending() const { return m_statisticsDebounce.isPending(); }
    bool previewPending() const { return m_previewDebounce.isPending(); }

    /// The editor scrolled to `fraction` of its height (0 at the top, 1 at the end).
    void editorScrolled(double fraction);
    /// A key went down or up in the editor; plays its sound when sound is on.
    void keyEvent(const InkKeyEvent &event);

Q_SIGNALS:
    void statsChanged(const MarkdownStats &stats);
    /// The split view's preview source caught up with the text.
    void debouncedPreviewSourceChanged(const QString &source);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void appear();
    void disappear();
    void textEdited(const QString &text);
    void textReplaced();
    void pageTextChanged();
    void viewStateChanged();
    void updateDocumentLocation();
    void applyViewMode(DocumentViewMode mode);
    void writingChanged();
    void setStats(const MarkdownStats &stats);
    void setDebouncedPreviewSource(const QString &source);
    void ensurePreview();
    void keepWindowActive();
    void checkSurface();
    void refreshPreview();
    void refreshPill();
    void placePill();

    MarkdownDocument *m_document;
    QPointer<WendlePreferences> m_preferences;
    EditorHost *m_editor;
    QSplitter *m_panes;
    QPointer<PreviewPane> m_preview;
    StatisticsPill *m_pill;
    Debouncer m_statisticsDebounce;
    Debouncer m_previewDebounce;

    DocumentViewMode m_mode = DocumentViewMode::edit;
    QString m_text;
    QString m_debouncedPreviewSource;
    MarkdownStats m_stats;
    std::optional<RenderedMarkdown> m_shownContent;
    bool m_editorShowsRaw = false;
    bool m_editorFocusMode = false;
    bool m_visible = true;
    bool m_splitSized = false;
    QTimer *m_surfaceWatch = nullptr;
    WId m_surfaceBeforePreview = 0;
    int m_surfaceChecks = 0;
};
