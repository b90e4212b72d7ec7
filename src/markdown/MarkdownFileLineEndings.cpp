#include "MarkdownFileLineEndings.h"

#include <algorithm>

namespace {

bool isCrLf(const QString &text, qsizetype at)
{
    return text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n';
}

// The source offset of plain offset `plainOffset`, counting from the start of both texts.
qsizetype sourceOffsetFromStart(const QString &source, qsizetype plainOffset)
{
    qsizetype at = 0;
    for (qsizetype plain = 0; plain < plainOffset; ++plain)
        at += isCrLf(source, at) ? 2 : 1;
    return at;
}

// The source offset at which the last `plainCount` plain characters begin.
qsizetype sourceOffsetFromEnd(const QString &source, qsizetype plainCount)
{
    qsizetype at = source.size();
    for (qsizetype plain = 0; plain < plainCount; ++plain)
        at -= at >= 2 && source.at(at - 1) == u'\n' && source.at(at - 2) == u'\r' ? 2 : 1;
    return at;
}

} // namespace

MarkdownFileLineEndings::MarkdownFileLineEndings(QString source)
    : m_source(std::move(source))
    , m_plain(plain(m_source))
{
}

QString MarkdownFileLineEndings::plain(const QString &source)
{
    if (!source.contains(u'\r'))
        return source;
    QString text = source;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

QString MarkdownFileLineEndings::dominant(const QString &source)
{
    const qsizetype crlf = source.count(QStringLiteral("\r\n"));
    const qsizetype cr = source.count(u'\r') - crlf;
    const qsizetype lf = source.count(u'\n') - crlf;
    if (crlf > 0 && crlf >= cr && crlf >= lf)
        return QStringLiteral("\r\n");
    if (cr > lf)
        return QStringLiteral("\r");
    return QStringLiteral("\n");
}

qsizetype MarkdownFileLineEndings::plainOffset(const QString &source, qsizetype sourceOffset)
{
    sourceOffset = std::clamp<qsizetype>(sourceOffset, 0, source.size());
    // A "\r" before the offset that begins a "\r\n" makes one plain character with its "\n".
    qsizetype pairs = 0;
    for (qsizetype at = source.indexOf(QStringLiteral("\r\n")); at >= 0 && at < sourceOffset;
         at = source.indexOf(QStringLiteral("\r\n"), at + 2))
        ++pairs;
    return sourceOffset - pairs;
}

const QString &MarkdownFileLineEndings::update(const QString &plainText)
{
    if (plainText == m_plain)
        return m_source;
    // Text with nothing but line feeds needs no mapping.
    if (m_source.size() == m_plain.size() && !m_source.contains(u'\r')) {
        m_plain = plainText;
        m_source = plainText;
        return m_source;
    }

    // The edit replaced what lies between the common start and the common end.
    const qsizetype oldSize = m_plain.size();
    const qsizetype newSize = plainText.size();
    const qsizetype shorter = std::min(oldSize, newSize);
    qsizetype prefix = 0;
    while (prefix < shorter && m_plain.at(prefix) == plainText.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (
        suffix < shorter - prefix && m_plain.at(oldSize - 1 - suffix) == plainText.at(newSize - 1 - suffix))
        ++suffix;

    const qsizetype sourceStart = sourceOffsetFromStart(m_source, prefix);
    const qsizetype sourceEnd = sourceOffsetFromEnd(m_source, suffix);
    const QStringView inserted = QStringView(plainText).mid(prefix, newSize - prefix - suffix);

    QString result;
    result.reserve(m_source.size() + inserted.size() * 2);
    result.append(QStringView(m_source).left(sourceStart));
    if (inserted.contains(u'\n')) {
        // The line typed in is the one whose break is the first at or after the edit; the
        // character just before the edit counts, so a break typed at a line's end takes its ending.
        QString ending;
        for (qsizetype at = std::max<qsizetype>(sourceStart - 1, 0); at < m_source.size(); ++at) {
            const QChar c = m_source.at(at);
            if (c == u'\n') {
                // Just before the edit, this may end a "\r\n".
                ending
                    = at > 0 && m_source.at(at - 1) == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
                break;
            }
            if (c == u'\r') {
                ending = isCrLf(m_source, at) ? QStringLiteral("\r\n") : QStringLiteral("\r");
                break;
            }
        }
        if (ending.isEmpty())
            ending = dominant(m_source);
        for (const QChar c : inserted) {
            if (c == u'\n')
                result.append(ending);
            else
                result.append(c);
        }
    } else {
        result.append(inserted);
    }
    result.append(QStringView(m_source).mid(sourceEnd));
    m_source = std::move(result);
    m_plain = plainText;
    return m_source;
}
