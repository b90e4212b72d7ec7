#pragma once

#include "CaretPosition.h"
#include "PaperMotion.h"
#include "PaperStartPosition.h"

/// How the machine travels to a new caret: at once, an ease-out of a fixed length, or a spring.
/// `progress(t)` is the share of the way covered `t` seconds after the move began: 0 at the start
/// and exactly 1 once `finished(t)`; a spring may pass 1 a little on the way, as its damping lets
/// it. The stage lays this share over the capsule's and the rail's distances alike.
class CaretMotion {
public:
    enum class Kind { immediate, easeOut, spring };

    /// The ease-out of a carriage sweeping back to a new line, and of a letter's step along it.
    static constexpr double newLineSeconds = 0.065;
    static constexpr double letterSeconds = 0.045;
    /// A move left by more than this many points is a new line.
    static constexpr double newLineDistance = 30;
    /// The sheet's spring.
    static constexpr double springMass = 1;
    static constexpr double springStiffness = 650;
    static constexpr double springDamping = 41;
    /// A spring counts as come to rest once it stays within this share of the distance.
    static constexpr double springRest = 0.001;

    static CaretMotion immediate() { return {}; }
    static CaretMotion easeOut(double seconds);
    static CaretMotion spring(double mass, double stiffness, double damping);

    /// The motion for a caret report in letter mode (`letterMode` false means Markdown mode):
    /// animated only when the report carries the preferred start position and the same text
    /// bottom as the one before, then by the paper's motion.
    static CaretMotion forCaret(const CaretPosition &previous, const CaretPosition &next, bool letterMode,
        PaperStartPosition preferred, PaperMotion motion, bool reduceMotion);

    Kind kind() const { return m_kind; }
    /// The ease-out's length, or the time the spring comes to rest; 0 at once.
    double duration() const { return m_duration; }
    bool finished(double seconds) const;
    double progress(double seconds) const;

private:
    double springOffset(double seconds) const;

    Kind m_kind = Kind::immediate;
    double m_duration = 0;
    // The spring's decay rate and, when it swings, its angular frequency (0 when it does not).
    double m_decay = 0;
    double m_frequency = 0;
    double m_natural = 0;
};
