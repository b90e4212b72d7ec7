#pragma once

#include "commands/CommandState.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

class CommandTarget;
class QAction;
class QWidget;

/// Routes named commands to the target that should carry them out, the way a responder chain
/// does: from the focused widget through its parents to its window, then to whatever is attached
/// to those (a window's document and its helpers), and finally to the application target. The
/// first target that responds to a command decides; a command nobody responds to is disabled.
///
/// Widgets take part by deriving from `CommandTarget`; other objects are attached to a widget
/// with `attach()`. The dispatcher also owns the menu actions and keeps their enabled state and
/// check marks current.
class CommandDispatcher : public QObject {
    Q_OBJECT
public:
    explicit CommandDispatcher(QObject *parent = nullptr);
    ~CommandDispatcher() override;

    static CommandDispatcher &shared();

    void setApplicationTarget(CommandTarget *target);
    /// Puts `target` into the chain right after `object` (after targets attached earlier).
    /// The attachment ends when `object` is destroyed or `detach()` is called.
    void attach(QObject *object, CommandTarget *target);
    void detach(QObject *object, CommandTarget *target);

    /// The chain from `start` (a widget inside a window, or a window) to the application target.
    QList<CommandTarget *> chainFrom(QWidget *start) const;
    /// The chain from the keyboard focus, or from the active window when nothing has focus.
    QList<CommandTarget *> currentChain() const;
    QWidget *chainStart() const;

    CommandTarget *targetFor(const QString &command) const;
    CommandState validate(const QString &command, const QVariant &argument = {}) const;
    /// Performs the command if some target responds and has it enabled; returns whether it ran.
    bool perform(const QString &command, const QVariant &argument = {});

    /// A menu action bound to a command; its enabled state and check mark follow validation.
    QAction *makeAction(const QString &title, const QString &command, const QVariant &argument = {},
        const QList<QKeySequence> &shortcuts = {});
    QList<QAction *> actions() const;
    QAction *action(const QString &command, const QVariant &argument = {}) const;

public Q_SLOTS:
    /// Re-asks every action's target now.
    void revalidate();
    /// Re-asks once the current event has been handled, however often it is called.
    void scheduleRevalidation();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void appendTargetsOf(QObject *object, QList<CommandTarget *> &chain) const;
    void noteFocus(QWidget *now);

    QPointer<QWidget> m_lastFocus;
    CommandTarget *m_applicationTarget = nullptr;
    QHash<QObject *, QList<CommandTarget *>> m_attached;
    QList<QPointer<QAction>> m_actions;
    bool m_revalidationPending = false;
};
