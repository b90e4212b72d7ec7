#pragma once

#include <QString>

/// Whether a struck letter's animation comes from above or below its place on the paper.
enum class LetterStrikeDirection { above, below };

inline QString rawValue(LetterStrikeDirection direction)
{
    return direction == LetterStrikeDirection::above ? QStringLiteral("above") : QStringLiteral("below");
}

/// Only "above" exactly means above; any other text strikes from below.
inline LetterStrikeDirection letterStrikeDirectionFromRaw(const QString &raw)
{
    return raw == QLatin1String("above") ? LetterStrikeDirection::above : LetterStrikeDirection::below;
}
