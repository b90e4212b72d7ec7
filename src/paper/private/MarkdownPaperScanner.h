#pragma once

#include "MarkdownPaperMarkup.h"

#include <QHash>
#include <QList>

#include <cmark-gfm.h>

/// The one pass over a parsed document that fills a `MarkdownPaperMarkup`. It keeps only what
/// the walk needs between nodes: the open lists, the quote lines already read, and the delimiter
/// runs that nested emphasis shares.
class MarkdownPaperScanner {
public:
    MarkdownPaperScanner(MarkdownPaperMarkup &markup, const MarkdownSourceLines &lines);

    void scan(cmark_node *root);

private:
    void scanBlock(cmark_node *block);
    quint64 footnoteKey(cmark_node *definition) const;
    void footnoteReference(cmark_node *node);

    using Table = MarkdownPaperMarkup::Table;

    void quoteLines(cmark_node *node);
    void listItem(cmark_node *node, bool task);
    static bool isUnrecognisedTask(cmark_node *item);
    void heading(cmark_node *node, int first, int last);
    void codeBlock(cmark_node *node, int first, int last);
    void inlineEmphasis(cmark_node *node, TextEmphasis flag, QStringView symbols, int length);
    void code(cmark_node *node);
    void link(cmark_node *node);
    void image(cmark_node *node);
    std::optional<Table> readTable(cmark_node *node);
    QList<Table::Run> tableCell(cmark_node *cell);

    enum class Extension { table, strikethrough, other };
    Extension extension(cmark_node *node);
    int delimiterLength(cmark_node *node);

    enum class Side { opening, closing };
    int sharedDelimiters(cmark_node *node, qsizetype boundary, Side side);
    std::optional<TextRange> bareAutolinkSpan(cmark_node *node, std::optional<TextRange> reported);
    std::optional<qsizetype> contentStart(cmark_node *node) const;
    std::optional<qsizetype> contentEnd(cmark_node *node) const;

    std::optional<TextRange> span(cmark_node *node) const;
    std::optional<qsizetype> startOffset(cmark_node *node) const;
    std::optional<qsizetype> endOffset(cmark_node *node) const;
    std::optional<TextRange> line(int number) const;
    std::optional<TextRange> paragraph(int number) const;
    QStringView lineText(TextRange line) const;

    void addStyle(TextRange range, MarkdownPaperMarkup::Style style);
    void hide(TextRange range, std::optional<TextRange> inlineRange = std::nullopt);
    void replace(qsizetype at, char16_t replacement);

    MarkdownPaperMarkup &m_markup;
    const MarkdownSourceLines &m_lines;
    const QString &m_text;
    QList<std::pair<cmark_node_type, Extension>> m_extensions;
    QList<cmark_list_type> m_lists;
    // The label key of each footnote the parser kept, by its number; 0 where it cannot be told.
    QList<quint64> m_footnoteKeys;
    int m_quoteLinesDone = 0;
    // Delimiters that nested emphasis takes from the same run, per node and side.
    QHash<cmark_node *, int> m_openingShared;
    QHash<cmark_node *, int> m_closingShared;
    struct DelimiterRuns {
        TextRange reported {-1, 0};
        qsizetype openingEnd = 0;
        qsizetype closingStart = 0;
    } m_runs;
    // Bare autolinks are found by their text; each search starts after the previous one.
    cmark_node *m_autolinkParent = nullptr;
    qsizetype m_autolinkCursor = 0;
};
