/*
 * Checks how the caret's motion on screen is chosen and timed. forCaret picks an immediate jump, a
 * spring or an ease-out from the previous and next caret positions, the writing mode, the start
 * position, the paper motion and the reduce-motion setting. Each motion then reports its progress
 * from 0 to 1 against elapsed seconds, whether it has finished, and its duration. Spring or
 * ease-out parameters that are zero or NaN turn into an immediate move.
 */
#include "CaretMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Builds a caret with a fixed 100 to 130 vertical span, so cases differ only in x, the bottom of
// the text after the caret, and the start position it was reported for.
CaretPosition caretAt(double x, std::optional<double> followingTextBottom = std::nullopt,
    std::optional<PaperStartPosition> start = PaperStartPosition::top)
{
    CaretPosition caret;
    caret.x = x;
    caret.top = 100;
    caret.bottom = 130;
    caret.followingTextBottom = followingTextBottom;
    caret.startPosition = start;
    return caret;
}

TEST(CaretMotionTest, ChoosesTheMotionByModeStartPositionAndPaperMotion)
{
    using Kind = CaretMotion::Kind;
    struct Case {
        const char *what;
        CaretPosition previous;
        CaretPosition next;
        bool letterMode;
        PaperMotion motion;
        bool reduceMotion;
        Kind kind;
        double duration; // for the ease-outs
    };
    const PaperStartPosition top = PaperStartPosition::top;
    // On roll paper, a jump from x 400 back to 78 is timed as a new line (0.065 s), while a step
    // back of exactly 30 or an erased letter is timed as a letter (0.045 s). The caret moves at
    // once when the text below it moved, when it was reported for the bottom start while the page
    // starts at the top, or when there is no report.
    const Case cases[] = {
        {"sheet", caretAt(100), caretAt(112), true, PaperMotion::sheet, false, Kind::spring, 0},
        {"roll, a letter", caretAt(100), caretAt(112), true, PaperMotion::roll, false, Kind::easeOut, 0.045},
        {"roll, a new line", caretAt(400), caretAt(78), true, PaperMotion::roll, false, Kind::easeOut, 0.065},
        {"roll, back exactly 30", caretAt(130), caretAt(100), true, PaperMotion::roll, false, Kind::easeOut,
            0.045},
        {"roll, erased a letter", caretAt(112), caretAt(100), true, PaperMotion::roll, false, Kind::easeOut,
            0.045},
        {"Markdown mode", caretAt(100), caretAt(112), false, PaperMotion::sheet, false, Kind::immediate, 0},
        {"reduce motion", caretAt(100), caretAt(112), true, PaperMotion::roll, true, Kind::immediate, 0},
        {"text below moved", caretAt(100, 300.0), caretAt(112, 320.0), true, PaperMotion::sheet, false,
            Kind::immediate, 0},
        {"same text below", caretAt(100, 300.0), caretAt(112, 300.0), true, PaperMotion::sheet, false,
            Kind::spring, 0},
        {"report for another start", caretAt(100), caretAt(112, {}, PaperStartPosition::bottom), true,
            PaperMotion::sheet, false, Kind::immediate, 0},
        {"no report yet", caretAt(100, {}, {}), caretAt(112, {}, {}), true, PaperMotion::sheet, false,
            Kind::immediate, 0},
    };
    for (const Case &c : cases) {
        const CaretMotion motion
            = CaretMotion::forCaret(c.previous, c.next, c.letterMode, top, c.motion, c.reduceMotion);
        EXPECT_EQ(motion.kind(), c.kind) << c.what;
        if (c.kind == Kind::easeOut) {
            EXPECT_EQ(motion.duration(), c.duration) << c.what;
        }
    }
    // Reduce motion wins over either paper motion.
    for (const PaperMotion motion : {PaperMotion::sheet, PaperMotion::roll})
        EXPECT_EQ(CaretMotion::forCaret(caretAt(400), caretAt(78), true, top, motion, true).kind(),
            Kind::immediate);
}

