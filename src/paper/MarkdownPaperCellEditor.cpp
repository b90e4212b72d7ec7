/*
 * A QTextEdit over one table cell: the constructor records the cell's address, its row's source
 * and the cell's Markdown, and styles itself after the paper. Typing runs trackDraft, which emits
 * draftChanged only when the draft state flips. Every exit goes through finish(): it commits
 * input-method text, refuses a commit when canReplaceRow finds the row changed, otherwise replaces
 * the row's source range in the paper with replacingCell's result as one undo step, records the
 * Commit and shifts the paper's caret, then hides and deletes itself and its button. Focus loss
 * commits after the event loop turns, Tab defers to onAdvance, and menus come from the
 * tableActionsMenu callback.
 */
#include "MarkdownPaperCellEditor.h"

#include "InkTextView.h"
#include "KeySoundFilter.h"
#include "MarkdownPaperMarkup.h"
#include "MarkdownPaperTable.h"
#include "MarkdownTableMenu.h"
#include "WendleLetterStrike.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

namespace {

// The paper's base text colour when its format sets one, otherwise the palette's text colour.
QColor inkOf(const InkTextView &paper)
{
    const QBrush brush = paper.baseFormat().foreground();
    return brush.style() != Qt::NoBrush ? brush.color() : paper.palette().color(QPalette::Text);
}

QFont cellFont(const InkTextView &paper)
{
    // When the base format names neither a family nor a size, the system's fixed font at 18 points
    // stands in.
    QFont font = paper.baseFormat().font();
    if (!paper.baseFormat().hasProperty(QTextFormat::FontFamilies)
        && !paper.baseFormat().hasProperty(QTextFormat::FontPointSize)) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(18);
    }
    // The size the table draws its cells in.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.9);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * 0.9)));
    // Scaled to 90%: 20 pt becomes 18 pt, a 15 px font becomes qRound(13.5) = 14 px, and a pixel
    // size never drops below 1.
    return font;
}

// The "ellipsis.circle" symbol: a ring around three dots.
QIcon ellipsisCircle(const QColor &color, qreal ratio)
{
    // Drawn in 22 logical pixels on a pixmap scaled by the device ratio so it stays sharp on dense
    // screens: a 16-wide ring centred at 11, and dots at x 7, 11 and 15 on the centre line.
    const int side = 22;
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.4));
    painter.drawEllipse(QRectF(3, 3, 16, 16));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const qreal x : {7.0, 11.0, 15.0})
        painter.drawEllipse(QPointF(x, 11), 1.3, 1.3);
    return QIcon(pixmap);
}

} // namespace

MarkdownPaperCellEditor::MarkdownPaperCellEditor(InkTextView *paper,
    std::shared_ptr<MarkdownPaperTable> table, qsizetype row, qsizetype column, QWidget *parent)
    : QTextEdit(parent)
    , m_paper(paper)
    , m_table(std::move(table))
{
    const MarkdownPaperMarkup::Table &source = m_table->source();
    // The table is named by the start offset of its source.
    m_address = {int(source.range.location), row, column};
    // For a row outside the table the row source stays default, and value() gives an empty string
    // for a column the row lacks.
    if (row >= 0 && row < source.rows.size())
        m_rowSource = source.rows[row].source;
    // The cell's Markdown as written: escapes and "<br>" appear as typed.
    m_original = m_rowSource.columnValues().value(column);

    const QColor ink = inkOf(*paper);
    // Light ink (value above 0.6) means a dark paper, so the field is a dark green-grey; otherwise
    // a pale cream.
    const QColor background = ink.toRgb().valueF() > 0.6 ? QColor::fromRgbF(0.18f, 0.2f, 0.17f)
                                                         : QColor::fromRgbF(0.98f, 0.97f, 0.91f);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, background);
    colors.setColor(QPalette::Text, ink);
    colors.setColor(QPalette::WindowText, ink);
    setPalette(colors);
    // Both the widget and its viewport fill, so the paper drawn below does not show through the
    // cell.
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    setFont(cellFont(*paper));

    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAcceptRichText(false);
    setTabChangesFocus(false);
    setUndoRedoEnabled(true);
    // 8 across and 5 down from the frame to the text, as the drawn cell pads it.
    document()->setDocumentMargin(5);
    setViewportMargins(3, 0, 3, 0);

    // Loaded before textChanged is connected, so setting the original does not register a draft.
    setPlainText(m_original);
    setAccessibleName(tr("Table cell, row %1, column %2").arg(row + 1).arg(column + 1));
    connect(this, &QTextEdit::textChanged, this, &MarkdownPaperCellEditor::trackDraft);
}

