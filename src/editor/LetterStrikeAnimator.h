#pragma once

#include "LetterStrikeMotion.h"

#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

/// The live letter strikes of one overlay, oldest first, on a monotonic clock. It caps how many
/// strikes live at once, ages them out after their life and answers each one's current frame;
/// the overlay widget only draws what it says. The clock can be replaced, so timings are testable.
class LetterStrikeAnimator {
public:
    /// Monotonic seconds; only differences matter.
    using Clock = std::function<double()>;

    struct Strike {
        quint64 id = 0;
        double startedAt = 0;
        double travel = 0;

        bool operator==(const Strike &) const = default;
    };

    struct Started {
        Strike strike;
        std::vector<Strike> pushedOut; // the oldest strikes dropped to stay within the cap
    };

    static constexpr int maximumStrikes = 24;

    /// Without a clock, a monotonic elapsed timer is used.
    explicit LetterStrikeAnimator(Clock clock = {});

    double now() const;

    /// Starts a strike now. However fast letters come, at most `maximumStrikes` live.
    Started start(double travel);

    /// Drops the strikes whose life is over and returns them, oldest first.
    std::vector<Strike> tick();

    /// Drops every strike and returns them.
    std::vector<Strike> clear();

    const std::vector<Strike> &strikes() const { return m_strikes; }
    bool isEmpty() const { return m_strikes.empty(); }

    /// The strike's frame at the current time, or none once its life is over.
    std::optional<LetterStrikeFrame> frame(const Strike &strike) const;

private:
    Clock m_clock;
    std::vector<Strike> m_strikes;
    quint64 m_nextId = 1;
};
