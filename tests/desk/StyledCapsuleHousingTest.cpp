#include "StyledCapsuleHousing.h"

#include <gtest/gtest.h>

#include "MechanismMaterial.h"
#include "SettingsEnum.h"

#include <QImage>
#include <QPainter>

namespace {

QImage housing(MechanismStyle style, bool lampOn)
{
    QImage image(130, 66, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    StyledCapsuleHousing::paint(painter,
        QRectF(10, 10, MechanismMaterial::housingWidth, MechanismMaterial::housingHeight), style, lampOn);
    return image;
}

// The lamp lights only its window: every style's body, texture and details look the same with
// it on or off. A detail drawn with the window's glass still set as the brush would be filled
// dark by day and bright by night.
TEST(StyledCapsuleHousingTest, TheLampChangesOnlyItsWindow)
{
    for (const MechanismStyle style : allCases<MechanismStyle>()) {
        const QImage off = housing(style, false);
        const QImage on = housing(style, true);
        // The window, 34 × 7 across the top, with its rim.
        const QRect window(10 + 55 - 17 - 2, 10 + 7 - 2, 34 + 4, 7 + 4);
        int differing = 0;
        for (int y = 0; y < off.height(); ++y)
            for (int x = 0; x < off.width(); ++x)
                differing += !window.contains(x, y) && off.pixel(x, y) != on.pixel(x, y);
        EXPECT_EQ(differing, 0) << rawValue(style).toStdString();
        // The window itself does light up.
        EXPECT_NE(off.pixel(window.center()), on.pixel(window.center())) << rawValue(style).toStdString();
    }
}

} // namespace
