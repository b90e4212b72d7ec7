/*
 * Shows a popup window that lists a document's headings beneath a filter field, with all filtering
 * and selection state held in an OutlineFilter member. OutlineRowModel reads that filter by
 * reference and OutlineRowDelegate paints each row from the model's custom roles, so after the
 * filter changes, the model must be reset or its rows signalled before the view shows the change.
 * While the popover is shown, keys typed in the field pass through eventFilter: the arrows move
 * the selection, Return chooses it through the select callback and Escape calls the close
 * callback. A stacked body swaps the list for one of two empty pages and is sized to fit its
 * content.
 */
#include "outline/OutlinePopoverView.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Row metrics in pixels: the padding above and below a title, the space kept free after it, the
// width reserved for the level badge, and the inset of the selection background from the row's
// sides.
constexpr int rowVerticalPadding = 6;
constexpr int rowTrailingPadding = 10;
constexpr int badgeWidth = 20;
constexpr int rowInset = 4;

// Window text at 55% opacity, used for badges, icons and empty-state text.
QColor secondaryColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

QFont badgeFont()
{
    // A fixed-width font gives badges such as H1 and H6 the same width.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(10);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont titleFont(const QFont &base, int level)
{
    QFont font = base;
    // Level 1 titles are 13 points and deeper levels 12.5; levels 1 and 2 are demibold, so row
    // heights can differ by level.
    font.setPointSizeF(level == 1 ? 13 : 12.5);
    font.setWeight(level <= 2 ? QFont::DemiBold : QFont::Normal);
    return font;
}

QPixmap drawnSymbol(const QColor &color, const std::function<void(QPainter &)> &draw)
{
    // The pixmap is 16 by 16 logical pixels drawn at the application's device pixel ratio: at
    // ratio 2 it holds 32 by 32 device pixels, so the symbol stays sharp.
    const qreal scale = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(16, 16) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    return pixmap;
}

QPixmap magnifyingGlass(const QColor &color)
{
    return drawnSymbol(color, [](QPainter &p) {
        // A lens circle with a handle running towards the lower right corner.
        p.drawEllipse(QPointF(6.8, 6.8), 4.6, 4.6);
        p.drawLine(QPointF(10.2, 10.2), QPointF(14, 14));
    });
}

QPixmap clearSymbol(const QColor &color)
{
    return drawnSymbol(color, [&color](QPainter &p) {
        // The disc is filled without an outline, and the cross is then drawn over it in white.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(8, 8), 7, 7);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    });
}

// Custom roles through which the delegate reads a row's level, its indentation and whether it is
// the filter's selected row.
enum Role { levelRole = Qt::UserRole + 1, indentationRole, selectedRole };

} // namespace

/// The listed headings of an `OutlineFilter`, one row each, for the popover's list view.
class OutlineRowModel : public QAbstractListModel {
public:
    // The filter is held by reference, so it must outlive the model.
    explicit OutlineRowModel(const OutlineFilter &filter, QObject *parent)
        : QAbstractListModel(parent)
        , m_filter(filter)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A flat list: only the invisible root has children.
        return parent.isValid() ? 0 : int(m_filter.listed().size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // A row past the filter's listed count yields an empty value.
        if (!index.isValid() || index.row() >= m_filter.listed().size())
            return {};
        const MarkdownHeading &heading = m_filter.listed().at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return heading.title;
        case Qt::AccessibleTextRole:
            // The spoken text adds the heading level to the title.
            return QStringLiteral("Heading level %1: %2").arg(heading.level).arg(heading.title);
        case levelRole:
            return heading.level;
        case indentationRole:
            return m_filter.indentation(heading.level);
        case selectedRole:
            // The selection lives only in the filter. The view runs with NoSelection, and this
            // role tells the delegate which row to highlight.
            return index.row() == m_filter.selectedIndex();
        default:
            return {};
        }
    }

    void relist()
    {
        // The rows come straight from the filter, which has already changed, so a reset with
        // nothing between begin and end makes views reread everything.
        beginResetModel();
        endResetModel();
    }

    void rowsChanged(int first, int second)
    {
        // Repaints the rows that lost and gained the selection, skipping any index outside the
        // current rows.
        for (const int row : {first, second}) {
            if (row >= 0 && row < rowCount())
                Q_EMIT dataChanged(index(row), index(row));
        }
    }

private:
    const OutlineFilter &m_filter;
};

namespace {

/// Draws a row: the level badge after the row's indentation, then the title cut at the tail, on a
/// rounded accent background when the row is selected.
class OutlineRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The selection background is inset 4 pixels at each side and 1 pixel at top and bottom,
        // then rounded with a 6 pixel radius at 16% highlight opacity.
        const QRect row = option.rect.adjusted(rowInset, 1, -rowInset, -1);
        if (index.data(selectedRole).toBool()) {
            QColor accent = option.palette.color(QPalette::Highlight);
            accent.setAlphaF(0.16f);
            QPainterPath background;
            background.addRoundedRect(QRectF(row), 6, 6);
            painter->fillPath(background, accent);
        }
        const int level = index.data(levelRole).toInt();
        // The badge starts after the row's indentation, and the title starts 6 pixels after the
        // badge: an indentation of 22 in a row starting at x 0 puts the badge at 22 to 41 and the
        // title at 48.
        int x = option.rect.left() + index.data(indentationRole).toInt();
        const QRect band(x, option.rect.top(), badgeWidth, option.rect.height());
        painter->setFont(badgeFont());
        painter->setPen(secondaryColor(option.palette));
        painter->drawText(band, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("H%1").arg(level));
        x += badgeWidth + 6;

        const QFont font = titleFont(option.font, level);
        // The title ends 10 pixels short of the row's right edge and is elided at its tail to fit.
        const QRect titleRect(
            x, option.rect.top(), option.rect.right() - rowTrailingPadding - x, option.rect.height());
        const QString title = QFontMetrics(font).elidedText(
            index.data(Qt::DisplayRole).toString(), Qt::ElideRight, titleRect.width());
        painter->setFont(font);
        painter->setPen(option.palette.color(QPalette::WindowText));
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
        // Restores the painter's font, pen and hints so they do not carry over to the next row.
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Height is the title font's height plus the padding: a font 16 pixels high gives a row of
        // 16 + 2 × 6 = 28 pixels.
        const QFontMetrics metrics(titleFont(option.font, index.data(levelRole).toInt()));
        // As wide as the list shows it, whether or not a scroll bar takes its share.
        return {0, metrics.height() + 2 * rowVerticalPadding};
    }
};

} // namespace

