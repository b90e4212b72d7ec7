#include "MarkdownDefinitionProbes.h"

#include "MarkdownPaperMarkup.h"
#include "MarkdownReferenceLabels.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using Markup = MarkdownPaperMarkup;
using Labels = MarkdownReferenceLabels;

} // namespace

QStringList MarkdownDefinitionProbes::changed(
    QStringView before, QStringView after, const QStringList &labels)
{
    QString probes;
    QList<qsizetype> starts;
    for (const QString &label : labels) {
        starts.append(probes.size());
        probes += u"![x]["_qs + label + u"]\n\n"_qs;
        // A footnote's use is no link; unknown, it is text, and with "(x)" a link.
        if (Labels::isFootnote(label))
            probes += u"["_qs + label + u"](x)\n\n"_qs;
    }
    starts.append(probes.size());
    const auto read = [&](QStringView text) {
        const Markup markup(probes + text);
        QStringList seen(labels.size());
        for (const Markup::Image &image : markup.images) {
            const auto at = std::upper_bound(starts.cbegin(), starts.cend(), image.range.location);
            if (at != starts.cbegin() && at != starts.cend())
                seen[at - starts.cbegin() - 1] += u"image:"_qs + image.destination + u'\n';
        }
        for (const Markup::StyledRange &styled : markup.styles) {
            const auto at = std::upper_bound(starts.cbegin(), starts.cend(), styled.range.location);
            if (std::holds_alternative<Markup::Link>(styled.style) && at != starts.cbegin()
                && at != starts.cend())
                seen[at - starts.cbegin() - 1] += u"link\n"_qs;
        }
        return seen;
    };
    const QStringList was = read(before);
    const QStringList now = read(after);
    QStringList changed;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (was[i] != now[i])
            changed.append(labels[i]);
    }
    return changed;
}

namespace {

// The folded label of a definition that stands alone on its line whatever the lines around it
// hold: "[label]: destination", at most a title in double quotes, and nothing a neighbour's
// destination, title or label could end on (no quote, parenthesis, angle bracket, bracket or
// pipe besides its own), nor anything that opens, ends or underlines a block.
std::optional<QString> plainDefinition(QStringView line)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        uR"re(\[([A-Za-z0-9_.-]+)\]: +[^\x00-\x20\x7f<>()\[\]\\"'|]+( +"[^\x00-\x1f"'()<>\[\]\\|]*")?[ \t]*)re"_qs));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return Labels::fold(match.capturedView(1));
}

// How a line from an edit's on bears on the definitions around it: a blank, a plain definition,
// text that can neither define nor carry on a definition above (no bracket, quote, parenthesis,
// angle bracket, pipe, backslash, backtick or tilde, so no title, label, link, fence, HTML or
// table), or anything else.
enum class DefinitionLine { blank, definition, text, other };

DefinitionLine definitionLine(QStringView line, QString *label = nullptr)
{
    if (std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t'; }))
        return DefinitionLine::blank;
    if (line.startsWith(u'[')) {
        std::optional<QString> found = plainDefinition(line);
        if (!found)
            return DefinitionLine::other;
        if (label)
            *label = std::move(*found);
        return DefinitionLine::definition;
    }
    const bool plain = std::none_of(line.begin(), line.end(), [](QChar c) {
        return (c < u' ' && c != u'\t') || c == QChar(0x7f) || QStringView(u"[]\"'()<>|\\`~").contains(c);
    });
    return plain ? DefinitionLine::text : DefinitionLine::other;
}

} // namespace

std::optional<QSet<QString>> MarkdownDefinitionProbes::definedFromEdit(QStringView before, QStringView after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype same = 0;
    while (same < shorter && before[same] == after[same])
        ++same;
    qsizetype line = same;
    while (line > 0 && before[line - 1] != u'\n')
        --line;
    bool plainAbove = line == 0;
    if (!plainAbove) {
        const qsizetype above = line >= 2 ? before.lastIndexOf(u'\n', line - 2) + 1 : 0;
        plainAbove = definitionLine(before.mid(above, line - 1 - above)) != DefinitionLine::other;
    }
    QSet<QString> labels;
    for (const QStringView text : {before, after}) {
        for (qsizetype at = line; at <= text.size();) {
            qsizetype end = text.indexOf(u'\n', at);
            if (end < 0)
                end = text.size();
            QString label;
            const DefinitionLine kind = definitionLine(text.mid(at, end - at), &label);
            if (kind == DefinitionLine::other || (kind == DefinitionLine::text && at == line && !plainAbove))
                return std::nullopt;
            if (kind == DefinitionLine::definition)
                labels.insert(label);
            at = end + 1;
        }
    }
    return labels;
}
