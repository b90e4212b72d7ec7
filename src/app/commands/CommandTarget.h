#pragma once

#include "commands/CommandState.h"

#include <QString>
#include <QVariant>

/// Something that can carry out named commands from menus, shortcuts and toolbar controls: a
/// widget, a window, a document or the application delegate. The dispatcher asks targets along
/// the chain from the focused widget outward; the first that responds to a command decides whether
/// it is enabled and performs it, so a table cell editor can take Ctrl+B before the paper does.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;

    virtual bool respondsToCommand(const QString &command) const = 0;
    /// Called with `state.enabled` already true; a target only says what differs.
    virtual void validateCommand(const QString &command, const QVariant &argument, CommandState &state) const
    {
        Q_UNUSED(command);
        Q_UNUSED(argument);
        Q_UNUSED(state);
    }
    virtual void performCommand(const QString &command, const QVariant &argument) = 0;
};
