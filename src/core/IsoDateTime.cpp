/*
 * Writes and reads the UTC date-time text of coded records with a hand-written scanner. Small
 * helpers consume fixed-width digits and single separators at a shared position, and parse fails
 * at the first mismatch. Both directions keep instants within the years 0001–9999, so anything
 * format writes reads back through parse.
 */
#include "IsoDateTime.h"

#include <algorithm>

namespace {

// Reads `count` ASCII digits at `*position`, moving past them.
std::optional<int> digits(QStringView text, qsizetype *position, int count)
{
    // Running past the end gives none and leaves the position where it was.
    if (*position + count > text.size())
        return std::nullopt;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t unit = text[*position + i].unicode();
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        value = value * 10 + (unit - u'0');
    }
    *position += count;
    return value;
}

bool expect(QStringView text, qsizetype *position, char16_t unit)
{
    if (*position >= text.size() || text[*position].unicode() != unit)
        return false;
    ++*position;
    return true;
}

// The instants that four-digit years can write.
const QDateTime &earliest()
{
    static const QDateTime instant(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return instant;
}

const QDateTime &latest()
{
    static const QDateTime instant(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    return instant;
}

} // namespace

QString IsoDateTime::format(const QDateTime &dateTime)
{
    // An invalid input writes the epoch, "1970-01-01T00:00:00Z". Instants before year 1 or after
    // 9999 are pinned to the range's ends.
    QDateTime utc = dateTime.isValid() ? dateTime.toUTC() : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    utc = std::clamp(utc, earliest(), latest());
    const QDate date = utc.date();
    const QTime time = utc.time();
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(), date.day(),
        time.hour(), time.minute(), time.second());
    // 250 ms writes ".250"; a whole second writes no fraction at all.
    if (time.msec() != 0)
        text += QString::asprintf(".%03d", time.msec());
    return text + QLatin1Char('Z');
}

std::optional<QDateTime> IsoDateTime::parse(QStringView text)
{
    qsizetype at = 0;
    const auto year = digits(text, &at, 4);
    if (!year || !expect(text, &at, u'-'))
        return std::nullopt;
    const auto month = digits(text, &at, 2);
    if (!month || !expect(text, &at, u'-'))
        return std::nullopt;
    const auto day = digits(text, &at, 2);
    if (!day || !expect(text, &at, u'T'))
        return std::nullopt;
    const auto hour = digits(text, &at, 2);
    if (!hour || !expect(text, &at, u':'))
        return std::nullopt;
    const auto minute = digits(text, &at, 2);
    if (!minute || !expect(text, &at, u':'))
        return std::nullopt;
    const auto second = digits(text, &at, 2);
    if (!second)
        return std::nullopt;

    int milliseconds = 0;
    // The fraction needs at least one digit and keeps the first three. ".5" reads 5 and is scaled
    // to 500, ".25" becomes 250, and ".1239" keeps 123.
    if (expect(text, &at, u'.')) {
        const qsizetype start = at;
        while (at < text.size() && text[at].unicode() >= u'0' && text[at].unicode() <= u'9') {
            // Digits past the millisecond are read and dropped.
            if (at - start < 3)
                milliseconds = milliseconds * 10 + (text[at].unicode() - u'0');
            ++at;
        }
        if (at == start)
            return std::nullopt;
        for (qsizetype place = at - start; place < 3; ++place)
            milliseconds *= 10;
    }

    int offsetSeconds = 0;
    // "+05:30" gives 19800 seconds. The colon is optional, so "+0530" reads the same, but "+05:3"
    // fails.
    if (!expect(text, &at, u'Z')) {
        int sign;
        if (expect(text, &at, u'+'))
            sign = 1;
        else if (expect(text, &at, u'-'))
            sign = -1;
        else
            return std::nullopt;
        const auto offsetHours = digits(text, &at, 2);
        if (!offsetHours)
            return std::nullopt;
        expect(text, &at, u':');
        const auto offsetMinutes = digits(text, &at, 2);
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
    }
    // Trailing text of any kind rejects the whole string.
    if (at != text.size())
        return std::nullopt;

    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second, milliseconds);
    // Qt refuses dates such as 2023-02-30, month 13 or year 0000, and times such as hour 24 or
    // second 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // An offset can carry a time at either end of the range outside it; such a date could not
    // be written back as it was read.
    const QDateTime instant = QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
    // For example, "9999-12-31T23:30:00-01:00" lands at 00:30 UTC in year 10000 and is refused.
    if (instant < earliest() || instant > latest())
        return std::nullopt;
    return instant;
}
