/*
 * Checks OpaqueCorePicture in two ways. largestOpaqueRect must return a rectangle holding only
 * alpha 255 pixels: empty for a clear image, and the whole rectangle for a filled one. draw must
 * give exactly the pixels QPainter::drawImage gives, at whole and fractional positions, under a
 * clip, at reduced opacity, through a translated painter, and for a picture with no opaque pixel.
 * housing() mixes a translucent shadow, an opaque body and translucent gloss. paper() gives a
 * background whose pixels all differ, so any misplaced pixel changes the result.
 */
#include "OpaqueCorePicture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// A housing-like picture: a soft shadow all over, an opaque rounded body, a translucent gloss.
QImage housing()
{
    QImage image(138, 56, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow's alpha 40 covers most of the image, so only the body can reach alpha 255.
    painter.fillRect(QRectF(4, 6, 130, 50), QColor(0, 0, 0, 40));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(120, 96, 70));
    // The fractional left edge 14.3 and the 12-point corners make the body's border antialiased
    // rather than opaque.
    painter.drawRoundedRect(QRectF(14.3, 2.5, 110, 46), 12, 12);
    painter.setBrush(QColor(255, 255, 255, 60));
    // Source-over onto alpha 255 gives alpha 255, so the gloss keeps the body beneath it opaque.
    painter.drawRoundedRect(QRectF(20, 5, 98, 8), 4, 4);
    return image;
}

// A textured background the picture lands on.
QImage paper()
{
    QImage image(220, 120, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(200 + (x * 7 + y * 3) % 50, 190 + (x * y) % 40, 170));
    return image;
}

TEST(OpaqueCorePictureTest, LargestOpaqueRectHoldsOnlyOpaquePixelsAndMostOfTheBody)
{
    const QImage image = housing();
    const QRect core = OpaqueCorePicture::largestOpaqueRect(image);
    ASSERT_FALSE(core.isEmpty());
    for (int y = core.top(); y <= core.bottom(); ++y)
        for (int x = core.left(); x <= core.right(); ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << x << "," << y;
    // The body between its rounded corners and below the gloss is opaque.
    EXPECT_GE(core.width() * core.height(), 90 * 30);

    QImage clear(40, 20, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EXPECT_TRUE(OpaqueCorePicture::largestOpaqueRect(clear).isEmpty());
    QImage full(40, 20, QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::red);
    EXPECT_EQ(OpaqueCorePicture::largestOpaqueRect(full), full.rect());
}

TEST(OpaqueCorePictureTest, DrawsTheSamePixelsAsTheWholePicture)
{
    QImage transparent(60, 30, QImage::Format_ARGB32_Premultiplied);
    transparent.fill(QColor(0, 0, 0, 30));
    struct Case {
        const char *name;
        QImage picture;
        QPointF at;
        QRect clip; // none when empty
        double opacity;
    };
    // The fractional positions probe rounding on both sides of a half pixel, such as 30.49 and
    // 41.51.
    const Case cases[] = {
        {"on the grid", housing(), QPointF(20, 30), {}, 1},
        {"between pixels", housing(), QPointF(20.5, 30.49), {}, 1},
        {"just past half", housing(), QPointF(41.51, 12.7), {}, 1},
        {"clipped across the body", housing(), QPointF(33.2, 20.6), QRect(60, 10, 37, 90), 1},
        {"faded", housing(), QPointF(20.3, 30), {}, 0.6},
        {"no opaque pixel", transparent, QPointF(10.5, 10), {}, 1},
    };
    for (const Case &c : cases) {
        QImage expected = paper();
        QImage actual = paper();
        // Each painter ends when the loop body closes, so both images are finished before they are
        // compared.
        for (QImage *target : {&expected, &actual}) {
            QPainter painter(target);
            if (!c.clip.isEmpty())
                painter.setClipRect(c.clip);
            painter.setOpacity(c.opacity);
            if (target == &expected)
                painter.drawImage(c.at, c.picture);
            else
                OpaqueCorePicture(c.picture).draw(painter, c.at);
        }
        EXPECT_EQ(actual, expected) << c.name;
    }
    // Drawn through a translated painter, as the stage draws into its strip, whole and clipped
    // to a rectangle that misses the pieces on the left and right.
    for (const QRectF &clip : {QRectF(), QRectF(50, 10, 60, 80)}) {
        QImage expected = paper();
        QImage actual = paper();
        for (QImage *target : {&expected, &actual}) {
            QPainter painter(target);
            // The fractional translation puts the picture off the pixel grid. The clip is given in
            // the translated coordinates.
            painter.translate(10.25, 4.5);
            if (!clip.isNull())
                painter.setClipRect(clip);
            if (target == &expected)
                painter.drawImage(QPointF(30.5, 20.2), housing());
            else
                OpaqueCorePicture(housing()).draw(painter, QPointF(30.5, 20.2));
        }
        EXPECT_EQ(actual, expected) << "translated, clip " << clip.width();
    }
}

} // namespace
