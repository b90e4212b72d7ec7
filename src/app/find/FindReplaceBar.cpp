/*
 * A find-and-replace bar over one QTextEdit. The search text and the match-case button feed
 * TextFinder::findAll, whose list of matches drives the counter, the enabled buttons and stepping.
 * Each action calls refreshMatches first so that positions fit the current document, then selects
 * a match by index and updates the counter from the editor's selection. Document edits while the
 * bar is visible restart a single-shot timer that recounts after a pause. An event filter on both
 * fields turns Enter and Escape into stepping, replacing or closing.
 */
#include "find/FindReplaceBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Document edits while the bar is open are counted again after a short pause, not per keystroke.
constexpr int recountDelayMs = 150;

QToolButton *makeButton(QWidget *parent, const QString &name, const QString &text, const QString &toolTip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    // Buttons take focus by Tab but not by click, so a click leaves focus in the field being typed
    // in.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

bool isReturn(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

FindReplaceBar::FindReplaceBar(QWidget *parent)
    : QWidget(parent)
{
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(tr("Find"));
    m_search->setClearButtonEnabled(true);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("matchCount"));
    // Wide enough for a three-digit count on each side, so the row does not shift as the count
    // changes.
    m_summary->setMinimumWidth(m_summary->fontMetrics().horizontalAdvance(QStringLiteral("000 of 000")));
    m_summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_previous = makeButton(
        this, QStringLiteral("previousButton"), tr("Previous"), tr("Previous match (Shift+Enter)"));
    m_next = makeButton(this, QStringLiteral("nextButton"), tr("Next"), tr("Next match (Enter)"));
    m_matchCase = makeButton(
        this, QStringLiteral("matchCaseButton"), tr("Match Case"), tr("Match upper and lower case"));
    m_matchCase->setCheckable(true);
    m_close = makeButton(this, QStringLiteral("closeButton"), QStringLiteral("\u2715"), tr("Close (Escape)"));

    m_replacement = new QLineEdit(this);
    m_replacement->setObjectName(QStringLiteral("replaceField"));
    m_replacement->setPlaceholderText(tr("Replace"));
    m_replace = makeButton(
        this, QStringLiteral("replaceButton"), tr("Replace"), tr("Replace this match and find the next"));
    m_replaceAll
        = makeButton(this, QStringLiteral("replaceAllButton"), tr("Replace All"), tr("Replace every match"));

    auto *findRow = new QHBoxLayout;
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->addWidget(m_search, 1);
    findRow->addWidget(m_summary);
    findRow->addWidget(m_previous);
    findRow->addWidget(m_next);
    findRow->addWidget(m_matchCase);
    findRow->addWidget(m_close);

    m_replaceRow = new QWidget(this);
    auto *replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->addWidget(m_replacement, 1);
    replaceRow->addWidget(m_replace);
    replaceRow->addWidget(m_replaceAll);
    // Hidden until open is called with replacing set.
    m_replaceRow->hide();

    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 4, 6, 4);
    rows->setSpacing(4);
    rows->addLayout(findRow);
    rows->addWidget(m_replaceRow);

    m_recount.setSingleShot(true);
    m_recount.setInterval(recountDelayMs);
    connect(&m_recount, &QTimer::timeout, this, &FindReplaceBar::refreshMatches);

    connect(m_search, &QLineEdit::textEdited, this, &FindReplaceBar::searchEdited);
    // Toggling case sensitivity reruns the search like an edit of the field.
    connect(m_matchCase, &QToolButton::toggled, this, &FindReplaceBar::searchEdited);
    connect(m_next, &QToolButton::clicked, this, &FindReplaceBar::findNext);
    connect(m_previous, &QToolButton::clicked, this, &FindReplaceBar::findPrevious);
    connect(m_replace, &QToolButton::clicked, this, &FindReplaceBar::replace);
    connect(m_replaceAll, &QToolButton::clicked, this, &FindReplaceBar::replaceAll);
    connect(m_close, &QToolButton::clicked, this, &FindReplaceBar::dismiss);

    m_search->installEventFilter(this);
    m_replacement->installEventFilter(this);
    // Focusing the bar focuses the search field; with no editor and no matches yet, the buttons
    // start disabled.
    setFocusProxy(m_search);
    hide();
    updateEnabled();
}

void FindReplaceBar::setEditor(QTextEdit *editor)
{
    if (m_editor == editor)
        return;
    // Drops every connection from the old document to this bar, the recount lambda included.
    if (m_editor)
        m_editor->document()->disconnect(this);
    m_editor = editor;
    if (m_editor) {
        // Only count while someone sees the count.
        connect(m_editor->document(), &QTextDocument::contentsChanged, this, [this] {
            if (isVisible())
                m_recount.start();
        });
    }
    // Counts for the new editor at once, or empties the list when there is none.
    refreshMatches();
}

void FindReplaceBar::showFind()
{
    open(false);
}

void FindReplaceBar::showReplace()
{
    open(true);
}

void FindReplaceBar::open(bool replacing)
{
    m_replaceRow->setVisible(replacing);
    if (m_editor) {
        const QTextCursor cursor = m_editor->textCursor();
        const QString selected = cursor.selectedText();
        // A selection within one line seeds the search; QTextCursor marks breaks with U+2029.
        if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator)
            && !selected.contains(QChar::LineSeparator))
            m_search->setText(selected);
        // Typing later searches from where this selection began, not from where the last match
        // left the cursor.
        m_searchOrigin = cursor.selectionStart();
    }
    show();
    // Counted after showing so the counter reflects any seeded text; the field's text is selected
    // so typing replaces it.
    refreshMatches();
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

