#pragma once

#include "RibbonColor.h"

#include <QColor>

/// The colour each typewriter ribbon inks the paper with, shared by the editor and whatever shows
/// a sample of its ink.
class InkRibbon {
public:
    static QColor color(RibbonColor ribbon);
};
