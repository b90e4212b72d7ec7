#include "MarkdownReferenceLabels.h"

#include <QHash>

#include <algorithm>

namespace {

// The parser reads at most this much between the brackets of a label.
constexpr qsizetype longestLabel = 999;
// The longest footnote label listed cut by cut after a "[^" not closed on its line.
constexpr qsizetype longestCut = 64;

// Whether the bracket whose inside starts `text` closes on its line; no when code or HTML
// might hide its "]".
bool closedOnItsLine(QStringView text)
{
    int depth = 0;
    const qsizetype limit = std::min(text.size(), longestLabel);
    for (qsizetype i = 0; i < limit; ++i) {
        switch (text[i].unicode()) {
        case u'\n':
        case u'\r':
        case u'`':
        case u'<':
            return false;
        case u'\\':
            ++i;
            break;
        case u'[':
            ++depth;
            break;
        case u']':
            if (depth-- == 0)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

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
    // The parser takes a footnote reference's label from the columns of its brackets on their
    // lines, so one closed on a later line reads a stretch after the caret that may end anywhere.
    for (qsizetype open = text.indexOf(u"[^"); open >= 0; open = text.indexOf(u"[^", open + 2)) {
        if (!closedOnItsLine(text.mid(open + 2)))
            addCutFootnotes(text.mid(open + 2));
    }
    if (std::any_of(defined.cbegin(), defined.cend(),
            [](const QString &label) { return isFootnote(label) && label.size() > longestCut + 1; }))
        unsure = true;
    settle(defined);
    settle(used);
    definedKeys = keys(defined);
    usedKeys = keys(used);
    definedBits = bits(definedKeys);
    usedBits = bits(usedKeys);
}

void MarkdownReferenceLabels::addCutFootnotes(QStringView afterCaret)
{
    // A definition's label holds no blank and no "]", so only the first word can match, cut
    // anywhere.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    const auto start = std::find_if_not(afterCaret.begin(), afterCaret.end(), blank);
    const auto end
        = std::find_if(start, afterCaret.end(), [&blank](QChar c) { return blank(c) || c == u']'; });
    if (std::any_of(start, end, [](QChar c) { return c.unicode() > 0x7F; })) {
        unsure = true;
        return;
    }
    // Only the first cuts of a long word are listed: a footnote defined with a longer label
    // leaves its own block unsure instead, which is much rarer than a long word after "[^".
    const QStringView word
        = afterCaret.mid(start - afterCaret.begin(), std::min<qsizetype>(end - start, longestCut));
    for (qsizetype length = 1; length <= word.size(); ++length)
        used.append(u'^' + fold(word.left(length)));
}

quint64 MarkdownReferenceLabels::key(const QString &label)
{
    const quint64 hash = qHash(label, size_t(0));
    return (hash & ~quint64(1)) | (isFootnote(label) ? 1 : 0);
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
