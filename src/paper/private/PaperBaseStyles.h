#pragma once

#include "InkBlockStyle.h"
#include "TextEmphasis.h"

#include <QHash>
#include <QList>
#include <QTextCharFormat>

class MarkdownPaperMarkup;
class PaperBlockMap;

/// Each block's styling as the markup makes it, before markers, folds and checkboxes are laid
/// over it: the fonts of emphasis, code and headings, the dimmer ink of quotes, link underlines,
/// the spacing around headings and the indents of quotes and lists. Every block keeps a digest
/// of what its styling is made from, so that after an edit only the blocks whose digest changed
/// need be compared with what the layout holds. After an edit of a few paragraphs only their
/// blocks are built again; the others keep their styles, moved.
class PaperBaseStyles {
public:
    static constexpr qreal quoteAlpha = 0.82;

    /// The paper's format with the letter attributes of `emphasis`.
    static QTextCharFormat emphasisFormat(const QTextCharFormat &base, TextEmphasis emphasis);

    qsizetype size() const { return m_styles.size(); }
    InkBlockStyle style(int block) const { return m_styles.value(block); }
    quint64 digest(int block) const { return m_digests.value(block); }
    void clear();
    /// Builds the styles of the blocks `first` to `last` of `blocks` from the markup of `text` in
    /// the paper's `base` format. They take the place of the old styles from `first` on, and the
    /// old ones after them, `shift` blocks fewer than now, stay as they are.
    void build(const QTextCharFormat &base, qreal pixelsPerPoint, const QString &text,
        const MarkdownPaperMarkup &markup, const PaperBlockMap &blocks, int first, int last, int shift);
    /// Builds the styles of the blocks `first` to `last` alone; the others have none until built.
    void buildOnly(const QTextCharFormat &base, qreal pixelsPerPoint, const QString &text,
        const MarkdownPaperMarkup &markup, const PaperBlockMap &blocks, int first, int last);

    /// How many characters' styling is worked out at once, at least a block's.
    static constexpr int spanCharacters = 1 << 18;

private:
    /// Appends the styles and digests of the blocks `firstBlock` to `lastBlock`, making the
    /// formats they need into `formats` (by styling key) or taking them from there.
    static void buildBlocks(const QTextCharFormat &base, qreal pixelsPerPoint, const QString &text,
        const MarkdownPaperMarkup &markup, const PaperBlockMap &blocks, int firstBlock, int lastBlock,
        QHash<quint64, QTextCharFormat> &formats, QList<InkBlockStyle> &styles, QList<quint64> &digests);

    QList<InkBlockStyle> m_styles;
    QList<quint64> m_digests;
};
