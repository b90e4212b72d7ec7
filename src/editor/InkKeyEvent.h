#pragma once

#include <Qt>

/// A key going down or coming up, as the editor forwards it for the recorded key sounds.
struct InkKeyEvent {
    enum class Phase { down, up };

    Phase phase = Phase::down;
    int key = 0; // a Qt::Key

    /// Keys that sound heavier on a typewriter: the carriage return, the space bar and the two
    /// erase keys.
    bool isHeavy() const
    {
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space
            || key == Qt::Key_Backspace || key == Qt::Key_Delete;
    }

    friend bool operator==(const InkKeyEvent &, const InkKeyEvent &) = default;
};
