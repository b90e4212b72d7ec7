#pragma once

#include "InkBlockStyle.h"
#include "PaperMarkerLooks.h"

#include <QList>
#include <QString>
#include <QTextCharFormat>

#include <optional>

class MarkdownPaperMarkup;
class PaperBaseStyles;
class PaperBlockMap;
class PaperFolds;

/// A block's styling as handed to the layout: its base style with the looks of its markers, its
/// folded tables and pictures and its checkboxes laid over it, and a digest of everything that is
/// made from, so that a block whose digest is unchanged need not be built and compared.
///
/// Reads the styler's state, which outlives it: the text, the paper's format, the markup, the base
/// styles, the blocks, the folds, and which markers are revealed and which folds open.
class PaperFinalStyles {
public:
    /// No digest is this: it marks a block whose styling is owed.
    static constexpr quint64 owedDigest = 0;

    PaperFinalStyles(const std::optional<QString> &source, const QTextCharFormat &baseFormat,
        const MarkdownPaperMarkup &markup, const PaperBaseStyles &baseStyles, const PaperBlockMap &blocks,
        const PaperFolds &folds, const QList<int> &revealed, const QList<bool> &expanded);

    InkBlockStyle style(int block) const;
    quint64 digest(int block) const;

private:
    const std::optional<QString> &m_source;
    const QTextCharFormat &m_baseFormat;
    const MarkdownPaperMarkup &m_markup;
    const PaperBaseStyles &m_baseStyles;
    const PaperBlockMap &m_blocks;
    const PaperFolds &m_folds;
    const QList<int> &m_revealed;
    const QList<bool> &m_expanded;
    mutable PaperMarkerLooks m_markerLooks;
};
