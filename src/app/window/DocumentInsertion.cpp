/*
 * Runs the Insert commands on a document's editor. A MarkdownInsertion parsed from the command
 * argument becomes a MarkdownInsertionEdit, computed over the editor's text and selection. That
 * edit is applied to the InkTextView paper and named as one undo step. Inline insertions go into a
 * focused table-cell editor instead when there is one. Tables first ask for a size through the
 * SheetRunner, then schedule opening their first header cell. The undo-naming and cell-opening
 * hooks are process-wide statics that setters replace for every instance. The constructor wires
 * the paper's image drops to a DocumentPictures it owns, and the destructor unwires them.
 */
#include "window/DocumentInsertion.h"

#include "InkTextView.h"
#include "MarkdownImageDrop.h"
#include "MarkdownPaperCells.h"
#include "UndoStepNames.h"
#include "commands/Command.h"
#include "commands/CommandState.h"
#include "content/EditorHost.h"
#include "document/DocumentHost.h"
#include "document/MarkdownDocument.h"
#include "window/DocumentPictures.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A function-local static, so the default exists before any setter runs. A setter replaces it for
// every window, and an empty function makes apply skip naming.
DocumentInsertion::UndoNaming &undoNaming()
{
    static DocumentInsertion::UndoNaming naming
        = [](InkTextView &paper, const QString &name) { paper.undoStepNames()->nameLastStep(name); };
    return naming;
}

// When the paper has no cells helper, the table simply stays without an open cell.
DocumentInsertion::TableCellOpening &tableCellOpening()
{
    // A new table opens its first header cell, "Column 1", for typing.
    static DocumentInsertion::TableCellOpening opening = [](InkTextView &paper, int headerStart) {
        if (MarkdownPaperCells *cells = MarkdownPaperCells::of(paper))
            cells->openCell({headerStart, 0, 0});
    };
    return opening;
}

// The items run from 1 to max, each holding its number as data. Because initial counts from 1,
// initial 3 selects index 2, the item "3".
QComboBox *sizePicker(const QString &label, int max, int initial, QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    for (int n = 1; n <= max; ++n)
        picker->addItem(QString::number(n), n);
    picker->setCurrentIndex(initial - 1);
    picker->setAccessibleName(label);
    return picker;
}

} // namespace

DocumentInsertion::DocumentInsertion(
    MarkdownDocument *document, EditorHost *editor, QWidget *window, SheetRunner runSheet)
    : m_document(document)
    , m_editor(editor)
    , m_window(window)
    , m_runSheet(std::move(runSheet))
{
    // Without an InkTextView there is no DocumentPictures and no drop wiring, and pictures()
    // returns null.
    auto *view = editor ? qobject_cast<InkTextView *>(editor->textView()) : nullptr;
    if (!view)
        return;
    m_pictures = std::make_unique<DocumentPictures>(document, view, window, m_runSheet);
    DocumentPictures *pictures = m_pictures.get();
    // The callback captures a raw pointer into m_pictures. It is valid only while this object
    // lives, which is why the destructor clears it.
    view->onDropImages
        = [pictures](const QMimeData *mime, bool dropped) { return pictures->take(mime, dropped); };
    view->canDropImages = [](const QMimeData *mime) { return MarkdownImageDrop::hasDroppableImage(mime); };
}

DocumentInsertion::~DocumentInsertion()
{
    // m_editor is a QPointer, so it is null once the editor is gone, and there is then nothing to
    // unwire.
    if (m_editor) {
        if (auto *view = qobject_cast<InkTextView *>(m_editor->textView())) {
            view->onDropImages = nullptr;
            view->canDropImages = nullptr;
        }
    }
}

void DocumentInsertion::setUndoNaming(UndoNaming naming)
{
    undoNaming() = std::move(naming);
}

void DocumentInsertion::setTableCellOpening(TableCellOpening opening)
{
    tableCellOpening() = std::move(opening);
}

bool DocumentInsertion::respondsToCommand(const QString &command) const
{
    return command == Command::insertMarkdown || command == Command::insertTable;
}

void DocumentInsertion::validateCommand(
    const QString &command, const QVariant &argument, CommandState &state) const
{
    // Table insertion only needs availability. Markdown insertion also needs an argument that
    // parses to a known insertion; an unknown raw string disables the item.
    state.enabled = available()
        && (command == Command::insertTable
            || MarkdownInsertion::fromRawValue(argument.toString()).has_value());
}

void DocumentInsertion::performCommand(const QString &command, const QVariant &argument)
{
    if (command == Command::insertMarkdown) {
        if (const std::optional<MarkdownInsertion> insertion
            = MarkdownInsertion::fromRawValue(argument.toString()))
            insert(*insertion);
    } else if (command == Command::insertTable) {
        // Checked before the dialog, so no size is asked for when the table could not be inserted.
        if (!available())
            return;
        // A cancelled dialog inserts nothing.
        if (const std::optional<std::pair<int, int>> size = askTableSize())
            insertTable(size->first, size->second);
    }
}

bool DocumentInsertion::available() const
{
    const DocumentHost *host = m_document->host();
    // Split mode is allowed; only the preview-only mode blocks. The QPointers become null once the
    // editor or window is destroyed.
    return m_editor && m_window && m_document->viewMode() != DocumentViewMode::preview && host
        && !host->hasSheet();
}

InkTextView *DocumentInsertion::paper() const
{
    if (!available())
        return nullptr;
    auto *view = qobject_cast<InkTextView *>(m_editor->textView());
    // An open table cell is committed first; one that refuses keeps the insertion out.
    if (!view || !m_document->finishEditing() || view->hasMarkedText() || view->isReadOnly())
        return nullptr;
    // The paper gets focus before it is returned, so typing continues at the placeholder the
    // insertion selects.
    view->setFocus(Qt::OtherFocusReason);
    return view;
}

