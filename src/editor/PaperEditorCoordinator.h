#pragma once

#include "CaretPosition.h"
#include "PaperEditor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

/// Keeps the paper editor's text view and the page in step. Every change (an edit, a caret move,
/// a resize, a scroll) funnels into one deferred update per pass of the event loop, which applies
/// changed preferences, runs the styler, feeds the paper so that the caret sits on the writing
/// line, and reports the caret. With the roll motion the paper feeds in a short ease-out.
class PaperEditorCoordinator : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<double()>;

    PaperEditorCoordinator(PaperEditor *editor, InkTextView *view, const PaperEditorContent &content);
    ~PaperEditorCoordinator() override;

    void load(const PaperEditorContent &content);
    const PaperEditorContent &content() const { return m_parent; }

    /// Queues the deferred update unless one is queued; `followCaret` makes it bring the caret
    /// onto the writing line.
    void scheduleCaretUpdate(bool followCaret);
    /// Runs a queued update now (tests and benchmarks measure it).
    void flushUpdate();
    bool isUpdateScheduled() const { return m_scheduled; }
    /// How many deferred updates have run.
    int updateCount() const { return m_updates; }

    void setStyler(std::unique_ptr<InkTextStyler> styler);
    InkTextStyler *styler() const { return m_styler.get(); }
    void restyle();
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    void focusEditor(const QVariant &pageID);
    void toggleEmphasis(const QVariant &emphasis, const QVariantMap &userInfo);
    void jumpToRange(const QVariantMap &userInfo);

    bool isFeeding() const { return m_feedTarget.has_value(); }
    const std::optional<CaretPosition> &lastCaret() const { return m_lastCaret; }

private:
    void deferredUpdate();
    /// Between keys: has the styler ready what the next caret moves will show.
    void foresee();
    void catchUp();
    bool updatePaperLayout();
    void applyStyle();
    void followInsertionPoint(bool animate, std::optional<QPointF> origin);
    void fitDocument();
    void startPaperFeed(const QPointF &from, const QPointF &to);
    void advancePaperFeed();
    void stopPaperFeed();
    void cancelFeed();
    void publishCaret();
    void emitScrollFraction();
    void setScrollOrigin(const QPointF &origin);
    QPointF scrollOrigin() const;
    void setText(const QString &text, const QList<TextFormatRun> &formatting);

    void textChanged();
    void selectionChanged();
    void contentsChange(int from, int removed, int added);
    void prepareNativeEdit();
    bool acceptsRequests() const;

    PaperEditor *m_editor;
    QPointer<InkTextView> m_view;
    PaperEditorContent m_parent;
    std::unique_ptr<InkTextStyler> m_styler;
    Clock m_clock;
    bool m_reduceMotion = false;

    bool m_needsMarkdownStyling = true;
    bool m_resetMarkdownStyle = true;
    std::optional<QUuid> m_loadedID;
    std::optional<WritingPreferences> m_appliedPreferences;
    QList<TextFormatRun> m_knownFormatting;
    bool m_restoreTypingFromText = true;
    std::optional<TextEmphasis> m_lastEmphasis;
    std::optional<std::pair<int, int>> m_pendingBlockRange; // [start, end)
    bool m_updating = false;
    bool m_hadSelection = false;
    bool m_scheduled = false;
    int m_updates = 0;
    bool m_pendingFollowCaret = false;
    std::optional<QSize> m_viewportSize;
    std::optional<CaretPosition> m_lastCaret;
    std::optional<double> m_lastScrollFraction;
    std::optional<QPointF> m_pendingFeedOrigin;
    bool m_animateNextFeed = false;
    QTimer m_feedTimer;
    QTimer m_foresightTimer;
    QTimer m_catchUpTimer;
    QElapsedTimer m_sinceEdit;
    QPointF m_feedOrigin;
    std::optional<QPointF> m_feedTarget;
    double m_feedStartedAt = 0;
    static constexpr double feedDuration = 0.18;
};
