/*
 * Checks material() for every MechanismStyle from allCases. The classic style has three body stops
 * and every other style five, each colour fits in 24 bits, the corner radius lies between 0 and
 * half the housing height, and no two styles share a material. Fixed values for copper, walnut and
 * classic are spot-checked against the table.
 */
#include "MechanismStyle.h"

#include <gtest/gtest.h>

#include "MechanismMaterial.h"

namespace {

TEST(MechanismStyleTest, EveryStyleHasAMaterialWithOpaqueColourStops)
{
    for (const MechanismStyle style : allCases<MechanismStyle>()) {
        SCOPED_TRACE(rawValue(style).toStdString());
        const MechanismMaterial m = material(style);
        // The classic capsule has three stops, every other style five.
        EXPECT_EQ(m.bodyColors.size(), style == MechanismStyle::classic ? 3 : 5);
        for (const quint32 colour : m.bodyColors)
            EXPECT_LE(colour, 0xFFFFFFu);
        EXPECT_LE(m.trim, 0xFFFFFFu);
        EXPECT_GT(m.cornerRadius, 0);
        // A radius above half the housing height would leave no room for the rounded top and
        // bottom corners to meet.
        EXPECT_LE(m.cornerRadius, MechanismMaterial::housingHeight / 2);
    }
}

TEST(MechanismStyleTest, MaterialsAreDistinctPerStyle)
{
    for (const MechanismStyle a : allCases<MechanismStyle>()) {
        for (const MechanismStyle b : allCases<MechanismStyle>()) {
            if (a != b) {
                // Every ordered pair is compared, so MechanismMaterial's equality is exercised in
                // both directions.
                EXPECT_NE(material(a), material(b))
                    << rawValue(a).toStdString() << " " << rawValue(b).toStdString();
            }
        }
    }
}

TEST(MechanismStyleTest, SpotChecksOfTheMaterialTable)
{
    const MechanismMaterial copper = material(MechanismStyle::copper);
    EXPECT_EQ(copper.bodyColors, QList<quint32>({0xF0C7A4, 0xC68A60, 0x9D5E3C, 0xD59A73, 0x6F412D}));
    EXPECT_EQ(copper.trim, 0x416F64u);
    EXPECT_EQ(copper.cornerRadius, 13);
    EXPECT_EQ(copper.texture, MechanismTexture::hammered);
    EXPECT_EQ(copper.preferredRail, RailFinish::charcoal);
    EXPECT_EQ(material(MechanismStyle::walnut).preferredRail, RailFinish::brass);
    EXPECT_EQ(material(MechanismStyle::classic).texture, MechanismTexture::none);
}

} // namespace
