#include "PageChunks.h"

#include <algorithm>
#include <cctype>

namespace {

const QByteArray bodyStart = "<body><main>";
const QByteArray bodyEnd = "</main></body>";

// The elements that nest blocks; inline elements (including the few inline tags a document may
// write itself, which need not be balanced) do not count.
bool isBlockContainer(const QByteArray &name)
{
    static const QList<QByteArray> names = {"p", "ul", "ol", "li", "blockquote", "pre", "div", "table",
        "thead", "tbody", "tr", "th", "td", "h1", "h2", "h3", "h4", "h5", "h6", "section", "dl", "dt", "dd"};
    return names.contains(name);
}

} // namespace

QList<qsizetype> PageChunks::blockEnds(const QByteArray &body)
{
    QList<qsizetype> ends;
    // A block ends after the line feed that follows it, so parts begin with their first tag.
    const auto endAt
        = [&](qsizetype at) { ends.append(at < body.size() && body.at(at) == '\n' ? at + 1 : at); };
    int depth = 0;
    qsizetype i = 0;
    while ((i = body.indexOf('<', i)) >= 0) {
        if (body.mid(i, 4) == "<!--") {
            const qsizetype close = body.indexOf("-->", i + 4);
            if (close < 0)
                break;
            i = close + 3;
            if (depth == 0)
                endAt(i);
            continue;
        }
        const qsizetype close = body.indexOf('>', i);
        if (close < 0)
            break;
        const bool closing = i + 1 < body.size() && body.at(i + 1) == '/';
        qsizetype nameStart = i + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < close && (std::isalnum(static_cast<unsigned char>(body.at(nameEnd)))))
            ++nameEnd;
        const QByteArray name = body.mid(nameStart, nameEnd - nameStart).toLower();
        i = close + 1;
        if (name == "hr" && depth == 0) {
            endAt(i);
            continue;
        }
        if (!isBlockContainer(name))
            continue;
        if (!closing) {
            ++depth;
            continue;
        }
        depth = std::max(0, depth - 1);
        if (depth == 0)
            endAt(i);
    }
    return ends;
}

QList<QByteArray> PageChunks::split(const QByteArray &page, qsizetype partBytes)
{
    const qsizetype start = page.indexOf(bodyStart);
    const qsizetype end = page.lastIndexOf(bodyEnd);
    if (page.size() <= partBytes || start < 0 || end < start)
        return {page};

    const QByteArray head = page.left(start + bodyStart.size());
    const QByteArray tail = page.mid(end);
    const QByteArray body = page.mid(head.size(), end - head.size());
    QList<qsizetype> cuts = {0};
    for (const qsizetype blockEnd : blockEnds(body)) {
        if (blockEnd - cuts.last() >= partBytes)
            cuts.append(blockEnd);
    }
    // What follows the last cut may be only the line feed after the last block.
    if (body.mid(cuts.last()).trimmed().isEmpty() && cuts.size() > 1)
        cuts.removeLast();
    cuts.append(body.size());

    QList<QByteArray> parts;
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i)
        parts.append(head + body.mid(cuts.at(i), cuts.at(i + 1) - cuts.at(i)) + tail);
    return parts;
}
