/*
 * Checks where the next cascaded window goes: 28 pixels down and right of the previous one, with
 * each axis sent back to the screen's edge when the window at its new size would cross it. For
 * example, from (300, 300) the next y is 328, and 328 + 780 passes the bottom at 32 + 1048 = 1080,
 * so y becomes 32 while x stays 328. A window left partly off screen restarts at the top-left
 * corner.
 */
#include "window/WindowCascade.h"

#include <gtest/gtest.h>

TEST(WindowCascade, stepsDownAndRightAndStartsOverAtTheEdgeItWouldCross)
{
    const QRect screen(0, 32, 1920, 1048); // a panel along the top
    const struct {
        const char *name;
        QRect from;
        QSize size;
        QPoint expected;
    } cases[] = {
        {"room below and to the right", {100, 80, 1000, 780}, {1000, 780}, {128, 108}},
        {"a bigger window after a smaller one", {100, 80, 400, 300}, {1000, 780}, {128, 108}},
        {"the bottom edge", {300, 300, 1000, 780}, {1000, 780}, {328, 32}},
        {"the right edge", {900, 80, 1000, 780}, {1000, 780}, {0, 108}},
        {"both edges", {900, 300, 1000, 780}, {1000, 780}, {0, 32}},
        {"exactly fitting", {892, 240, 1000, 780}, {1000, 780}, {920, 268}},
        {"a window taller than the screen", {10, 40, 800, 1200}, {800, 1200}, {38, 32}},
        {"a window left partly off the screen", {-300, -20, 1000, 780}, {1000, 780}, {0, 32}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowCascade::next(c.from, c.size, 28, screen), c.expected) << c.name;
}
