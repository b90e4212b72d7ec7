/*
 * Finds inline emphasis, strikethrough and code spans in one left-to-right pass over a clipped
 * range, keeping one stack of unmatched openers per exact delimiter and reporting a pair as soon
 * as its closer is met. match narrows that pass to the caret's line, from the line start up to the
 * caret, and keeps only the construct whose closer ends at the caret. scan hands its callable to
 * scanRange as a plain function pointer plus an untyped target, so scanRange itself is not a
 * template. An open code span hides every other delimiter until a backtick run of the same length
 * closes it, and link text and destinations are skipped whole.
 */
#include "MarkdownShortcut.h"

#include "private/MarkdownText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>

using namespace MarkdownText;

namespace {

// One opener stack per exact delimiter, so "*" pairs only with "*" and an em
// tag only with em.
enum Delimiter {
    // The three star entries, and likewise the three underscore entries, must stay consecutive and
    // in length order, because delimiterOfRun adds the run length minus one to star1 or
    // underscore1; a run of two stars maps to star2.
    star1,
    star2,
    star3,
    underscore1,
    underscore2,
    underscore3,
    tilde2,
    strongTag,
    emTag,
    uTag,
    delTag,
    // Sizes emphasisOf and the opener stacks, so it must stay the last enumerator.
    delimiterCount
};

// Indexed by Delimiter, so its entries must follow the enum one for one; for example, star3 and
// underscore3 give bold and italic together.
constexpr std::array<TextEmphasis, delimiterCount> emphasisOf {
    TextEmphasis::italic,
    TextEmphasis::bold,
    TextEmphasis::bold | TextEmphasis::italic,
    TextEmphasis::italic,
    TextEmphasis::bold,
    TextEmphasis::bold | TextEmphasis::italic,
    TextEmphasis::strikethrough,
    TextEmphasis::bold,
    TextEmphasis::italic,
    TextEmphasis::underline,
    TextEmphasis::strikethrough,
};

using OpenerStack = QVarLengthArray<TextRange, 8>;

// The stack must not be empty; both callers check isEmpty before popping.
TextRange pop(OpenerStack &stack)
{
    const TextRange top = stack.back();
    stack.pop_back();
    return top;
}

// Keeps the scan from reading past the end of the range it was given.
struct Cursor {
    const char16_t *s;
    qsizetype from;
    qsizetype to;

    // i must lie before to. The result is the first index past the run of s[i], capped at to; for
    // "**a" at 0 it is 2.
    qsizetype runEnd(qsizetype i) const
    {
        const char16_t c = s[i];
        while (i < to && s[i] == c)
            ++i;
        return i;
    }

    // Counts consecutive backslashes before i without going below from, and an odd count escapes
    // the character: one or three backslashes escape a star, two do not.
    bool isEscaped(qsizetype i) const
    {
        qsizetype backslashes = 0;
        while (i - backslashes > from && s[i - backslashes - 1] == u'\\')
            ++backslashes;
        return backslashes % 2 == 1;
    }

