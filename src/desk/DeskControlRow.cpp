/*
 * Drives the row of quiet buttons and the date from one State. `setState` rebuilds the buttons
 * only when letter mode, export or settings change which buttons exist. Any other change only
 * relabels them. `rebuild` deletes and recreates every button, each wired to emit one signal, then
 * calls `relabel` for symbols, labels, active marks, dark look and opacity, and `placeButtons` to
 * lay them out from the right edge. Hovering lifts the focus-mode fade, and `paintEvent` draws the
 * date in the room left of the first button.
 */
#include "DeskControlRow.h"

#include "DeskHoverLabel.h"
#include "DeskPalette.h"
#include "QuietButton.h"

#include <QLocale>
#include <QPainter>

namespace {

QString label(const char *action, const char *shortcut)
{
    // Joins the action and its shortcut with a middle dot, as in "Mute sounds · Ctrl+Shift+M".
    return QString::fromUtf8(action) + QStringLiteral(" \u00b7 ") + QString::fromUtf8(shortcut);
}

} // namespace

DeskControlRow::DeskControlRow(DeskHoverLabel *hoverLabel, QWidget *parent)
    : QWidget(parent)
    , m_hoverLabel(hoverLabel)
{
    setAccessibleName(QStringLiteral("Desk controls"));
    rebuild();
}

void DeskControlRow::setState(const State &state)
{
    if (m_state == state)
        return;
    // Only these three fields decide which buttons exist. Other changes keep the same buttons and
    // just relabel them.
    const bool sameButtons = state.letterMode == m_state.letterMode && state.canExport == m_state.canExport
        && state.hasSettings == m_state.hasSettings;
    m_state = state;
    if (sameButtons)
        relabel();
    else
        rebuild();
    // Repaints the date, whose text, colour and opacity may have changed.
    update();
}

QuietButton *DeskControlRow::button(const QString &name) const
{
    for (QuietButton *button : m_buttons) {
        // Linear search that returns the first button with that accessible name.
        if (button->accessibleName() == name)
            return button;
    }
    return nullptr;
}

double DeskControlRow::opacity() const
{
    return m_state.focusMode && !m_hovered ? focusOpacity : 1.0;
}

QString DeskControlRow::dateText() const
{
    // The day, full month name and four-digit year in the current locale. An invalid date gives an
    // empty string, and `paintEvent` then draws nothing.
    return m_state.date.isValid() ? QLocale().toString(m_state.date, QStringLiteral("d MMMM yyyy"))
                                  : QString();
}

QuietButton *DeskControlRow::addButton(std::function<void()> action)
{
    // The button starts with empty texts. `relabel` or the caller fills in its symbol and label.
    auto *button = new QuietButton(QString(), QString(), m_hoverLabel, this);
    button->setHoverLabelAbove(true);
    // With `this` as the context, the connection ends when the row is destroyed.
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    m_buttons.append(button);
    return button;
}

void DeskControlRow::rebuild()
{
    // Every old button is deleted. `m_emphases` is cleared and the sound, focus and night pointers
    // are reassigned below, so no pointer to a deleted button remains.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_emphases.clear();
    // The shared label may still be naming one of the deleted buttons.
    if (m_hoverLabel)
        m_hoverLabel->hide();
    if (m_state.letterMode) {
        // This order must match the name and symbol tables in `relabel`, which are indexed by
        // position.
        for (const TextEmphasis emphasis :
            {TextEmphasis::bold, TextEmphasis::italic, TextEmphasis::underline}) {
            QuietButton *button = addButton([this, emphasis] { Q_EMIT emphasisRequested(emphasis); });
            m_emphases.append({button, emphasis});
        }
    }
    // These three buttons are always created, so `relabel` can use them without a null check.
    m_sound = addButton([this] { Q_EMIT soundToggled(); });
    m_focus = addButton([this] { Q_EMIT focusModeToggled(); });
    m_night = addButton([this] { Q_EMIT nightModeToggled(); });
    if (m_state.canExport) {
        QuietButton *button = addButton([this] { Q_EMIT exportRequested(); });
        button->setSymbol(QStringLiteral("square.and.arrow.up"));
        button->setLabel(label("Export text", "Ctrl+Shift+E"));
    }
    if (m_state.hasSettings) {
        QuietButton *button = addButton([this] { Q_EMIT settingsRequested(); });
        button->setSymbol(QStringLiteral("slider.horizontal.3"));
        button->setLabel(label("Make it yours", "Ctrl+,"));
    }
    relabel();
    placeButtons();
    // Child widgets created after their parent is shown stay hidden until shown.
    for (QuietButton *button : std::as_const(m_buttons))
        button->show();
}

