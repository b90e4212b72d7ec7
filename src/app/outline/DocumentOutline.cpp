/*
 * Keeps at most one outline popover alive, building it anew on each toggle from the headings of
 * the document's current text and parenting it to the content's window. Commands reach toggle
 * through performCommand. Choosing a heading closes the popover before asking the document to jump
 * to that heading.
 */
#include "outline/DocumentOutline.h"

#include "MarkdownOutline.h"
#include "commands/Command.h"
#include "document/DocumentHost.h"
#include "document/MarkdownDocument.h"
#include "outline/OutlinePopoverView.h"

DocumentOutline::DocumentOutline(MarkdownDocument *document, QWidget *content, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_content(content)
{
}

DocumentOutline::~DocumentOutline()
{
    // The popover deletes itself on close and the QPointer then holds null, so this only deletes
    // one that is still alive.
    delete m_popover;
}

OutlinePopoverView *DocumentOutline::popover() const
{
    return m_popover;
}

bool DocumentOutline::isShown() const
{
    return m_popover && m_popover->isVisible();
}

bool DocumentOutline::hasSheet() const
{
    return m_document->host() && m_document->host()->hasSheet();
}

void DocumentOutline::close()
{
    if (m_popover)
        m_popover->close();
}

void DocumentOutline::toggle()
{
    if (isShown()) {
        close();
        return;
    }
    // While a sheet is shown the outline stays shut, matching the command's disabled state.
    if (hasSheet() || !m_content)
        return;

    // Drops any earlier popover that is still alive, so only the new one exists.
    delete m_popover;
    m_popover = new OutlinePopoverView(
        MarkdownOutline::headings(m_document->text()),
        [this](const MarkdownHeading &heading) {
            // Closed first, so that the focus the jump gives the editor is not taken back.
            close();
            m_document->jumpToHeading(int(heading.range.location), int(heading.range.length), heading.slug);
        },
        [this] { close(); }, m_content->window());
    m_popover->setAttribute(Qt::WA_DeleteOnClose);

    QRect anchor;
    // The button anchors the popover only when it is visible in the same window. Its rect also
    // becomes the toggle area, so pressing the button while the popover is open closes it without
    // reopening it.
    if (m_anchor && m_anchor->isVisible() && m_anchor->window() == m_content->window()) {
        anchor = QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
        m_popover->setToggleArea(anchor);
    } else {
        // Otherwise the anchor is a 2 by 2 rect at the top centre of the content: for a width of
        // 800 it starts at x 399, centring the popover near 400.
        anchor = QRect(m_content->mapToGlobal(QPoint(m_content->width() / 2 - 1, 0)), QSize(2, 2));
    }
    m_popover->popUp(anchor);
}

bool DocumentOutline::respondsToCommand(const QString &command) const
{
    return command == Command::toggleOutline;
}

void DocumentOutline::validateCommand(const QString &, const QVariant &, CommandState &state) const
{
    state.enabled = !hasSheet();
}

void DocumentOutline::performCommand(const QString &, const QVariant &)
{
    toggle();
}
