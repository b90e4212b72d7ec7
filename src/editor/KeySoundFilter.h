#pragma once

#include <QSet>
#include <Qt>

/// Decides which key events reach the key sounds: a key going down that is not an automatic
/// repeat and carries neither Ctrl nor Meta, and later the release of exactly that key. It
/// remembers the keys held down in between, so a held key sounds once on the way down and once
/// on the way up however long it repeats.
class KeySoundFilter {
public:
    /// Whether a key-down is forwarded; a forwarded key is held until its release.
    bool keyDown(int key, bool autoRepeat, Qt::KeyboardModifiers modifiers);
    /// Whether a key-up is forwarded: only the release of a held key. The release events that
    /// auto-repeat sends between repeats are not releases.
    bool keyUp(int key, bool autoRepeat);
    /// Losing focus forgets every held key without releasing it.
    void clear() { m_held.clear(); }

    const QSet<int> &heldKeys() const { return m_held; }

    /// Ctrl (the command key here) or Meta: such a key press is a command, not typing.
    static bool isCommand(Qt::KeyboardModifiers modifiers)
    {
        return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    }

private:
    QSet<int> m_held;
};
