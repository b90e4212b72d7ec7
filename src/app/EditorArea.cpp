/*
 * Implements the editor host with a plain QTextEdit. setPage turns the page's line endings into
 * line feeds for the widget and remembers the one the page mostly uses; text() puts it back, so
 * edits reported through textEdited and ranges from jump notifications both count the page's own
 * line endings. The m_settingText flag keeps setPage's own replacement from being reported as an
 * edit. Scrolling is reported as a fraction, notifications focus or select only within the
 * matching page, and the editing commands are passed to the widget.
 */
#include "EditorArea.h"

#include "Command.h"
#include "NotificationBus.h"
#include "WritingFontLookup.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

// Every window gets the plain text editor.
EditorHost *EditorHost::create(QWidget *parent)
{
    return new EditorArea(parent);
}

EditorArea::EditorArea(QWidget *parent)
    : EditorHost(parent)
    , m_text(new QTextEdit(this))
{
    m_text->setAcceptRichText(false);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setTabChangesFocus(false);
    m_text->document()->setDocumentMargin(48);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    setFocusProxy(m_text);

    // Edits made by setPage are silenced by the flag; all others go out with the page's line
    // ending restored.
    connect(m_text, &QTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            Q_EMIT textEdited(text());
    });
    connect(m_text->verticalScrollBar(), &QScrollBar::valueChanged, this, &EditorArea::reportScroll);
    connect(&NotificationBus::shared(), &NotificationBus::posted, this, &EditorArea::notified);
}

// "a\r\nb\r\nc\n" gives crlf 2, cr 0, lf 1, so "\r\n". CRLF wins ties, CR must outnumber LF
// strictly, and text without breaks gives "\n".
QString EditorArea::dominantLineEnding(const QString &text)
{
    const qsizetype crlf = text.count(QStringLiteral("\r\n"));
    const qsizetype cr = text.count(QLatin1Char('\r')) - crlf;
    const qsizetype lf = text.count(QLatin1Char('\n')) - crlf;
    if (crlf > 0 && crlf >= cr && crlf >= lf)
        return QStringLiteral("\r\n");
    if (cr > lf)
        return QStringLiteral("\r");
    return QStringLiteral("\n");
}

void EditorArea::setPage(const QUuid &pageId, const QString &text)
{
    m_pageId = pageId;
    // Measured before normalising, which would erase the difference.
    m_lineEnding = dominantLineEnding(text);
    QString shown = text;
    // "\r\n" must go first, or each one would become two line feeds.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Unchanged text leaves the widget as it is, caret and selection included.
    if (shown == shownText())
        return;
    // Keep the caret where it was, as far as the new text reaches.
    const int position = m_text->textCursor().position();
    // setPlainText fires textChanged; the flag keeps that from being reported as an edit.
    m_settingText = true;
    m_text->setPlainText(shown);
    m_settingText = false;
    QTextCursor cursor = m_text->textCursor();
    // A caret at 120 in a new text of 80 characters lands at 80.
    cursor.setPosition(qMin(position, int(shown.size())));
    m_text->setTextCursor(cursor);
}

QString EditorArea::shownText() const
{
    // The raw text keeps non-breaking spaces, which toPlainText() turns into plain ones; blocks
    // and soft line breaks both become line feeds.
    QString text = m_text->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
        .replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QString EditorArea::text() const
{
    QString text = shownText();
    // For a "\r\n" page, "a\nb" becomes "a\r\nb".
    if (m_lineEnding != QLatin1String("\n"))
        text.replace(QLatin1Char('\n'), m_lineEnding);
    return text;
}

void EditorArea::setWritingPreferences(const WritingPreferences &preferences)
{
    m_text->setFont(WritingFontLookup::font(preferences.writingFont, preferences.fontSize));
    // Paper and ink, by day and by night.
    QPalette palette = m_text->palette();
    const QColor paper = preferences.nightMode ? QColor(0x2a, 0x2b, 0x27) : QColor(0xfb, 0xf8, 0xef);
    const QColor ink = preferences.nightMode ? QColor(0xd8, 0xd6, 0xc8) : QColor(0x2b, 0x2a, 0x26);
    palette.setColor(QPalette::Base, paper);
    palette.setColor(QPalette::Text, ink);
    m_text->setPalette(palette);
}

void EditorArea::setShowsRawMarkdown(bool)
{
    // Plain text always shows the source.
}

bool EditorArea::finishEditing()
{
    // Closes the typing group: the next keystroke starts a new undo step.
    QTextCursor cursor = m_text->textCursor();
    cursor.beginEditBlock();
    cursor.endEditBlock();
    return true;
}

void EditorArea::notified(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    if (name == NotificationBus::focusEditor) {
        // Only for this page, and never while the editor is disabled.
        if (object.value<QUuid>() == m_pageId && isEnabled())
            m_text->setFocus(Qt::OtherFocusReason);
    } else if (name == NotificationBus::jumpToRange) {
        if (userInfo.value(QStringLiteral("pageID")).value<QUuid>() != m_pageId)
            return;
        const QVariantList range = userInfo.value(QStringLiteral("range")).toList();
        // The range is a location and a length in the page's own text.
        if (range.size() != 2)
            return;
        // Ranges count the page's own line endings; the widget has one character per break.
        const QString page = text();
        const auto shown = [&](int position) {
            // In "a\r\nb", position 4 has one "\r\n" before it and becomes 3, the end of the shown
            // "a\nb"; single-character endings map one to one.
            position = qBound(0, position, int(page.size()));
            if (m_lineEnding.size() < 2)
                return position;
            return position - int(page.left(position).count(m_lineEnding));
        };
        const int start = shown(range.at(0).toInt());
        // The end is converted from the raw location plus length, then kept no earlier than the
        // start.
        const int end = qMax(start, shown(range.at(0).toInt() + range.at(1).toInt()));
        QTextCursor cursor = m_text->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        m_text->setTextCursor(cursor);
        m_text->ensureCursorVisible();
        m_text->setFocus(Qt::OtherFocusReason);
    }
}

void EditorArea::reportScroll()
{
    const QScrollBar *bar = m_text->verticalScrollBar();
    // Without room to scroll the range is 0, reported as 0 rather than divided by.
    const int range = bar->maximum() - bar->minimum();
    Q_EMIT scrollFractionChanged(range > 0 ? double(bar->value() - bar->minimum()) / range : 0.0);
}

bool EditorArea::respondsToCommand(const QString &command) const
{
    return command == Command::undo || command == Command::redo || command == Command::cut
        || command == Command::copy || command == Command::paste || command == Command::selectAll;
}

void EditorArea::validateCommand(const QString &command, const QVariant &, CommandState &state) const
{
    const QTextDocument *document = m_text->document();
    const bool selection = m_text->textCursor().hasSelection();
    if (command == Command::undo)
        state.enabled = document->isUndoAvailable();
    else if (command == Command::redo)
        state.enabled = document->isRedoAvailable();
    else if (command == Command::cut || command == Command::copy)
        state.enabled = selection;
    else if (command == Command::paste)
        state.enabled = m_text->canPaste();
    else if (command == Command::selectAll)
        state.enabled = !document->isEmpty();
}

void EditorArea::performCommand(const QString &command, const QVariant &)
{
    if (command == Command::undo)
        m_text->undo();
    else if (command == Command::redo)
        m_text->redo();
    else if (command == Command::cut)
        m_text->cut();
    else if (command == Command::copy)
        m_text->copy();
    else if (command == Command::paste)
        m_text->paste();
    else if (command == Command::selectAll)
        m_text->selectAll();
}
