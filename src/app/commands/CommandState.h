#pragma once

#include <QString>

#include <optional>

/// What a command target says about one of its commands right now: whether the menu item or
/// control may be used, whether it carries a check mark, and, for items whose wording follows the
/// state ("Enter Full Screen"/"Exit Full Screen"), the title to show.
struct CommandState {
    bool enabled = false;
    std::optional<bool> checked;
    QString title;

    bool operator==(const CommandState &) const = default;
};
