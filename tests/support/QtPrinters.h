// Readable QString values in GoogleTest failure messages (instead of a dump of UTF-16 code units).
#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
