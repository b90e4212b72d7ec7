/*
 * Builds a document window's toolbar: a name area, a spacer, the logo, the outline button, a
 * three-segment mode switch, a writing-font menu and the settings button. Most controls are tied
 * to dispatcher commands through commandButton, so they mirror each action's enabled and checked
 * state. During a rename the name area swaps its button for a line edit: beginRename records the
 * focused widget, and the event filter ends the rename on Return, Escape or loss of focus, with
 * closeNameField restoring focus and emitting nameFieldClosed. A palette change redoes the icons
 * at once and the mode segments' style sheet on a queued call.
 */
#include "window/DocumentToolbar.h"

#include "WritingFontLookup.h"
#include "commands/Command.h"
#include "commands/CommandDispatcher.h"
#include "window/ToolbarIcons.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

// Pixel width shared by the name button's maximum, the rename field's fixed width and the elision
// limit in setHeaderName, so the button and the field take the same space.
const int nameWidth = 180;

} // namespace

void DocumentToolbar::addItem(QWidget *control, const QString &label)
{
    // A holder between toolbar and control: the toolbar's own action would otherwise copy its
    // enabled state onto the control whenever it changes, undoing the command's validation.
    auto *holder = new QWidget(this);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control);
    // The toolbar's action manages the holder, not the control, and that action's text is set to
    // the label.
    addWidget(holder)->setText(label);
}

// Controls are created left to right in the order they appear. The two refresh calls at the end
// give the icons and the mode styling their first values; changeEvent repeats them later.
DocumentToolbar::DocumentToolbar(CommandDispatcher &dispatcher, QWidget *parent)
    : QToolBar(QStringLiteral("Document"), parent)
    , m_dispatcher(dispatcher)
{
    setObjectName(QStringLiteral("WendleDocument"));
    setMovable(false);
    setFloatable(false);
    // PreventContextMenu also keeps the request from passing to the parent window, so no menu
    // opens over the toolbar.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(18, 18));

    // Document name: a button showing it, the field that replaces it while renaming, options.
    auto *name = new QWidget(this);
    auto *nameLayout = new QHBoxLayout(name);
    nameLayout->setContentsMargins(4, 0, 0, 0);
    nameLayout->setSpacing(6);
    m_nameButton = new QToolButton(name);
    QFont nameFont = m_nameButton->font();
    // 10% larger and demibold; the rename field takes the same font, so the text keeps its size
    // when the two swap.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.1);
    nameFont.setWeight(QFont::DemiBold);
    m_nameButton->setFont(nameFont);
    m_nameButton->setAutoRaise(true);
    // NoFocus keeps a click on the button from taking the focus away from the editor.
    m_nameButton->setFocusPolicy(Qt::NoFocus);
    m_nameButton->setMaximumWidth(nameWidth);
    m_nameButton->setToolTip(QStringLiteral("Rename document"));
    m_nameButton->setAccessibleDescription(QStringLiteral("Click to rename this document"));
    connect(m_nameButton, &QToolButton::clicked, this,
        [this] { m_dispatcher.perform(Command::renameFromHeader); });
    m_nameField = new QLineEdit(name);
    m_nameField->setFont(nameFont);
    m_nameField->setFixedWidth(nameWidth);
    m_nameField->setAccessibleName(QStringLiteral("Document name"));
    m_nameField->setAccessibleDescription(QStringLiteral("Press Return to rename, or Escape to cancel"));
    // Hidden until beginRename; its visibility is exactly what isRenaming reports.
    m_nameField->hide();
    // The filter lets eventFilter see this field's Return, Escape and focus-out events.
    m_nameField->installEventFilter(this);
    m_optionsButton = new QToolButton(name);
    m_optionsButton->setAutoRaise(true);
    m_optionsButton->setFocusPolicy(Qt::NoFocus);
    m_optionsButton->setFixedWidth(20);
    m_optionsButton->setIconSize(QSize(12, 12));
    m_optionsButton->setToolTip(QStringLiteral("Document options"));
    m_optionsButton->setAccessibleName(QStringLiteral("Document options"));
    connect(m_optionsButton, &QToolButton::clicked, this,
        [this] { m_dispatcher.perform(Command::showDocumentOptions); });
    nameLayout->addWidget(m_nameButton);
    nameLayout->addWidget(m_nameField);
    nameLayout->addWidget(m_optionsButton);
    addItem(name, QStringLiteral("Document Name"));

    auto *spacer = new QWidget(this);
    // Expanding, so everything added after it is pushed to the toolbar's right end.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);

    auto *logo = new QLabel(this);
    logo->setPixmap(ToolbarIcons::application().pixmap(QSize(25, 25)));
    logo->setFixedSize(25, 25);
    logo->setScaledContents(true);
    logo->setAccessibleName(QStringLiteral("Wendle"));
    addItem(logo, QStringLiteral("Wendle"));
    addSeparator();

    m_outlineButton = commandButton(Command::toggleOutline);
    m_outlineButton->setToolTip(QStringLiteral("Document Outline · Ctrl+Shift+O"));
    m_outlineButton->setAccessibleName(QStringLiteral("Document Outline"));
    addItem(m_outlineButton, QStringLiteral("Outline"));

    // The view mode as three joined segments.
    auto *modes = new QWidget(this);
    modes->setAccessibleName(QStringLiteral("Document mode"));
    auto *modesLayout = new QHBoxLayout(modes);
    modesLayout->setContentsMargins(6, 0, 6, 0);
    modesLayout->setSpacing(0);
    // Each segment's index 0 to 2 is both its selectDocumentMode argument and its object name
    // suffix; refreshModeSegments' style sheet matches those names. The loop bound of 3 matches
    // this table's size.
    const struct {
        const char *label;
        const char *tip;
    } segments[] = {{"Edit", "Edit Markdown"}, {"Split", "Split Preview · Ctrl+Alt+Shift+P"},
        {"Preview", "Render Markdown · Ctrl+Shift+P"}};
    for (int index = 0; index < 3; ++index) {
        QToolButton *segment = commandButton(Command::selectDocumentMode, index);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        segment->setAutoRaise(false);
        segment->setText(QString::fromUtf8(segments[index].label));
        segment->setToolTip(QString::fromUtf8(segments[index].tip));
        segment->setObjectName(QStringLiteral("mode-%1").arg(index));
        modesLayout->addWidget(segment);
    }
    addItem(modes, QStringLiteral("Document mode"));
    m_modes = modes;

    // The writing fonts, each named in its own face.
    m_fontButton = new QToolButton(this);
    m_fontButton->setPopupMode(QToolButton::InstantPopup);
    m_fontButton->setAutoRaise(true);
    m_fontButton->setFocusPolicy(Qt::NoFocus);
    m_fontButton->setToolTip(QStringLiteral("Choose a writing font"));
    m_fontButton->setAccessibleName(QStringLiteral("Writing Font"));
    auto *fonts = new QMenu(QStringLiteral("Writing Font"), m_fontButton);
    for (const WritingFont font :
        {WritingFont::courier, WritingFont::americanTypewriter, WritingFont::ibmPlexMono}) {
        // Only fonts for which the dispatcher has an action are listed. The menu holds the
        // dispatcher's own actions, so their check marks come from the commands.
        if (QAction *action = m_dispatcher.action(Command::selectWritingFont, rawValue(font))) {
            fonts->addAction(action);
        }
    }
    // Revalidates just before the menu opens, so its check marks and enabled states are current.
    connect(fonts, &QMenu::aboutToShow, &m_dispatcher, &CommandDispatcher::revalidate);
    m_fontButton->setMenu(fonts);
    addItem(m_fontButton, QStringLiteral("Writing Font"));

    m_settingsButton = commandButton(Command::showSettings);
    m_settingsButton->setToolTip(QStringLiteral("Wendle Settings · Ctrl+,"));
    m_settingsButton->setAccessibleName(QStringLiteral("Settings"));
    addItem(m_settingsButton, QStringLiteral("Settings"));

    refreshIcons();
    refreshModeSegments();
}

