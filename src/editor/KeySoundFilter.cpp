/*
 * Decides which key events reach the key sounds. A press is forwarded only if it is not an
 * auto-repeat, not a command and not a modifier key, and then it is recorded in m_held; a release
 * is forwarded only for a recorded key.
 */
#include "KeySoundFilter.h"

namespace {

// Modifier keys change other keys and strike nothing, like the shift of a typewriter.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

bool KeySoundFilter::keyDown(int key, bool autoRepeat, Qt::KeyboardModifiers modifiers)
{
    if (autoRepeat || isCommand(modifiers) || isModifierKey(key))
        return false;
    m_held.insert(key);
    return true;
}

bool KeySoundFilter::keyUp(int key, bool autoRepeat)
{
    if (autoRepeat)
        return false;
    // QSet::remove returns true only when the key was recorded, so a release whose press was
    // filtered out, repeated, or cleared stays silent.
    return m_held.remove(key);
}
