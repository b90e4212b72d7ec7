/*
 * Builds the Markdown paper editor for a document window and ties it to the page, the notification
 * bus and the command chain. The constructor sets up a PaperEditor with its styler and table
 * cells, adds spelling when a checker exists, and wraps the editor in a PaperStage. It then passes
 * the editor's edits, scroll position and key events on as EditorHost signals. setPage records the
 * page's line endings and gives the editor plain text, and text() reverses that, so reported edits
 * keep the file's own breaks. Edit commands go to a focused table cell, or else to the paper;
 * Insert and Table menu choices go back through the dispatcher's chain.
 */
#include "content/EditorArea.h"

#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "MarkdownEmphasisWrap.h"
#include "MarkdownInsertion.h"
#include "MarkdownPaperCellEditor.h"
#include "MarkdownPaperCells.h"
#include "MarkdownPaperStyler.h"
#include "PaperSpelling.h"
#include "PaperStage.h"
#include "SpellChecker.h"
#include "UndoStepNames.h"
#include "commands/Command.h"
#include "commands/CommandDispatcher.h"
#include "support/NotificationBus.h"

#include <QApplication>
#include <QMenu>
#include <QTextEdit>
#include <QVBoxLayout>

// Every window gets an EditorArea from this one factory.
EditorHost *EditorHost::create(QWidget *parent)
{
    return new EditorArea(parent);
}

