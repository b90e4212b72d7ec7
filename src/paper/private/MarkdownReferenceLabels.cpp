#include "MarkdownReferenceLabels.h"

#include <QHash>

#include <algorithm>

namespace {

// The parser reads at most this much between the brackets of a label.
constexpr qsizetype longestLabel = 999;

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
    settle(defined);
    settle(used);
    definedBits = bits(defined);
    usedBits = bits(used);
}

void MarkdownReferenceLabels::addCutFootnotes(QStringView afterCaret)
{
    // A definition's label holds no blank and no "]", so only the first word can match, cut
    // anywhere.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
    const auto start = std::find_if_not(afterCaret.begin(), afterCaret.end(), blank);
    const auto end
        = std::find_if(start, afterCaret.end(), [&blank](QChar c) { return blank(c) || c == u']'; });
    // A long word is left to the unsure reading rather than listed cut by cut.
    if (end - start > 64 || std::any_of(start, end, [](QChar c) { return c.unicode() > 0x7F; })) {
        unsure = true;
        return;
    }
    const QStringView word = afterCaret.mid(start - afterCaret.begin(), end - start);
    for (qsizetype length = 1; length <= word.size(); ++length)
        used.append(u'^' + fold(word.left(length)));
}

quint64 MarkdownReferenceLabels::bits(const QStringList &labels)
{
    quint64 found = 0;
    for (const QString &label : labels)
        found |= quint64(1) << (qHash(label) & 63);
    return found;
}

bool MarkdownReferenceLabels::meets(const QStringList &a, const QStringList &b)
{
    // Both sorted. A block's few labels are looked up in a long list rather than walked past it.
    const QStringList &shorter = a.size() <= b.size() ? a : b;
    const QStringList &longer = a.size() <= b.size() ? b : a;
    if (shorter.size() * 8 < longer.size()) {
        return std::any_of(shorter.cbegin(), shorter.cend(), [&longer](const QString &label) {
            return std::binary_search(longer.cbegin(), longer.cend(), label);
        });
    }
    auto i = a.cbegin();
    auto j = b.cbegin();
    while (i != a.cend() && j != b.cend()) {
        const int order = i->compare(*j);
        if (order == 0)
            return true;
        if (order < 0)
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
