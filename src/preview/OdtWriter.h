#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTextDocument;

/// Writes rich-text documents as one OpenDocument Text file through Qt's ODF writer: headings
/// keep their outline level, lists, tables, emphasis, links and monospaced code come through,
/// and the page's inlined pictures (data URLs) are stored in the file's Pictures folder.
class OdtWriter {
public:
    /// Starts a file; `title` becomes the document's title.
    explicit OdtWriter(const QString &title = {});
    ~OdtWriter();

    /// Adds the content of `document` after what was added before.
    void append(const QTextDocument &document);
    /// The file, or nothing when Qt cannot write ODF; the writer is empty afterwards.
    QByteArray finish();

private:
    std::unique_ptr<QTextDocument> m_document;
    QString m_title;
    bool m_empty = true;
};
