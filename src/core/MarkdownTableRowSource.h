#pragma once

#include "TextRange.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// The source text of one row of a pipe table, split into its cells, with the rewriting of one
/// cell that leaves the rest of the row as the writer spaced it. The table's Markdown source is
/// its only stored form, so every cell edit goes through here. A pipe counts as a cell separator
/// exactly when the Markdown parser splits the row there: never directly after a backslash.
class MarkdownTableRowSource {
public:
    MarkdownTableRowSource() = default;
    MarkdownTableRowSource(TextRange range, QString text);

    TextRange range; // where the row's text lies in the document
    QString text;
    QList<TextRange> cells; // each cell's span in text, between pipes, blanks included
    bool leadingPipe = false;
    std::optional<qsizetype> trailingPipe; // the pipe that ends the trimmed text
    qsizetype contentEnd = 0; // where the trimmed content ends

    /// The cells' texts without their surrounding blanks, padded with empty strings.
    QStringList columnValues(qsizetype minimumCount = 0) const;

    /// The row's text with cell `index` holding value, escaped for a cell; a cell past the last
    /// one adds the empty cells before it. The result always has a leading and a trailing pipe.
    /// A negative index, or one beyond any table the parser accepts, leaves the text as it is.
    QString replacingCell(qsizetype index, const QString &value) const;

    friend bool operator==(const MarkdownTableRowSource &, const MarkdownTableRowSource &) = default;

private:
    static QString encode(const QString &value);
    static TextRange trim(TextRange range, QStringView text);
    static QString appendTrailingPipe(QString text);
};