    // Position of the bracket that closes the one at i, honouring nesting and
    // backslashes.
    qsizetype matching(qsizetype i, char16_t open, char16_t close) const
    {
        // i is the opening bracket itself, so depth reaches one at once. A backslash skips the
        // next unit. The result is -1 when the bracket is still unbalanced at to.
        int depth = 0;
        for (qsizetype j = i; j < to; ++j) {
            const char16_t c = s[j];
            if (c == u'\\') {
                ++j;
            } else if (c == open) {
                ++depth;
            } else if (c == close && --depth == 0) {
                return j;
            }
        }
        return -1;
    }
};

constexpr bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The name runs from after "<" or "</" up to ">", so "<EM>" matches em regardless of case, but
// "<em class=x>" matches nothing because its length differs.
std::optional<Delimiter> tagNamed(const char16_t *name, qsizetype length)
{
    static constexpr struct {
        std::u16string_view name;
        Delimiter delimiter;
    } tags[] {{u"strong", strongTag}, {u"em", emTag}, {u"u", uTag}, {u"del", delTag}};
    for (const auto &tag : tags) {
        if (qsizetype(tag.name.size()) != length)
            continue;
        bool same = true;
        for (qsizetype k = 0; k < length && same; ++k) {
            char16_t c = name[k];
            if (c >= u'A' && c <= u'Z')
                c += u'a' - u'A';
            same = c == tag.name[k];
        }
        if (same)
            return tag.delimiter;
    }
    return std::nullopt;
}

// Only "*", "_" and "~" runs reach here. Star or underscore runs longer than three, and tilde runs
// of any length but two, are no delimiter at all.
std::optional<Delimiter> delimiterOfRun(char16_t c, qsizetype length)
{
    switch (c) {
    case u'*':
        return length <= 3 ? std::optional(Delimiter(star1 + length - 1)) : std::nullopt;
    case u'_':
        return length <= 3 ? std::optional(Delimiter(underscore1 + length - 1)) : std::nullopt;
    default:
        return length == 2 ? std::optional(tilde2) : std::nullopt;
    }
}

} // namespace

std::optional<MarkdownShortcut> MarkdownShortcut::match(QStringView text, qsizetype position)
{
    // The typed character sits at position - 1, so position 0 and positions past the text have
    // nothing to match.
    if (position <= 0 || position > text.size())
        return std::nullopt;
    const char16_t *s = units(text);
    const char16_t typed = s[position - 1];
    if (typed != u'*' && typed != u'_' && typed != u'`' && typed != u'~')
        return std::nullopt;
    if (position < text.size() && s[position] == typed)
        return std::nullopt; // the run goes on, so this keystroke did not end it

    // Only the caret's line, up to the caret, is scanned, so no shortcut spans lines and text
    // after the caret is never read.
    qsizetype lineStart = position - 1;
    while (lineStart > 0 && !isLineBreak(s[lineStart - 1]))
        --lineStart;
    const QStringView line = text.sliced(lineStart, position - lineStart);
    if (line.startsWith(u'\t') || line.startsWith(u"    "))
        return std::nullopt; // indented code

    std::optional<MarkdownShortcut> completed;
    // Only one run can end at the caret, so at most one reported construct qualifies; pairs closed
    // earlier on the line are ignored.
    scan(text, {lineStart, position - lineStart}, false, [&](const MarkdownShortcut &found) {
        if (found.range.end() == position)
            completed = found;
    });
    return completed;
}