EditorArea::EditorArea(QWidget *parent)
    : EditorHost(parent)
{
    // The content is handed to PaperEditor on the next line, so the flag is set before that.
    m_content.usesMarkdownSource = true;
    m_editor = new PaperEditor(m_content);
    auto styler = std::make_unique<MarkdownPaperStyler>();
    // The raw pointer is taken before the unique_ptr is moved into the editor, since it can't be
    // reached through the moved-from pointer afterwards.
    m_styler = styler.get();
    m_editor->setStyler(std::move(styler));
    m_cells = new MarkdownPaperCells(m_editor);
    // Passed on unchanged, so the window learns when a table cell holds text that is not yet in
    // the page.
    connect(m_cells, &MarkdownPaperCells::draftChanged, this, &EditorHost::editingDraftChanged);
    // Spelling is checked wherever the process has a checker (not in tools and most tests).
    if (SpellChecker *checker = SpellChecker::shared()) {
        InkTextView *view = m_editor->textView();
        // Parented to this area; the menu lambda below captures only this raw pointer.
        auto *spelling = new PaperSpelling(*view, m_styler, *checker, this);
        view->contextMenuItems
            = [spelling](QMenu &menu, int position) { spelling->addMenuItems(menu, position); };
    }
    m_stage = new PaperStage(m_editor, this);
    m_stage->postNotification = [](const QString &name, const QVariant &object, const QVariantMap &userInfo) {
        NotificationBus::shared().post(name, object, userInfo);
    };
    // The paper's night follows the application's appearance, so the capsule's lamp switches it.
    m_stage->onPreferencesChange
        = [](const WritingPreferences &) { CommandDispatcher::shared().perform(Command::toggleDarkMode); };
    // The stage's two menu buttons open the Insert menu and the Table menu built further down.
    m_stage->setMenuActions([this] { showInsertMenu(); }, [this] { showTableActions(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stage);
    // Giving focus to the area gives it to the paper.
    setFocusProxy(m_editor);

    // Each paper edit is reported as the whole page text, with the page's line endings put back by
    // text().
    connect(m_editor, &PaperEditor::edited, this, [this] { Q_EMIT textEdited(text()); });
    connect(m_editor, &PaperEditor::scrollFractionChanged, this, &EditorHost::scrollFractionChanged);
    // The key sounds come from the sampler through the desk, so the stage plays none of its own.
    m_stage->onKeyEvent = [this](const InkKeyEvent &event) { Q_EMIT keyEvent(event); };
    // Every bus notification comes here; notified() decides which ones the editor gets.
    connect(&NotificationBus::shared(), &NotificationBus::posted, this, &EditorArea::notified);
}

void EditorArea::setPage(const QUuid &pageId, const QString &text)
{
    // A new page, or this one replaced (reverted, reloaded after the writer was asked): a cell
    // still open would stand over other text.
    m_cells->discardEditing();
    // Recorded before converting, so text() can restore the same breaks: a CRLF page is shown with
    // single line feeds and reported back with CRLF.
    m_lineEndings = MarkdownFileLineEndings(text);
    m_content.pageID = pageId;
    m_content.text = m_lineEndings.plainText();
    m_editor->load(m_content);
}

QTextEdit *EditorArea::textView() const
{
    return m_editor->textView();
}

QString EditorArea::text() const
{
    QString text = m_editor->text();
    // A U+2028 line separator from the paper becomes a plain line feed before the page's endings
    // are applied again.
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // update() is a non-const call on the mutable member, which lets this const method bring the
    // recorded endings up to date.
    return m_lineEndings.update(text);
}

void EditorArea::load()
{
    // The paper holds the latest text; the description must not take it back.
    m_content.text = m_editor->text();
    // Reloads the same text so that changed preferences or raw-Markdown mode take effect.
    m_editor->load(m_content);
}

void EditorArea::setWritingPreferences(const WritingPreferences &preferences)
{
    m_content.preferences = preferences;
    // The stage gets the preferences first, then the paper reloads with them through m_content.
    m_stage->setPreferences(preferences);
    load();
}

void EditorArea::setShowsRawMarkdown(bool shows)
{
    m_content.showsRawMarkdown = shows;
    load();
}

void EditorArea::setStrikeDirection(LetterStrikeDirection direction)
{
    m_editor->setStrikeDirection(direction);
}

void EditorArea::setDocumentLocation(const QString &filePath, const std::optional<ScopedImageAccess> &access)
{
    MarkdownPaperAssets assets;
    // An untitled document leaves the URL empty.
    if (!filePath.isEmpty())
        assets.documentURL = QUrl::fromLocalFile(filePath);
    assets.access = access;
    // The same location and access cause no restyle, so repeated calls cost nothing.
    if (assets == m_styler->assets())
        return;
    m_styler->setAssets(assets);
    m_editor->restyle();
}

void EditorArea::setReduceMotion(bool reduce)
{
    m_editor->setReduceMotion(reduce);
    m_stage->setReduceMotion(reduce);
}

void EditorArea::setFocusMode(bool focusMode)
{
    m_stage->setFocusMode(focusMode);
}

bool EditorArea::finishEditing()
{
    // A cell that refuses to commit leaves the undo group open, and the caller gets false.
    if (!m_cells->finishEditing())
        return false;
    // The next keystroke starts a new undo step.
    m_editor->textView()->breakUndoCoalescing();
    return true;
}

void EditorArea::discardEditing()
{
    m_cells->discardEditing();
}

MarkdownPaperCellEditor *EditorArea::focusedCell() const
{
    MarkdownPaperCellEditor *cell = m_cells->activeCell();
    // An open cell without keyboard focus is ignored, so Edit commands then act on the paper even
    // though the cell is still open.
    return cell && QApplication::focusWidget() == cell ? cell : nullptr;
}

void EditorArea::notified(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    // Every notification except a jump is passed on unchanged, and only while the area is enabled;
    // jumps are handled even when it is disabled.
    if (name != NotificationBus::jumpToRange) {
        if (isEnabled())
            m_editor->handleNotification(name, object, userInfo);
        return;
    }
    // Jumps addressed to other pages are dropped.
    if (userInfo.value(QStringLiteral("pageID")).value<QUuid>() != m_content.pageID)
        return;
    const QVariantList range = userInfo.value(QStringLiteral("range")).toList();
    // The range must be a location and a length; any other shape is ignored.
    if (range.size() != 2)
        return;
    // Ranges count the page's own line endings; the paper has one character per break.
    const QString page = text();
    const auto shown
        = [&](int position) { return int(MarkdownFileLineEndings::plainOffset(page, position)); };
    // Example: with CRLF endings, the range {3, 1} over "a\r\nb" names the b. Each break is one
    // character on the paper, so start becomes 2 and the end, shown(4), becomes 3.
    const int start = shown(range.at(0).toInt());
    // qMax keeps the length from going negative.
    const int end = qMax(start, shown(range.at(0).toInt() + range.at(1).toInt()));
    QVariantMap translated = userInfo;
    translated.insert(QStringLiteral("range"), QVariantList {start, end - start});
    m_editor->handleNotification(name, object, translated);
    // The document's jumps select what they point at, so the outline shows the heading chosen.
    QTextCursor cursor = textView()->textCursor();
    // The selection is extended only if the editor left the caret at the jump's start. The end is
    // capped at characterCount() - 1, because a QTextDocument counts one extra character that no
    // cursor can reach.
    if (cursor.position() == start) {
        cursor.setPosition(qMin(end, textView()->document()->characterCount() - 1), QTextCursor::KeepAnchor);
        textView()->setTextCursor(cursor);
    }
}

bool EditorArea::respondsToCommand(const QString &command) const
{
    // These ten commands are the only ones this target answers. Others, such as insertTable, are
    // left to later targets in the chain.
    return command == Command::undo || command == Command::redo || command == Command::cut
        || command == Command::copy || command == Command::paste || command == Command::selectAll
        || command == Command::applyMarkdownBold || command == Command::applyMarkdownItalic
        || command == Command::applyMarkdownStrikethrough || command == Command::applyMarkdownCode;
}

void EditorArea::validateCommand(const QString &command, const QVariant &, CommandState &state) const
{
    // In a cell, the Undo and Redo titles carry no step name, and the cell's own document decides
    // what is enabled.
    if (const MarkdownPaperCellEditor *cell = focusedCell()) {
        const QTextDocument *draft = cell->document();
        if (command == Command::undo) {
            state.enabled = draft->isUndoAvailable();
            state.title = QStringLiteral("&Undo");
        } else if (command == Command::redo) {
            state.enabled = draft->isRedoAvailable();
            state.title = QStringLiteral("&Redo");
        } else if (command == Command::cut || command == Command::copy) {
            state.enabled = cell->textCursor().hasSelection();
        } else if (command == Command::paste) {
            state.enabled = cell->canPaste();
        } else if (command == Command::selectAll) {
            state.enabled = !draft->isEmpty();
        } else {
            // Emphasis would rewrite the paper under the open cell.
            state.enabled = false;
        }
        return;
    }
    const InkTextView *view = m_editor->textView();
    const QTextDocument *document = view->document();
    const bool selection = view->textCursor().hasSelection();
    // For example, a step named "Typing" gives "&Undo Typing", and an empty step name gives plain
    // "&Undo".
    const auto titled
        = [](const QString &verb, const QString &step) { return step.isEmpty() ? verb : verb + u' ' + step; };
    if (command == Command::undo) {
        state.enabled = document->isUndoAvailable();
        state.title = titled(QStringLiteral("&Undo"), view->undoStepNames()->undoName());
    } else if (command == Command::redo) {
        state.enabled = document->isRedoAvailable();
        state.title = titled(QStringLiteral("&Redo"), view->undoStepNames()->redoName());
    } else if (command == Command::cut || command == Command::copy)
        state.enabled = selection;
    else if (command == Command::paste)
        state.enabled = view->canPaste();
    else if (command == Command::selectAll)
        state.enabled = !document->isEmpty();
    else
        state.enabled = !view->hasMarkedText();
}

void EditorArea::performCommand(const QString &command, const QVariant &)
{
    if (MarkdownPaperCellEditor *cell = focusedCell()) {
        // The emphasis commands fall through and do nothing here, which matches validateCommand
        // disabling them for a cell.
        if (command == Command::undo)
            cell->undo();
        else if (command == Command::redo)
            cell->redo();
        else if (command == Command::cut)
            cell->cut();
        else if (command == Command::copy)
            cell->copy();
        else if (command == Command::paste)
            cell->paste();
        else if (command == Command::selectAll)
            cell->selectAll();
        return;
    }
    InkTextView *view = m_editor->textView();
    if (command == Command::undo)
        view->undoEdit();
    else if (command == Command::redo)
        view->redoEdit();
    else if (command == Command::cut)
        view->cut();
    else if (command == Command::copy)
        view->copy();
    else if (command == Command::paste)
        view->paste();
    else if (command == Command::selectAll)
        view->selectAll();
    else if (command == Command::applyMarkdownBold)
        MarkdownEmphasisWrap::wrapSelection(*view, TextEmphasis::bold);
    else if (command == Command::applyMarkdownItalic)
        MarkdownEmphasisWrap::wrapSelection(*view, TextEmphasis::italic);
    else if (command == Command::applyMarkdownStrikethrough)
        MarkdownEmphasisWrap::wrapSelection(*view, TextEmphasis::strikethrough);
    else if (command == Command::applyMarkdownCode)
        MarkdownEmphasisWrap::wrapSelection(*view, TextEmphasis::code);
}

void EditorArea::showTableActions()
{
    // "Insert Table…" first, then the table commands of the open cell, or of the cell the caret
    // is in, so that the button always offers something.
    std::unique_ptr<QMenu> menu;
    if (MarkdownPaperCellEditor *cell = m_cells->activeCell()) {
        // The unique_ptr takes ownership of the returned menu, so it is deleted when this method
        // returns after exec().
        menu.reset(m_cells->tableMenu(cell->address()));
    } else {
        InkTextView *view = m_editor->textView();
        // The point tested is the centre of the caret's rectangle. When no paper element is hit,
        // menu stays empty.
        const QPointF point = view->inkLayout()->caretRect(view->textCursor().position()).center();
        if (const std::optional<PaperHit> hit = view->inkLayout()->paperElement(point))
            menu.reset(m_cells->tableMenu(*hit, point));
    }
    // With no table menu, a bare menu titled "Table" still offers Insert Table….
    if (!menu)
        menu = std::make_unique<QMenu>(QStringLiteral("Table"), this);
    // value(0) gives nullptr for an empty menu, and insertAction with nullptr appends the action.
    QAction *before = menu->actions().value(0);
    // A separator goes in before the first table command, and Insert Table… is placed before that
    // separator, so it comes first.
    if (before)
        before = menu->insertSeparator(before);
    auto *insertTable = new QAction(QStringLiteral("Insert Table…"), menu.get());
    connect(insertTable, &QAction::triggered, this, [this] { performMenuCommand(Command::insertTable, {}); });
    menu->insertAction(before, insertTable);
    menu->exec(menuPosition());
}

QPoint EditorArea::menuPosition() const
{
    // At the pointer when it is over the window's content, else near the content's bottom right,
    // where the desk's buttons are.
    const QWidget *content = window();
    // The window's rectangle is in its own coordinates, so the global pointer position is mapped
    // into them first.
    const QPoint pointer = content->mapFromGlobal(QCursor::pos());
    if (content->rect().contains(pointer))
        return QCursor::pos();
    // The fallback point is 65 px left of and 45 px above the window's bottom-right corner.
    return content->mapToGlobal(QPoint(content->width() - 65, content->height() - 45));
}

void EditorArea::performMenuCommand(const QString &command, const QVariant &argument)
{
    // Carried out by whoever answers the menu's command for this window.
    for (CommandTarget *target : CommandDispatcher::shared().chainFrom(this)) {
        // The first target that responds ends the search, whether or not its validation enables
        // the command; targets that do not respond are skipped.
        if (!target->respondsToCommand(command))
            continue;
        CommandState state;
        // The state starts enabled, so a target that leaves it untouched lets the command run.
        state.enabled = true;
        target->validateCommand(command, argument, state);
        if (state.enabled)
            target->performCommand(command, argument);
        return;
    }
}

void EditorArea::showInsertMenu()
{
    // The Insert menu's items under the desk's Insert button.
    const auto perform
        = [this](const QString &command, const QVariant &argument) { performMenuCommand(command, argument); };
    QMenu menu(this);
    // perform is captured by copy. The menu lives on the stack, and exec() blocks until a choice
    // is made.
    menu.addAction(QStringLiteral("Insert Table…"), this, [perform] { perform(Command::insertTable, {}); });
    menu.addSeparator();
    QMenu *headings = menu.addMenu(QStringLiteral("Heading"));
    const auto add = [&](QMenu *into, const MarkdownInsertion &insertion) {
        into->addAction(insertion.title(), this,
            [perform, raw = insertion.rawValue()] { perform(Command::insertMarkdown, raw); });
    };
    // Heading levels 1 to 6 go into the Heading submenu, ahead of the block and inline insertions
    // in the main menu.
    for (int level = 1; level <= 6; ++level)
        add(headings, MarkdownInsertion(MarkdownInsertion::heading, level));
    for (const MarkdownInsertion &insertion : MarkdownInsertion::blocks())
        add(&menu, insertion);
    menu.addSeparator();
    for (const MarkdownInsertion &insertion : MarkdownInsertion::inlines())
        add(&menu, insertion);
    menu.exec(menuPosition());
}
