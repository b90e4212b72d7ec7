#include "PaperOutline.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PaperOutlineTest, CurvedEdgeBowsUpInTheMiddleAndFollowsTheFeed)
{
    const QRectF sheet(0, 0, 700, 500);
    const double rise = PaperOutline::rise(sheet.width());
    ASSERT_GT(rise, 2);
    struct Case {
        bool curved;
        double feed;
        bool cornerInside; // just inside the upper corners
        bool middleInside; // just under the top of the middle
    };
    const Case cases[] = {
        {false, 0, true, true},
        {true, 0, false, true},
        {false, 30, true, true},
        {true, 30, false, true},
        {true, std::numeric_limits<double>::quiet_NaN(), false, true},
    };
    for (const Case &c : cases) {
        const QPainterPath outline = PaperOutline::path(sheet, c.curved, c.feed);
        const double top = std::isfinite(c.feed) ? -c.feed : 0;
        const std::string label = std::to_string(c.curved) + " feed " + std::to_string(c.feed);
        EXPECT_EQ(outline.contains(QPointF(1, top + 1)), c.cornerInside) << label;
        EXPECT_EQ(outline.contains(QPointF(699, top + 1)), c.cornerInside) << label;
        EXPECT_EQ(outline.contains(QPointF(350, top + 0.5)), c.middleInside) << label;
        EXPECT_FALSE(outline.contains(QPointF(350, top - 1))) << label;
        // Below the rise the whole width is paper, down to the sheet's bottom.
        EXPECT_TRUE(outline.contains(QPointF(1, top + rise + 1))) << label;
        EXPECT_TRUE(outline.contains(QPointF(699, 498))) << label;
        // What the desk shows above the edge lies in the band that is repainted for it.
        const QPainterPath outside = PaperOutline::outside(sheet, c.curved, c.feed);
        EXPECT_EQ(outside.isEmpty(), !c.curved) << label;
        if (c.curved) {
            EXPECT_TRUE(outside.contains(QPointF(1, top + 1))) << label;
            EXPECT_TRUE(PaperOutline::edgeBand(sheet, true, c.feed).contains(outside.boundingRect()))
                << label;
        }
    }
}

} // namespace