// Returns a button driven by a dispatcher command. A missing action gives a disabled button with
// no connections.
QToolButton *DocumentToolbar::commandButton(const QString &command, const QVariant &argument)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    QAction *action = m_dispatcher.action(command, argument);
    if (!action) {
        button->setEnabled(false);
        return button;
    }
    // The button follows the action's enabled state and check mark but keeps its own look.
    const auto follow = [button, action] {
        button->setEnabled(action->isEnabled());
        button->setCheckable(action->isCheckable());
        button->setChecked(action->isChecked());
    };
    follow();
    connect(action, &QAction::changed, button, follow);
    // A click calls perform with the same command and argument instead of triggering the action.
    connect(button, &QToolButton::clicked, action,
        [this, command, argument] { m_dispatcher.perform(command, argument); });
    return button;
}

// Also run from changeEvent on every palette change.
void DocumentToolbar::refreshIcons()
{
    m_optionsButton->setIcon(ToolbarIcons::chevronDown());
    m_outlineButton->setIcon(ToolbarIcons::outline());
    m_fontButton->setIcon(ToolbarIcons::writingFont());
    m_settingsButton->setIcon(ToolbarIcons::settings());
}

void DocumentToolbar::refreshModeSegments()
{
    // The style's own checked button is sunken, which on a dark palette is darker than the raised
    // ones beside it, so the others looked chosen. The chosen segment takes the highlight.
    const QPalette colors = palette();
    // Colours are written as #AARRGGBB, so any alpha in the palette is kept.
    const auto name = [](const QColor &color) { return color.name(QColor::HexArgb); };
    // The placeholders are filled in order: %1 to %3 are the background, text and border of every
    // segment; %4 to %6 are the checked segment's highlight, its text and a border 15% darker; %7
    // is the disabled text. Segment 0 rounds its left corners and segment 2 its right. Segments 1
    // and 2 drop their left border, so neighbours share a single 1px line.
    const QString sheet
        = QStringLiteral(
            "QToolButton { background: %1; color: %2; border: 1px solid %3; padding: 3px 12px; }"
            "QToolButton:checked { background: %4; color: %5; border-color: %6; }"
            "QToolButton:disabled { color: %7; }"
            "QToolButton#mode-0 { border-top-left-radius: 5px; border-bottom-left-radius: 5px; }"
            "QToolButton#mode-1, QToolButton#mode-2 { border-left: none; }"
            "QToolButton#mode-2 { border-top-right-radius: 5px; border-bottom-right-radius: 5px; }")
              .arg(name(colors.color(QPalette::Button)), name(colors.color(QPalette::ButtonText)),
                  name(colors.color(QPalette::Mid)), name(colors.color(QPalette::Highlight)),
                  name(colors.color(QPalette::HighlightedText)),
                  name(colors.color(QPalette::Highlight).darker(115)),
                  name(colors.color(QPalette::Disabled, QPalette::ButtonText)));
    // Comparing first avoids re-polishing the segments when a palette change left these colours as
    // they were.
    if (m_modes->styleSheet() != sheet)
        m_modes->setStyleSheet(sheet);
}

