// A file's own line endings, kept while its text is edited with plain line feeds.
#pragma once

#include <QString>

/// The editor breaks lines with "\n" alone; a file may end its lines with "\r\n", "\r" or "\n",
/// and may mix them. This holds a file's text both ways: `plainText()` for the editor, and
/// `source()` with the file's own endings. `update()` takes the editor's text after an edit and
/// keeps the ending of every line the edit did not reach, so bytes the writer never touched stay
/// as they were; a line break typed anew takes the ending of the line it was typed in, or the
/// ending most lines have when that line had none (the last line).
class MarkdownFileLineEndings {
public:
    explicit MarkdownFileLineEndings(QString source = {});

    const QString &source() const { return m_source; }
    const QString &plainText() const { return m_plain; }
    /// Takes the editor's text and returns the source that goes with it.
    const QString &update(const QString &plainText);

    /// The line ending a text mostly uses: "\r\n", "\r" or "\n" (a tie goes in that order).
    static QString dominant(const QString &source);
    /// Where `sourceOffset` of a text with its own endings falls in its plain-text form: every
    /// "\r\n" before it counts once. An offset between the "\r" and "\n" falls on the break.
    static qsizetype plainOffset(const QString &source, qsizetype sourceOffset);
    /// The text with every line ending made "\n".
    static QString plain(const QString &source);

private:
    QString m_source;
    QString m_plain;
};
