// ISO 8601 date-time text for coded records.
#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

/// The date-time text used in coded records: "2024-01-31T17:45:02Z" in UTC, with milliseconds
/// (".250") only when the time has any, so that a record read back holds the same instant.
class IsoDateTime {
public:
    /// Years outside 0001–9999 are clamped to that range; an invalid date writes the epoch.
    static QString format(const QDateTime &dateTime);
    /// Accepts "YYYY-MM-DDTHH:MM:SS", an optional fraction of any length (kept to the
    /// millisecond) and a zone "Z", "±HH:MM" or "±HHMM". Anything else gives none.
    static std::optional<QDateTime> parse(QStringView text);
};