OutlinePopoverView::OutlinePopoverView(
    QList<MarkdownHeading> headings, SelectCallback onSelect, CloseCallback onClose, QWidget *parent)
    : QWidget(parent, Qt::Popup)
    , m_filter(std::move(headings))
    , m_onSelect(std::move(onSelect))
    , m_onClose(std::move(onClose))
{
    setAccessibleName(QStringLiteral("Document Outline"));
    setFixedWidth(popoverWidth);

    auto *layout = new QVBoxLayout(this);
    // The one-pixel margins keep the children inside the hairline that paintEvent draws along the
    // edge.
    layout->setContentsMargins(1, 1, 1, 6);
    layout->setSpacing(0);

    auto *search = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->setContentsMargins(12, 8, 10, 8);
    searchLayout->setSpacing(6);
    auto *glass = new QLabel(search);
    glass->setPixmap(magnifyingGlass(secondaryColor(palette())));
    searchLayout->addWidget(glass);
    m_field = new QLineEdit(search);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Filter headings…"));
    m_field->setAccessibleName(QStringLiteral("Filter headings"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldPalette = m_field->palette();
    // A transparent base lets the field show the popover's own background.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    searchLayout->addWidget(m_field, 1);
    m_clear = new QToolButton(search);
    m_clear->setAutoRaise(true);
    // Because the clear button takes no focus, clicking it leaves the keyboard in the field. The
    // button stays hidden until the field holds text.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setIcon(QIcon(clearSymbol(secondaryColor(palette()))));
    m_clear->setAccessibleName(QStringLiteral("Clear filter"));
    m_clear->setToolTip(QStringLiteral("Clear filter"));
    m_clear->hide();
    searchLayout->addWidget(m_clear);
    layout->addWidget(search);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);

    m_body = new QStackedWidget(this);
    m_model = new OutlineRowModel(m_filter, this);
    m_list = new QListView(m_body);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new OutlineRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus); // the filter field keeps the keyboard
    // Mouse tracking delivers pointer moves without a pressed button, which eventFilter turns into
    // hover selection.
    m_list->setMouseTracking(true);
    // The view keeps no selection of its own; the filter's selection is painted from selectedRole
    // instead.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row sizes are not uniform because level 1 titles use a larger font.
    m_list->setUniformItemSizes(false);
    m_list->setAccessibleName(QStringLiteral("Headings"));
    // Neither the list nor its viewport paints a background, so the popover's own fill shows
    // through.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // The stack holds the list, then the no-matches page, then the no-headings page.
    m_body->addWidget(m_list);

    const QColor secondary = secondaryColor(palette());
    m_noMatches = new QLabel(QStringLiteral("No Matching Headings"), m_body);
    m_noMatches->setAlignment(Qt::AlignCenter);
    QFont emptyFont = font();
    emptyFont.setPointSizeF(13);
    emptyFont.setWeight(QFont::Medium);
    m_noMatches->setFont(emptyFont);
    QPalette secondaryPalette = m_noMatches->palette();
    secondaryPalette.setColor(QPalette::WindowText, secondary);
    m_noMatches->setPalette(secondaryPalette);
    m_body->addWidget(m_noMatches);

    m_noHeadings = new QWidget(m_body);
    auto *noHeadingsLayout = new QVBoxLayout(m_noHeadings);
    noHeadingsLayout->setContentsMargins(16, 18, 16, 18);
    noHeadingsLayout->setSpacing(4);
    auto *noHeadingsTitle = new QLabel(QStringLiteral("No Headings"), m_noHeadings);
    noHeadingsTitle->setFont(emptyFont);
    noHeadingsTitle->setPalette(secondaryPalette);
    noHeadingsTitle->setAlignment(Qt::AlignCenter);
    auto *noHeadingsHint
        = new QLabel(QStringLiteral("Add # headings to navigate your document."), m_noHeadings);
    QFont hintFont = font();
    hintFont.setPointSizeF(11);
    noHeadingsHint->setFont(hintFont);
    noHeadingsHint->setPalette(secondaryPalette);
    noHeadingsHint->setAlignment(Qt::AlignCenter);
    noHeadingsLayout->addWidget(noHeadingsTitle);
    noHeadingsLayout->addWidget(noHeadingsHint);
    m_body->addWidget(m_noHeadings);
    layout->addWidget(m_body);

    connect(m_field, &QLineEdit::textChanged, this, &OutlinePopoverView::queryChanged);
    connect(m_field, &QLineEdit::returnPressed, this, &OutlinePopoverView::choose);
    connect(m_clear, &QToolButton::clicked, m_field, &QLineEdit::clear);
    // Hovering selects from real pointer motion only: the list scrolling under a resting pointer
    // must not take the selection away from the arrow keys.
    m_list->viewport()->installEventFilter(this);
    // A click first selects the clicked row and then chooses it, so the callback receives that
    // heading.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        m_filter.select(index.row());
        choose();
    });

    // Picks the body's page and sizes it for the headings given.
    refreshList();
}

