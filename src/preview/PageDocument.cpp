/*
 * Imports page HTML into a QTextDocument in two steps: prepare rewrites the HTML with plain string
 * and regex replacements, then fromPage hands it to Qt's HTML reader and walks the finished
 * document to put each ordered list's start number on its list format. The start numbers are read
 * from the same prepared text that was imported, so the n-th `<ol>` tag is paired with the n-th
 * ordered list the reader created.
 */
#include "PageDocument.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace {

// Ordered lists in the order their opening tags appear, which is also the order in which the
// importer creates them.
QList<int> orderedListStarts(const QString &html)
{
    // A tag without the attribute yields an empty capture, toInt fails, and the list counts as
    // starting at 1: `<ol start="3">` gives 3 and `<ol>` gives 1.
    const QRegularExpression openingTag(QStringLiteral("<ol(?: start=\"(\\d+)\")?>"));
    QList<int> starts;
    for (auto it = openingTag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        bool ok = false;
        const int start = match.captured(1).toInt(&ok);
        starts.append(ok ? start : 1);
    }
    return starts;
}

// Disc, circle, square and undefined styles are unordered; every other style, any kind of
// numbering, counts as ordered.
bool isOrdered(const QTextListFormat &format)
{
    switch (format.style()) {
    case QTextListFormat::ListDisc:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListSquare:
    case QTextListFormat::ListStyleUndefined:
        return false;
    default:
        return true;
    }
}

void applyListStarts(QTextDocument &document, const QList<int> &starts)
{
    // A QTextList spans all its item blocks; without this set its second item would use up the
    // next start number.
    QSet<QTextList *> seen;
    qsizetype next = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextList *list = block.textList();
        if (!list || seen.contains(list))
            continue;
        seen.insert(list);
        if (!isOrdered(list->format()))
            continue;
        // Once there are more ordered lists than matched tags, the remaining lists get no start
        // property.
        if (next >= starts.size())
            return;
        QTextListFormat format = list->format();
        format.setProperty(PageDocument::listStartProperty, starts.at(next++));
        list->setFormat(format);
    }
}

} // namespace

QString PageDocument::prepare(const QByteArray &html)
{
    QString text = QString::fromUtf8(html);
    // The reader knows <s> but not <del>, which the strikethrough extension writes.
    text.replace(QLatin1String("<del>"), QLatin1String("<s>"));
    text.replace(QLatin1String("</del>"), QLatin1String("</s>"));
    // Check boxes are form controls, which the reader drops; a ballot box keeps their state.
    text.replace(
        QLatin1String("<input type=\"checkbox\" checked=\"\" disabled=\"\" />"), QStringLiteral("\u2611"));
    text.replace(QLatin1String("<input type=\"checkbox\" disabled=\"\" />"), QStringLiteral("\u2610"));
    // The optional leading space goes with the link, and the lazy `.*?` ends each match at its own
    // `</a>`.
    const QRegularExpression backReference(
        QStringLiteral(" ?<a href=\"#fnref-[^\"]*\" class=\"footnote-backref\"[^>]*>.*?</a>"));
    text.remove(backReference);
    return text;
}

std::unique_ptr<QTextDocument> PageDocument::fromPage(const QByteArray &html)
{
    const QString text = prepare(html);
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setHtml(text);
    // The tags are counted in `text`, not in `html`, because that is the text the reader actually
    // imported.
    applyListStarts(*document, orderedListStarts(text));
    return document;
}
