/*
 * Paints the rail in each finish at whole and fractional caret heights, then requires every pixel
 * with nonzero alpha to lie inside the footprint for the same span and height. A minimum count of
 * drawn pixels keeps an empty paint from passing.
 */
#include "RailView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

TEST(RailViewTest, FootprintHoldsEveryPixelTheRailDraws)
{
    // Off the pixel grid too: the rail follows a caret whose bottom may fall between pixels.
    for (const RailFinish finish : {RailFinish::steel, RailFinish::brass, RailFinish::charcoal})
        for (const double y : {40.0, 40.5, 40.3, 40.8}) {
            QImage image(300, 80, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            RailView::paint(painter, 10, 290, y, finish, 0.7);
            painter.end();
            const QRegion footprint = RailView::footprint(10, 290, y);
            int drawn = 0;
            for (int row = 0; row < image.height(); ++row)
                for (int column = 0; column < image.width(); ++column) {
                    if (qAlpha(image.pixel(column, row)) == 0)
                        continue;
                    ++drawn;
                    EXPECT_TRUE(footprint.contains(QPoint(column, row)))
                        << "finish " << int(finish) << " y " << y << " at " << column << "," << row;
                }
            // The rail spans x 10 to 290, so at least 280 columns times barHeight pixels must be
            // inked.
            EXPECT_GT(drawn, 280 * int(RailView::barHeight));
        }
}

} // namespace
