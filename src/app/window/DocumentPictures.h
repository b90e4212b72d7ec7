#pragma once

#include "MarkdownDroppedImage.h"
#include "document/DocumentImageStore.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class InkTextView;
class MarkdownDocument;
class QDialog;
class QMimeData;
class QWidget;

/// The pictures pasted or dropped onto a document's paper: read from the clipboard or the drop,
/// stored beside a saved document (or linked where they lie in its folder), and inserted as one
/// "Insert Image" or "Insert Images" step. An untitled document asks first whether to save it or
/// embed the pictures; a folder that refuses the pictures is reported once, with Embed offered.
class DocumentPictures {
public:
    using SheetRunner = std::function<int(QDialog &dialog)>;
    using Store = std::function<DocumentImageStore::Outcome(
        const QList<MarkdownDroppedImage> &images, const QString &documentPath)>;

    DocumentPictures(MarkdownDocument *document, InkTextView *paper, QWidget *window, SheetRunner runSheet);

    /// The paper's paste and drop hook: takes the pictures of `mime` and handles them on the next
    /// turn of the event loop (so no dialog opens inside the paste); false leaves it to the paper.
    bool take(const QMimeData *mime, bool dropped);
    /// Stores or embeds `images` and inserts their lines, asking what the document's state needs.
    void handle(const QList<MarkdownDroppedImage> &images, const QStringList &problems = {});

    /// Where pictures are stored; tests put a failing store here.
    Store store = &DocumentImageStore::store;

private:
    void storeAndInsert(const QList<MarkdownDroppedImage> &images);
    void insertLines(const QStringList &lines);
    void report(const QStringList &problems);

    MarkdownDocument *m_document;
    QPointer<InkTextView> m_paper;
    QPointer<QWidget> m_window;
    SheetRunner m_runSheet;
};
