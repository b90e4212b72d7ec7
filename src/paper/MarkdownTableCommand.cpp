/*
 * Turns each table command into a single replacement of the whole table's source text.
 * `replacement` first rejects indices the command cannot use and any scanned range that does not
 * lie inside the given text. It then edits a copy of the table's text at offsets made local to the
 * table's start, and returns that copy with the table's range. Titles double as raw values, so
 * `fromRawValue` finds a command by comparing against each title in `allCases`.
 */
#include "MarkdownTableCommand.h"

#include <QStringList>

#include <algorithm>

namespace {

using Table = MarkdownPaperMarkup::Table;

// Joins values into a pipe row with one space on each side of every value, e.g. {"a", "b"} gives
// "| a | b |".
QString rowText(const QStringList &values)
{
    return QLatin1String("| ") + values.join(QLatin1String(" | ")) + QLatin1String(" |");
}

// Two columns give "|  |  |": each empty value still keeps the spaces around it.
QString emptyRow(qsizetype columns)
{
    return rowText(QStringList(columns, QString()));
}

// A range touching either end of `within` still counts as inside; a negative length never does.
bool lies(TextRange range, TextRange within)
{
    return range.location >= within.location && range.end() <= within.end() && range.length >= 0;
}

} // namespace

const std::array<MarkdownTableCommand, 9> &MarkdownTableCommand::allCases()
{
    static constexpr std::array<MarkdownTableCommand, 9> cases {
        rowAbove,
        rowBelow,
        deleteRow,
        columnLeft,
        columnRight,
        deleteColumn,
        alignLeft,
        alignCenter,
        alignRight,
    };
    return cases;
}

// The comparison is exact, so a title differing only in case gives nothing.
std::optional<MarkdownTableCommand> MarkdownTableCommand::fromRawValue(QStringView rawValue)
{
    for (MarkdownTableCommand command : allCases()) {
        if (command.rawValue() == rawValue)
            return command;
    }
    return std::nullopt;
}

QString MarkdownTableCommand::rawValue() const
{
    switch (m_kind) {
    case rowAbove:
        return QStringLiteral("Insert Row Above");
    case rowBelow:
        return QStringLiteral("Insert Row Below");
    case deleteRow:
        return QStringLiteral("Delete Row");
    case columnLeft:
        return QStringLiteral("Insert Column Left");
    case columnRight:
        return QStringLiteral("Insert Column Right");
    case deleteColumn:
        return QStringLiteral("Delete Column");
    case alignLeft:
        return QStringLiteral("Align Column Left");
    case alignCenter:
        return QStringLiteral("Center Column");
    case alignRight:
        return QStringLiteral("Align Column Right");
    }
    // Reached only for a value outside the enumeration; the empty title then matches no command.
    return QString();
}

std::optional<MarkdownTableCommand::Edit> MarkdownTableCommand::replacement(
    const QString &text, const Table &table, qsizetype row, qsizetype column) const
{
    const qsizetype columns = table.columnCount();
    if (row < 0 || row >= table.rows.size() || column < 0 || column >= columns)
        return std::nullopt;
    // Row 0 is the header: nothing may be inserted above it, and it cannot be removed.
    if ((m_kind == rowAbove || m_kind == deleteRow) && row == 0)
        return std::nullopt;
    // Deleting a table's only column would leave no columns.
    if (m_kind == deleteColumn && columns < 2)
        return std::nullopt;

    // A table scanned from another text would have the edit land on the wrong characters.
    const TextRange whole = table.range;
    if (!lies(whole, {0, text.size()}) || !lies(table.separator, whole)
        || !lies(table.separatorSource.range, table.separator))
        return std::nullopt;
    // Every row is edited by offset, so each row and its cell source must lie inside the table.
    for (const Table::Row &each : table.rows) {
        if (!lies(each.range, whole) || !lies(each.source.range, each.range))
            return std::nullopt;
    }

    const Table::Row &chosen = table.rows[row];
    const TextRange header = table.rows.front().range;
    // The edit works on a copy of just the table; `local` turns document offsets into offsets in
    // that copy.
    QString result = text.mid(whole.location, whole.length);
    auto local = [&](qsizetype offset) { return offset - whole.location; };

    // New rows copy the delimiter row's quote markers and indentation, and the line break that
    // follows the header, so the table keeps its container and its line endings.
    const QString prefix
        = text.mid(table.separator.location, table.separatorSource.range.location - table.separator.location);
    // Whatever separates the header from the delimiter row, such as "\r\n", becomes the new rows'
    // line break; an empty gap falls back to a line feed.
    QString lineBreak = text.mid(header.end(), table.separator.location - header.end());
    if (lineBreak.isEmpty())
        lineBreak = QStringLiteral("\n");

    switch (m_kind) {
    case alignLeft:
    case alignCenter:
    case alignRight: {
        const QString value = m_kind == alignLeft ? QStringLiteral(":---")
            : m_kind == alignCenter               ? QStringLiteral(":---:")
                                                  : QStringLiteral("---:");
        const MarkdownTableRowSource &source = table.separatorSource;
        // Only the delimiter row is rewritten; `replacingCell`'s result replaces that row's whole
        // source.
        result.replace(
            local(source.range.location), source.range.length, source.replacingCell(column, value));
        break;
    }
    case rowBelow: {
        // Below the header, the new row goes after the delimiter row, because no row may sit
        // between header and delimiter; elsewhere it goes after the chosen row's end.
        const qsizetype at = row == 0 ? table.separator.end() : chosen.range.end();
        result.insert(local(at), lineBreak + prefix + emptyRow(columns));
        break;
    }
    case rowAbove:
        result.insert(local(chosen.range.location), prefix + emptyRow(columns) + lineBreak);
        break;
    case deleteRow: {
        // Removes the chosen row together with the line break before it, from the previous row's
        // end (the delimiter row's end for row 1). E.g. deleting row 2 cuts from row 1's end, and
        // row 3 keeps its own leading break.
        const qsizetype from = row == 1 ? table.separator.end() : table.rows[row - 1].range.end();
        result.remove(local(from), chosen.range.end() - from);
        break;
    }
    case columnLeft:
    case columnRight:
    case deleteColumn: {
        struct Rewrite {
            const MarkdownTableRowSource *source;
            bool isSeparator;
        };
        QList<Rewrite> rewrites {{&table.separatorSource, true}};
        for (const Table::Row &each : table.rows)
            rewrites.append({&each.source, false});
        // From the last row up, so that the positions still to be rewritten stay valid.
        std::sort(rewrites.begin(), rewrites.end(), [](const Rewrite &a, const Rewrite &b) {
            return a.source->range.location > b.source->range.location;
        });
        for (const Rewrite &rewrite : rewrites) {
            // Each rewritten row is rebuilt by `rowText`, so it takes that spacing whatever its
            // old spacing was.
            QStringList values = rewrite.source->columnValues(columns);
            if (m_kind == deleteColumn) {
                values.removeAt(column);
            } else {
                const qsizetype at = m_kind == columnLeft ? column : column + 1;
                // A new delimiter cell is "---", with no alignment, and other new cells are empty;
                // columnRight on column 1 inserts at index 2.
                values.insert(at, rewrite.isSeparator ? QStringLiteral("---") : QString());
            }
            result.replace(
                local(rewrite.source->range.location), rewrite.source->range.length, rowText(values));
        }
        break;
    }
    }
    // The edit always spans the whole table, even when only one row changed.
    return Edit {whole, result};
}