TEST(CaretMotionTest, EaseOutIsAheadEarlyAndEndsExactlyOnTime)
{
    // For each preset duration the curve starts at 0 and stays below 1 until the duration. It
    // reaches exactly 1 there and holds it afterwards, and at half the time it is already past
    // 0.6.
    for (const double seconds : {CaretMotion::newLineSeconds, CaretMotion::letterSeconds}) {
        const CaretMotion motion = CaretMotion::easeOut(seconds);
        EXPECT_EQ(motion.progress(0), 0);
        EXPECT_FALSE(motion.finished(seconds * 0.999));
        EXPECT_LT(motion.progress(seconds * 0.999), 1);
        EXPECT_TRUE(motion.finished(seconds));
        EXPECT_EQ(motion.progress(seconds), 1.0);
        EXPECT_EQ(motion.progress(seconds * 3), 1.0);
        // Fast at first, slowing to the end, never past it.
        EXPECT_GT(motion.progress(seconds / 2), 0.6);
        double last = 0;
        for (int i = 1; i <= 100; ++i) {
            const double p = motion.progress(seconds * i / 100);
            EXPECT_GE(p, last);
            EXPECT_LE(p, 1);
            last = p;
        }
    }
}

TEST(CaretMotionTest, SheetSpringSwingsNoFurtherThanItsDampingLetsItAndComesToRest)
{
    const CaretMotion spring = CaretMotion::spring(1, 650, 41);
    ASSERT_EQ(spring.kind(), CaretMotion::Kind::spring);
    // Let go at rest: it barely moves in the first millisecond (k t² / 2 m of the way).
    EXPECT_EQ(spring.progress(0), 0);
    // With mass 1 and stiffness 650, that is 650 × 0.000001 / 2 = 0.000325 of the way.
    EXPECT_NEAR(spring.progress(0.001), 650 * 0.001 * 0.001 / 2, 1e-5);

    // A damping ratio of 41 / (2√650) ≈ 0.804 overshoots once, by e^(−ζπ/√(1−ζ²)) ≈ 1.4 %.
    const double ratio = 41 / (2 * std::sqrt(650.0));
    const double overshoot = std::exp(-ratio * std::numbers::pi / std::sqrt(1 - ratio * ratio));
    double peak = 0;
    // Sampling every half millisecond over one second covers the single overshoot, since the
    // spring rests in under 0.4 seconds.
    for (double t = 0; t < 1; t += 0.0005)
        peak = std::max(peak, spring.progress(t));
    EXPECT_NEAR(peak - 1, overshoot, 1e-4);

    // It comes to rest within a third of a second, and the last step onto the target is too
    // small to see.
    EXPECT_GT(spring.duration(), 0.2);
    EXPECT_LT(spring.duration(), 0.4);
    // Just before its duration the spring is within springRest of the target (with 1% slack), and
    // at the duration it lands on exactly 1.
    EXPECT_NEAR(spring.progress(spring.duration() - 1e-9), 1, CaretMotion::springRest * 1.01);
    EXPECT_TRUE(spring.finished(spring.duration()));
    EXPECT_EQ(spring.progress(spring.duration()), 1.0);
}

TEST(CaretMotionTest, StifferDampingNeverOvershootsAndBadParametersMoveAtOnce)
{
    // Critically damped and overdamped springs approach without passing the target.
    for (const double damping : {2 * std::sqrt(650.0), 90.0}) {
        const CaretMotion spring = CaretMotion::spring(1, 650, damping);
        double last = 0;
        for (double t = 0; t < spring.duration(); t += 0.001) {
            const double p = spring.progress(t);
            // The 1e-12 slack allows rounding noise near the target without letting a real step
            // backwards pass.
            EXPECT_GE(p, last - 1e-12) << damping << " " << t;
            EXPECT_LE(p, 1) << damping << " " << t;
            last = p;
        }
        EXPECT_NEAR(spring.progress(spring.duration() - 1e-9), 1, CaretMotion::springRest * 1.01) << damping;
    }
    const double nan = std::nan("");
    // Zero mass, NaN stiffness, zero damping, and an ease-out duration of zero or NaN each give an
    // immediate motion that is already complete at time 0.
    for (const CaretMotion motion : {CaretMotion::spring(0, 650, 41), CaretMotion::spring(1, nan, 41),
             CaretMotion::spring(1, 650, 0), CaretMotion::easeOut(0), CaretMotion::easeOut(nan)}) {
        EXPECT_EQ(motion.kind(), CaretMotion::Kind::immediate);
        EXPECT_EQ(motion.progress(0), 1);
    }
}

} // namespace
