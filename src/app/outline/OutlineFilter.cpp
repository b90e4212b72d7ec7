/*
 * Keeps the full heading list and the subset whose case-folded title contains the case-folded
 * query, along with a selected row index into that subset. setQuery rebuilds the subset and resets
 * the selection, the select methods move the selection, and minimumLevel and indentation size the
 * rows from whatever is listed.
 */
#include "outline/OutlineFilter.h"

#include <QLocale>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace {

// Full case folding, so that "STRASSE" finds "Straße"; Turkish and Azeri keep their dotted and
// dotless i apart, as their writers expect.
QString folded(const QString &text)
{
    const QLocale::Language language = QLocale().language();
    // The default locale is read again on every call.
    const uint32_t options = language == QLocale::Turkish || language == QLocale::Azerbaijani
        ? U_FOLD_CASE_EXCLUDE_SPECIAL_I
        : U_FOLD_CASE_DEFAULT;
    icu::UnicodeString unicode(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    unicode.foldCase(options);
    return QString(reinterpret_cast<const QChar *>(unicode.getBuffer()), unicode.length());
}

} // namespace

OutlineFilter::OutlineFilter(QList<MarkdownHeading> headings)
    : m_headings(std::move(headings))
    , m_listed(m_headings)
{
}

void OutlineFilter::setQuery(const QString &query)
{
    m_query = query;
    // The selection returns to the first row even when nothing is listed; selectedHeading then
    // yields none.
    m_selectedIndex = 0;
    const QString needle = query.trimmed();
    if (needle.isEmpty()) {
        m_listed = m_headings;
        return;
    }
    // The needle is folded once per query, while every title is folded again on each query change.
    const QString foldedNeedle = folded(needle);
    m_listed.clear();
    for (const MarkdownHeading &heading : m_headings) {
        if (folded(heading.title).contains(foldedNeedle))
            m_listed.append(heading);
    }
}

void OutlineFilter::select(int index)
{
    if (index >= 0 && index < m_listed.size())
        m_selectedIndex = index;
}

void OutlineFilter::selectNext()
{
    if (m_listed.isEmpty())
        return;
    // With three rows, Down from row 2 wraps to row 0.
    m_selectedIndex = (m_selectedIndex + 1) % int(m_listed.size());
}

void OutlineFilter::selectPrevious()
{
    if (m_listed.isEmpty())
        return;
    const int count = int(m_listed.size());
    // Adding count keeps the operand non-negative: with three rows, Up from row 0 gives (0 - 1 +
    // 3) % 3 = 2.
    m_selectedIndex = (m_selectedIndex - 1 + count) % count;
}

std::optional<MarkdownHeading> OutlineFilter::selectedHeading() const
{
    if (m_selectedIndex < 0 || m_selectedIndex >= m_listed.size())
        return std::nullopt;
    return m_listed.at(m_selectedIndex);
}

OutlineFilter::EmptyState OutlineFilter::emptyState() const
{
    // A document without headings reports noHeadings even when a query is set.
    if (m_headings.isEmpty())
        return EmptyState::noHeadings;
    return m_listed.isEmpty() ? EmptyState::noMatchingHeadings : EmptyState::none;
}

int OutlineFilter::minimumLevel() const
{
    if (m_listed.isEmpty())
        return 1;
    return std::min_element(m_listed.cbegin(), m_listed.cend(), [](const auto &a, const auto &b) {
        return a.level < b.level;
    })->level;
}

int OutlineFilter::indentation(int level) const
{
    // Listed levels 2 to 4 give a minimum of 2, so level 2 indents 10 and level 3 indents (3 - 2)
    // × 12 + 10 = 22. A level below the minimum is clamped to 10.
    return std::max(level - minimumLevel(), 0) * indentStep + baseIndent;
}
