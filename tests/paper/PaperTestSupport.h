/*
 * Test helpers that print string lists and text ranges readably in gtest failure messages. They
 * also flatten parsed Markdown markup into plain strings: the text as displayed, one description
 * per style, and table cells row by row.
 */
#pragma once

#include "MarkdownPaperMarkup.h"
#include "QtPrinters.h"

#include <QString>
#include <QStringList>

#include <ostream>

// Prints ["a", "b"] for a two-item list and [] for an empty one.
inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        *out << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *out << ']';
}

// Prints a range as {location, length}, e.g. {3, 5}.
inline void PrintTo(const TextRange &range, std::ostream *out)
{
    *out << '{' << range.location << ", " << range.length << '}';
}

/// The source as the paper shows it: hidden markers left out, replaced ones substituted.
inline QString paperText(const MarkdownPaperMarkup &markup, const QString &source)
{
    QList<int> shown(source.size(), -1); // -1 as typed, 0 hidden, else the replacement
    for (const MarkdownPaperMarkup::Marker &marker : markup.markers) {
        // Later markers overwrite earlier ones where they overlap, and ranges past the source end
        // are clipped. For "**b**" with both star pairs hidden, shown is 0,0,-1,0,0 and the result
        // is "b".
        for (qsizetype i = marker.range.location; i < marker.range.end() && i < source.size(); ++i)
            shown[i] = marker.replacement ? int(*marker.replacement) : 0;
    }
    QString result;
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (shown[i] < 0)
            result.append(source[i]);
        else if (shown[i] > 0)
            result.append(QChar(char16_t(shown[i])));
    }
    return result;
}

/// Each style as "kind:text", e.g. "heading 2:## Title\n" or "emphasis 1:**b**".
inline QStringList styleDescriptions(const MarkdownPaperMarkup &markup, const QString &source)
{
    using Markup = MarkdownPaperMarkup;
    QStringList result;
    for (const Markup::StyledRange &styled : markup.styles) {
        QString kind;
        if (const auto *emphasis = std::get_if<Markup::Emphasis>(&styled.style))
            kind = QStringLiteral("emphasis %1").arg(emphasis->flags.rawValue);
        else if (const auto *heading = std::get_if<Markup::Heading>(&styled.style))
            kind = QStringLiteral("heading %1").arg(heading->level);
        else if (const auto *list = std::get_if<Markup::List>(&styled.style))
            kind = QStringLiteral("list %1/%2").arg(list->depth).arg(list->markerWidth);
        else if (std::holds_alternative<Markup::Quote>(styled.style))
            kind = QStringLiteral("quote");
        else if (std::holds_alternative<Markup::CodeBlock>(styled.style))
            kind = QStringLiteral("code block");
        else
            kind = QStringLiteral("link");
        // mid clips a range that runs past the end of the source.
        result.append(kind + u':' + source.mid(styled.range.location, styled.range.length));
    }
    return result;
}

/// A table's cells as plain text, row by row.
inline QList<QStringList> cellTexts(const MarkdownPaperMarkup::Table &table)
{
    QList<QStringList> rows;
    for (const MarkdownPaperMarkup::Table::Row &row : table.rows) {
        QStringList cells;
        for (const auto &runs : row.cells) {
            QString text;
            // A cell is its runs' texts joined, so run-level formatting is dropped.
            for (const auto &run : runs)
                text += run.text;
            cells.append(text);
        }
        rows.append(cells);
    }
    return rows;
}
