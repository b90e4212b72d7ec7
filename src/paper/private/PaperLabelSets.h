#pragma once

#include "MarkdownReferenceLabels.h"

#include <QList>
#include <QStringList>

/// Sets of reference labels as the rescan gathers them over the blocks it reads.
namespace PaperLabelSets {

/// Adds the sorted keys `more` to the sorted keys `keys`.
void addKeys(QList<quint64> &keys, const QList<quint64> &more);
/// The footnotes among `labels`: a footnote's definition stays only while something refers to it.
QStringList footnotes(const QStringList &labels);
/// The labels of both.
MarkdownReferenceLabels merged(const MarkdownReferenceLabels &a, const MarkdownReferenceLabels &b);

} // namespace PaperLabelSets
