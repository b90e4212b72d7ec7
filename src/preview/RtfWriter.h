#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>

class QTextDocument;

/// Writes a rich-text document as RTF that word processors open with the text and its structure
/// intact: paragraphs, headings (as outline levels), bold, italic, underline, strikethrough,
/// superscript and subscript, code in a monospaced face, web and mail links, bulleted and
/// numbered lists, block quotes with their rule, tables with borders, horizontal rules and PNG or
/// JPEG pictures. Colours are left out, so the text reads on any paper. Every character beyond
/// ASCII is written as a Unicode escape.
class RtfWriter {
public:
    /// Starts a file; `title` goes into its information.
    explicit RtfWriter(const QString &title = {});
    ~RtfWriter();

    /// Adds the content of `document` after what was added before.
    void append(const QTextDocument &document);
    /// The file; the writer is empty afterwards.
    QByteArray finish();

    /// The file of one document.
    static QByteArray write(const QTextDocument &document, const QString &title = {});

    /// `text` as RTF text: control characters escaped, line separators as line breaks, everything
    /// beyond ASCII as \u escapes (two for a character outside the Basic Multilingual Plane).
    static QByteArray escape(QStringView text);

private:
    class Private;
    std::unique_ptr<Private> d;
};