void DeskControlRow::relabel()
{
    // These parallel tables are read by the index of each emphasis button, in creation order.
    static const char *const emphasisNames[] = {"Bold", "Italic", "Underline"};
    static const char *const emphasisSymbols[] = {"bold", "italic", "underline"};
    for (qsizetype i = 0; i < m_emphases.size(); ++i) {
        auto [button, emphasis] = m_emphases[i];
        button->setSymbol(QString::fromLatin1(emphasisSymbols[i]));
        button->setLabel(QString::fromLatin1(emphasisNames[i]));
        button->setActive(m_state.activeEmphasis.contains(emphasis));
    }
    m_sound->setSymbol(m_state.soundOn ? QStringLiteral("speaker.wave.2") : QStringLiteral("speaker.slash"));
    m_sound->setLabel(
        m_state.soundOn ? label("Mute sounds", "Ctrl+Shift+M") : label("Turn sounds on", "Ctrl+Shift+M"));
    m_focus->setSymbol(m_state.focusMode ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                                         : QStringLiteral("arrow.up.left.and.arrow.down.right"));
    m_focus->setLabel(m_state.focusMode ? label("Exit Focus Mode", "Ctrl+Shift+F")
                                        : label("Enter Focus Mode", "Ctrl+Shift+F"));
    m_night->setSymbol(m_state.nightMode ? QStringLiteral("sun.max") : QStringLiteral("moon"));
    m_night->setLabel(
        m_state.nightMode ? label("Day writing", "Ctrl+Shift+L") : label("Night writing", "Ctrl+Shift+L"));
    // Every button gets the same opacity, which is faded only in focus mode without hover.
    const double shown = opacity();
    for (QuietButton *button : std::as_const(m_buttons)) {
        button->setOnDark(m_state.nightMode);
        button->setOpacity(shown);
    }
}

void DeskControlRow::placeButtons()
{
    // Right-aligned, the date takes what is left on the left.
    int x = width();
    // Walks from the last button to the first, so the last one sits flush with the right edge. For
    // example, with a width of 300 three buttons land at x 260, 216 and 172.
    for (auto it = m_buttons.crbegin(); it != m_buttons.crend(); ++it) {
        x -= rowHeight;
        (*it)->setGeometry(x, 0, rowHeight, rowHeight);
        x -= spacing;
    }
}

QFont DeskControlRow::dateFont() const
{
    QFont font(QStringLiteral("Courier"));
    font.setFamilies({QStringLiteral("Courier"), QStringLiteral("Courier Prime"),
        QStringLiteral("Nimbus Mono PS"), QStringLiteral("Liberation Mono")});
    // Nine pixels with 1.1 pixels of extra letter spacing.
    font.setPixelSize(9);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    return font;
}

void DeskControlRow::paintEvent(QPaintEvent *)
{
    const QString date = dateText();
    // Without a date the row paints nothing of its own; the buttons paint themselves.
    if (date.isEmpty())
        return;
    QPainter painter(this);
    painter.setOpacity(opacity());
    painter.setFont(dateFont());
    painter.setPen(m_state.nightMode ? QColor(170, 170, 156) : QColor(QRgb(DeskPalette::mutedInk)));
    // The date may use everything up to the first button, less the spacing. With the first button
    // at 172 that is 168. The max below keeps a crowded row from giving a negative width.
    const int room = m_buttons.isEmpty() ? width() : m_buttons.first()->x() - spacing;
    painter.drawText(QRect(0, 0, std::max(room, 0), height()), Qt::AlignLeft | Qt::AlignVCenter, date);
}

void DeskControlRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Placement depends on the width, so it is redone on every resize.
    placeButtons();
}

void DeskControlRow::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void DeskControlRow::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void DeskControlRow::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    const double shown = opacity();
    // Hovering changes only the opacity; labels and symbols stay as they are.
    for (QuietButton *button : std::as_const(m_buttons))
        button->setOpacity(shown);
    update();
}
