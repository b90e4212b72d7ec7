/*
 * Tests a filter that decides which key presses and releases go on to make a sound. A key held
 * down sounds only on its first real press and its final real release, however many repeats come
 * between. Control and Meta commands and bare modifier keys stay silent. The filter keeps the set
 * of held keys until clear() empties it.
 */
#include "KeySoundFilter.h"

#include <gtest/gtest.h>

namespace {

struct Step {
    bool down;
    int key;
    bool autoRepeat = false;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Expected return value for this step. It has no default and comes last, so every brace list
    // must also spell out autoRepeat and modifiers.
    bool forwarded;
};

// Runs all steps through one fresh filter in order, so the held-key state carries from step to
// step. A failure names the sequence and the step index.
void play(const char *name, const std::vector<Step> &steps)
{
    KeySoundFilter filter;
    int index = 0;
    for (const Step &step : steps) {
        // keyUp takes no modifiers, so a release step's modifiers field is never read.
        const bool forwarded = step.down ? filter.keyDown(step.key, step.autoRepeat, step.modifiers)
                                         : filter.keyUp(step.key, step.autoRepeat);
        EXPECT_EQ(forwarded, step.forwarded) << name << ", step " << index;
        ++index;
    }
}

} // namespace

// The final step releases A a second time after its real release. Because A is no longer held,
// that release is not forwarded: a key sounds on release only if its press was recorded.
TEST(KeySoundFilter, a_held_key_sounds_once_down_and_once_up_however_long_it_repeats)
{
    // X11 auto-repeat sends release and press pairs marked as repeats between the real events.
    play("repeat",
        {{true, Qt::Key_A, false, {}, true}, {false, Qt::Key_A, true, {}, false},
            {true, Qt::Key_A, true, {}, false}, {false, Qt::Key_A, true, {}, false},
            {true, Qt::Key_A, true, {}, false}, {false, Qt::Key_A, false, {}, true},
            {false, Qt::Key_A, false, {}, false}});
}

TEST(KeySoundFilter, commands_and_modifier_keys_make_no_sound)
{
    play(
        "ctrl", {{true, Qt::Key_S, false, Qt::ControlModifier, false}, {false, Qt::Key_S, false, {}, false}});
    play("meta", {{true, Qt::Key_Q, false, Qt::MetaModifier, false}, {false, Qt::Key_Q, false, {}, false}});
    play("shift alone",
        {{true, Qt::Key_Shift, false, Qt::ShiftModifier, false}, {false, Qt::Key_Shift, false, {}, false}});
    // Shift and Alt do not silence a letter, only Control and Meta do. A release is forwarded
    // exactly when its press was.
    play("shifted letter",
        {{true, Qt::Key_A, false, Qt::ShiftModifier, true}, {false, Qt::Key_A, false, {}, true}});
    play(
        "alt letter", {{true, Qt::Key_E, false, Qt::AltModifier, true}, {false, Qt::Key_E, false, {}, true}});
}

TEST(KeySoundFilter, overlapping_keys_are_released_each_in_turn_and_focus_loss_forgets_them)
{
    KeySoundFilter filter;
    EXPECT_TRUE(filter.keyDown(Qt::Key_A, false, {}));
    EXPECT_TRUE(filter.keyDown(Qt::Key_Space, false, {}));
    EXPECT_EQ(filter.heldKeys(), (QSet<int> {Qt::Key_A, Qt::Key_Space}));
    EXPECT_TRUE(filter.keyUp(Qt::Key_A, false));
    EXPECT_EQ(filter.heldKeys(), QSet<int> {Qt::Key_Space});
    // clear() empties the held set, so the later release of Space finds nothing held and returns
    // false.
    filter.clear();
    EXPECT_FALSE(filter.keyUp(Qt::Key_Space, false));
}
