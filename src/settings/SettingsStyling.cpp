/*
 * Builds the Settings window's colours for day or night and turns them into a QPalette and fonts.
 * forNight picks night literals or DeskPalette colours. palette() spreads those fields over the
 * Active, Inactive and Disabled groups, so widgets that read WindowText, Highlight or
 * PlaceholderText follow the chosen mode.
 */
#include "SettingsStyling.h"

#include "DeskPalette.h"
#include "InkRibbon.h"
#include "WritingFontLookup.h"

#include <QApplication>

#include <cmath>

SettingsStyling SettingsStyling::forNight(bool night)
{
    SettingsStyling styling;
    styling.night = night;
    styling.ink = night ? QColor(229, 229, 219) : QColor(QRgb(DeskPalette::ink));
    styling.muted = night ? QColor(182, 185, 170) : QColor(QRgb(DeskPalette::mutedInk));
    styling.background = night ? QColor(37, 39, 35) : QColor(QRgb(DeskPalette::paper));
    // The card fill is white at 4.5% alpha by night and 30% by day; the accent is the same in
    // both.
    styling.cardFill = QColor::fromRgbF(1, 1, 1, night ? 0.045f : 0.3f);
    styling.accent = QColor(QRgb(DeskPalette::accent));
    return styling;
}

QPalette SettingsStyling::palette() const
{
    QPalette palette;
    // By night the base is the same (58,60,53) that the pop-up cell fills its dark field with.
    const QColor base = night ? QColor(58, 60, 53) : QColor(250, 249, 243);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QColor text = ink;
        // Only the Disabled group dims its text, to 45% alpha; the other groups get identical
        // colours.
        if (group == QPalette::Disabled)
            text.setAlphaF(0.45f);
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::PlaceholderText, muted);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::Button, base);
        palette.setColor(group, QPalette::Highlight, accent);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Light, night ? QColor(90, 92, 84) : Qt::white);
        palette.setColor(group, QPalette::Mid, night ? QColor(70, 72, 66) : QColor(200, 198, 186));
        palette.setColor(group, QPalette::Dark, night ? QColor(20, 21, 19) : QColor(160, 158, 146));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, night ? 160 : 60));
    }
    return palette;
}

QColor SettingsStyling::ribbonColor(RibbonColor ribbon)
{
    return InkRibbon::color(ribbon);
}

QFont SettingsStyling::systemFont(double size, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // The pixel size is rounded to nearest and kept at least 1: 12.5 gives 13, and 0.4 gives 1.
    font.setPixelSize(std::max(int(std::lround(size)), 1));
    font.setWeight(weight);
    return font;
}

QFont SettingsStyling::courierFont(double size)
{
    // The 12 only serves the lookup; the pixel size set next replaces it.
    QFont font = WritingFontLookup::font(WritingFont::courier, 12);
    font.setPixelSize(std::max(int(std::lround(size)), 1));
    return font;
}
