#include "MarkdownLinePrefix.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// "- - -", "***" and "* * *" are dividers, not items.
bool isThematicBreak(QStringView rest)
{
    QChar marker;
    int count = 0;
    for (const QChar c : rest) {
        if (isBlank(c))
            continue;
        if (c != u'-' && c != u'*' && c != u'_')
            return false;
        if (!marker.isNull() && c != marker)
            return false;
        marker = c;
        ++count;
    }
    return count >= 3;
}

} // namespace

MarkdownLinePrefix MarkdownLinePrefix::read(QStringView line)
{
    MarkdownLinePrefix prefix;
    const int length = int(line.size());
    int pos = 0;

    // Quote markers, each after at most three spaces and followed by at most one space.
    for (;;) {
        int at = pos;
        while (at < length && at - pos < 3 && line[at] == u' ')
            ++at;
        if (at >= length || line[at] != u'>')
            break;
        prefix.lastQuoteStart = at;
        pos = at + 1;
        if (pos < length && isBlank(line[pos]))
            ++pos;
    }
    prefix.quoteEnd = pos;
    prefix.contentStart = pos;

    int at = pos;
    while (at < length && isBlank(line[at]))
        ++at;
    prefix.itemStart = at;
    const QStringView rest = line.mid(at);
    if (rest.isEmpty() || isThematicBreak(rest))
        return prefix;

    // An ATX heading: up to three spaces of indentation, one to six hashes, then a blank or the end.
    if (at - pos <= 3 && rest[0] == u'#') {
        int hashes = 0;
        while (hashes < rest.size() && rest[hashes] == u'#')
            ++hashes;
        if (hashes <= 6 && (hashes == rest.size() || isBlank(rest[hashes]))) {
            prefix.headingLevel = hashes;
            prefix.contentStart = at + hashes + (hashes < rest.size() ? 1 : 0);
        }
        return prefix;
    }

    int markerEnd = 0;
    if (rest[0] == u'-' || rest[0] == u'*' || rest[0] == u'+') {
        prefix.list = List::bullet;
        prefix.bullet = rest[0];
        markerEnd = 1;
    } else {
        int digits = 0;
        while (digits < rest.size() && digits < 9 && rest[digits].isDigit() && rest[digits].unicode() < 128)
            ++digits;
        if (digits == 0 || digits >= rest.size() || (rest[digits] != u'.' && rest[digits] != u')'))
            return prefix;
        prefix.list = List::ordered;
        prefix.number = rest.left(digits).toLongLong();
        prefix.delimiter = rest[digits];
        markerEnd = digits + 1;
    }
    // A marker needs a blank after it: a lone "-" or "1." is still text being typed.
    int spacing = markerEnd;
    while (spacing < rest.size() && isBlank(rest[spacing]) && spacing - markerEnd < 4)
        ++spacing;
    if (spacing == markerEnd) {
        prefix.list = List::none;
        prefix.bullet = {};
        prefix.number = 0;
        prefix.delimiter = {};
        return prefix;
    }
    prefix.markerSpacing = rest.mid(markerEnd, spacing - markerEnd).toString();
    prefix.contentStart = at + spacing;

    const QStringView box = rest.mid(spacing, 3);
    if (box.size() == 3 && box[0] == u'[' && box[2] == u']'
        && (box[1] == u' ' || box[1] == u'x' || box[1] == u'X')
        && (spacing + 3 == rest.size() || isBlank(rest[spacing + 3]))) {
        prefix.task = true;
        prefix.contentStart = at + spacing + 3 + (spacing + 3 < rest.size() ? 1 : 0);
    }
    return prefix;
}

std::optional<MarkdownLinePrefix::Edit> MarkdownLinePrefix::returnEdit(QStringView line, int caret)
{
    const MarkdownLinePrefix prefix = read(line);
    if (prefix.headingLevel > 0 || (!prefix.isQuote() && prefix.list == List::none))
        return std::nullopt;
    // In front of the syntax, Return only moves the line down.
    if (caret < prefix.contentStart || caret > line.size())
        return std::nullopt;

    const int length = int(line.size());
    if (line.mid(prefix.contentStart).trimmed().isEmpty()) {
        // An empty item or quote line ends the innermost list or quote. The line stays as a
        // blank line, so that what is typed next starts a paragraph of its own instead of
        // running on lazily inside the item or quote above.
        const QString outer
            = line.left(prefix.list != List::none ? prefix.quoteEnd : prefix.lastQuoteStart).toString();
        QString blank = outer;
        while (!blank.isEmpty() && isBlank(blank.back()))
            blank.chop(1);
        return Edit {0, length, blank + QLatin1Char('\n') + outer};
    }

    QString next = QStringLiteral("\n") + line.left(prefix.itemStart).toString();
    if (prefix.list == List::bullet) {
        next += prefix.bullet;
    } else if (prefix.list == List::ordered) {
        next += QString::number(prefix.number + 1);
        next += prefix.delimiter;
    }
    if (prefix.list != List::none) {
        next += prefix.markerSpacing;
        if (prefix.task)
            next += QStringLiteral("[ ] ");
    }
    return Edit {caret, caret, next};
}

int MarkdownLinePrefix::homeTarget(QStringView line, int caret)
{
    const MarkdownLinePrefix prefix = read(line);
    if (!prefix.hasSyntax())
        return 0;
    return caret > prefix.contentStart ? prefix.contentStart : 0;
}