bool DocumentInsertion::apply(InkTextView &paper, const MarkdownInsertionEdit &edit, const QString &name)
{
    // A failed edit adds no undo name and reports false.
    if (!edit.apply(paper))
        return false;
    if (undoNaming())
        undoNaming()(paper, name);
    return true;
}

bool DocumentInsertion::insertIntoCell(const MarkdownInsertion &insertion)
{
    // A table cell being edited is a small editor inside the paper: links and images go into it.
    auto *view = m_editor ? qobject_cast<InkTextView *>(m_editor->textView()) : nullptr;
    QWidget *focus = m_window ? m_window->focusWidget() : nullptr;
    // Only a focused widget inside the paper, and not the paper itself, counts as an open cell
    // editor.
    if (!available() || !view || !focus || focus == view || !view->isAncestorOf(focus))
        return false;
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        if (line->isReadOnly())
            return false;
        const QString text = line->text();
        // Without a selection the range is the caret with length 0; for example, a caret at 4
        // gives {4, 0}.
        const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        const int length = line->hasSelectedText() ? int(line->selectedText().size()) : 0;
        const MarkdownInsertionEdit edit = insertion.edit(text, {start, length});
        // The whole line text is replaced with the edited text, and then the placeholder is
        // selected.
        line->setText(edit.applied(text));
        line->setSelection(int(edit.selection.location), int(edit.selection.length));
        return true;
    }
    if (auto *editor = qobject_cast<QTextEdit *>(focus)) {
        QTextCursor cursor = editor->textCursor();
        // The text comes from the same editorText the paper uses, so the edit's positions match
        // the cursor's.
        const QString text = MarkdownInsertionEdit::editorText(*editor->document());
        const MarkdownInsertionEdit edit = insertion.edit(
            text, {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()});
        // Anchoring on the edit's range and then typing over it replaces exactly that span; after
        // that, the placeholder becomes the selection.
        cursor.setPosition(int(edit.range.location));
        cursor.setPosition(int(edit.range.end()), QTextCursor::KeepAnchor);
        cursor.insertText(edit.replacement);
        cursor.setPosition(int(edit.selection.location));
        cursor.setPosition(int(edit.selection.end()), QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        return true;
    }
    // Any other kind of focused widget is declined, and insert falls back to the paper.
    return false;
}

bool DocumentInsertion::insert(const MarkdownInsertion &insertion)
{
    // Only inline insertions try the cell first. Block insertions go to the paper, where paper()
    // commits the open cell.
    if (insertion.isInline() && insertIntoCell(insertion))
        return true;
    InkTextView *view = paper();
    if (!view)
        return false;
    const QTextCursor cursor = view->textCursor();
    // The selection is given as start and length. An anchor at 10 with the cursor at 4 gives {4,
    // 6}.
    const TextRange selection {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    const QString text = MarkdownInsertionEdit::editorText(*view->document());
    return apply(*view, insertion.edit(text, selection), insertion.undoName());
}

bool DocumentInsertion::insertTable(int rows, int columns)
{
    InkTextView *view = paper();
    if (!view)
        return false;
    const QString text = MarkdownInsertionEdit::editorText(*view->document());
    // The table is placed from the end of the selection.
    const MarkdownInsertionEdit edit
        = MarkdownInsertionEdit::table(rows, columns, text, view->textCursor().selectionEnd());
    if (!apply(*view, edit, QStringLiteral("Insert Table")))
        return false;
    // With raw Markdown showing, no cell editor opens; the placeholder selection from the edit
    // stays.
    if (!m_document->showsRawMarkdown()) {
        // The cell editor opens once the paper has laid the new table out, unless the writer has
        // moved on meanwhile.
        const int headerStart = int(edit.selection.location) - 2;
        // Zero delay runs this after the current event finishes. Using view as the context drops
        // the call if the paper is destroyed first.
        QTimer::singleShot(0, view, [view, headerStart] {
            if (view->window()->focusWidget() == view && tableCellOpening())
                tableCellOpening()(*view, headerStart);
        });
    }
    return true;
}

std::optional<std::pair<int, int>> DocumentInsertion::askTableSize()
{
    // A stack dialog; every widget and layout is parented to it and freed with it.
    QDialog dialog(m_window);
    dialog.setObjectName(QStringLiteral("insertTableDialog"));
    dialog.setWindowTitle(QStringLiteral("Insert Table"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *title = new QLabel(QStringLiteral("<b>Insert Table</b>"), &dialog);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("A header row is included."), &dialog));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(8);
    // Columns run 1 to 12 with a default of 3. Body rows run 1 to 30 with a default of 2, and the
    // header row comes on top.
    QComboBox *columns = sizePicker(QStringLiteral("Columns"), 12, 3, &dialog);
    columns->setObjectName(QStringLiteral("columns"));
    QComboBox *rows = sizePicker(QStringLiteral("Body rows"), 30, 2, &dialog);
    rows->setObjectName(QStringLiteral("bodyRows"));
    grid->addWidget(new QLabel(QStringLiteral("Columns"), &dialog), 0, 0);
    grid->addWidget(columns, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Body rows"), &dialog), 1, 0);
    grid->addWidget(rows, 1, 1);
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *insert = buttons->addButton(QStringLiteral("Insert"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    insert->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The runner decides how the dialog is shown; any result other than Accepted counts as
    // cancelled.
    if (m_runSheet(dialog) != QDialog::Accepted)
        return std::nullopt;
    // The pair is ordered rows first, then columns, matching insertTable's parameters; both values
    // come from the items' data.
    return std::pair {rows->currentData().toInt(), columns->currentData().toInt()};
}