void DocumentToolbar::changeEvent(QEvent *event)
{
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        refreshIcons();
        // Once the new palette has reached every control: a style sheet set while it spreads
        // is overridden by it.
        QMetaObject::invokeMethod(this, &DocumentToolbar::refreshModeSegments, Qt::QueuedConnection);
    }
}

void DocumentToolbar::setHeaderName(const QString &name)
{
    m_headerName = name;
    // Elided in the middle to 12 pixels under nameWidth, so a long name keeps its start and end.
    // m_headerName keeps the full name for shownName and the accessible name.
    const QString elided = m_nameButton->fontMetrics().elidedText(name, Qt::ElideMiddle, nameWidth - 12);
    if (m_nameButton->text() != elided)
        m_nameButton->setText(elided);
    m_nameButton->setAccessibleName(name);
}

QString DocumentToolbar::shownName() const
{
    return m_headerName;
}

void DocumentToolbar::beginRename(const QString &name)
{
    // A second call would otherwise record the field itself as the focus to return to.
    if (isRenaming())
        return;
    // Held in a QPointer, so it reads null if that widget is deleted before the rename ends.
    m_focusBeforeRename = QApplication::focusWidget();
    m_nameField->setText(name);
    m_nameButton->hide();
    m_nameField->show();
    m_nameField->selectAll();
    m_nameField->setFocus(Qt::OtherFocusReason);
}

bool DocumentToolbar::isRenaming() const
{
    return m_nameField->isVisible();
}

void DocumentToolbar::closeNameField(bool restoringFocus)
{
    if (!isRenaming())
        return;
    // Taken and cleared before the field hides. If hiding the focused field sends a FocusOut
    // through eventFilter, that nested call finds isRenaming false and returns.
    const QPointer<QWidget> previous = m_focusBeforeRename;
    m_focusBeforeRename = nullptr;
    m_nameField->hide();
    m_nameButton->show();
    // Focus goes back only to a widget that still exists, is visible and is enabled. Otherwise the
    // window's focus is cleared, so no stale widget keeps it.
    if (restoringFocus && previous && previous->isVisible() && previous->isEnabled())
        previous->setFocus(Qt::OtherFocusReason);
    else if (restoringFocus && window()->focusWidget())
        window()->focusWidget()->clearFocus();
    // Emitted however the field closed. DocumentWindow uses it to hide the toolbar again in focus
    // mode.
    Q_EMIT nameFieldClosed();
}

bool DocumentToolbar::eventFilter(QObject *watched, QEvent *event)
{
    // Only the rename field is filtered; every other object gets the base behaviour.
    if (watched != m_nameField)
        return QToolBar::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return and keypad Enter both commit. The field closes before renameRequested, so its
        // handlers already see isRenaming as false.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QString name = m_nameField->text();
            closeNameField(true);
            Q_EMIT renameRequested(name);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeNameField(true);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the field any other way cancels the rename.
        const auto *focus = static_cast<QFocusEvent *>(event);
        // Popups such as the field's own context menu, and the window losing activation, keep the
        // field open. Other focus losses cancel without restoring focus, since the focus has
        // already gone elsewhere.
        if (focus->reason() != Qt::PopupFocusReason && focus->reason() != Qt::ActiveWindowFocusReason)
            closeNameField(false);
    }
    // Other keys and events are not consumed here, so the field still gets its normal typing.
    return QToolBar::eventFilter(watched, event);
}
