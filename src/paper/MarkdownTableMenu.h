#pragma once

#include "InkPaperElement.h"
#include "MarkdownTableCommand.h"

#include <QPointF>

class InkTextView;
class QMenu;

/// The table commands on the paper: the context menu of a drawn table row, and running one
/// command on a cell through the editor, as one undoable replacement of the table's source.
namespace MarkdownTableMenu {

/// Runs `command` on the cell at `row` (0 is the header) and `column` of the table whose source
/// starts at `tableStart`, scanning the editor's current text. Answers whether it changed the
/// text; a command that does not apply there changes nothing and adds no undo step.
bool apply(InkTextView &view, int tableStart, qsizetype row, qsizetype column, MarkdownTableCommand command);

/// The menu of the nine commands for the cell under `point` in a hit table row (the caller takes
/// it); none when the hit is not a table row. Commands that do not apply there are disabled.
QMenu *create(InkTextView &view, const PaperHit &hit, const QPointF &point);

} // namespace MarkdownTableMenu
