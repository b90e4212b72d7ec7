#include "InkSpacingFormats.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QRawFont>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace InkSpacingFormats {

namespace {

struct Measure {
    qreal advance = 0;
    int spacedItems = 1;
};

// Syntax repeats the same few characters in the same few fonts (every hidden asterisk, every
// letter of every hidden link target), and shaping one costs more than the rest of a restyle, so
// measures are kept per font: single ASCII characters in a table, other clusters by their text.
class FontMeasures {
public:
    explicit FontMeasures(const QFont &font)
        : m_font(font)
    {
    }

    // Devices come and go (a measure outlives the view it was made for); those of one
    // resolution measure alike, so the one at hand does the measuring.
    void setDevice(QPaintDevice *device) { m_device = device; }

    const Measure &cluster(QStringView text)
    {
        if (text.size() == 1 && text[0].unicode() < 0x80) {
            Measure &measure = m_ascii[text[0].unicode()];
            if (!m_asciiKnown[text[0].unicode()]) {
                measureCluster(text.toString(), m_font, m_device, &measure.advance, &measure.spacedItems);
                m_asciiKnown[text[0].unicode()] = true;
            }
            return measure;
        }
        return find(m_clusters, text, [&](const QString &key, Measure &measure) {
            measureCluster(key, m_font, m_device, &measure.advance, &measure.spacedItems);
        });
    }

    // A replacement's stand-in glyph, as the font's metrics give it.
    qreal standIn(QChar glyph)
    {
        return find(m_standIns, QStringView(&glyph, 1), [&](const QString &key, Measure &measure) {
            measure.advance = QFontMetricsF(m_font, m_device).horizontalAdvance(key);
        }).advance;
    }

private:
    template<typename Measuring>
    const Measure &find(QHash<QString, Measure> &table, QStringView text, Measuring measuring)
    {
        const QString key = text.toString();
        auto it = table.constFind(key);
        if (it == table.constEnd()) {
            if (table.size() >= 4096)
                table.clear();
            Measure measure;
            measuring(key, measure);
            it = table.insert(key, measure);
        }
        return *it;
    }

    QFont m_font;
    QPaintDevice *m_device = nullptr;
    std::array<Measure, 128> m_ascii {};
    std::array<bool, 128> m_asciiKnown {};
    QHash<QString, Measure> m_clusters;
    QHash<QString, Measure> m_standIns;
};

FontMeasures &measuresFor(const QFont &font, QPaintDevice *device, int dpiX, int dpiY)
{
    // A paper uses a handful of fonts: a short list, most recently used first, finds them faster
    // than making a key of each. Fonts compare with their fallback families.
    struct Entry {
        QFont font;
        int dpiX;
        int dpiY;
        std::unique_ptr<FontMeasures> measures;
    };
    static std::vector<Entry> fonts;
    auto it = std::find_if(fonts.begin(), fonts.end(),
        [&](const Entry &entry) { return entry.dpiX == dpiX && entry.dpiY == dpiY && entry.font == font; });
    if (it == fonts.end()) {
        if (fonts.size() >= 64)
            fonts.pop_back();
        fonts.insert(fonts.begin(), Entry {font, dpiX, dpiY, std::make_unique<FontMeasures>(font)});
        it = fonts.begin();
    } else if (it != fonts.begin()) {
        std::rotate(fonts.begin(), it, it + 1);
        it = fonts.begin();
    }
    it->measures->setDevice(device);
    return *it->measures;
}

// Whether a letter of the text takes another form, and width, joined to its neighbours.
bool joins(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const QChar::JoiningType type = c.joiningType();
        return type == QChar::Joining_Dual || type == QChar::Joining_Right || type == QChar::Joining_Left;
    });
}

