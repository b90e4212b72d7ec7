/*
 * Maps each ribbon to a fixed ink colour; carbon, and any value the switch does not list, takes
 * the colour after it.
 */
#include "InkRibbon.h"

QColor InkRibbon::color(RibbonColor ribbon)
{
    switch (ribbon) {
    case RibbonColor::midnight:
        return QColor::fromRgbF(0.13f, 0.24f, 0.34f);
    case RibbonColor::oxblood:
        return QColor::fromRgbF(0.35f, 0.12f, 0.14f);
    case RibbonColor::carbon:
        break;
    }
    return QColor::fromRgbF(0.16f, 0.17f, 0.15f);
}
