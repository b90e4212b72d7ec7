/*
 * Combines reference labels gathered block by block: sorted key lists are grown without
 * duplicates, footnote labels are picked out, and two label sets are merged into one that stays
 * sorted.
 */
#include "PaperLabelSets.h"

#include <algorithm>
#include <iterator>

namespace PaperLabelSets {

using Labels = MarkdownReferenceLabels;

void addKeys(QList<quint64> &keys, const QList<quint64> &more)
{
    for (const quint64 key : more) {
        // Bisection keeps `keys` sorted and skips a key already present: adding {5, 7} to {2, 5}
        // gives {2, 5, 7}.
        const auto at = std::lower_bound(keys.begin(), keys.end(), key);
        if (at == keys.end() || *at != key)
            keys.insert(at, key);
    }
}

QStringList footnotes(const QStringList &labels)
{
    QStringList found;
    for (const QString &label : labels) {
        if (Labels::isFootnote(label))
            found.append(label);
    }
    return found;
}

Labels merged(const Labels &a, const Labels &b)
{
    Labels both;
    // std::set_union needs every list sorted in both inputs; it yields a sorted list with a label
    // common to both only once.
    std::set_union(a.defined.cbegin(), a.defined.cend(), b.defined.cbegin(), b.defined.cend(),
        std::back_inserter(both.defined));
    std::set_union(
        a.used.cbegin(), a.used.cend(), b.used.cbegin(), b.used.cend(), std::back_inserter(both.used));
    std::set_union(a.definedKeys.cbegin(), a.definedKeys.cend(), b.definedKeys.cbegin(), b.definedKeys.cend(),
        std::back_inserter(both.definedKeys));
    std::set_union(a.usedKeys.cbegin(), a.usedKeys.cend(), b.usedKeys.cbegin(), b.usedKeys.cend(),
        std::back_inserter(both.usedKeys));
    // One unsure side makes the merged set unsure, and the bit summaries are joined to match the
    // merged keys.
    both.unsure = a.unsure || b.unsure;
    both.definedBits = a.definedBits | b.definedBits;
    both.usedBits = a.usedBits | b.usedBits;
    return both;
}

} // namespace PaperLabelSets
