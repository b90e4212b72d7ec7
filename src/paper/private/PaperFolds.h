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
    /// Follows an edit after which the markup from `from` to `to` of the text was scanned again:
    /// the folds before it stay, those after are the old ones moved by `delta`, and only the
    /// tables and pictures between are folded again. False when the folds do not bear that out
    /// (build() then).
    bool follow(const MarkdownPaperMarkup &markup, const QString &text, const QTextCharFormat &base,
        const MarkdownPaperAssets &assets, MarkdownPaperImages &images, qsizetype from, qsizetype to,
        qsizetype delta);

private:
    bool fold(const MarkdownPaperMarkup &markup, const QString &text, const QTextCharFormat &base,
        const MarkdownPaperAssets &assets, MarkdownPaperImages &images, qsizetype from, qsizetype to,
        qsizetype delta);

    QList<Fold> m_folds; // the tables', then the pictures', each in text order
    QStringList m_sources; // per fold, what it was made from
    qsizetype m_tableCount = 0;
};