MarkdownPaperCellEditor::~MarkdownPaperCellEditor()
{
    // The button's parent is the editor's parent, not the editor, so it has to be removed
    // explicitly.
    if (m_tableOptions)
        m_tableOptions->deleteLater();
}

bool MarkdownPaperCellEditor::hasDraft() const
{
    // Compares whole texts: typing and then undoing back to the original counts as no draft.
    return toPlainText() != m_original;
}

bool MarkdownPaperCellEditor::canReplaceRow() const
{
    // Nothing to write, so closing is allowed even when the row has gone.
    if (!hasDraft())
        return true;
    if (!m_paper)
        return false;
    const QString text = MarkdownTableMenu::sourceText(*m_paper->document());
    const TextRange range = m_rowSource.range;
    // First the row's recorded range must still hold exactly the recorded row text.
    if (range.location < 0 || range.end() > text.size()
        || QStringView(text).mid(range.location, range.length) != m_rowSource.text)
        return false;
    // Identical rows (empty ones) can stand at that place after the text was replaced: it must
    // still be this row of this table.
    const MarkdownPaperMarkup markup(text);
    // The table is found again by its start offset; when no table starts there, the commit is
    // refused.
    for (const MarkdownPaperMarkup::Table &table : markup.tables) {
        if (table.range.location == m_address.table)
            return m_address.row < table.rows.size() && table.rows[m_address.row].source.range == range;
    }
    return false;
}

bool MarkdownPaperCellEditor::commitEditing()
{
    return finish(true, true);
}

void MarkdownPaperCellEditor::discardEditing()
{
    finish(false, true);
}

bool MarkdownPaperCellEditor::finish(bool commit, bool returnFocus)
{
    // A second call, such as the focus-out timer after Return, does nothing and reports success.
    if (m_finished)
        return true;
    // Composed input is committed first so it counts as part of the draft.
    if (hasMarkedText())
        QGuiApplication::inputMethod()->commit();
    // A refused commit returns before m_finished is set, so the editor stays open and usable.
    if (commit && !canReplaceRow()) {
        QApplication::beep();
        return false;
    }
    // Set before any paper edit or focus change, so trackDraft and the deferred focus-out handler
    // see the editor as finished.
    m_finished = true;
    // False is sent only when true was sent before.
    if (m_registered) {
        m_registered = false;
        Q_EMIT draftChanged(false);
    }

    InkTextView *paper = m_paper;
    if (paper && commit && hasDraft()) {
        const QString row = m_rowSource.replacingCell(m_address.column, toPlainText());
        const TextRange range = m_rowSource.range;
        // Example: a 20-character row rewritten as 23 gives delta 3; a caret at or after the old
        // row end moves by 3, one before or inside it stays put.
        const qsizetype delta = row.size() - range.length;
        int caret = paper->textCursor().position();
        if (caret >= range.end())
            caret += int(delta);
        if (paper->onInteraction)
            paper->onInteraction();
        // Coalescing is broken on both sides so the cell write is one undo step of the paper.
        paper->breakUndoCoalescing();
        QTextCursor cursor(paper->document());
        cursor.setPosition(int(range.location));
        cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
        cursor.beginEditBlock();
        cursor.insertText(row);
        cursor.endEditBlock();
        QTextCursor placed(paper->document());
        // Clamped to characterCount() - 1, the last valid cursor position.
        placed.setPosition(std::clamp(caret, 0, paper->document()->characterCount() - 1));
        paper->setTextCursor(placed);
        paper->breakUndoCoalescing();
        // Callers read this to move offsets they keep past the rewritten row.
        m_lastCommit = Commit {range.location, delta};
    }
    // Focus returns to the paper only if the editor still had it; from focus-out, returnFocus is
    // false so the clicked target keeps it.
    if (returnFocus && paper && hasFocus())
        paper->setFocus(Qt::OtherFocusReason);

    Q_EMIT finished();
    // The button may be the one whose menu ran the commit.
    if (m_tableOptions) {
        m_tableOptions->hide();
        m_tableOptions->deleteLater();
    }
    // Deferred deletion, as finish runs inside this editor's own key and focus handlers.
    hide();
    deleteLater();
    return true;
}

