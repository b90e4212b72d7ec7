#pragma once

#include "InkPaperElement.h"
#include "MarkdownTableCommand.h"

#include <QPointF>

#include <functional>

class InkTextView;
class QMenu;
class QTextDocument;

/// The table commands on the paper: the context menu of a drawn table row, and running one
/// command on a cell through the editor, as one undoable replacement of the table's source.
namespace MarkdownTableMenu {

/// Runs `command` on the cell at `row` (0 is the header) and `column` of the table whose source
/// starts at `tableStart`, scanning the editor's current text. Answers whether it changed the
/// text; a command that does not apply there changes nothing and adds no undo step.
bool apply(InkTextView &view, int tableStart, qsizetype row, qsizetype column, MarkdownTableCommand command);

/// Runs a chosen command on a cell; `apply` unless the paper has more to do first.
using Runner = std::function<void(int tableStart, qsizetype row, qsizetype column, MarkdownTableCommand)>;

/// The menu of the nine commands for the cell at `row` and `column` of the table whose source
/// starts at `tableStart` in the editor's current text (the caller takes it); none when no table
/// starts there. Commands that do not apply there are disabled; a chosen one goes to `run`, or to
/// `apply` without one.
QMenu *create(InkTextView &view, int tableStart, qsizetype row, qsizetype column, const Runner &run = {});
/// The same for the cell under `point` in a hit table row; none when the hit is not a table row.
QMenu *create(InkTextView &view, const PaperHit &hit, const QPointF &point, const Runner &run = {});

/// Where a hit table row lies: its table's start, the row and the column under `point` (the first
/// when the point misses every column); none when the hit is not a table row.
struct CellAt {
    int tableStart = 0;
    qsizetype row = 0;
    qsizetype column = 0;
};
std::optional<CellAt> cellAt(const PaperHit &hit, const QPointF &point);

/// The document's text as the Markdown source it stands for: line feeds for paragraph breaks.
QString sourceText(const QTextDocument &document);

} // namespace MarkdownTableMenu
