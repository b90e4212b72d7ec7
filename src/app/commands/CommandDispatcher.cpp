/*
 * Answers and carries out commands by building a chain of targets from the current focus outward
 * and letting the first target that responds decide. The dispatcher keeps four pieces of state:
 * the last focus outside popups, the objects attached to widgets with their targets, guarded
 * pointers to the actions it made, and a flag for a pending revalidation. Focus changes,
 * attachments and performed commands call scheduleRevalidation, which folds any number of calls
 * into one revalidate pass after the event loop turns. Shortcut presses revalidate immediately
 * through the application event filter. The constructor can only hook focus and events if a
 * QApplication already exists.
 */
#include "commands/CommandDispatcher.h"

#include "commands/CommandTarget.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Each action stores its command and argument as dynamic properties, so revalidate and action()
// can read them back without a separate map.
const char *const commandProperty = "wendleCommand";
const char *const argumentProperty = "wendleCommandArgument";

// Tests the top-level window's type, so any widget inside a menu or popup counts.
bool isPopup(const QWidget *widget)
{
    return widget && (widget->window()->windowType() == Qt::Popup);
}

} // namespace

CommandDispatcher::CommandDispatcher(QObject *parent)
    : QObject(parent)
{
    // The cast fails for a plain QCoreApplication; then there is no focus tracking and no event
    // filter, and actions change only when revalidation is scheduled or run directly.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        connect(app, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            noteFocus(now);
            scheduleRevalidation();
        });
        app->installEventFilter(this);
    }
}

bool CommandDispatcher::eventFilter(QObject *watched, QEvent *event)
{
    // Shortcuts are matched against the actions' enabled state right after this event, so a
    // key combination is validated the moment it is pressed, like a menu that is opened.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
        // The event climbs the parents of the focus widget; validate once, at its first stop.
        QWidget *focus = QApplication::focusWidget();
        auto *widget = static_cast<QWidget *>(watched);
        // With a focus widget, act only when the event reaches that widget itself; without one,
        // the event goes straight to a window, so act only there. A widget's parents, which see
        // the same event next, are skipped.
        if (focus ? widget != focus : !widget->isWindow())
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Plain typing, including Shift with a letter, triggers no revalidation; only Ctrl, Alt or
        // Meta combinations and F1 to F35 can be shortcuts worth checking.
        const bool chord = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool functionKey = key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35;
        if (chord || functionKey)
            revalidate();
    }
    return QObject::eventFilter(watched, event);
}

CommandDispatcher::~CommandDispatcher() = default;

CommandDispatcher &CommandDispatcher::shared()
{
    // Created on the first call and parented to the application instance, which deletes it; a call
    // made before the application exists gets a dispatcher with no parent and no hooks.
    static auto *dispatcher = new CommandDispatcher(QCoreApplication::instance());
    return *dispatcher;
}

void CommandDispatcher::setApplicationTarget(CommandTarget *target)
{
    m_applicationTarget = target;
    scheduleRevalidation();
}

void CommandDispatcher::attach(QObject *object, CommandTarget *target)
{
    if (!object || !target)
        return;
    // The destroyed connection is made only on first attachment, so each object's entry is removed
    // exactly once. A target attached twice keeps its first position.
    auto it = m_attached.find(object);
    if (it == m_attached.end()) {
        it = m_attached.insert(object, {});
        connect(object, &QObject::destroyed, this, [this, object] { m_attached.remove(object); });
    }
    if (!it->contains(target))
        it->append(target);
    scheduleRevalidation();
}

void CommandDispatcher::detach(QObject *object, CommandTarget *target)
{
    // Detaching from an unknown object does nothing; the entry stays, possibly empty, until the
    // object is destroyed.
    auto it = m_attached.find(object);
    if (it == m_attached.end())
        return;
    it->removeAll(target);
    scheduleRevalidation();
}

void CommandDispatcher::appendTargetsOf(QObject *object, QList<CommandTarget *> &chain) const
{
    // A widget's own target comes before the targets attached to it, and attached targets keep the
    // order in which they were attached.
    if (auto *target = dynamic_cast<CommandTarget *>(object))
        chain.append(target);
    const auto it = m_attached.constFind(object);
    if (it != m_attached.constEnd())
        chain.append(*it);
}

QList<CommandTarget *> CommandDispatcher::chainFrom(QWidget *start) const
{
    QList<CommandTarget *> chain;
    // The walk ends at the window, so a dialog's owner window and its targets are never asked.
    for (QWidget *widget = start; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget())
        appendTargetsOf(widget, chain);
    // With no application target and no start widget, the chain is empty and every command ends up
    // disabled.
    if (m_applicationTarget)
        chain.append(m_applicationTarget);
    return chain;
}

