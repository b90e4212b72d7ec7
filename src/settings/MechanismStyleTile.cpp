/*
 * Paints a clickable tile for one mechanism style. It draws an outlined plate, a focus ring while
 * focused, a short rail in the style's preferred rail finish, the style's housing scaled down with
 * a shadow, the name and subtitle elided to fit, and a check mark while selected. setSelected
 * repaints and rewrites the accessible description only when the state changes. sizeHint sums the
 * same constants and font heights paintEvent lays out, so the hint matches the drawing.
 */
#include "MechanismStyleTile.h"

#include "DeskPalette.h"
#include "RailView.h"
#include "SettingsStyling.h"
#include "StyledCapsuleHousing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

constexpr double padding = 10;
constexpr double spacing = 5;
constexpr double checkSize = 12;
// The check mark's distance from the plate's top and right edges.
constexpr double checkInset = 8;
// The housing is drawn at this share of its size on the desk, so that it sits on the short rail
// the way it sits on a sheet's rail.
constexpr double capsuleScale = 0.62;
// The fill of the selected tile's round check mark.
const QColor checkColor(113, 128, 103);

QFont nameFont()
{
    return SettingsStyling::courierFont(11);
}

QFont subtitleFont()
{
    return SettingsStyling::courierFont(8.5);
}

} // namespace

MechanismStyleTile::MechanismStyleTile(MechanismStyle style, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
{
    const QString name = label(style);
    const QString detail = subtitle(style);
    setText(name);
    setObjectName(name);
    setToolTip(name + QStringLiteral(": ") + detail);
    setAccessibleName(name + QStringLiteral(", ") + detail);
    // Kept in step with the selection by setSelected.
    setAccessibleDescription(QStringLiteral("Not selected"));
    setWhatsThis(QStringLiteral(
        "Applies this style to the moving capsule and rail. Your writing and lamp settings are unchanged."));
    // Tab focus only, so a click does not move keyboard focus onto the tile.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MechanismStyleTile::setSelected(bool selected)
{
    // An unchanged state returns early, avoiding a redundant repaint and description update.
    if (selected == m_selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QStringLiteral("Not selected"));
    update();
}

QSize MechanismStyleTile::sizeHint() const
{
    // Padding 10, box 79, spacing 5, name height, spacing 5, subtitle height, padding 10: with
    // font heights of 13 and 10 that is 132, rounded up.
    const double height = padding + boxHeight + spacing + QFontMetricsF(nameFont()).height() + spacing
        + QFontMetricsF(subtitleFont()).height() + padding;
    // Width is the rail plus the padding plus 16 spare pixels: 154 + 20 + 16 = 190; the minimum
    // drops the spare 16, giving 174.
    return QSize(int(railWidth + 2 * padding + 16), int(std::ceil(height)));
}

QSize MechanismStyleTile::minimumSizeHint() const
{
    return QSize(int(railWidth + 2 * padding), sizeHint().height());
}

void MechanismStyleTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half-pixel inset so strokes up to 1 pixel wide stay within the widget's bounds.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(plate, 12, 12);
    QColor edge(QRgb(DeskPalette::ink));
    // Selected tiles get a firmer, thicker edge: alpha 0.55 at width 1 against 0.14 at width 0.5.
    edge.setAlphaF(m_selected ? 0.55f : 0.14f);
    painter.setPen(QPen(edge, m_selected ? 1 : 0.5));
    painter.drawPath(outline);
    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 1.5));
        painter.drawRoundedRect(plate.adjusted(1.5, 1.5, -1.5, -1.5), 10.5, 10.5);
    }
    // Set after the outline and focus ring, so a disabled tile dims only its content.
    if (!isEnabled())
        painter.setOpacity(0.45);

    // The capsule on its rail, centred in the box.
    const QRectF box(plate.left(), plate.top() + padding, plate.width(), boxHeight);
    // The rail runs 6 pixels below the box's centre, and the rail is centred horizontally in the
    // tile.
    const double railY = box.center().y() + 6;
    const double left = box.center().x() - railWidth / 2;
    RailView::paint(painter, left, left + railWidth, railY, material(m_style).preferredRail);
    painter.save();
    // The origin moves to the rail's centre point and the scale shrinks everything after it, so a
    // housing of width w is drawn 0.62w wide.
    painter.translate(box.center().x(), railY);
    painter.scale(capsuleScale, capsuleScale);
    const double w = MechanismMaterial::housingWidth;
    const double h = MechanismMaterial::housingHeight;
    // The shadow sits 17 units under the rail in housing units, about 10.5 pixels after scaling,
    // fading out over a radius of 0.62 housing widths.
    QRadialGradient shadow(QPointF(0, 17), w * 0.62);
    shadow.setColorAt(0, QColor(0, 0, 0, 60));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(QPointF(0, 17), w * 0.62, 12);
    // The housing is centred on the translated origin, so it straddles the rail line.
    StyledCapsuleHousing::paint(painter, QRectF(-w / 2, -h / 2, w, h), m_style, false);
    painter.restore();

    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF subtitleMetrics(subtitleFont());
    const QRectF column = plate.adjusted(padding, 0, -padding, 0);
    // The name begins one spacing below the box, and the subtitle one spacing below the name.
    double y = box.bottom() + spacing;
    painter.setPen(QColor(QRgb(DeskPalette::ink)));
    painter.setFont(nameFont());
    painter.drawText(QRectF(column.left(), y, column.width(), nameMetrics.height()),
        Qt::AlignHCenter | Qt::AlignTop, nameMetrics.elidedText(text(), Qt::ElideRight, column.width()));
    y += nameMetrics.height() + spacing;
    painter.setPen(QColor(QRgb(DeskPalette::mutedInk)));
    painter.setFont(subtitleFont());
    painter.drawText(QRectF(column.left(), y, column.width(), subtitleMetrics.height()),
        Qt::AlignHCenter | Qt::AlignTop,
        subtitleMetrics.elidedText(subtitle(m_style), Qt::ElideRight, column.width()));

    if (m_selected) {
        // A 12-pixel circle 8 pixels in from the plate's top-right corner.
        const QRectF mark(
            plate.right() - checkInset - checkSize, plate.top() + checkInset, checkSize, checkSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(checkColor);
        painter.drawEllipse(mark);
        painter.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = mark.center();
        // Three points around the circle's centre forming the tick.
        const QPointF check[]
            = {{c.x() - 2.7, c.y() + 0.2}, {c.x() - 0.8, c.y() + 2}, {c.x() + 2.8, c.y() - 2}};
        painter.drawPolyline(check, 3);
    }
}
