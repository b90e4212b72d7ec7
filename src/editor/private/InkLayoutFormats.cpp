#include "InkLayoutFormats.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QTextFragment>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t keptLooks = 32;

// The font a format shapes with; decorations are drawn over the letters and move none of them.
QFont shapingFont(const QTextCharFormat &format, const QFont &defaultFont)
{
    QFont font = format.font().resolve(defaultFont);
    font.setUnderline(false);
    font.setOverline(false);
    font.setStrikeOut(false);
    return font;
}

bool sameOutsideFont(const QTextCharFormat &a, const QTextCharFormat &b)
{
    for (const int property : {int(QTextFormat::TextVerticalAlignment), int(QTextFormat::TextSuperScriptBaseline),
             int(QTextFormat::TextSubScriptBaseline), int(QTextFormat::TextBaselineOffset)}) {
        if (a.property(property) != b.property(property))
            return false;
    }
    return true;
}

// Glyphs and their places for a line of text, as laid out in a font.
std::pair<QList<quint32>, QList<QPointF>> glyphsOf(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    std::pair<QList<quint32>, QList<QPointF>> glyphs;
    for (const QGlyphRun &run : line.glyphRuns()) {
        glyphs.first += run.glyphIndexes();
        glyphs.second += run.positions();
    }
    return glyphs;
}

// Whether a face lays ASCII out alike with and without a shaper: one cell per letter, neither
// kerned nor joined. A proportional face kerns pairs no probe can list all of; a monospaced one
// may still join letters (coding faces do), which the probe's common sequences show.
bool shapesAsciiAlike(const QFont &font)
{
    static thread_local QHash<QString, bool> known;
    const QString key = font.key();
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    QString probe;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        probe += QChar(c);
    const QFontMetricsF metrics(font);
    const qreal cell = metrics.horizontalAdvance(QLatin1Char('M'));
    bool alike = cell > 0 && std::all_of(probe.cbegin(), probe.cend(), [&](QChar c) {
        return std::abs(metrics.horizontalAdvance(c) - cell) < 0.01;
    });
    if (alike) {
        probe += QStringLiteral(" fi fl ff ffi ffl Th st ct AV To Ty Wa Yo LT -> => <- <= >= == != === !== "
                                "<> <!-- --> www ... :: && || // /* */ ++ -- ## ** __ ~~ `` |> <| 0x 1/2 ");
        QFont unshaped = font;
        unshaped.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
        alike = glyphsOf(probe, font) == glyphsOf(probe, unshaped);
    }
    known.insert(key, alike);
    return alike;
}

void append(QList<QTextLayout::FormatRange> &ranges, int start, int end, const QTextCharFormat &format)
{
    if (end <= start || format.isEmpty())
        return;
    if (!ranges.isEmpty()) {
        QTextLayout::FormatRange &last = ranges.last();
        if (last.start + last.length == start && last.format == format) {
            last.length = end - last.start;
            return;
        }
    }
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = end - start;
    range.format = format;
    ranges.append(range);
}

} // namespace

bool InkLayoutFormats::shapesText(int property)
{
    switch (property) {
    case QTextFormat::ForegroundBrush:
    case QTextFormat::BackgroundBrush:
    case QTextFormat::OutlinePen:
    case QTextFormat::FontUnderline:
    case QTextFormat::FontOverline:
    case QTextFormat::FontStrikeOut:
    case QTextFormat::TextUnderlineColor:
    case QTextFormat::TextUnderlineStyle:
    case QTextFormat::TextOutline:
    case QTextFormat::TextToolTip:
    case QTextFormat::IsAnchor:
    case QTextFormat::AnchorHref:
    case QTextFormat::AnchorName:
        return false;
    default:
        // The paper's own attributes reach the layout only as letter spacing.
        return property < QTextFormat::UserProperty;
    }
}

