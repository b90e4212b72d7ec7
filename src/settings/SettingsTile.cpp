/*
 * A selectable tile button showing a name, a detail line and a mark: a ring, or a filled disc with
 * a tick when selected. In the markLeading layout an 18-pixel mark is vertically centred at the
 * left, with name and detail stacked beside it. In markTrailing a 14-pixel mark sits at the top
 * right and the detail runs the full width beneath the name. sizeHint and paintEvent use the same
 * fonts, paddings and gaps for each layout, and paintMark scales its strokes to the mark size it
 * is given.
 */
#include "SettingsTile.h"

#include "DeskPalette.h"
#include "SettingsStyling.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double padding = 12;
constexpr double symbolSize = 18;
constexpr double sceneSymbolSize = 14;
// One mark colour is used by day and by night alike.
const QColor symbolColor(115, 129, 104);
} // namespace

// The two-argument form uses the leading-mark layout.
SettingsTile::SettingsTile(const QString &name, const QString &detail, QWidget *parent)
    : SettingsTile(name, detail, Layout::markLeading, parent)
{
}

SettingsTile::SettingsTile(const QString &name, const QString &detail, Layout layout, QWidget *parent)
    : QAbstractButton(parent)
    , m_detail(detail)
    , m_layout(layout)
{
    setText(name);
    // Screen readers hear name and detail together, as "Name, detail".
    setAccessibleName(name + QStringLiteral(", ") + detail);
    setAccessibleDescription(QStringLiteral("Not selected"));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsTile::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QStringLiteral("Not selected"));
    update();
}

void SettingsTile::setNight(bool night)
{
    if (night == m_night)
        return;
    m_night = night;
    update();
}

QSize SettingsTile::sizeHint() const
{
    if (m_layout == Layout::markTrailing) {
        const QFontMetrics name(SettingsStyling::systemFont(12, QFont::Medium));
        const QFontMetrics detail(SettingsStyling::systemFont(10));
        // Width 150; the height is the taller of the name line and the 14-pixel mark, plus 5, the
        // detail line, and 12 of padding above and below.
        return QSize(
            150, int(std::max(name.height(), int(sceneSymbolSize)) + 5 + detail.height() + 2 * padding));
    }
    const QFontMetrics name(SettingsStyling::systemFont(13, QFont::Medium));
    const QFontMetrics detail(SettingsStyling::systemFont(11));
    // Content is at least 32 tall: a 16-pixel name and a 13-pixel detail give 34, so the height is
    // 58.
    const int content = std::max(32, name.height() + 5 + detail.height());
    return QSize(160, int(content + 2 * padding));
}

void SettingsTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(plate, 8, 8);
    // Plate alpha of white: by night 0.13 selected and 0.06 not; by day 0.6 and 0.18.
    const double fill = m_night ? (m_selected ? 0.13 : 0.06) : (m_selected ? 0.6 : 0.18);
    painter.fillPath(path, QColor::fromRgbF(1, 1, 1, float(fill)));
    QColor outline = pal.color(QPalette::WindowText);
    outline.setAlphaF(m_selected ? 0.45f : 0.1f);
    painter.setPen(QPen(outline, m_selected ? 1 : 0.5));
    painter.drawPath(path);
    // Opacity drops only after the plate is drawn, so a disabled tile fades its mark and text but
    // keeps its plate.
    if (!isEnabled())
        painter.setOpacity(0.45);

    const QRectF content = plate.adjusted(padding, padding, -padding, -padding);
    if (m_layout == Layout::markTrailing) {
        paintMarkTrailing(painter, content);
        return;
    }
    const QRectF mark(content.left(), content.center().y() - symbolSize / 2, symbolSize, symbolSize);
    paintMark(painter, mark);

    const QFont nameFont = SettingsStyling::systemFont(13, QFont::Medium);
    const QFont detailFont = SettingsStyling::systemFont(11);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);
    const double textLeft = mark.right() + 10;
    const double textHeight = nameMetrics.height() + 5 + detailMetrics.height();
    // The name, gap and detail block is centred vertically in the content area.
    const double y = content.center().y() - textHeight / 2;
    const double textWidth = content.right() - textLeft;
    painter.setFont(nameFont);
    painter.setPen(pal.color(QPalette::WindowText));
    // Name and detail are each elided on the right to the column's width.
    painter.drawText(QRectF(textLeft, y, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(text(), Qt::ElideRight, int(textWidth)));
    painter.setFont(detailFont);
    painter.setPen(pal.color(QPalette::PlaceholderText));
    painter.drawText(QRectF(textLeft, y + nameMetrics.height() + 5, textWidth, detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(m_detail, Qt::ElideRight, int(textWidth)));
}

void SettingsTile::paintMarkTrailing(QPainter &painter, const QRectF &content)
{
    const QFont nameFont = SettingsStyling::systemFont(12, QFont::Medium);
    const QFont detailFont = SettingsStyling::systemFont(10);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics detailMetrics(detailFont);
    const double rowHeight = std::max(double(nameMetrics.height()), sceneSymbolSize);
    // The mark is centred on the first row, whose height is the name line or 14, whichever is
    // taller.
    const QRectF mark(content.right() - sceneSymbolSize, content.top() + (rowHeight - sceneSymbolSize) / 2,
        sceneSymbolSize, sceneSymbolSize);
    paintMark(painter, mark);
    const double nameWidth = mark.left() - 6 - content.left();
    painter.setFont(nameFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(content.left(), content.top(), nameWidth, rowHeight),
        Qt::AlignLeft | Qt::AlignVCenter, nameMetrics.elidedText(text(), Qt::ElideRight, int(nameWidth)));
    painter.setFont(detailFont);
    // Here the detail colour is DeskPalette::mutedInk itself, not the palette's placeholder text
    // that the leading layout uses.
    painter.setPen(QColor(QRgb(DeskPalette::mutedInk)));
    painter.drawText(
        QRectF(content.left(), content.top() + rowHeight + 5, content.width(), detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        detailMetrics.elidedText(m_detail, Qt::ElideRight, int(content.width())));
}

void SettingsTile::paintMark(QPainter &painter, const QRectF &mark) const
{
    // scale is 1 for the 18-pixel leading mark and 14/18 ≈ 0.78 for the trailing one, so the tick
    // and ring widths shrink with it.
    const double scale = mark.width() / symbolSize;
    painter.save();
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(symbolColor);
        painter.drawEllipse(mark);
        QPen tick(Qt::white, 1.8 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(tick);
        const QPointF c = mark.center();
        const QPointF check[] = {{c.x() - 4 * scale, c.y() + 0.3 * scale},
            {c.x() - 1.2 * scale, c.y() + 3 * scale}, {c.x() + 4.2 * scale, c.y() - 3 * scale}};
        painter.drawPolyline(check, 3);
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(symbolColor, 1.4 * scale));
        // The ring is inset by one scaled pixel so that its stroke stays inside the mark.
        painter.drawEllipse(mark.adjusted(scale, scale, -scale, -scale));
    }
    painter.restore();
}
