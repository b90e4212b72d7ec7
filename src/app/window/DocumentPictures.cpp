/*
 * Turns pasted or dropped pictures into Markdown lines inserted at the paper's cursor. take reads
 * the MIME data at once and hands the result to handle on a later turn of the event loop. handle
 * reports unreadable pictures, then stores the images beside a saved document through the
 * replaceable store function, or for an untitled document asks whether to save first or embed.
 * Every dialog goes through the injected sheet runner, and every path that inserts anything ends
 * in insertLines, which applies all the lines as one edit.
 */
#include "window/DocumentPictures.h"

#include "InkTextView.h"
#include "MarkdownImageDrop.h"
#include "MarkdownInsertionEdit.h"
#include "document/DocumentHost.h"
#include "document/MarkdownDocument.h"
#include "window/DocumentInsertion.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

DocumentPictures::DocumentPictures(
    MarkdownDocument *document, InkTextView *paper, QWidget *window, SheetRunner runSheet)
    : m_document(document)
    , m_paper(paper)
    , m_window(window)
    , m_runSheet(std::move(runSheet))
{
}

bool DocumentPictures::take(const QMimeData *mime, bool dropped)
{
    // Read now: the clipboard or the drag may be gone by the next turn.
    MarkdownImageDrop::Result result = MarkdownImageDrop::images(mime, dropped);
    // With nothing usable and nothing to report, false lets the paper paste or drop the data
    // itself; a result holding only problems still returns true.
    if (result.images.isEmpty() && result.problems.isEmpty())
        return false;
    // The lambda owns its moved copy of the result, and m_paper is its context object, so Qt skips
    // the call if the paper is destroyed before the next turn.
    QTimer::singleShot(
        0, m_paper, [this, result = std::move(result)] { handle(result.images, result.problems); });
    return true;
}

void DocumentPictures::handle(const QList<MarkdownDroppedImage> &images, const QStringList &problems)
{
    const DocumentHost *host = m_document->host();
    // If the window or paper has gone (the QPointers read null), or a sheet is already up, nothing
    // happens and any problems go unreported, so a second dialog never stacks on the first.
    if (!m_window || !m_paper || !host || host->hasSheet())
        return;
    report(problems);
    if (images.isEmpty())
        return;
    if (m_document->hasFile()) {
        storeAndInsert(images);
        return;
    }

    QMessageBox box(QMessageBox::Information, QStringLiteral("Insert Image in Untitled Document"),
        QStringLiteral("Insert Image in Untitled Document"), QMessageBox::NoButton, m_window);
    box.setInformativeText(
        QStringLiteral("Save this document first to store images in a relative assets folder, "
                       "or embed images directly in Markdown."));
    QPushButton *save = box.addButton(QStringLiteral("Save Document…"), QMessageBox::AcceptRole);
    QPushButton *embed = box.addButton(QStringLiteral("Embed in Document"), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(save);
    m_runSheet(box);
    if (box.clickedButton() == embed) {
        insertLines(DocumentImageStore::embedded(images));
    } else if (box.clickedButton() == save) {
        // Pictures are inserted only if the save succeeded and left the document with a path;
        // otherwise they are dropped without a further message.
        if (m_document->save() && m_document->hasFile())
            storeAndInsert(images);
    }
}

void DocumentPictures::storeAndInsert(const QList<MarkdownDroppedImage> &images)
{
    const DocumentImageStore::Outcome outcome = store(images, m_document->filePath());
    if (!outcome.error) {
        insertLines(outcome.lines);
        return;
    }
    // Asking for the folder again changes nothing here: say why once, and offer to embed.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Wendle"),
        QStringLiteral("The pictures could not be saved beside “%1”.").arg(m_document->displayName()),
        QMessageBox::NoButton, m_window);
    QPushButton *embed = nullptr;
    // Only a refused permission offers Embed; any other error gets a plain Ok box, and embed stays
    // null so the check below fails.
    if (outcome.permissionDenied) {
        box.setInformativeText(
            *outcome.error + QStringLiteral("\n\nThey can be embedded in the document instead."));
        embed = box.addButton(QStringLiteral("Embed in Document"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
    } else {
        box.setInformativeText(*outcome.error);
        box.addButton(QMessageBox::Ok);
    }
    m_runSheet(box);
    if (embed && box.clickedButton() == embed)
        insertLines(DocumentImageStore::embedded(images));
}

void DocumentPictures::insertLines(const QStringList &lines)
{
    if (lines.isEmpty() || !m_paper)
        return;
    m_paper->setFocus(Qt::OtherFocusReason);
    const QString text = MarkdownInsertionEdit::editorText(*m_paper->document());
    const MarkdownInsertionEdit edit = MarkdownInsertionEdit::block(
        lines.join(QStringLiteral("\n\n")), text, m_paper->textCursor().selectionEnd());
    DocumentInsertion::apply(
        *m_paper, edit, lines.size() == 1 ? QStringLiteral("Insert Image") : QStringLiteral("Insert Images"));
}

void DocumentPictures::report(const QStringList &problems)
{
    if (problems.isEmpty())
        return;
    // All problems go in one box, one per line, with a singular or plural heading.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Wendle"),
        problems.size() == 1 ? QStringLiteral("A picture could not be inserted.")
                             : QStringLiteral("Some pictures could not be inserted."),
        QMessageBox::Ok, m_window);
    box.setInformativeText(problems.join(u'\n'));
    m_runSheet(box);
}
