#pragma once

#include "MarkdownPaperElement.h"
#include "TextRange.h"

#include <QList>
#include <QSharedPointer>
#include <QStringList>

class MarkdownPaperImages;
class MarkdownPaperMarkup;
class QTextCharFormat;
struct MarkdownPaperAssets;

/// The tables and pictures of the styled text, folded into drawn paper elements: a table into
/// one element per row and one for its separator line, a picture that can be read into one
/// element showing it. A table or picture whose source reads as before keeps its elements,
/// moved to where the source now lies, so that the styling around it compares equal and an edit
/// elsewhere hands nothing of it to the layout again.
class PaperFolds {
public:
    /// A table or a picture folded into elements.
    struct Fold {
        TextRange range;
        QList<QSharedPointer<MarkdownPaperElement>> elements;
    };

    const QList<Fold> &list() const { return m_folds; }
    /// Forgets the folds, so that the next build makes every element anew (for a paper of
    /// another face or size).
    void clear();
    /// Folds the markup's tables and the pictures the cache can read, in the paper's `base` format.
    void build(const MarkdownPaperMarkup &markup, const QString &text, const QTextCharFormat &base,
        const MarkdownPaperAssets &assets, MarkdownPaperImages &images);

private:
    QList<Fold> m_folds;
    QStringList m_sources; // per fold, what it was made from
};
