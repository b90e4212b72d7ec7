#pragma once

#include <QList>
#include <QTextLayout>

/// The Markdown paper styling of one paragraph, kept outside the document so that styling never
/// touches undo or the modified state. `formats` are character format ranges relative to the start
/// of the block (later ranges win where they overlap) and may carry the glyph keys of
/// `InkAttribute`; the paragraph values are in pixels and add to the block's own format.
struct InkBlockStyle {
    QList<QTextLayout::FormatRange> formats;
    qreal spacingBefore = 0;
    qreal spacingAfter = 0;
    /// Left indent of every line after the first.
    qreal headIndent = 0;
    /// Left indent of the first line.
    qreal firstLineHeadIndent = 0;

    bool isEmpty() const
    {
        return formats.isEmpty() && spacingBefore == 0 && spacingAfter == 0 && headIndent == 0
            && firstLineHeadIndent == 0;
    }

    friend bool operator==(const InkBlockStyle &, const InkBlockStyle &) = default;
};
// A long document keeps one per block; a block inserted moves the rest in one copy, not one by one.
Q_DECLARE_TYPEINFO(InkBlockStyle, Q_RELOCATABLE_TYPE);
