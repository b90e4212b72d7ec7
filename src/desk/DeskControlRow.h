#pragma once

#include "TextEmphasis.h"

#include <QDate>
#include <QWidget>

class DeskHoverLabel;
class QuietButton;

/// The row of controls along the bottom of the paper in letter mode: the page's date at the left,
/// quiet buttons at the right for the emphases and for sound, focus mode, night writing, export
/// and settings, each named with its shortcut in its hover label. In focus mode it all but fades
/// away until the pointer comes over it.
///
/// It lies on the strip of paper under the editor, never over the editor's viewport.
class DeskControlRow : public QWidget {
    Q_OBJECT

public:
    struct State {
        QDate date;
        bool letterMode = true;
        bool soundOn = true;
        bool focusMode = false;
        bool nightMode = false;
        bool canExport = false;
        bool hasSettings = false;
        TextEmphasis activeEmphasis;

        friend bool operator==(const State &, const State &) = default;
    };

    static constexpr int spacing = 4;
    static constexpr int sidePadding = 30;
    static constexpr int bottomPadding = 18;
    static constexpr int rowHeight = 40;
    /// How much of the row shows in focus mode while the pointer is elsewhere.
    static constexpr double focusOpacity = 0.06;

    explicit DeskControlRow(DeskHoverLabel *hoverLabel, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    void setState(const State &state);
    /// The buttons shown, left to right.
    QList<QuietButton *> buttons() const { return m_buttons; }
    /// The button whose accessible name is `name`, or none.
    QuietButton *button(const QString &name) const;
    bool hovered() const { return m_hovered; }
    double opacity() const;
    QString dateText() const;

Q_SIGNALS:
    void soundToggled();
    void focusModeToggled();
    void nightModeToggled();
    void exportRequested();
    void settingsRequested();
    void emphasisRequested(TextEmphasis emphasis);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QuietButton *addButton(std::function<void()> action);
    void rebuild();
    void relabel();
    void placeButtons();
    void setHovered(bool hovered);
    QFont dateFont() const;

    State m_state;
    DeskHoverLabel *m_hoverLabel;
    QList<QuietButton *> m_buttons;
    QuietButton *m_sound = nullptr;
    QuietButton *m_focus = nullptr;
    QuietButton *m_night = nullptr;
    QList<std::pair<QuietButton *, TextEmphasis>> m_emphases;
    bool m_hovered = false;
};
