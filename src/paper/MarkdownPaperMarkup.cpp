#include "MarkdownPaperMarkup.h"

#include "MarkdownParser.h"
#include "MarkdownSourceLines.h"
#include "private/MarkdownPaperScanner.h"

std::optional<MarkdownPaperMarkup::Table::Alignment> MarkdownPaperMarkup::alignment(char raw)
{
    switch (raw) {
    case 'l':
        return Table::Alignment::left;
    case 'c':
        return Table::Alignment::center;
    case 'r':
        return Table::Alignment::right;
    default:
        return std::nullopt;
    }
}

char MarkdownPaperMarkup::rawValue(Table::Alignment alignment)
{
    switch (alignment) {
    case Table::Alignment::left:
        return 'l';
    case Table::Alignment::center:
        return 'c';
    case Table::Alignment::right:
        return 'r';
    }
    return 'l';
}

qint64 MarkdownPaperMarkup::bracketWalk(QStringView text)
{
    qint64 walk = 0;
    qint64 marks = 0;
    qint64 closing = 0;
    bool blank = true; // the line so far
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\n':
            if (blank) {
                walk += marks * closing;
                marks = closing = 0;
            }
            blank = true;
            continue;
        case u' ':
        case u'\t':
        case u'\r':
            continue;
        case u'*':
        case u'_':
        case u'~':
            ++marks;
            break;
        case u']':
            ++closing;
            break;
        default:
            break;
        }
        blank = false;
    }
    return walk + marks * closing;
}

MarkdownPaperMarkup::MarkdownPaperMarkup(const QString &source)
    : bracketWalkBound(bracketWalk(source))
{
    const MarkdownSourceLines lines(source);
    MarkdownParser::withDocument(source, [&](cmark_node *root, cmark_parser *) {
        MarkdownPaperScanner(*this, lines).scan(root);
        return true;
    });
    labelBlocks(source, 0);
}

MarkdownPaperMarkup::MarkdownPaperMarkup(const MarkdownSourceLines &lines, cmark_node *root)
    : bracketWalkBound(bracketWalk(lines.text()))
{
    if (root)
        MarkdownPaperScanner(*this, lines).scan(root);
    labelBlocks(lines.text(), 0);
}

void MarkdownPaperMarkup::labelBlocks(QStringView text, qsizetype first, qsizetype textStart, qsizetype last)
{
    if (blocks.isEmpty() || blocks.front().start != 0)
        blocks.prepend({});
    if (last < 0)
        last = blocks.size();
    for (qsizetype i = first; i < last; ++i) {
        const qsizetype start = std::max(blocks[i].start, blocks[i].labelsFrom) - textStart;
        const qsizetype end = i + 1 < last ? blocks[i + 1].start - textStart : text.size();
        blocks[i].labels = MarkdownReferenceLabels(text.mid(start, std::max<qsizetype>(end - start, 0)));
    }
}
