#include "PaperStageLayout.h"

#include <gtest/gtest.h>

#include "CapsuleView.h"

#include <QImage>
#include <QPainter>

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

TEST(PaperStageLayoutTest, CapsuleBandHoldsWhatTheCapsuleDrawsWithLittleToSpare)
{
    // Every pixel of the band is drawn again at each keystroke: it holds the shadow and the
    // lamp's glow, and hardly any bare paper around them.
    const QRectF housing = PaperStageLayout::capsuleRect(200.5, 300);
    for (const bool lampOn : {false, true})
        for (const MechanismStyle style : {MechanismStyle::classic, MechanismStyle::walnut})
            for (const bool striking : {false, true}) {
                CapsuleView capsule;
                capsule.style = style;
                capsule.lampOn = lampOn;
                capsule.lampIntensity = 1;
                capsule.striking = striking;
                QImage image(400, 500, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                capsule.paint(painter, housing);
                painter.end();
                QRect drawn;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (qAlpha(image.pixel(x, y)) > 0)
                            drawn |= QRect(x, y, 1, 1);
                const QRect band = PaperStageLayout::capsuleBand(200.5, 300, lampOn).toAlignedRect();
                EXPECT_TRUE(band.contains(drawn)) << lampOn << " " << int(style) << " " << striking;
                EXPECT_TRUE(drawn.adjusted(-3, -3, 3, 3).contains(band))
                    << "lamp " << lampOn << " drawn " << drawn.top() << "-" << drawn.bottom() << " band "
                    << band.top() << "-" << band.bottom() << ", " << drawn.left() << "-" << drawn.right()
                    << " band " << band.left() << "-" << band.right();
            }
}

} // namespace