OutlinePopoverView::~OutlinePopoverView() = default;

QString OutlinePopoverView::emptyMessage() const
{
    // Returns the text of the empty page that the filter's state calls for, or an empty string
    // while rows are listed.
    switch (m_filter.emptyState()) {
    case OutlineFilter::EmptyState::none:
        break;
    case OutlineFilter::EmptyState::noHeadings:
        return QStringLiteral("No Headings\nAdd # headings to navigate your document.");
    case OutlineFilter::EmptyState::noMatchingHeadings:
        return m_noMatches->text();
    }
    return {};
}

void OutlinePopoverView::popUp(const QRect &anchor)
{
    // adjustSize runs first so that height() below is the popover's final height.
    adjustSize();
    // Centred under the anchor and 4 pixels below it.
    QPoint topLeft(anchor.center().x() - popoverWidth / 2, anchor.bottom() + 4);
    if (const QScreen *screen = QGuiApplication::screenAt(anchor.center())) {
        const QRect available = screen->availableGeometry();
        // The popover is kept on the anchor's screen: if it would run past the right edge it is
        // moved left until its right side meets that edge, and if it would run past the bottom it
        // is raised.
        topLeft.setX(qBound(available.left(), topLeft.x(), available.right() - popoverWidth));
        topLeft.setY(qMin(topLeft.y(), available.bottom() - height()));
    }
    move(topLeft);
    show();
    m_field->setFocus(Qt::PopupFocusReason);
}

void OutlinePopoverView::choose()
{
    const std::optional<MarkdownHeading> heading = m_filter.selectedHeading();
    // Nothing happens when no row is selected, as with an empty list, or when no callback was
    // given.
    if (heading && m_onSelect)
        m_onSelect(*heading);
}

void OutlinePopoverView::queryChanged(const QString &query)
{
    m_filter.setQuery(query);
    // The clear button shows for any text, even white space alone, although the filter ignores
    // white space.
    m_clear->setVisible(!query.isEmpty());
    refreshList();
}

