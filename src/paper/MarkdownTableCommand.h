#pragma once

#include "MarkdownPaperMarkup.h"
#include "TextRange.h"

#include <QString>

#include <array>
#include <optional>

/// One of the nine structural edits of a pipe table: inserting or deleting a row or a column, and
/// aligning a column. Each is a single replacement of the table's source text, so that the editor
/// applies it as one undoable step named after the command; the source stays the table's only
/// stored form.
class MarkdownTableCommand {
public:
    enum Kind {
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

    /// The text that replaces `range` in the document.
    struct Edit {
        TextRange range;
        QString text;
        friend bool operator==(const Edit &, const Edit &) = default;
    };

    constexpr MarkdownTableCommand(Kind kind)
        : m_kind(kind)
    {
    }

    /// Every command, in menu order.
    static const std::array<MarkdownTableCommand, 9> &allCases();
    /// The command whose title is `rawValue`, if any.
    static std::optional<MarkdownTableCommand> fromRawValue(QStringView rawValue);

    constexpr Kind kind() const { return m_kind; }
    /// The menu title, which also names the undo step ("Insert Row Above", …).
    QString rawValue() const;

    /// The edit for the cell at `row` (0 is the header) and `column` of `table`, scanned from
    /// `text`; nothing when the command does not apply there: an index outside the table, a row
    /// inserted above or deleted at the header, or the only column deleted.
    std::optional<Edit> replacement(
        const QString &text, const MarkdownPaperMarkup::Table &table, qsizetype row, qsizetype column) const;

    friend constexpr bool operator==(MarkdownTableCommand, MarkdownTableCommand) = default;

private:
    Kind m_kind;
};
