/*
 * Paints a strip of sheet with two sample lines, the lamp's lighting when night mode is on, then
 * the rail and capsule. The order matters: the lighting is drawn over the paper and text so both
 * take the lamp's light, while the rail and capsule come after and sit above it. setPreferences
 * ignores equal preferences. m_lighting is a member, so it persists from one paint to the next.
 */
#include "NightLampPreview.h"

#include "CapsuleView.h"
#include "DeskPalette.h"
#include "LitPaperSurface.h"
#include "PaperSurface.h"
#include "RailView.h"
#include "SettingsSliderRow.h"
#include "SettingsStyling.h"
#include "WritingFontLookup.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double lineGap = 6;
// The sample's size in pixels, converted to points below.
constexpr double sampleSize = 14;

} // namespace

NightLampPreview::NightLampPreview(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(previewHeight);
    setAccessibleName(QStringLiteral("Night lamp preview"));
    setAccessibleDescription(accessibleValue(m_preferences));
}

void NightLampPreview::setPreferences(const WritingPreferences &preferences)
{
    if (preferences == m_preferences)
        return;
    m_preferences = preferences;
    setAccessibleDescription(accessibleValue(preferences));
    update();
}

QString NightLampPreview::accessibleValue(const WritingPreferences &p)
{
    if (!p.nightMode)
        return QStringLiteral("Lamp off");
    QString percent = SettingsSliderRow::percentText(p.lampWarmth);
    // Drops the last character of the slider's percent text, so the word percent follows the bare
    // number.
    percent.chop(1);
    return QStringLiteral("Warmth ") + percent + QStringLiteral(" percent");
}

QColor NightLampPreview::sampleColor(const WritingPreferences &p)
{
    const QColor ribbon = SettingsStyling::ribbonColor(p.ribbon);
    // By day the ribbon colour is used unchanged, with no ink-strength alpha.
    if (!p.nightMode)
        return ribbon;
    // A tenth of the ribbon in the light of the sheet, as the editor inks by night.
    const QColor light = QColor::fromRgbF(0.99f, 0.98f, 0.93f);
    // Moves a tenth of the way from the light toward the ribbon: light red 0.99 and ribbon red 0.2
    // give 0.99 + (0.2 - 0.99) * 0.1 = 0.911.
    const auto blend = [](float a, float b) { return a + (b - a) * 0.1f; };
    return QColor::fromRgbF(blend(light.redF(), ribbon.redF()), blend(light.greenF(), ribbon.greenF()),
        blend(light.blueF(), ribbon.blueF()));
}

void NightLampPreview::paintEvent(QPaintEvent *)
{
    const WritingPreferences &p = m_preferences;
    const bool night = p.nightMode;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    QPainterPath clip;
    // Insetting by 0.25 keeps the 0.5-wide outline inside the widget.
    clip.addRoundedRect(area.adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    painter.save();
    painter.setClipPath(clip);

    // Sized in pixels, as the paper sizes its type.
    QFont font = WritingFontLookup::font(p.writingFont, sampleSize);
    // Same conversion as the paper: 14 px at 96 dpi gives 10.5 pt.
    font.setPointSizeF(sampleSize * 72.0 / std::max(logicalDpiY(), 1));
    const QFontMetricsF metrics(font, this);
    const QStringList lines = sampleText.split(QLatin1Char('\n'));
    const double lineHeight = metrics.height() + lineGap;
    double textWidth = 0;
    // The widest line decides the block's width, so the block is centred as a whole and the lines
    // share one left edge.
    for (const QString &line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    // The sample sits in the middle of the pool, just above the rail, as the line being written
    // does on the desk.
    const double textLeft = std::round((area.width() - textWidth) / 2);
    const double headX = std::round(area.width() / 2);
    // The rail sits 42 pixels above the bottom: 136 at the fixed height of 178.
    const double railY = area.height() - 42;
    // Places the last line's baseline 34 pixels above the rail: its top is top + (n - 1) *
    // lineHeight, and adding the ascent gives railY - 34, which is 102 at full height.
    const double top = railY - 34 - (lines.size() - 1) * lineHeight - metrics.ascent();

    // The night flag makes the paper itself dark in night mode.
    PaperSurface::paint(painter, area, QPointF(), area.width(), p, night);
    painter.setFont(font);
    painter.setPen(sampleColor(p));
    double y = top;
    for (const QString &line : lines) {
        // Lines are drawn at their baselines, one lineHeight apart.
        painter.drawText(QPointF(textLeft, y + metrics.ascent()), line);
        y += lineHeight;
    }
    // The lamp lights the sample and the paper under it as on the desk.
    if (night)
        m_lighting.paint(painter, area, headX, railY, p.lampIntensity, &LitPaperSurface::wash(p));

    // The rail stops 10 pixels short of each side.
    RailView::paint(painter, 10, area.width() - 10, railY, p.effectiveRailFinish(), night ? 0.7 : 1);
    CapsuleView capsule;
    capsule.finish = p.capsule;
    capsule.style = p.mechanismStyle;
    // The capsule's lamp is on exactly when night mode is.
    capsule.lampOn = night;
    capsule.lampWarmth = p.lampWarmth;
    capsule.lampIntensity = p.lampIntensity;
    const double w = MechanismMaterial::housingWidth;
    const double h = MechanismMaterial::housingHeight;
    capsule.paint(painter, QRectF(headX - w / 2, railY - h / 2, w, h));
    // Restoring lifts the clip before the outline is stroked, so the outline is not cut in half.
    painter.restore();

    QColor outline(QRgb(DeskPalette::ink));
    outline.setAlphaF(0.15f);
    painter.setPen(QPen(outline, 0.5));
    painter.drawPath(clip);
}