void MarkdownPaperCellEditor::trackDraft()
{
    const bool drafting = !m_finished && hasDraft();
    if (drafting == m_registered)
        return;
    m_registered = drafting;
    Q_EMIT draftChanged(drafting);
}

bool MarkdownPaperCellEditor::hasMarkedText() const
{
    const QTextBlock block = textCursor().block();
    return block.isValid() && block.layout() && !block.layout()->preeditAreaText().isEmpty();
}

void MarkdownPaperCellEditor::keyPressEvent(QKeyEvent *event)
{
    // While an input method composes, Tab, Return and Escape are left to it.
    if (!hasMarkedText()) {
        switch (event->key()) {
        case Qt::Key_Tab:
            event->accept();
            advance(event->modifiers() & Qt::ShiftModifier ? -1 : 1);
            return;
        case Qt::Key_Backtab:
            event->accept();
            advance(-1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            finish(true, true);
            return;
        case Qt::Key_Escape:
            event->accept();
            finish(false, true);
            return;
        default:
            break;
        }
    }
    // Read before the base class handles the event.
    const bool typing = !KeySoundFilter::isCommand(event->modifiers());
    const QString typed = event->text();
    QTextEdit::keyPressEvent(event);
    // Letters struck into a cell fly onto the paper as they do into the text.
    if (m_paper && typing && !hasMarkedText() && !typed.isEmpty()) {
        if (const std::optional<QString> letter = WendleLetterStrike::letter(typed, true, false))
            m_paper->letterStrike()->showAfterInsertion(*letter, this);
    }
}

void MarkdownPaperCellEditor::advance(int delta)
{
    // Without a handler Tab and Shift+Tab only commit and close.
    if (onAdvance)
        onAdvance(delta);
    else
        finish(true, true);
}

void MarkdownPaperCellEditor::focusOutEvent(QFocusEvent *event)
{
    // The base class handles the focus loss first.
    QTextEdit::focusOutEvent(event);
    // A menu or another window takes the keys only for a while: the cell stays open.
    if (m_finished || event->reason() == Qt::PopupFocusReason
        || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // A click on another cell finishes this one itself and opens that one; anywhere else the
    // draft is committed once the click is done. A draft that cannot be written stays open.
    QTimer::singleShot(0, this, [this] {
        if (m_finished || hasFocus())
            return;
        // The row is checked here so a refused commit beeps without calling finish.
        if (canReplaceRow())
            finish(true, false);
        else
            QApplication::beep();
    });
}

void MarkdownPaperCellEditor::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu is owned here and deleted after exec; no callback, or a null menu, falls back to
    // QTextEdit's own menu.
    const std::unique_ptr<QMenu> menu(tableActionsMenu ? tableActionsMenu() : nullptr);
    if (!menu) {
        QTextEdit::contextMenuEvent(event);
        return;
    }
    menu->exec(event->globalPos());
}

QToolButton *MarkdownPaperCellEditor::tableActionsButton()
{
    if (m_tableOptions)
        return m_tableOptions;
    // A child of the editor's parent (the viewport), so it can sit beside the row outside the
    // editor's bounds.
    auto *button = new QToolButton(parentWidget());
    const QColor tint = [&] {
        // The editor's ink at 72% opacity.
        QColor color = palette().color(QPalette::Text);
        color.setAlphaF(0.72f);
        return color;
    }();
    button->setIcon(ellipsisCircle(tint, devicePixelRatioF()));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    // A click on the button would otherwise give the paper the focus (the first parent that takes
    // it), which commits and closes the cell.
    button->setFocusPolicy(Qt::ClickFocus);
    // Focus given by a click on the button goes to the editor, keeping the cell open.
    button->setFocusProxy(this);
    button->setToolTip(tr("Table actions"));
    button->setAccessibleName(tr("Table actions"));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->resize(22, 22);
    connect(button, &QToolButton::clicked, this, &MarkdownPaperCellEditor::showTableActions);
    m_tableOptions = button;
    return button;
}

void MarkdownPaperCellEditor::showTableActions()
{
    const std::unique_ptr<QMenu> menu(tableActionsMenu ? tableActionsMenu() : nullptr);
    // The menu opens at the button's lower left corner; without a callback or a button nothing
    // opens.
    if (menu && m_tableOptions)
        menu->exec(m_tableOptions->mapToGlobal(QPoint(0, m_tableOptions->height())));
}
