/*
 * Builds the scan of a Markdown source in a fixed order: the bracket walk bound from the raw text,
 * then the lists filled by MarkdownPaperScanner from the parser's tree, then the reference labels
 * of each block. blocksNaming asks a label index built lazily from the blocks, which
 * blocksReplaced and settleLabelIndex keep current after edits.
 */
#include "MarkdownPaperMarkup.h"

#include "MarkdownParser.h"
#include "MarkdownSourceLines.h"
#include "private/MarkdownPaperScanner.h"

#include <algorithm>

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
    // Reached only by a value outside the enum's three members.
    return 'l';
}

// Example: "*a* [b]", a blank line, "_c_]" gives 2*1 for the first run and 2*1 for the last, 4 in
// all. Lines holding only spaces, tabs or carriage returns count as blank.
qint64 MarkdownPaperMarkup::bracketWalk(QStringView text)
{
    qint64 walk = 0;
    qint64 marks = 0;
    qint64 closing = 0;
    bool blank = true; // the line so far
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\n':
            // Only a newline that ends a blank line closes a run; the product is taken before both
            // counts reset.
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
        // When the source cannot be parsed the scanner never runs and the lists stay empty, but
        // labelBlocks still adds the block at 0.
        MarkdownPaperScanner(*this, lines).scan(root);
        return true;
    });
    labelBlocks(source, 0);
}

MarkdownPaperMarkup::MarkdownPaperMarkup(const MarkdownSourceLines &lines, cmark_node *root)
    : bracketWalkBound(bracketWalk(lines.text()))
{
    // A null tree leaves the lists empty; labelBlocks still gives a block at 0.
    if (root)
        MarkdownPaperScanner(*this, lines).scan(root);
    labelBlocks(lines.text(), 0);
}

// Each block reads labels from the later of its start and labelsFrom up to the next block's start,
// or to the end of `text` for the last; offsets are made relative by textStart. Example: blocks at
// 0 and 40, the first with labelsFrom 10, over 100 characters read [10,40) and [40,100); a
// negative span becomes empty.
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
        m_labelIndex.add(blocks[i].start, blocks[i].labels);
    }
}

QList<qsizetype> MarkdownPaperMarkup::blocksNaming(
    const QList<quint64> &defined, const QList<quint64> &used) const
{
    // The index is built from every block at the first question only.
    if (!m_labelIndex.isBuilt()) {
        m_labelIndex.restart();
        for (const Block &block : blocks)
            m_labelIndex.add(block.start, block.labels);
        m_labelIndex.settle();
    }
    QList<qsizetype> found;
    for (const qsizetype start : m_labelIndex.find(defined, used)) {
        // Blocks are sorted by start, so a binary search finds the block an index entry names.
        const auto at = std::partition_point(
            blocks.cbegin(), blocks.cend(), [start](const Block &block) { return block.start < start; });
        // A block replaced since may have left its entries behind.
        if (at != blocks.cend() && at->start == start)
            found.append(at - blocks.cbegin());
    }
    return found;
}

void MarkdownPaperMarkup::blocksReplaced(qsizetype from, qsizetype oldEnd, qsizetype delta)
{
    m_labelIndex.replaced(from, oldEnd, delta);
}

void MarkdownPaperMarkup::settleLabelIndex()
{
    if (m_labelIndex.isBuilt())
        m_labelIndex.settle();
}
