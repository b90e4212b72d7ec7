#include "PaperStageLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PaperStageLayoutTest, CapsuleFollowsTheCaretInsideThePaper)
{
    struct Case {
        double caretX;
        double width;
        double expected;
    };
    const Case cases[] = {
        {300, 700, 300}, // free
        {10, 700, 64}, // near the left edge
        {690, 700, 636}, // near the right edge
        {0, 128, 64}, // exactly the narrowest paper with a range
        {500, 100, 50}, // narrower: the range is inverted, so the capsule is centred
        {std::numeric_limits<double>::quiet_NaN(), 700, 64},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PaperStageLayout::capsuleX(c.caretX, c.width), c.expected) << c.caretX << " " << c.width;
}

TEST(PaperStageLayoutTest, RailSitsOnTheWritingLineForBothStartPositions)
{
    CaretPosition caret;
    caret.bottom = 300;
    // Bottom start: the caret limit of the editor (height − 4) plus 42, wherever the caret is.
    EXPECT_EQ(PaperStageLayout::railY(caret, PaperStartPosition::bottom, 600, 658, false), 638);

    // Top start with a report for it: 42 below the caret ...
    caret.startPosition = PaperStartPosition::top;
    EXPECT_EQ(PaperStageLayout::railY(caret, PaperStartPosition::top, 600, 658, false), 342);
    // ... never above 150 ...
    caret.bottom = 60;
    EXPECT_EQ(PaperStageLayout::railY(caret, PaperStartPosition::top, 600, 658, false), 150);
    // ... nor lower than 108 above the stage's bottom.
    caret.bottom = 590;
    EXPECT_EQ(PaperStageLayout::railY(caret, PaperStartPosition::top, 600, 658, false), 550);
    // Letter mode: below the text that follows the caret.
    caret.bottom = 200;
    caret.followingTextBottom = 400;
    EXPECT_EQ(PaperStageLayout::railY(caret, PaperStartPosition::top, 600, 658, false), 456);

    // No report for the top start yet: below the editor unless the page is empty.
    CaretPosition stale;
    stale.bottom = 200;
    stale.startPosition = PaperStartPosition::bottom;
    EXPECT_EQ(PaperStageLayout::railY(stale, PaperStartPosition::top, 600, 658, false), 656);
    EXPECT_EQ(PaperStageLayout::railY(stale, PaperStartPosition::top, 600, 658, true), 242);
}

TEST(PaperStageLayoutTest, CapsuleHousingIsCentredOnTheRail)
{
    const QRectF housing = PaperStageLayout::capsuleRect(200, 300);
    EXPECT_EQ(housing, QRectF(145, 277, 110, 46));
    EXPECT_TRUE(PaperStageLayout::capsuleBand(200, 300, false).contains(housing));
    EXPECT_TRUE(PaperStageLayout::capsuleBand(200, 300, true)
                    .contains(PaperStageLayout::capsuleBand(200, 300, false)));
}

} // namespace
