/*
 * Styles letter-mode paragraphs by their Markdown block prefix and tracks fenced code from
 * paragraph to paragraph. refreshBlocks walks forward from the edited block. In each block's user
 * state it stores the fence open on entering that block, encoded by fenceState, and it gives no
 * prefix look to fence lines or lines inside a fence. It hands each block's look to style, which
 * builds an InkBlockStyle for the ink layout. fenceEntering lets a walk begin mid-text by decoding
 * the previous block's stored state, so it relies on earlier refreshes having stored that state.
 */
#include "LetterBlockStyler.h"

#include "InkAttribute.h"
#include "InkLayoutManager.h"
#include "InkTextView.h"

#include <QFontMetricsF>
#include <QTextDocument>

#include <algorithm>

namespace {

// Set in a fence state when the fence uses tildes. The lower 24 bits hold the marker length,
// capped at tildeFlag - 1, so every encoded fence stays non-negative and apart from -1.
constexpr int tildeFlag = 1 << 24;

bool hasNonWhitespace(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
}

// The type's size in the view's pixels, which the paper measures as the design measures points.
qreal pixelSize(const QFont &font, const InkTextView &view)
{
    // A pixel-sized font is used as is. Otherwise points convert at the view's vertical logical
    // DPI, floored at 1 so the size stays positive; e.g. 12 pt at 96 DPI gives 12 * 96 / 72 = 16
    // px.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * std::max(view.logicalDpiY(), 1) / 72.0;
}

} // namespace

void LetterBlockStyler::refresh(InkTextView &, bool, bool)
{
    // Markdown mode belongs to the paper styler.
}

// Example: three backticks are stored as 3, four tildes as 4 | tildeFlag, and no fence as -1, the
// same value Qt reports for a block whose user state was never set.
int LetterBlockStyler::fenceState(const std::optional<MarkdownFence> &fence)
{
    if (!fence)
        return -1;
    return int(std::min<qsizetype>(fence->length(), tildeFlag - 1))
        | (fence->character() == u'~' ? tildeFlag : 0);
}

// Inverse of fenceState: rebuilds a marker string of the stored length and character and parses it
// again. Any negative state means no fence.
std::optional<MarkdownFence> LetterBlockStyler::fenceFromState(int state)
{
    if (state < 0)
        return std::nullopt;
    const QChar character = (state & tildeFlag) ? u'~' : u'`';
    return MarkdownFence::fromMarker(QString(state & (tildeFlag - 1), character));
}

std::optional<MarkdownFence> LetterBlockStyler::fenceEntering(const QTextBlock &block)
{
    const QTextBlock previous = block.previous();
    if (!previous.isValid())
        return std::nullopt;
    const QString text = previous.text();
    const TextRange paragraph {0, text.size()};
    const std::optional<MarkdownFence> open = fenceFromState(previous.userState());
    // With no fence open, the previous paragraph opens one only if it is itself a fence delimiter.
    // The first block has nothing before it and enters no fence.
    if (!open)
        return MarkdownFence::delimiter(text, paragraph);
    // The fence stays open unless the previous paragraph closed it.
    return MarkdownFence::delimiter(text, paragraph, open) ? std::nullopt : open;
}

std::optional<MarkdownBlockPrefix> LetterBlockStyler::prefixOf(const QString &text)
{
    std::optional<MarkdownBlockPrefix> prefix = MarkdownBlockPrefix::read(text, {0, text.size()});
    // A bare marker with nothing after it yet stays plain and visible.
    if (prefix && !hasNonWhitespace(QStringView(text).mid(prefix->range.end())))
        return std::nullopt;
    return prefix;
}

