/*
 * Finds where a run of reference definitions closing the text begins, by walking its lines upward
 * from the end.
 */
#include "PaperTextLines.h"

#include <QStringView>

#include <algorithm>

namespace PaperTextLines {

// A trailing newline is dropped so the last line is not read as blank. For "a\n\n[x]: u\n" the
// walk records the start of "[x]: u", meets the blank line and returns that start. Any other line,
// or reaching the top with no blank line, gives the end of the text.
qsizetype definitionsAtTheEnd(const QString &text, qsizetype piece)
{
    qsizetype end = text.size();
    if (end > 0 && text[end - 1] == u'\n')
        --end;
    qsizetype found = -1;
    while (end > 0) {
        const qsizetype begin = text.lastIndexOf(u'\n', end - 1) + 1;
        const QStringView line = QStringView(text).mid(begin, end - begin).trimmed();
        if (line.isEmpty()) {
            if (found >= 0)
                return found;
        } else if (line.startsWith(u'[') && line.contains(u"]:"_qs) && text.size() - begin <= piece) {
            found = begin;
        } else {
            break;
        }
        end = begin - 1;
    }
    return text.size();
}

} // namespace PaperTextLines
