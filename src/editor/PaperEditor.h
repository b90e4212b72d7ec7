#pragma once

#include "CaretPosition.h"
#include "InkKeyEvent.h"
#include "LetterStrikeDirection.h"
#include "StrokeKind.h"
#include "TextEmphasis.h"
#include "TextFormatRun.h"
#include "WritingPreferences.h"

#include <QList>
#include <QUuid>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class InkTextStyler;
class InkTextView;
class PaperEditorCoordinator;

/// What the paper editor shows: the page, its emphasis runs (letter mode), the desk settings and
/// the mode. The host hands a new value whenever any of it changes.
struct PaperEditorContent {
    QUuid pageID;
    QString text;
    QList<TextFormatRun> formatting;
    WritingPreferences preferences;
    bool usesMarkdownSource = true;
    bool showsRawMarkdown = false;

    friend bool operator==(const PaperEditorContent &, const PaperEditorContent &) = default;
};

/// The typewriter editor: an `InkTextView` on the paper, kept in step with the page by its
/// coordinator. It loads the page, reports every edit and caret move, turns the writing
/// preferences into type, ink and margins, keeps the caret on the writing line near the bottom
/// of the view by feeding the paper, runs the paper styler, and answers the requests to take
/// focus, jump to a range or toggle an emphasis.
///
/// The host connects the application's notification bus to `handleNotification()`.
class PaperEditor : public QWidget {
    Q_OBJECT

public:
    static inline const QString focusEditorNotification = QStringLiteral("Tollaby.FocusEditor");
    static inline const QString jumpToRangeNotification = QStringLiteral("Wendle.jumpToRange");
    static inline const QString toggleEmphasisNotification = QStringLiteral("Tollaby.ToggleEmphasis");

    explicit PaperEditor(const PaperEditorContent &content, QWidget *parent = nullptr);
    ~PaperEditor() override;

    /// Takes a new description: a different page replaces the text (caret at the end), the same
    /// page with other text replaces it keeping the caret where it can, anything else restyles.
    void load(const PaperEditorContent &content);
    const PaperEditorContent &content() const;

    InkTextView *textView() const { return m_view; }
    /// The text as the user left it: Markdown source, or the letter's text.
    QString text() const;
    /// Letter mode: the emphasis runs of the text; empty in Markdown mode.
    QList<TextFormatRun> formatting() const;

    /// The styler run by every deferred update (Markdown mode), owned by the editor.
    void setStyler(std::unique_ptr<InkTextStyler> styler);
    InkTextStyler *styler() const;
    /// Restyles everything at the next update (for instance when the document's folder changed).
    void restyle();

    void setStrikeDirection(LetterStrikeDirection direction);
    /// The desktop asks for reduced motion: the paper jumps and letters do not fly.
    void setReduceMotion(bool reduce);
    /// Replaces the monotonic clock of the paper feed (seconds), for tests.
    void setClock(std::function<double()> clock);
    PaperEditorCoordinator *coordinator() const { return m_coordinator; }

public Q_SLOTS:
    /// Answers "Tollaby.FocusEditor" (object: the page identity), "Wendle.jumpToRange" (user info
    /// "pageID" and "range", a list of location and length) and "Tollaby.ToggleEmphasis" (object:
    /// the emphasis raw value; user info "pageID" when it is meant for one page).
    void handleNotification(const QString &name, const QVariant &object, const QVariantMap &userInfo);

Q_SIGNALS:
    /// The user changed the text or its emphasis; read text() and formatting().
    void edited();
    void caretMoved(const CaretPosition &caret);
    void stroked(StrokeKind kind);
    /// Letter mode: the emphasis at the caret or of the selection changed.
    void emphasisChanged(TextEmphasis emphasis);
    /// Key-downs and key-ups for the key sounds.
    void keyEvent(const InkKeyEvent &event);
    /// The scroll position as a fraction from 0 to 1.
    void scrollFractionChanged(double fraction);

private:
    InkTextView *m_view = nullptr;
    PaperEditorCoordinator *m_coordinator = nullptr;
};
