#include "StrokeKind.h"

#include <QTextBoundaryFinder>

namespace Stroke {

bool containsLineBreak(QStringView text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if ((unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029
            || unit == QChar::ParagraphSeparator)
            return true;
    }
    return false;
}

namespace {

// Whether the text holds at least `count` user-perceived characters: an emoji sequence from a
// picker (a flag, a family joined by zero-width joiners) is one however many code units it takes.
bool hasCharacters(QStringView text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), int(text.size()));
    int found = 0;
    while (found < count && finder.toNextBoundary() > 0)
        ++found;
    return found >= count;
}

} // namespace

std::optional<StrokeKind> forInsertion(QStringView text, bool composed)
{
    if (text.isEmpty() || (!composed && text.size() >= 5 && hasCharacters(text, 5)))
        return std::nullopt;
    if (containsLineBreak(text) && text.size() <= 2)
        return StrokeKind::carriage;
    if (text == u" ")
        return StrokeKind::space;
    return StrokeKind::key;
}

} // namespace Stroke
