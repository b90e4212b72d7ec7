/*
 * PrintTo overloads that googletest uses to show Qt byte arrays, string lists, source ranges and
 * headings in assertion failure messages.
 */
#pragma once

#include "MarkdownHeading.h"
#include "QtPrinters.h"
#include "SourceRange.h"

#include <QByteArray>
#include <QStringList>

#include <ostream>

// Readable failure messages for the values of the Markdown tests.
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}

// Items are joined with commas inside brackets, so an empty list prints as [].
inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const SourceRange &range, std::ostream *out)
{
    *out << "(" << range.location << ", " << range.length << ")";
}

inline void PrintTo(const MarkdownHeading &heading, std::ostream *out)
{
    *out << "{" << heading.id.toStdString() << ", " << heading.level << ", " << heading.title.toStdString()
         << ", ";
    // The heading's range goes through the SourceRange overload, as (location, length).
    PrintTo(heading.range, out);
    *out << ", " << heading.slug.toStdString() << "}";
}