void LetterBlockStyler::refreshBlocks(InkTextView &view, int location, int length)
{
    QTextDocument *document = view.document();
    // characterCount includes the final paragraph separator, so textLength is the text's own
    // length. An out-of-range edit, an input method composition, or a base format without a font
    // size leaves every block as it is; style derives its sizes from that base font.
    const int textLength = document->characterCount() - 1;
    const QTextCharFormat base = view.baseFormat();
    const bool hasSize
        = base.hasProperty(QTextFormat::FontPointSize) || base.hasProperty(QTextFormat::FontPixelSize);
    if (location < 0 || length < 0 || location + length > textLength || view.hasMarkedText() || !hasSize)
        return;

    QTextBlock block = document->findBlock(location);
    const QTextBlock last = document->findBlock(location + length);
    // end is the last character of the edited range's last block, not counting its separator. The
    // walk never stops before passing it.
    const int end = last.position() + last.length() - 1;
    std::optional<MarkdownFence> open = fenceEntering(block);
    for (; block.isValid(); block = block.next()) {
        // Past the edit, the rest of the text is consistent once the stored fence agrees.
        if (block.position() > end && block.userState() == fenceState(open))
            break;
        // The entry fence is stored before this block's delimiter is read, so the next block's
        // fenceEntering decodes what was open here.
        block.setUserState(fenceState(open));
        const QString text = block.text();
        const std::optional<MarkdownFence> delimiter = MarkdownFence::delimiter(text, {0, text.size()}, open);
        // Fence lines and lines inside a fence get no prefix, so any heading, quote or list look
        // they had is replaced by the default style.
        style(view, block, delimiter || open ? std::nullopt : prefixOf(text));
        // With a fence open, a matched delimiter closes it; with none open, the delimiter opens a
        // new one.
        if (delimiter)
            open = open ? std::nullopt : delimiter;
    }
}

void LetterBlockStyler::style(
    InkTextView &view, const QTextBlock &block, const std::optional<MarkdownBlockPrefix> &prefix)
{
    // A block without a prefix receives a default InkBlockStyle, which replaces whatever look it
    // had before.
    InkBlockStyle style;
    if (prefix) {
        const QFont base = view.baseFormat().font();
        const qreal size = pixelSize(base, view);
        const int prefixEnd = int(prefix->range.end());
        switch (prefix->kind.value) {
        case MarkdownBlockPrefix::Kind::Case::heading: {
            // Levels are clamped to 1..6 and the size factor drops 0.08 per level; e.g. level 1
            // gives 5 * 0.08 + 1.05 = 1.45 times the base size, and level 6 gives 1.05.
            const int level = std::clamp(prefix->kind.level, 1, 6);
            // The marker covers the prefix characters and is hidden. The heading range is the rest
            // of the paragraph without its separator, floored at zero.
            QTextLayout::FormatRange marker;
            marker.start = 0;
            marker.length = prefixEnd;
            marker.format.setProperty(InkAttribute::hiddenGlyph, true);
            QTextLayout::FormatRange heading;
            heading.start = prefixEnd;
            heading.length = std::max(block.length() - 1 - prefixEnd, 0);
            // Only weight and size: the letter's own emphasis (italic, say) shows through.
            const qreal factor = (6 - level) * 0.08 + 1.05;
            QFont font;
            font.setWeight(QFont::Bold);
            // A pixel-sized base scales in whole pixels; e.g. a 16 px base at level 2 gives
            // round(1.37 * 16) = 22 px.
            if (base.pixelSize() > 0)
                font.setPixelSize(qRound(factor * base.pixelSize()));
            else
                font.setPointSizeF(factor * base.pointSizeF());
            heading.format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
            style.formats = {marker, heading};
            // Spacing follows the base size in pixels; e.g. at 16 px that is 4.8 above and 3.2
            // below.
            style.spacingBefore = 0.3 * size;
            style.spacingAfter = 0.2 * size;
            break;
        }
        case MarkdownBlockPrefix::Kind::Case::quote:
            // The first line and the wrapped lines of a quote are indented by the same amount, one
            // base font size.
            style.firstLineHeadIndent = size;
            style.headIndent = size;
            break;
        case MarkdownBlockPrefix::Kind::Case::list:
            // The first line of a list item is indented by half a size. Wrapped lines indent
            // further by the width of the prefix's source text in the base font, so they sit under
            // the text after the marker.
            style.firstLineHeadIndent = 0.5 * size;
            style.headIndent = style.firstLineHeadIndent
                + QFontMetricsF(base, view.viewport()).horizontalAdvance(prefix->source);
            break;
        }
    }
    view.inkLayout()->setBlockStyle(block, style);
}
