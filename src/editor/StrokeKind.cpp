#include "StrokeKind.h"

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

std::optional<StrokeKind> forInsertion(QStringView text, bool composed)
{
    if (text.isEmpty() || (!composed && text.size() >= 5))
        return std::nullopt;
    if (containsLineBreak(text) && text.size() <= 2)
        return StrokeKind::carriage;
    if (text == u" ")
        return StrokeKind::space;
    return StrokeKind::key;
}

} // namespace Stroke
