#pragma once

#include "SettingsEnum.h"

#include <QList>
#include <QString>

/// The cases of a settings enumeration in declared order, as the pop-ups and swatch rows list them.
template<typename E> QList<E> casesOf()
{
    const auto all = allCases<E>();
    return QList<E>(all.begin(), all.end());
}

inline QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

/// The raw value with its first letter in upper case ("steel" → "Steel"), for the choices the
/// window names that way rather than by label.
template<typename E> QString capitalisedRawValue(E value)
{
    return capitalised(rawValue(value));
}
