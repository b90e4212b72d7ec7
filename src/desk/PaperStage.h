#pragma once

#include "CaretMotion.h"
#include "CaretPosition.h"
#include "PaperStageLayers.h"
#include "StrokeKind.h"
#include "TextEmphasis.h"
#include "WritingPreferences.h"

#include <QDate>
#include <QElapsedTimer>
#include <QPointF>
#include <QTimer>
#include <QUuid>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class DeskControlRow;
class DeskHoverLabel;
struct InkKeyEvent;
class PaperEditor;
class QuietButton;
class QVariantAnimation;

/// The writing desk of a window: the sheet of paper with the editor on it, the rail at the
/// writing line with the machine's capsule following the caret, the placeholder of an empty
/// page, the lamp-lit paper at night, the Markdown formatting buttons under the paper in Markdown
/// mode, and, when the host asks for them, the row of controls along the paper's bottom edge.
///
/// In letter mode the capsule and the rail travel to a new caret as the paper's motion does (an
/// ease-out for a roll, a spring for a sheet) and each keystroke strikes; the strike's sound is
/// played here unless the host takes the raw key events (`onKeyEvent`).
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
    /// Shows the row of controls at the bottom of the paper.
    void setShowsControls(bool shows);
    /// The row's Export and Settings buttons appear once their callbacks are set.
    void setRowActions(std::function<void()> exportText, std::function<void()> settings);
    /// The date the row shows for the page.
    void setPageDate(const QDate &date);

    /// The sheet, in the stage's coordinates.
    QRectF paperRect() const;
    const CaretPosition &caret() const { return m_caret; }
    /// The capsule's centre and the rail's y, in the paper's coordinates.
    double headX() const;
    double railY() const;
    bool placeholderShown() const;
    bool striking() const { return m_striking; }
    int strokeSequence() const { return m_strokeSequence; }
    /// Whether the capsule and the rail are still on their way to the latest caret.
    bool caretMoving() const { return m_caretTick.isActive(); }
    /// The formatting buttons shown now, left to right.
    QList<QuietButton *> formattingButtons() const;
    /// The row of controls, when shown.
    DeskControlRow *controlRow() const { return m_controlRow; }
    PaperStageLayers &layers() { return m_layers; }

    /// Toggles night mode as the capsule's click does, then gives the editor focus.
    void clickCapsule();
    /// What the row's buttons and their shortcuts do.
    void toggleSound();
    void toggleFocusMode();

    /// A new value of the preferences the stage changed (the capsule's lamp).
    std::function<void(const WritingPreferences &)> onPreferencesChange;
    /// Focus mode switched from the row; the host shows the plain desk around the paper.
    std::function<void(bool)> onFocusModeChange;
    /// Posts a notification on the application's bus: name, object, user info.
    std::function<void(const QString &, const QVariant &, const QVariantMap &)> postNotification;
    /// The editor's raw key events, for a host that plays the key sounds itself. Without it the
    /// stage plays each stroke through `strokeSound`.
    std::function<void(const InkKeyEvent &)> onKeyEvent;
    /// Plays a stroke at a volume in a sound set; the shared `SoundEngine` unless replaced.
    std::function<void(StrokeKind, double, TypewriterSound)> strokeSound;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeEditor();
    void placeButtons();
    void rebuildButtons();
    void refreshControlRow();
    void setCaret(const CaretPosition &caret);
    void stepCaretMotion();
    /// Moves the lamp's pool a step towards the typing head.
    void stepLampGlide();
    /// The capsule's x and the rail's y for the latest caret, without any motion.
    double targetHeadX() const;
    double targetRailY() const;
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
    bool m_markdownMode = true;
    bool m_reduceMotion = false;
    // The machine's way to the latest caret: where it set out from (capsule x, rail y), how it
    // moves and since when.
    CaretMotion m_caretMotion;
    QPointF m_caretFrom;
    QElapsedTimer m_caretClock;
    QTimer m_caretTick;
    // Where the lamp's pool stands: it lights most of the paper around the line, so a key leaves
    // it and it glides after the head a point a frame, a step no one sees. The paper feeding or
    // the rail moving draws the pool again anyway: then it goes straight to the head.
    double m_lampX = qQNaN();
    bool m_lampSnap = false;
    bool m_lampFrame = false;
    QTimer m_lampGlide;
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
    DeskControlRow *m_controlRow = nullptr;
    std::function<void()> m_export;
    std::function<void()> m_settings;
    QDate m_pageDate;
};
