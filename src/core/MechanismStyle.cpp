/*
 * Maps each machine style to the material its capsule housing is drawn with: body colour stops,
 * trim colour, corner radius in points, surface texture and the rail finish that suits it.
 */
#include "MechanismStyle.h"

#include "MechanismMaterial.h"

MechanismMaterial material(MechanismStyle style)
{
    using T = MechanismTexture;
    using R = RailFinish;
    // Each case fills MechanismMaterial in field order: bodyColors, trim, cornerRadius, texture,
    // preferredRail. Adding a style therefore means adding a case here with all five values.
    switch (style) {
    case MechanismStyle::classic:
        return {{0xE5E2D6, 0xD2CFC4, 0xB5B2A8}, 0x68705D, 22, T::none, R::steel};
    case MechanismStyle::brushedSteel:
        return {{0xE2E7E6, 0xB5BFBE, 0x899594, 0xC6CECC, 0x677270}, 0x4D5B58, 9, T::brushed, R::steel};
    case MechanismStyle::champagne:
        return {{0xF4E3B8, 0xCDB580, 0xAD8F54, 0xD9C394, 0x8A6D3C}, 0x725834, 16, T::brushed, R::brass};
    case MechanismStyle::walnut:
        return {{0x927052, 0x6F4D33, 0x503320, 0x6F4B32, 0x382416}, 0xCEB57B, 11, T::wood, R::brass};
    case MechanismStyle::porcelain:
        return {{0xFFFEF7, 0xF1EDE0, 0xE5DFD0, 0xF8F4E9, 0xC6C0AF}, 0x7D8D78, 23, T::ceramic, R::charcoal};
    case MechanismStyle::midnight:
        return {{0x4A504F, 0x303635, 0x222826, 0x323837, 0x151B19}, 0xCBB67C, 8, T::matte, R::charcoal};
    case MechanismStyle::roseQuartz:
        return {{0xFAE7E6, 0xE7BDBF, 0xD19B9F, 0xF0CBCC, 0xA66F79}, 0xA07063, 22, T::mineral, R::brass};
    case MechanismStyle::seaGlass:
        return {{0xCCE9DD, 0x83B8A8, 0x538E82, 0xA8D0BD, 0x34675F}, 0xC6DBD3, 20, T::frosted, R::steel};
    case MechanismStyle::lavender:
        return {{0xEEE5F5, 0xC7B4D9, 0xA18AB9, 0xD4C2E5, 0x7C6994}, 0xECE7EB, 18, T::enamel, R::steel};
    case MechanismStyle::racingGreen:
        return {{0x5B7968, 0x274E3C, 0x18372A, 0x3B614D, 0x11281E}, 0xC7AC70, 10, T::enamel, R::brass};
    case MechanismStyle::copper:
        return {{0xF0C7A4, 0xC68A60, 0x9D5E3C, 0xD59A73, 0x6F412D}, 0x416F64, 13, T::hammered, R::charcoal};
    case MechanismStyle::wildflower:
        return {{0xFFF7DF, 0xE9DFC1, 0xD4C7A5, 0xF4EACF, 0xB4A685}, 0x657D61, 21, T::ceramic, R::brass};
    }
    // A value outside the listed enumerators, such as an integer cast to MechanismStyle, gets the
    // classic material.
    return material(MechanismStyle::classic);
}
