#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

// The vocabulary shared by every desk setting that is a closed list: each case has a stored raw
// value, a label and, for some enumerations, a subtitle. The settings window lists the cases in
// declared order, so `allCases()` keeps that order.
//
// An enumeration joins by specialising SettingsEnumTraits next to its declaration with
//   static constexpr std::array cases{SettingsCase<E>{...}, ...};   // in declared order
//   static constexpr bool hasSubtitles;
//   static constexpr SettingsDecoding decoding;
// and gets rawValue(), label(), subtitle(), allCases<E>() and fromRawValue<E>() from here.

/// How stored data treats a raw value that names no case: lenient enumerations fall back to their
/// first case, strict ones make the stored record unreadable.
enum class SettingsDecoding { lenient, strict };

/// One case of a settings enumeration with its stored raw value and its display texts (UTF-8).
template<typename E> struct SettingsCase {
    E value;
    std::string_view rawValue;
    std::string_view label;
    std::string_view subtitle = {};
};

template<typename E> struct SettingsEnumTraits;

template<typename E>
concept SettingsEnum = std::is_enum_v<E> && requires
{
    SettingsEnumTraits<E>::cases;
    {
        SettingsEnumTraits<E>::hasSubtitles
        } -> std::convertible_to<bool>;
    {
        SettingsEnumTraits<E>::decoding
        } -> std::convertible_to<SettingsDecoding>;
};

template<typename E>
concept SettingsEnumWithSubtitles = SettingsEnum<E> && SettingsEnumTraits<E>::hasSubtitles;

namespace SettingsEnumDetail {

// The tables are indexed by the case's underlying value, so they must list the cases in
// declaration order with nothing missing.
template<typename E> constexpr bool casesInDeclaredOrder()
{
    const auto &cases = SettingsEnumTraits<E>::cases;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (static_cast<std::size_t>(cases[i].value) != i || cases[i].rawValue.empty())
            return false;
    }
    return !cases.empty();
}

template<typename E> constexpr const SettingsCase<E> &caseOf(E value)
{
    static_assert(casesInDeclaredOrder<E>(), "settings enumeration table out of order");
    return SettingsEnumTraits<E>::cases[static_cast<std::size_t>(value)];
}

inline QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace SettingsEnumDetail

/// Every case of E in declared order (the order in which the settings window lists them).
template<SettingsEnum E> constexpr auto allCases()
{
    constexpr auto &cases = SettingsEnumTraits<E>::cases;
    std::array<E, cases.size()> values {};
    for (std::size_t i = 0; i < cases.size(); ++i)
        values[i] = cases[i].value;
    return values;
}

/// The first case, which lenient decoding falls back to.
template<SettingsEnum E> constexpr E firstCase()
{
    return SettingsEnumTraits<E>::cases.front().value;
}

template<SettingsEnum E> constexpr std::string_view rawValueUtf8(E value)
{
    return SettingsEnumDetail::caseOf(value).rawValue;
}

template<SettingsEnum E> QString rawValue(E value)
{
    return SettingsEnumDetail::fromUtf8(rawValueUtf8(value));
}

template<SettingsEnum E> QString label(E value)
{
    return SettingsEnumDetail::fromUtf8(SettingsEnumDetail::caseOf(value).label);
}

template<SettingsEnumWithSubtitles E> QString subtitle(E value)
{
    return SettingsEnumDetail::fromUtf8(SettingsEnumDetail::caseOf(value).subtitle);
}

/// The case whose raw value is exactly `raw` (letter case matters), or none.
template<SettingsEnum E> constexpr std::optional<E> fromRawValue(std::string_view rawUtf8)
{
    for (const auto &c : SettingsEnumTraits<E>::cases) {
        if (c.rawValue == rawUtf8)
            return c.value;
    }
    return std::nullopt;
}

template<SettingsEnum E> std::optional<E> fromRawValue(QStringView raw)
{
    // Raw values are plain ASCII, so comparing the UTF-8 form is exact; unpaired surrogates
    // become replacement characters and can never match.
    const QByteArray utf8 = raw.toUtf8();
    return fromRawValue<E>(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

template<SettingsEnum E> std::size_t qHash(E value, std::size_t seed = 0) noexcept
{
    return ::qHash(static_cast<std::underlying_type_t<E>>(value), seed);
}
