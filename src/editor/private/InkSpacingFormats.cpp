#include "InkSpacingFormats.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace InkSpacingFormats {

void measureCluster(
    const QString &cluster, const QFont &font, QPaintDevice *device, qreal *advance, int *spacedItems)
{
    const bool ascii
        = std::all_of(cluster.begin(), cluster.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        *advance = QFontMetricsF(font, device).horizontalAdvance(cluster);
        *spacedItems = 1;
        return;
    }
    const auto width = [&](qreal spacing) {
        QFont spaced = font;
        spaced.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        QTextLayout probe(cluster, spaced, device);
        probe.beginLayout();
        QTextLine line = probe.createLine();
        line.setLineWidth(100000);
        probe.endLayout();
        return line.naturalTextWidth();
    };
    *advance = width(0);
    *spacedItems = std::max(int(std::lround(*advance - width(-1))), 1);
}

QList<QTextLayout::FormatRange> forRuns(const QTextBlock &block, const QList<InkRun> &runs,
    const QFont &defaultFont, QPaintDevice *device, qreal availableWidth)
{
    QList<QTextLayout::FormatRange> formats;
    const QString text = block.text();
    const QTextLayout *layout = block.layout();
    for (const InkRun &run : runs) {
        if (run.kind == InkRun::Kind::text || run.kind == InkRun::Kind::preedit)
            continue;
        const QFont font = run.format.font().resolve(defaultFont);
        const QFontMetricsF metrics(font, device);
        const int textStart = InkBlockRuns::fromLayout(layout, run.start);
        const int textEnd = textStart + run.length;
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
        clusters.setPosition(textStart);
        int at = textStart;
        bool firstCluster = true;
        while (at < textEnd) {
            int next = int(clusters.toNextBoundary());
            if (next < 0 || next > textEnd)
                next = textEnd;
            qreal advance = 0;
            int spacedItems = 1;
            measureCluster(text.mid(at, next - at), font, device, &advance, &spacedItems);
            qreal spacing = -advance;
            if (run.kind == InkRun::Kind::replacement)
                spacing = metrics.horizontalAdvance(QString(QChar(run.replacement))) - advance;
            else if (run.kind == InkRun::Kind::element && firstCluster)
                spacing = run.element->size(availableWidth).width() - advance;
            spacing /= spacedItems;
            firstCluster = false;
            // Neighbouring clusters with the same spacing share one range.
            QTextLayout::FormatRange *last = formats.isEmpty() ? nullptr : &formats.last();
            const int start = run.start + (at - textStart);
            if (last && last->start + last->length == start && last->format.fontLetterSpacing() == spacing) {
                last->length += next - at;
            } else {
                QTextLayout::FormatRange range;
                range.start = start;
                range.length = next - at;
                range.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
                range.format.setFontLetterSpacing(spacing);
                formats.append(range);
            }
            at = next;
        }
    }
    return formats;
}

} // namespace InkSpacingFormats
