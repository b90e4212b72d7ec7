/*
 * Tests the animator that keeps the list of live letter strikes, each stamped with its start time
 * from an injected clock. start returns the new strike together with any strikes pushed out over
 * maximumStrikes. tick removes and returns the strikes that have reached LetterStrikeMotion::life,
 * frame returns a strike's current look, and clear empties the list. The fixture's clock reads a
 * member the tests set by hand, so ages are exact.
 */
#include "LetterStrikeAnimator.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class LetterStrikeAnimatorTest : public ::testing::Test {
protected:
    double time = 100;
    // The lambda captures this and reads time on each call, so assigning time moves the animator's
    // clock. time is declared first, so it is initialized before the animator.
    LetterStrikeAnimator animator {[this] { return time; }};

    std::vector<quint64> liveIds() const
    {
        std::vector<quint64> ids;
        for (const auto &strike : animator.strikes())
            ids.push_back(strike.id);
        return ids;
    }
};

TEST_F(LetterStrikeAnimatorTest, theTwentyFifthStrikePushesOutTheOldestAtOnce)
{
    std::vector<quint64> started;
    // Each start advances the clock by 1 ms so start times differ. Nothing is pushed out until the
    // cap is reached.
    for (int i = 0; i < LetterStrikeAnimator::maximumStrikes; ++i) {
        const auto result = animator.start(10);
        EXPECT_TRUE(result.pushedOut.empty());
        started.push_back(result.strike.id);
        time += 0.001;
    }

    // One start over the cap pushes out the oldest strike at once, and the live list stays ordered
    // oldest first.
    const auto result = animator.start(10);
    ASSERT_EQ(result.pushedOut.size(), 1u);
    EXPECT_EQ(result.pushedOut.front().id, started.front());
    started.erase(started.begin());
    started.push_back(result.strike.id);
    EXPECT_EQ(liveIds(), started);
}

TEST_F(LetterStrikeAnimatorTest, tickDropsOnlyStrikesThatLivedTheirLifeAndKeepsTheOrder)
{
    time = 0; // so that the ages below are exact
    const auto first = animator.start(10).strike;
    time += 0.2;
    const auto second = animator.start(-10).strike;
    time += 0.1;
    const auto third = animator.start(0).strike;

    // Just short of the 0.46 s life, the first strike is still live.
    time = first.startedAt + 0.4599;
    EXPECT_TRUE(animator.tick().empty());

    // At exactly its life the first strike is dropped. The second, aged 0.26 s, and the third
    // stay, in order.
    time = first.startedAt + LetterStrikeMotion::life;
    const auto dropped = animator.tick();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped.front(), first);
    EXPECT_EQ(liveIds(), (std::vector<quint64> {second.id, third.id}));

    // The third strike is 0.5 s old and the second older still, so both are dropped.
    time = third.startedAt + 0.5;
    EXPECT_EQ(animator.tick().size(), 2u);
    EXPECT_TRUE(animator.isEmpty());
}

TEST_F(LetterStrikeAnimatorTest, framesFollowTheClock)
{
    const auto strike = animator.start(20).strike;
    EXPECT_EQ(animator.frame(strike), LetterStrikeMotion::frameAt(0, 20));

    // At age 0.187 the strike is at its impact peak. Adding 0.3 more takes it to 0.487, past its
    // life, so there is no frame.
    time += 0.187;
    const auto frame = animator.frame(strike);
    ASSERT_TRUE(frame.has_value());
    EXPECT_NEAR(frame->scaleY, 0.81, 1e-9);

    time += 0.3;
    EXPECT_FALSE(animator.frame(strike).has_value());
}

TEST_F(LetterStrikeAnimatorTest, clearReturnsEveryLiveStrike)
{
    animator.start(1);
    animator.start(2);
    EXPECT_EQ(animator.clear().size(), 2u);
    EXPECT_TRUE(animator.isEmpty());
    // After clear, tick finds nothing to drop.
    EXPECT_TRUE(animator.tick().empty());
}

TEST(LetterStrikeAnimator, defaultClockIsMonotonicSeconds)
{
    // No clock is passed, so the animator's own clock is used.
    LetterStrikeAnimator animator;
    const double before = animator.now();
    const auto strike = animator.start(0).strike;
    EXPECT_GE(strike.startedAt, before);
    EXPECT_GE(animator.now(), strike.startedAt);
    // A fresh strike is within its life on the real clock.
    EXPECT_TRUE(animator.tick().empty());
}

} // namespace