void CommandDispatcher::noteFocus(QWidget *now)
{
    // A menu or popup taking the keyboard must not take the chain with it: its commands are
    // meant for the window underneath.
    if (now && !isPopup(now))
        m_lastFocus = now;
}

QWidget *CommandDispatcher::chainStart() const
{
    QWidget *focus = QApplication::focusWidget();
    // While a menu holds the keyboard, the widget focused before it opened stands in; m_lastFocus
    // is a guarded pointer, so a deleted widget reads as null.
    if (isPopup(focus))
        focus = m_lastFocus;
    QWidget *active = QApplication::activeWindow();
    if (isPopup(active))
        active = m_lastFocus ? m_lastFocus->window() : nullptr;
    // Focus wins only inside the active window. With a menu open over a text field, both the focus
    // and the active window resolve to that field's window, so the field is returned.
    if (focus && (!active || focus->window() == active))
        return focus;
    return active;
}

QList<CommandTarget *> CommandDispatcher::currentChain() const
{
    return chainFrom(chainStart());
}

CommandTarget *CommandDispatcher::targetFor(const QString &command) const
{
    for (CommandTarget *target : currentChain()) {
        if (target->respondsToCommand(command))
            return target;
    }
    return nullptr;
}

CommandState CommandDispatcher::validate(const QString &command, const QVariant &argument) const
{
    CommandTarget *target = targetFor(command);
    // No responder gives the default state, which is disabled.
    if (!target)
        return {};
    CommandState state;
    state.enabled = true;
    target->validateCommand(command, argument, state);
    return state;
}

bool CommandDispatcher::perform(const QString &command, const QVariant &argument)
{
    CommandTarget *target = targetFor(command);
    if (!target)
        return false;
    CommandState state;
    state.enabled = true;
    // Validates again before performing, because an action's enabled state can be stale between
    // revalidations.
    target->validateCommand(command, argument, state);
    if (!state.enabled)
        return false;
    target->performCommand(command, argument);
    // Performing usually changes some state, such as a check mark or the undo availability, so
    // every action is asked again.
    scheduleRevalidation();
    return true;
}

QAction *CommandDispatcher::makeAction(const QString &title, const QString &command, const QVariant &argument,
    const QList<QKeySequence> &shortcuts)
{
    auto *action = new QAction(title, this);
    action->setProperty(commandProperty, command);
    action->setProperty(argumentProperty, argument);
    action->setShortcuts(shortcuts);
    // Stays disabled until the first revalidation asks its target.
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, command, argument] { perform(command, argument); });
    // Kept as a guarded pointer, so an action deleted elsewhere drops out of actions().
    m_actions.append(action);
    return action;
}

QList<QAction *> CommandDispatcher::actions() const
{
    QList<QAction *> result;
    for (const QPointer<QAction> &action : m_actions) {
        if (action)
            result.append(action);
    }
    return result;
}

QAction *CommandDispatcher::action(const QString &command, const QVariant &argument) const
{
    for (QAction *candidate : actions()) {
        if (candidate->property(commandProperty).toString() == command
            && candidate->property(argumentProperty) == argument)
            return candidate;
    }
    return nullptr;
}

void CommandDispatcher::revalidate()
{
    // Clearing the flag first makes a timer that is already queued skip its pass when the event
    // filter has just revalidated.
    m_revalidationPending = false;
    // The chain is built once and used for every action.
    const QList<CommandTarget *> chain = currentChain();
    for (QAction *action : actions()) {
        const QString command = action->property(commandProperty).toString();
        const QVariant argument = action->property(argumentProperty);
        CommandState state;
        for (CommandTarget *target : chain) {
            if (target->respondsToCommand(command)) {
                state.enabled = true;
                target->validateCommand(command, argument, state);
                break;
            }
        }
        action->setEnabled(state.enabled);
        // An action is checkable only while its target reports a check state; otherwise the check
        // mark is dropped.
        action->setCheckable(state.checked.has_value());
        if (state.checked)
            action->setChecked(*state.checked);
        // An empty title keeps whatever text the action last had, including a title set by an
        // earlier validation.
        if (!state.title.isEmpty())
            action->setText(state.title);
    }
}

void CommandDispatcher::scheduleRevalidation()
{
    if (m_revalidationPending)
        return;
    m_revalidationPending = true;
    // A zero-delay single shot runs once control returns to the event loop, so many calls during
    // one event give one pass.
    QTimer::singleShot(0, this, [this] {
        if (m_revalidationPending)
            revalidate();
    });
}
