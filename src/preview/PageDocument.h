#pragma once

#include <QByteArray>
#include <QTextFormat>

#include <memory>

class QTextDocument;

/// Our HTML page as a rich-text document, the form the RTF writer reads. The page is imported
/// with Qt's HTML reader after a few adjustments for what that reader does not know: struck-out
/// text, task check boxes, the start number of ordered lists, and the footnotes' links back to
/// their references, which only mean something on screen.
class PageDocument {
public:
    /// The number an ordered list starts at, kept on its list format.
    static constexpr int listStartProperty = QTextFormat::UserProperty + 1;

    /// Builds the document; works on any thread (it never lays the document out).
    static std::unique_ptr<QTextDocument> fromPage(const QByteArray &html);

    /// The page's HTML with those adjustments made, before import.
    static QString prepare(const QByteArray &html);
};
