#pragma once

#include "MarkdownHeading.h"
#include "outline/OutlineFilter.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class OutlineRowModel;

/// The outline popover of a document window: a filter field over the document's headings, each
/// row badged with its level and indented under its parent. Typing narrows the list, Up and Down
/// move the selection round it, Return picks the selected heading and Escape dismisses the
/// popover; hovering selects a row and clicking picks it.
///
/// It is a popup: it closes itself when the user clicks elsewhere. `onSelect` and `onClose` are
/// what the owner does with a pick or a dismissal (typically close it and jump to the heading).
class OutlinePopoverView : public QWidget {
    Q_OBJECT
public:
    using SelectCallback = std::function<void(const MarkdownHeading &heading)>;
    using CloseCallback = std::function<void()>;

    static constexpr int popoverWidth = 300;
    static constexpr int maximumListHeight = 320;

    OutlinePopoverView(QList<MarkdownHeading> headings, SelectCallback onSelect, CloseCallback onClose,
        QWidget *parent = nullptr);
    ~OutlinePopoverView() override;

    /// Shows the popover hanging below `anchor`, a rectangle in global coordinates, kept on the
    /// anchor's screen; the filter field takes the keyboard.
    void popUp(const QRect &anchor);
    /// A press on this rectangle (global coordinates) only closes the popover, so the control
    /// that opened it does not open it again at once.
    void setToggleArea(const QRect &area) { m_toggleArea = area; }

    const OutlineFilter &filter() const { return m_filter; }
    QLineEdit *filterField() const { return m_field; }
    QListView *list() const { return m_list; }
    /// The text shown in place of the list, empty while rows are listed.
    QString emptyMessage() const;
    /// Picks the selected row, if there is one.
    void choose();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void queryChanged(const QString &query);
    void selectionMoved(bool reveal);
    void refreshList();

    OutlineFilter m_filter;
    SelectCallback m_onSelect;
    CloseCallback m_onClose;
    QRect m_toggleArea;
    QLineEdit *m_field;
    QToolButton *m_clear;
    QStackedWidget *m_body;
    QListView *m_list;
    OutlineRowModel *m_model;
    QLabel *m_noMatches;
    QWidget *m_noHeadings;
    bool m_monitoringKeys = false;
};
