/*
 * Keeps the live strikes on a replaceable clock. start appends a strike and trims the oldest ones
 * beyond the cap, tick ages out the expired ones, and frame asks LetterStrikeMotion for a strike's
 * look at its current age. Strikes removed by start, tick or clear are handed back to the caller.
 */
#include "LetterStrikeAnimator.h"

#include <QElapsedTimer>

#include <utility>

namespace {

double monotonicSeconds()
{
    // One timer, started on first use and shared by every animator, so all instances measure from
    // the same origin.
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return double(timer.nsecsElapsed()) * 1e-9;
}

} // namespace

LetterStrikeAnimator::LetterStrikeAnimator(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(monotonicSeconds))
{
}

double LetterStrikeAnimator::now() const
{
    return m_clock();
}

LetterStrikeAnimator::Started LetterStrikeAnimator::start(double travel)
{
    Started started;
    started.strike = Strike {m_nextId++, now(), travel};
    m_strikes.push_back(started.strike);

    // While the cap holds, each call adds one strike, so excess is at most one; e.g. the 25th live
    // strike pushes out the first.
    const auto excess = qsizetype(m_strikes.size()) - maximumStrikes;
    if (excess > 0) {
        started.pushedOut.assign(m_strikes.begin(), m_strikes.begin() + excess);
        m_strikes.erase(m_strikes.begin(), m_strikes.begin() + excess);
    }
    return started;
}

std::vector<LetterStrikeAnimator::Strike> LetterStrikeAnimator::tick()
{
    const double time = now();
    std::vector<Strike> kept;
    std::vector<Strike> dropped;
    kept.reserve(m_strikes.size());
    for (const Strike &strike : m_strikes) {
        // A strike whose age equals its life is dropped, in agreement with frameAt, which gives no
        // frame from that age on.
        if (time - strike.startedAt >= LetterStrikeMotion::life)
            dropped.push_back(strike);
        else
            kept.push_back(strike);
    }
    m_strikes = std::move(kept);
    return dropped;
}

std::vector<LetterStrikeAnimator::Strike> LetterStrikeAnimator::clear()
{
    return std::exchange(m_strikes, {});
}

std::optional<LetterStrikeFrame> LetterStrikeAnimator::frame(const Strike &strike) const
{
    return LetterStrikeMotion::frameAt(now() - strike.startedAt, strike.travel);
}
