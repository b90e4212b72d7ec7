#pragma once

#include "MarkdownInsertion.h"
#include "commands/CommandTarget.h"

#include <QPointer>

#include <functional>
#include <memory>

class DocumentPictures;
class EditorHost;
class InkTextView;
class MarkdownDocument;
class QDialog;
class QWidget;

/// The Insert menu of a document window: headings, lists, a quote, code, a divider, a footnote,
/// a link, an image and a table, each put into the paper as one named undo step with its
/// placeholder selected. Insertions wait while only the preview shows or a dialog is open, and
/// commit an open table cell first.
///
/// It also hands the paper's pasted and dropped pictures to `DocumentPictures`.
class DocumentInsertion : public CommandTarget {
public:
    /// Runs a dialog as the window's sheet and answers its result.
    using SheetRunner = std::function<int(QDialog &dialog)>;
    /// Names the undo step an insertion just added to the paper ("Insert Block Quote").
    using UndoNaming = std::function<void(InkTextView &paper, const QString &name)>;
    /// Opens the table cell editor on the cell whose row starts at `headerStart` (the header
    /// row's first pipe), after a new table.
    using TableCellOpening = std::function<void(InkTextView &paper, int headerStart)>;

    DocumentInsertion(MarkdownDocument *document, EditorHost *editor, QWidget *window, SheetRunner runSheet);
    ~DocumentInsertion() override;

    /// Hooks shared by every window; by default the paper's undo step names and its table cells.
    static void setUndoNaming(UndoNaming naming);
    static void setTableCellOpening(TableCellOpening opening);

    bool respondsToCommand(const QString &command) const override;
    void validateCommand(
        const QString &command, const QVariant &argument, CommandState &state) const override;
    void performCommand(const QString &command, const QVariant &argument) override;

    /// Runs one insertion on the paper, or a link or image in the table cell being edited; false
    /// when there is nothing to insert into.
    bool insert(const MarkdownInsertion &insertion);
    /// Inserts a table of `columns` columns and `rows` body rows near the caret.
    bool insertTable(int rows, int columns);
    /// Asks for the table's size; none when cancelled.
    std::optional<std::pair<int, int>> askTableSize();

    /// Applies `edit` to `paper` as one undo step named `name`.
    static bool apply(InkTextView &paper, const MarkdownInsertionEdit &edit, const QString &name);

    DocumentPictures *pictures() const { return m_pictures.get(); }

private:
    /// The paper to insert into: none in preview, without a window, with a sheet open, when an
    /// open cell refuses to commit, or while an input method composes.
    InkTextView *paper() const;
    bool available() const;
    /// A link or an image typed into the table cell being edited, when one has focus.
    bool insertIntoCell(const MarkdownInsertion &insertion);

    MarkdownDocument *m_document;
    QPointer<EditorHost> m_editor;
    QPointer<QWidget> m_window;
    SheetRunner m_runSheet;
    std::unique_ptr<DocumentPictures> m_pictures;
};
