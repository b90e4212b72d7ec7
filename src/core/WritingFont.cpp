#include "WritingFont.h"

#include <algorithm>
#include <cmath>

namespace {

// Debian's metric-compatible and look-alike faces for the designs' own (macOS) names. Courier Prime
// is left out: Debian's package labels all four of its faces "Regular", so fontconfig hands out the
// bold italic file for plain text.
QStringList courierLikeFamilies()
{
    return {QStringLiteral("Nimbus Mono PS"), QStringLiteral("Liberation Mono")};
}

QStringList americanTypewriterFamilies()
{
    // Special Elite is bundled with the application.
    return {QStringLiteral("AmericanTypewriter"), QStringLiteral("American Typewriter"),
        QStringLiteral("Special Elite")};
}

QStringList menloFamilies()
{
    return {QStringLiteral("Menlo-Regular"), QStringLiteral("Menlo"), QStringLiteral("DejaVu Sans Mono")};
}

} // namespace

QStringList candidateFamilies(WritingFont font)
{
    switch (font) {
    case WritingFont::courier:
        return QStringList {QStringLiteral("Courier")} + courierLikeFamilies();
    case WritingFont::americanTypewriter:
        return americanTypewriterFamilies();
    case WritingFont::menlo:
        return menloFamilies();
    case WritingFont::georgia:
        return {QStringLiteral("Georgia"), QStringLiteral("Gelasio"), QStringLiteral("DejaVu Serif")};
    case WritingFont::courierNew:
        // Liberation Mono shares Courier New's metrics, so it comes before the Courier look-alikes.
        return QStringList {QStringLiteral("CourierNewPSMT"), QStringLiteral("Courier New"),
            QStringLiteral("Courier"), QStringLiteral("Liberation Mono"),
            QStringLiteral("Nimbus Mono PS")};
    case WritingFont::typewriterLight:
        return QStringList {
                   QStringLiteral("AmericanTypewriter-Light"), QStringLiteral("American Typewriter Light")}
        + americanTypewriterFamilies();
    case WritingFont::typewriterCondensed:
        return QStringList {QStringLiteral("AmericanTypewriter-Condensed"),
                   QStringLiteral("American Typewriter Condensed")}
        + americanTypewriterFamilies();
    case WritingFont::monaco:
        return QStringList {QStringLiteral("Monaco")} + menloFamilies();
    case WritingFont::ibmPlexMono:
        return {QStringLiteral("IBMPlexMono"), QStringLiteral("IBM Plex Mono")};
    }
    return {};
}

QStringList courierFallbackFamilies()
{
    return QStringList {QStringLiteral("Courier")} + courierLikeFamilies();
}

WritingFontFallback fallbackDesign(WritingFont font)
{
    return font == WritingFont::georgia ? WritingFontFallback::serif : WritingFontFallback::courier;
}

double writingFontPointSize(double requested)
{
    if (!std::isfinite(requested))
        return 20;
    return std::max(requested, 1.0);
}
