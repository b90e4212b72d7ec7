#pragma once

#include <QByteArrayView>
#include <QtGlobal>

/// Estimates what the tables of a Markdown text cost cmark-gfm. Its table extension spends time
/// proportional to the square of a row's cells on every row, and pads every short row to the
/// header's width, so a header thousands of cells wide over many short rows takes minutes and
/// gigabytes. The estimate is an upper bound taken from the text alone, in one pass.
class MarkdownTableCost {
public:
    /// Sum over candidate tables of rows × columns², where a candidate is a delimiter row with
    /// the line before it and every following line up to a blank one.
    static qint64 work(QByteArrayView utf8);
    /// Whether the tables stay within a cost that grows with the text's size.
    static bool isAffordable(QByteArrayView utf8);
    /// Whether the tables stay within what any text may spend, so that every part of the text
    /// parsed alone is affordable too.
    static bool isAffordableInAnyPart(QByteArrayView utf8);
};
