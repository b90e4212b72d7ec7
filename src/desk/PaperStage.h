#pragma once

#include "CaretPosition.h"
#include "PaperStageLayers.h"
#include "StrokeKind.h"
#include "TextEmphasis.h"
#include "WritingPreferences.h"

#include <QUuid>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class DeskHoverLabel;
class PaperEditor;
class QuietButton;
class QVariantAnimation;

/// The writing desk of a window: the sheet of paper with the editor on it, the rail at the
/// writing line with the machine's capsule following the caret, the placeholder of an empty
/// page, the lamp-lit paper at night, and the Markdown formatting buttons under the paper.
///
/// The paper, the rail and the capsule are drawn in the editor viewport's own paint
/// (`PaperStageLayers`), so the paper still scrolls by moving what is drawn; a caret move
/// repaints only the machine's old and new bands.
class PaperStage : public QWidget {
    Q_OBJECT

public:
    explicit PaperStage(PaperEditor *editor, QWidget *parent = nullptr);
    ~PaperStage() override;

    PaperEditor *editor() const { return m_editor; }
    const WritingPreferences &preferences() const { return m_preferences; }
    void setPreferences(const WritingPreferences &preferences);
    bool focusMode() const { return m_focusMode; }
    void setFocusMode(bool focusMode);
    void setReduceMotion(bool reduce);
    /// Paints the desk around the sheet instead of the plain dark one (letter mode's scene).
    void setBackdrop(std::function<void(QPainter &painter, const QRectF &rect)> backdrop);
    /// The desk scene around the sheet, whose paired lamps light the paper by night; none for
    /// the plain desk.
    void setDeskScene(const std::optional<DeskSceneLayout> &scene);
    /// The Insert and Table menu buttons appear once their callbacks are set.
    void setMenuActions(std::function<void()> insertMarkdown, std::function<void()> tableActions);

    /// The sheet, in the stage's coordinates.
    QRectF paperRect() const;
    const CaretPosition &caret() const { return m_caret; }
    /// The capsule's centre and the rail's y, in the paper's coordinates.
    double headX() const;
    double railY() const;
    bool placeholderShown() const;
    bool striking() const { return m_striking; }
    /// The formatting buttons shown now, left to right.
    QList<QuietButton *> formattingButtons() const;
    PaperStageLayers &layers() { return m_layers; }

    /// Toggles night mode as the capsule's click does, then gives the editor focus.
    void clickCapsule();

    /// A new value of the preferences the stage changed (the capsule's lamp).
    std::function<void(const WritingPreferences &)> onPreferencesChange;
    /// Posts a notification on the application's bus: name, object, user info.
    std::function<void(const QString &, const QVariant &, const QVariantMap &)> postNotification;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeEditor();
    void placeButtons();
    void rebuildButtons();
    void setCaret(const CaretPosition &caret);
    void handleStroke(StrokeKind kind);
    void setActiveEmphasis(TextEmphasis emphasis);
    void postEmphasis(TextEmphasis emphasis);
    /// Brings the layers' state up to date and repaints what changed.
    void refresh();
    double editorHeight() const;

    PaperEditor *m_editor;
    PaperStageLayers m_layers;
    WritingPreferences m_preferences;
    CaretPosition m_caret;
    QUuid m_pageID;
    bool m_focusMode = false;
    bool m_reduceMotion = false;
    bool m_striking = false;
    int m_strokeSequence = 0;
    TextEmphasis m_activeEmphasis;
    double m_nightBlend = 0;
    QVariantAnimation *m_nightFade;
    DeskHoverLabel *m_hoverLabel;
    QList<QuietButton *> m_buttons;
    std::function<void(QPainter &, const QRectF &)> m_backdrop;
    std::optional<DeskSceneLayout> m_deskScene;
    std::function<void()> m_insertMarkdown;
    std::function<void()> m_tableActions;
};
