#pragma once

#include <QString>
#include <QStringView>

#include <optional>

/// Where a struck letter flies in from before it lands on the paper: from above its line or from
/// below it. The user chooses it in the settings; the stored form is the raw value ("above",
/// "below").
enum class LetterStrikeDirection { above, below };

inline QString rawValue(LetterStrikeDirection direction)
{
    return direction == LetterStrikeDirection::above ? QStringLiteral("above") : QStringLiteral("below");
}

/// The direction whose raw value is exactly `raw`, or none; callers pick their own fallback.
inline std::optional<LetterStrikeDirection> letterStrikeDirectionFromRawValue(QStringView raw)
{
    if (raw == u"above")
        return LetterStrikeDirection::above;
    if (raw == u"below")
        return LetterStrikeDirection::below;
    return std::nullopt;
}
