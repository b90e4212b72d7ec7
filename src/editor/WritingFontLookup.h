#pragma once

#include "WritingFont.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

/// Turns a writing font into a concrete QFont: the first candidate family that is really installed
/// (as QFontInfo reports it, since QFont happily keeps a name that fontconfig substituted), else a
/// Courier-like face or the system's monospaced font, or for Georgia the system's serif design.
/// Resolved families are cached until the font database changes. GUI thread only.
class WritingFontLookup {
public:
    /// The font for `writingFont` at `pointSize` points (sized as writingFontPointSize() says).
    static QFont font(WritingFont writingFont, double pointSize);

    /// The family that font() really draws with, as QFontInfo reports it (without a foundry suffix).
    static QString resolvedFamily(WritingFont writingFont);

    /// The first family that `isInstalled` accepts: the writing font's candidates, then, for every
    /// design but the serif one, the Courier-like fallbacks. Empty when none is accepted.
    static QString chooseFamily(
        WritingFont writingFont, const std::function<bool(const QString &)> &isInstalled);

    /// Whether asking for `family` yields that family rather than a substitute.
    static bool isInstalled(const QString &family);

    /// Registers the font files bundled under ":/fonts" for this process (once); returns the
    /// families they provide. Empty when the program carries no bundled fonts.
    static QStringList registerBundledFonts();
};
