#include "PaperMarkerLooks.h"

#include "InkAttribute.h"
#include "PaperFonts.h"

#include <algorithm>

QTextCharFormat PaperMarkerLooks::look(
    const QTextCharFormat &base, const MarkdownPaperMarkup::Marker &marker, bool revealed)
{
    if (!(m_base == base))
        m_looks.clear();
    // Held as the very base format, so that the next comparison is one of identity.
    m_base = base;
    const int key = revealed ? -1 : marker.replacement ? int(*marker.replacement) : 0;
    const auto known
        = std::find_if(m_looks.cbegin(), m_looks.cend(), [&](const auto &look) { return look.first == key; });
    if (known != m_looks.cend())
        return known->second;
    QTextCharFormat format = base;
    if (revealed) {
        format.setForeground(withAlpha(inkOf(base), revealedAlpha));
    } else if (!marker.replacement) {
        format.setProperty(InkAttribute::hiddenGlyph, true);
    } else {
        format.setProperty(InkAttribute::replacementGlyph, int(*marker.replacement));
        if (base.hasProperty(QTextFormat::FontFamilies)) {
            // A symbol face draws the bullets, bars and ballot boxes the paper's type may lack.
            QFont symbols = base.font();
            symbols.setFamilies({QStringLiteral("DejaVu Sans"), symbols.family()});
            symbols.setWeight(QFont::Normal);
            symbols.setItalic(false);
            format.setFont(symbols);
        }
    }
    m_looks.emplace_back(key, format);
    return format;
}