const InkLayoutFormats::Look &InkLayoutFormats::lookOf(const QTextCharFormat &base, const QTextCharFormat &format)
{
    // The look met last is most often the one asked for next.
    if (m_lastLook < m_looks.size()) {
        Look &last = m_looks[m_lastLook];
        if (last.format == format && last.base == base) {
            last.used = ++m_uses;
            return last;
        }
    }
    auto look = std::find_if(m_looks.begin(), m_looks.end(),
        [&](const Look &known) { return known.format == format && known.base == base; });
    if (look == m_looks.end()) {
        QTextCharFormat part;
        // A run in the document text's font, on its baseline, needs nothing of its own.
        if (!(shapingFont(format, m_defaultFont) == shapingFont(base, m_defaultFont))
            || !sameOutsideFont(format, base)) {
            const QMap<int, QVariant> properties = format.properties();
            for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
                if (shapesText(it.key()))
                    part.setProperty(it.key(), it.value());
            }
        }
        QTextCharFormat unshaped = part;
        const QFont font = shapingFont(format, m_defaultFont);
        if (shapesAsciiAlike(font))
            unshaped.setFontStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
        // Looks stay where they are (a format copied is a reference counted); the one used
        // longest ago makes room.
        if (m_looks.size() < keptLooks) {
            m_looks.push_back(Look {base, format, part, unshaped, 0});
            look = m_looks.end() - 1;
        } else {
            look = std::min_element(m_looks.begin(), m_looks.end(),
                [](const Look &a, const Look &b) { return a.used < b.used; });
            *look = Look {base, format, part, unshaped, 0};
        }
    } else {
        // The runs of one look share their format: holding this one lets the next of them match
        // by identity rather than property by property.
        look->base = base;
        look->format = format;
    }
    look->used = ++m_uses;
    m_lastLook = std::size_t(look - m_looks.begin());
    return *look;
}

QList<QTextLayout::FormatRange> InkLayoutFormats::forRuns(const QTextBlock &block, const QList<InkRun> &runs,
    const QList<QTextLayout::FormatRange> &spacing, const QFont &defaultFont, bool composable)
{
    if (!(defaultFont == m_defaultFont)) {
        m_looks.clear();
        m_lastLook = 0;
        m_defaultFont = defaultFont;
    }
    const QTextLayout *layout = composable ? block.layout() : nullptr;
    // Anything but ASCII may need what a shaper does: marks placed on their letters, emoji
    // joined, scripts that join or reorder.
    const QString text = block.text();
    const bool unshaped = (!layout || layout->preeditAreaText().isEmpty())
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(runs.size() + spacing.size());
    // Hidden syntax repeats a few looks in a few spacings: each pair is merged once.
    struct Spaced {
        QTextCharFormat part;
        QTextCharFormat spacing;
        QTextCharFormat merged;
    };
    std::vector<Spaced> spaced;
    const auto spacedAs = [&](const QTextCharFormat &part, const QTextCharFormat &spacing) {
        auto known = std::find_if(spaced.cbegin(), spaced.cend(),
            [&](const Spaced &entry) { return entry.part == part && entry.spacing == spacing; });
        if (known == spaced.cend()) {
            QTextCharFormat merged = part;
            merged.merge(spacing);
            spaced.push_back({part, spacing, merged});
            known = spaced.cend() - 1;
        }
        return known->merged;
    };
    QTextBlock::iterator fragment = block.begin();
    qsizetype next = 0;
    for (const InkRun &run : runs) {
        // Text being composed lays out in its document text's format, as the input method shows it.
        if (run.kind == InkRun::Kind::preedit)
            continue;
        const int textStart = block.position() + InkBlockRuns::fromLayout(layout, run.start);
        while (!fragment.atEnd()
            && fragment.fragment().position() + fragment.fragment().length() <= textStart)
            ++fragment;
        const QTextCharFormat base = fragment.atEnd() ? block.charFormat() : fragment.fragment().charFormat();
        const Look &look = lookOf(base, run.format);
        const QTextCharFormat &part = unshaped ? look.unshaped : look.part;

        int at = run.start;
        while (next < spacing.size() && spacing[next].start < run.end()) {
            const QTextLayout::FormatRange &range = spacing[next];
            const int from = std::max(range.start, at);
            const int to = std::min(range.start + range.length, run.end());
            if (to > from) {
                append(ranges, at, from, part);
                append(ranges, from, to, spacedAs(part, range.format));
                at = to;
            }
            // Neighbouring runs of one spacing share a range.
            if (range.start + range.length > run.end())
                break;
            ++next;
        }
        append(ranges, at, run.end(), part);
    }
    return ranges;
}