void OutlinePopoverView::selectionMoved(bool reveal)
{
    // PositionAtCenter keeps the selected row in the middle of the list as far as scrolling
    // allows.
    if (reveal && m_filter.selectedHeading())
        m_list->scrollTo(m_model->index(m_filter.selectedIndex()), QAbstractItemView::PositionAtCenter);
}

void OutlinePopoverView::refreshList()
{
    // The model is reset first so that the row heights summed below belong to the new list.
    m_model->relist();
    switch (m_filter.emptyState()) {
    case OutlineFilter::EmptyState::none: {
        m_body->setCurrentWidget(m_list);
        int rows = 0;
        // Row heights are added only until they reach maximumListHeight, so a long outline is not
        // measured all the way to its end.
        for (int row = 0; row < m_model->rowCount() && rows < maximumListHeight; ++row)
            rows += m_list->sizeHintForRow(row);
        // The body gets the rows' height plus the list's frame and 4 pixels, capped at
        // maximumListHeight, beyond which the list scrolls: three 28 pixel rows with no frame give
        // 88.
        m_body->setFixedHeight(qMin(rows + 2 * m_list->frameWidth() + 4, maximumListHeight));
        break;
    }
    case OutlineFilter::EmptyState::noMatchingHeadings:
        m_body->setCurrentWidget(m_noMatches);
        // The no-matches page has a fixed height of 72 pixels.
        m_body->setFixedHeight(72);
        break;
    case OutlineFilter::EmptyState::noHeadings:
        m_body->setCurrentWidget(m_noHeadings);
        m_body->setFixedHeight(m_noHeadings->sizeHint().height());
        break;
    }
    // After every refresh the selected row, which is the first row after a query change, is
    // scrolled into view.
    selectionMoved(true);
    if (isVisible())
        adjustSize();
}

void OutlinePopoverView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag keeps the field from being filtered twice when the popover is shown again.
    // hideEvent removes the filter, so while hidden the field gets its keys unaltered.
    if (!m_monitoringKeys) {
        m_field->installEventFilter(this);
        m_monitoringKeys = true;
    }
    m_field->setFocus(Qt::PopupFocusReason);
}

void OutlinePopoverView::hideEvent(QHideEvent *event)
{
    if (m_monitoringKeys) {
        m_field->removeEventFilter(this);
        m_monitoringKeys = false;
    }
    QWidget::hideEvent(event);
}

bool OutlinePopoverView::eventFilter(QObject *watched, QEvent *event)
{
    // Pointer motion over the viewport selects the row under it and repaints the old and new rows,
    // without scrolling the list as the arrow keys do. Returning false lets the view handle the
    // move as well.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseMove) {
        const QModelIndex index = m_list->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (index.isValid() && index.row() != m_filter.selectedIndex()) {
            const int old = m_filter.selectedIndex();
            m_filter.select(index.row());
            m_model->rowsChanged(old, m_filter.selectedIndex());
        }
        return false;
    }
    // Apart from viewport moves, only key presses in the field are handled here.
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose();
        return true;
    case Qt::Key_Escape:
        // Escape is consumed here, and closing is left to the close callback.
        if (m_onClose)
            m_onClose();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int old = m_filter.selectedIndex();
        // Up and Down wrap round the list, and the newly selected row is then scrolled into view.
        key->key() == Qt::Key_Down ? m_filter.selectNext() : m_filter.selectPrevious();
        m_model->rowsChanged(old, m_filter.selectedIndex());
        selectionMoved(true);
        return true;
    }
    default:
        // Other keys reach the field, so typing edits the filter.
        return false;
    }
}

void OutlinePopoverView::mousePressEvent(QMouseEvent *event)
{
    // A press outside a popup closes it; one on the control that toggles the popover must not
    // then reach that control and open it again.
    if (!rect().contains(event->position().toPoint())
        && m_toggleArea.contains(event->globalPosition().toPoint()))
        setAttribute(Qt::WA_NoMouseReplay);
    // The toggle area holds global coordinates, as DocumentOutline passes them, while rect() is
    // local. The base handler then closes the popup for a press outside it.
    QWidget::mousePressEvent(event);
}

void OutlinePopoverView::paintEvent(QPaintEvent *)
{
    // A popup has no window frame of its own; a hairline keeps it apart from the paper below.
    QPainter painter(this);
    // Fills with the window colour, then draws a one-pixel outline at 22% window-text opacity.
    // Shrinking the rect by one keeps the right and bottom lines inside the widget.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.22f);
    painter.setPen(edge);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
