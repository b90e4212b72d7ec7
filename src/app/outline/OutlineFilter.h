#pragma once

#include "MarkdownHeading.h"

#include <QList>
#include <QString>

#include <optional>

/// What the outline popover lists and which row is selected, without the widgets: the headings
/// whose title contains the filter text, the selection that the arrow keys move round the list,
/// the indentation of each row and the empty state to show instead of rows.
class OutlineFilter {
public:
    enum class EmptyState { none, noHeadings, noMatchingHeadings };

    static constexpr int indentStep = 12;
    static constexpr int baseIndent = 10;

    explicit OutlineFilter(QList<MarkdownHeading> headings = {});

    const QList<MarkdownHeading> &headings() const { return m_headings; }
    QString query() const { return m_query; }
    /// Lists the headings whose title contains `query` (ignoring case; surrounding white space
    /// does not count) and selects the first of them.
    void setQuery(const QString &query);

    const QList<MarkdownHeading> &listed() const { return m_listed; }
    int selectedIndex() const { return m_selectedIndex; }
    /// Selects a row, as hovering does; an index outside the list is ignored.
    void select(int index);
    /// Down and Up: one row on, wrapping round at either end; nothing when the list is empty.
    void selectNext();
    void selectPrevious();
    /// The heading that choosing would pick: the selected row, if there is one.
    std::optional<MarkdownHeading> selectedHeading() const;

    EmptyState emptyState() const;
    /// The smallest level among the listed headings (1 when none), which sits flush left.
    int minimumLevel() const;
    /// Leading padding of a row for a heading of `level`.
    int indentation(int level) const;

private:
    QList<MarkdownHeading> m_headings;
    QList<MarkdownHeading> m_listed;
    QString m_query;
    int m_selectedIndex = 0;
};