void MarkdownShortcut::scanRange(
    QStringView text, TextRange range, bool importing, EmitFunction emit, void *target)
{
    const qsizetype size = text.size();
    if (range.location >= size || range.length <= 0)
        return;
    const qsizetype from = std::max<qsizetype>(range.location, 0);
    // Clamps to the text's size before computing range.end(), so a huge length cannot overflow.
    // With a negative location, e.g. location -3, length 10, size 5, the scan covers 0 to 5.
    const qsizetype to = range.location >= 0 ? (range.length >= size - range.location ? size : range.end())
                                             : std::min(range.location + range.length, size);
    if (to <= from)
        return;
    const Cursor cursor {units(text), from, to};
    const char16_t *s = cursor.s;

    std::array<OpenerStack, delimiterCount> openers;
    const auto report
        = [&](TextRange opener, qsizetype closeStart, qsizetype closeEnd, TextEmphasis emphasis) {
              // Empty content is never reported, so "<em></em>" yields nothing, although its
              // opener is still popped.
              if (closeStart > opener.end())
                  emit(target,
                      MarkdownShortcut {{opener.location, closeEnd - opener.location},
                          {opener.end(), closeStart - opener.end()}, emphasis});
          };

    std::optional<TextRange> codeOpener;
    qsizetype i = from;
    while (i < to) {
        const char16_t c = s[i];
        if (codeOpener) {
            // Inside a code span only a backtick run of the opener's length matters.
            i = findFirstOf<u'`'>(s + i, s + to) - s;
            if (i == to)
                break;
            const qsizetype end = cursor.runEnd(i);
            if (end - i == codeOpener->length) {
                report(*codeOpener, i, end, TextEmphasis::code);
                codeOpener.reset();
            }
            i = end;
            continue;
        }

        const bool special
            = c == u'*' || c == u'_' || c == u'`' || c == u'~' || c == u'[' || (importing && c == u'<');
        if (!special) {
            ++i;
            continue;
        }
        // Only the run's first character is escaped: in a backslash followed by "**", the second
        // star is read on the next pass as a run of one.
        if (cursor.isEscaped(i)) {
            ++i;
            continue;
        }

        switch (c) {
        case u'`': {
            const qsizetype end = cursor.runEnd(i);
            codeOpener = TextRange {i, end - i};
            i = end;
            break;
        }
        case u'[': {
            // Link text and destination are not emphasis context: skip them unread.
            const qsizetype close = cursor.matching(i, u'[', u']');
            // An unbalanced "[" ends the whole scan, so nothing after it is reported.
            if (close < 0)
                return;
            i = close + 1;
            // A "(" right after "]" starts a destination, which is skipped; if it never closes,
            // only the link text has been skipped.
            if (i < to && s[i] == u'(') {
                const qsizetype paren = cursor.matching(i, u'(', u')');
                if (paren >= 0)
                    i = paren + 1;
            }
            break;
        }
        case u'<': {
            // A "<" not followed by "/" or an ASCII letter is plain text, as in "a < b".
            if (i + 1 >= to || (s[i + 1] != u'/' && !isAsciiLetter(s[i + 1]))) {
                ++i;
                break;
            }
            const qsizetype greater = findFirstOf<u'>'>(s + i + 1, s + to) - s;
            // A tag with no ">" before the range ends stops the scan.
            if (greater == to)
                return;
            const bool closing = s[i + 1] == u'/';
            const qsizetype nameStart = i + 1 + (closing ? 1 : 0);
            // Unknown tags are skipped whole, and a closing tag with no pending opener is ignored.
            if (const auto tag = tagNamed(s + nameStart, greater - nameStart)) {
                OpenerStack &stack = openers[*tag];
                if (!closing) {
                    stack.append({i, greater + 1 - i});
                } else if (!stack.isEmpty()) {
                    const TextRange opener = pop(stack);
                    report(opener, i, greater + 1, emphasisOf[*tag]);
                }
            }
            i = greater + 1;
            break;
        }
        default: {
            const qsizetype end = cursor.runEnd(i);
            const auto delimiter = delimiterOfRun(c, end - i);
            if (delimiter) {
                const CharacterClass before = classBefore(text, i);
                const CharacterClass after = classAt(text, end);
                // Flanking follows CommonMark: a run can open when the next character is not
                // whitespace, and, if that character is punctuation, when the previous one is not
                // a letter or digit class; closing mirrors this.
                const bool leftFlanking = after != CharacterClass::whitespace
                    && (after != CharacterClass::punctuation || before != CharacterClass::other);
                const bool rightFlanking = before != CharacterClass::whitespace
                    && (before != CharacterClass::punctuation || after != CharacterClass::other);
                bool canOpen = leftFlanking;
                bool canClose = rightFlanking;
                if (c == u'_') {
                    // Underscores inside words neither open nor close: in snake_case_name both
                    // underscores flank letters on both sides, so neither canOpen nor canClose
                    // holds.
                    canOpen = leftFlanking && (!rightFlanking || before == CharacterClass::punctuation);
                    canClose = rightFlanking && (!leftFlanking || after == CharacterClass::punctuation);
                }
                OpenerStack &stack = openers[*delimiter];
                // Closing is tried first, so a run that could do both ends the pending opener
                // rather than nesting. Stacks are per exact delimiter, so "**a*" never pairs star2
                // with star1.
                if (canClose && !stack.isEmpty()) {
                    report(pop(stack), i, end, emphasisOf[*delimiter]);
                } else if (canOpen) {
                    stack.append({i, end - i});
                }
            }
            i = end;
            break;
        }
        }
    }
}
