/*
 * Tests Debouncer, which holds one pending callback and runs it once a fixed delay passes with no
 * further schedule. A burst collapses to its last callback, a new schedule restarts the wait,
 * cancelling or destroying drops the callback, and a running callback may schedule the next. Each
 * run records its value and the milliseconds since the last schedule call.
 */
#include "support/Debouncer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <memory>

namespace {

struct Update {
    int value;
    // Counted from the last schedule call, so it is at least the delay when each schedule restarts
    // the wait.
    qint64 atMs; // since the last schedule
};

} // namespace

TEST(Debouncer, aBurstRunsOnlyItsLastUpdateOnceTheDelayHasPassed)
{
    Debouncer debouncer(120);
    std::vector<Update> runs;
    QElapsedTimer sinceLast;
    for (int value = 1; value <= 5; ++value) {
        debouncer.schedule([&, value] { runs.push_back({value, sinceLast.elapsed()}); });
        // Restarted after every schedule, so a run measures the time since the fifth and final
        // one.
        sinceLast.start();
    }
    EXPECT_TRUE(debouncer.isPending());
    EXPECT_TRUE(runs.empty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !runs.empty(); }, 2000));
    // Waits beyond another 120 ms delay so that a second run, if one happened, would be seen.
    QTest::qWait(150); // room for a second, wrong run
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].value, 5);
    // 120 ms or more after the fifth schedule shows that earlier schedules did not run on their
    // own timers.
    EXPECT_GE(runs[0].atMs, 120);
    EXPECT_FALSE(debouncer.isPending());
}

TEST(Debouncer, schedulingAgainRestartsTheWait)
{
    Debouncer debouncer(120);
    std::vector<Update> runs;
    QElapsedTimer sinceLast;
    debouncer.schedule([&] { runs.push_back({1, sinceLast.elapsed()}); });
    sinceLast.start();
    // At 60 ms, half the delay, nothing has run; the second schedule should move the run to 120 ms
    // after it, about 180 ms from the start.
    QTest::qWait(60);
    ASSERT_TRUE(runs.empty());
    debouncer.schedule([&] { runs.push_back({2, sinceLast.elapsed()}); });
    sinceLast.start();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !runs.empty(); }, 2000));
    QTest::qWait(150);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].value, 2);
    EXPECT_GE(runs[0].atMs, 120);
}

TEST(Debouncer, aCancelledOrDestroyedDebouncerRunsNothing)
{
    // A shared counter captured by value stays valid after the Debouncer holding the callback is
    // destroyed.
    auto runs = std::make_shared<int>(0);
    Debouncer cancelled(30);
    cancelled.schedule([runs] { ++*runs; });
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isPending());
    // remainingTime reads -1 once nothing is pending.
    EXPECT_EQ(cancelled.remainingTime(), -1);

    auto destroyed = std::make_unique<Debouncer>(30);
    destroyed->schedule([runs] { ++*runs; });
    destroyed.reset();

    QTest::qWait(120);
    EXPECT_EQ(*runs, 0);
}

TEST(Debouncer, anUpdateMayScheduleTheNextOne)
{
    Debouncer debouncer(20);
    int runs = 0;
    // The callback schedules itself from inside a run; runs reach 3, the third call schedules
    // nothing, and nothing is left pending.
    std::function<void()> update = [&] {
        if (++runs < 3)
            debouncer.schedule(update);
    };
    debouncer.schedule(update);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 3; }, 2000));
    EXPECT_FALSE(debouncer.isPending());
}