// The clusters of a run measured as they are shaped together, each by the glyphs of the fonts
// that really draw it: a letter standing alone measures the width of its isolated form.
QHash<int, Measure> measureInContext(
    const QString &text, const QList<int> &boundaries, const QFont &font, QPaintDevice *device)
{
    QTextLayout probe(text, font, device);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(1e6);
    probe.endLayout();
    QHash<int, Measure> measures;
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        const int from = boundaries[i];
        Measure measure;
        measure.spacedItems = 0;
        for (const QGlyphRun &run : line.glyphRuns(from, boundaries[i + 1] - from)) {
            for (const QPointF &advance : run.rawFont().advancesForGlyphIndexes(run.glyphIndexes()))
                measure.advance += advance.x();
            ++measure.spacedItems;
        }
        measure.spacedItems = std::max(measure.spacedItems, 1);
        measures.insert(from, measure);
    }
    return measures;
}

} // namespace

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
    const QFont &defaultFont, QPaintDevice *device, qreal availableWidth, bool composable)
{
    QList<QTextLayout::FormatRange> formats;
    const QString text = block.text();
    const QTextLayout *layout = composable ? block.layout() : nullptr;
    std::optional<QTextBoundaryFinder> clusters;
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    // The syntax of a block comes in a few formats: each one's font and measures are looked up
    // once.
    std::vector<std::pair<QTextCharFormat, FontMeasures *>> measured;
    std::vector<std::pair<qreal, QTextCharFormat>> spacings;
    for (const InkRun &run : runs) {
        if (run.kind == InkRun::Kind::text || run.kind == InkRun::Kind::preedit)
            continue;
        auto known = std::find_if(
            measured.begin(), measured.end(), [&](const std::pair<QTextCharFormat, FontMeasures *> &entry) {
                return entry.first == run.format;
            });
        if (known == measured.end()) {
            measured.emplace_back(
                run.format, &measuresFor(run.format.font().resolve(defaultFont), device, dpiX, dpiY));
            known = measured.end() - 1;
        }
        FontMeasures *measures = known->second;
        const int textStart = InkBlockRuns::fromLayout(layout, run.start);
        const int textEnd = textStart + run.length;
        // Each ASCII character is a cluster of its own (a block holds no line feed to pair a
        // carriage return with); only other text needs the boundaries worked out.
        const QStringView runText = QStringView(text).mid(textStart, run.length);
        const bool ascii
            = std::all_of(runText.begin(), runText.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!ascii) {
            if (!clusters)
                clusters.emplace(QTextBoundaryFinder::Grapheme, text);
            clusters->setPosition(textStart);
        }
        // Letters of joining scripts are measured within their run, as they are shaped.
        std::optional<QHash<int, Measure>> joined;
        if (!ascii && joins(runText)) {
            QList<int> boundaries {0};
            while (boundaries.last() < run.length) {
                const int next = int(clusters->toNextBoundary());
                boundaries.append(next < 0 || next > textEnd ? run.length : next - textStart);
            }
            clusters->setPosition(textStart);
            joined = measureInContext(
                runText.toString(), boundaries, run.format.font().resolve(defaultFont), device);
        }
        int at = textStart;
        bool firstCluster = true;
        while (at < textEnd) {
            int next = ascii ? at + 1 : int(clusters->toNextBoundary());
            if (next < 0 || next > textEnd)
                next = textEnd;
            const auto inContext
                = joined ? joined->constFind(at - textStart) : QHash<int, Measure>::const_iterator();
            const Measure &cluster = joined && inContext != joined->cend()
                ? *inContext
                : measures->cluster(QStringView(text).mid(at, next - at));
            const qreal advance = cluster.advance;
            const int spacedItems = cluster.spacedItems;
            qreal spacing = -advance;
            if (run.kind == InkRun::Kind::replacement)
                spacing = measures->standIn(QChar(run.replacement)) - advance;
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
                // Ranges of one spacing share their format.
                auto known = std::find_if(spacings.begin(), spacings.end(),
                    [&](const std::pair<qreal, QTextCharFormat> &entry) { return entry.first == spacing; });
                if (known == spacings.end()) {
                    QTextCharFormat format;
                    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
                    format.setFontLetterSpacing(spacing);
                    spacings.emplace_back(spacing, format);
                    known = spacings.end() - 1;
                }
                QTextLayout::FormatRange range;
                range.start = start;
                range.length = next - at;
                range.format = known->second;
                formats.append(range);
            }
            at = next;
        }
    }
    return formats;
}

} // namespace InkSpacingFormats
