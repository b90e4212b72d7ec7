#include "MarkdownReferenceLabels.h"

#include <QHash>

#include <algorithm>

namespace {

// The parser reads at most this much between the brackets of a label.
constexpr qsizetype longestLabel = 999;

void settle(QStringList &labels)
{
    std::sort(labels.begin(), labels.end());
    labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
}

} // namespace

MarkdownReferenceLabels::MarkdownReferenceLabels(QStringView text)
{
    for (qsizetype open = text.indexOf(u'['); open >= 0; open = text.indexOf(u'[', open + 1)) {
        qsizetype close = open + 1;
        const qsizetype limit = std::min(text.size(), open + 2 + longestLabel);
        while (close < limit && text[close] != u']' && text[close] != u'[') {
            close += text[close] == u'\\' && close + 1 < limit ? 2 : 1;
        }
        if (close >= limit || text[close] != u']')
            continue;
        const QStringView inside = text.mid(open + 1, close - open - 1);
        const QString label = fold(inside);
        if (label.isEmpty())
            continue;
        if (std::any_of(inside.begin(), inside.end(), [](QChar c) { return c.unicode() > 0x7F; }))
            unsure = true;
        // "]:" defines only at the start of a paragraph; elsewhere the label is a use.
        if (close + 1 < text.size() && text[close + 1] == u':')
            defined.append(label);
        used.append(label);
    }
    settle(defined);
    settle(used);
    definedKeys = keys(defined);
    usedKeys = keys(used);
    definedBits = bits(definedKeys);
    usedBits = bits(usedKeys);
}

quint64 MarkdownReferenceLabels::key(const QString &label)
{
    const quint64 hash = qHash(label, size_t(0));
    return (hash & ~quint64(1)) | (label.startsWith(u'^') ? 1 : 0);
}

QList<quint64> MarkdownReferenceLabels::keys(const QStringList &labels)
{
    QList<quint64> found;
    found.reserve(labels.size());
    for (const QString &label : labels)
        found.append(key(label));
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

QList<quint64> MarkdownReferenceLabels::footnoteKeys(const QList<quint64> &keys)
{
    QList<quint64> found;
    for (const quint64 key : keys) {
        if (key & 1)
            found.append(key);
    }
    return found;
}

MarkdownReferenceLabels::Bits MarkdownReferenceLabels::bits(const QList<quint64> &keys)
{
    Bits found;
    for (const quint64 key : keys) {
        const unsigned bit = unsigned(key >> 1) & 255;
        found.words[bit >> 6] |= quint64(1) << (bit & 63);
    }
    return found;
}

bool MarkdownReferenceLabels::meets(const QList<quint64> &a, const QList<quint64> &b)
{
    // Both sorted. A block's few keys are looked up in a long list rather than walked past it.
    const QList<quint64> &shorter = a.size() <= b.size() ? a : b;
    const QList<quint64> &longer = a.size() <= b.size() ? b : a;
    if (shorter.size() * 8 < longer.size()) {
        return std::any_of(shorter.cbegin(), shorter.cend(),
            [&longer](quint64 key) { return std::binary_search(longer.cbegin(), longer.cend(), key); });
    }
    auto i = a.cbegin();
    auto j = b.cbegin();
    while (i != a.cend() && j != b.cend()) {
        if (*i == *j)
            return true;
        if (*i < *j)
            ++i;
        else
            ++j;
    }
    return false;
}

QString MarkdownReferenceLabels::fold(QStringView label)
{
    QString folded;
    folded.reserve(label.size());
    bool blank = false;
    for (const QChar c : label) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            // The parser reads "[^ 2]" as a reference to the footnote "[^2]".
            blank = !folded.isEmpty() && folded != u"^";
            continue;
        }
        if (blank)
            folded.append(u' ');
        blank = false;
        folded.append(c);
    }
    return folded.toCaseFolded();
}
