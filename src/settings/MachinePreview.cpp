/*
 * Draws a rail across the widget with a capsule centred on it, using the preferences' rail finish,
 * capsule finish, mechanism style and lamp settings. setPreferences ignores equal preferences and
 * otherwise refreshes the accessible description and repaints. paintEvent builds a fresh
 * CapsuleView on every paint, so no drawing state is kept between paints.
 */
#include "MachinePreview.h"

#include "CapsuleView.h"
#include "RailView.h"

#include <QPainter>

MachinePreview::MachinePreview(QWidget *parent)
    : QWidget(parent)
{
    // 108 for the machine plus 16 above and below gives 140 pixels.
    setFixedHeight(machineHeight + 2 * padding);
    setAccessibleName(QStringLiteral("Machine preview"));
    setAccessibleDescription(accessibleValue(m_preferences));
}

void MachinePreview::setPreferences(const WritingPreferences &preferences)
{
    if (preferences == m_preferences)
        return;
    m_preferences = preferences;
    setAccessibleDescription(accessibleValue(preferences));
    update();
}

QString MachinePreview::accessibleValue(const WritingPreferences &p)
{
    // The rail finish comes from effectiveRailFinish, the same value paintEvent draws with.
    return label(p.mechanismStyle) + QStringLiteral(", ") + label(p.effectiveRailFinish())
        + QStringLiteral(" rail");
}

void MachinePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    // The rail sits 8 pixels below the centre; the capsule's housing is centred on the rail line,
    // not on the widget.
    const double railY = area.center().y() + 8;
    RailView::paint(painter, area.left(), area.right(), railY, m_preferences.effectiveRailFinish());
    CapsuleView capsule;
    capsule.finish = m_preferences.capsule;
    capsule.style = m_preferences.mechanismStyle;
    capsule.lampOn = m_preferences.nightMode;
    capsule.lampWarmth = m_preferences.lampWarmth;
    capsule.lampIntensity = m_preferences.lampIntensity;
    const double w = MechanismMaterial::housingWidth;
    const double h = MechanismMaterial::housingHeight;
    // The housing rect is housingWidth by housingHeight, centred horizontally in the padded area
    // and vertically on railY.
    capsule.paint(painter, QRectF(area.center().x() - w / 2, railY - h / 2, w, h));
}
