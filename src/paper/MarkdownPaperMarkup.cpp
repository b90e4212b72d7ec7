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

MarkdownPaperMarkup::MarkdownPaperMarkup(const QString &source)
{
    const MarkdownSourceLines lines(source);
    MarkdownParser::withDocument(source, [&](cmark_node *root, cmark_parser *) {
        MarkdownPaperScanner(*this, lines).scan(root);
        return true;
    });
}

MarkdownPaperMarkup::MarkdownPaperMarkup(const MarkdownSourceLines &lines, cmark_node *root)
{
    if (root)
        MarkdownPaperScanner(*this, lines).scan(root);
}