void FindReplaceBar::dismiss()
{
    m_recount.stop();
    hide();
    if (m_editor)
        m_editor->setFocus(Qt::OtherFocusReason);
    Q_EMIT closed();
}

bool FindReplaceBar::prepareToStep()
{
    if (!m_editor)
        return false;
    // With an empty search, stepping opens the bar to ask for text instead.
    if (m_search->text().isEmpty()) {
        showFind();
        return false;
    }
    refreshMatches();
    return true;
}

void FindReplaceBar::findNext()
{
    // Searches from the end of the selection, so a selected match is passed over.
    if (prepareToStep())
        select(TextFinder::nextIndex(m_matches, m_editor->textCursor().selectionEnd()));
}

void FindReplaceBar::findPrevious()
{
    if (prepareToStep())
        select(TextFinder::previousIndex(m_matches, m_editor->textCursor().selectionStart()));
}

void FindReplaceBar::replace()
{
    if (!m_editor || m_editor->isReadOnly() || m_search->text().isEmpty())
        return;
    refreshMatches();
    QTextCursor cursor = m_editor->textCursor();
    // Replaces only when the selection is exactly a current match; otherwise the first press just
    // selects the next match.
    if (!TextFinder::indexOf(m_matches, cursor.selectionStart(), cursor.selectionEnd())) {
        findNext();
        return;
    }
    cursor.insertText(m_replacement->text());
    m_editor->setTextCursor(cursor);
    refreshMatches();
    // The next match is searched from the end of the inserted text, using the recounted list.
    select(TextFinder::nextIndex(m_matches, cursor.position()));
}

int FindReplaceBar::replaceAll()
{
    if (!m_editor || m_editor->isReadOnly() || m_search->text().isEmpty())
        return 0;
    refreshMatches();
    if (m_matches.isEmpty())
        return 0;

    // From the end backwards, so the positions still to be replaced stay valid; one edit block
    // makes one undo step.
    const QString replacement = m_replacement->text();
    QTextCursor cursor(m_editor->document());
    cursor.beginEditBlock();
    for (auto it = m_matches.crbegin(); it != m_matches.crend(); ++it) {
        // With matches at 2 and 10 and a longer replacement, replacing at 10 first leaves the
        // match at 2 where it was.
        cursor.setPosition(int(it->start));
        cursor.setPosition(int(it->end()), QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
    }
    cursor.endEditBlock();

    // Taken before refreshMatches replaces the list.
    const int replaced = int(m_matches.size());
    m_editor->setTextCursor(cursor);
    refreshMatches();
    // This text stays in the counter until the next summary update.
    m_summary->setText(replaced == 1 ? tr("Replaced 1") : tr("Replaced %1").arg(replaced));
    return replaced;
}

bool FindReplaceBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_search && watched != m_replacement)
        return QWidget::eventFilter(watched, event);

    // Claim Escape and Enter before any window shortcut bound to them does.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape || isReturn(key)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            dismiss();
            return true;
        }
        // In the replace field Enter replaces; in the search field Shift+Enter steps back.
        if (isReturn(key)) {
            if (watched == m_replacement)
                replace();
            else if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindReplaceBar::keyPressEvent(QKeyEvent *event)
{
    // Escape from anywhere in the bar, its buttons included.
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FindReplaceBar::searchEdited()
{
    refreshMatches();
    // Typing in the field moves to the first match from where the search began.
    if (m_editor && !m_search->text().isEmpty())
        select(TextFinder::nextIndex(m_matches, m_searchOrigin));
}

void FindReplaceBar::refreshMatches()
{
    m_recount.stop();
    // Without an editor the list is empty.
    m_matches = m_editor ? TextFinder::findAll(*m_editor->document(), m_search->text(), sensitivity())
                         : QList<TextMatch>();
    updateSummary();
    updateEnabled();
}

void FindReplaceBar::updateSummary()
{
    // With no text or no editor the counter is blank rather than showing zero.
    if (m_search->text().isEmpty() || !m_editor) {
        m_summary->clear();
        return;
    }
    const QTextCursor cursor = m_editor->textCursor();
    // The index is that of the match equal to the selection, if any, so the counter shows which
    // match is selected.
    m_summary->setText(TextFinder::summary(
        TextFinder::indexOf(m_matches, cursor.selectionStart(), cursor.selectionEnd()), m_matches.size()));
}

void FindReplaceBar::updateEnabled()
{
    // Stepping needs matches; replacing also needs a writable editor.
    const bool found = m_editor && !m_matches.isEmpty();
    const bool editable = found && !m_editor->isReadOnly();
    m_next->setEnabled(found);
    m_previous->setEnabled(found);
    m_replace->setEnabled(editable);
    m_replaceAll->setEnabled(editable);
}

bool FindReplaceBar::select(std::optional<qsizetype> index)
{
    // No index, as when there are no matches, keeps the selection and only refreshes the counter.
    if (!m_editor || !index) {
        updateSummary();
        return false;
    }
    const TextMatch &match = m_matches.at(*index);
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(int(match.start));
    cursor.setPosition(int(match.end()), QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
    updateSummary();
    return true;
}

Qt::CaseSensitivity FindReplaceBar::sensitivity() const
{
    return m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}
