/*
 * Paints the rail and reports the pixels that painting can touch. paint draws, in order, a fading
 * shadow below the bar, the bar in its finish's gradient with a thin highlight line, and the two
 * end caps over the bar's ends. footprint rebuilds the same rectangles from the same constants,
 * grown by a one-point margin and rounded out to whole pixels. The two methods share only
 * barHeight, capWidth, capHeight and shadowDepth, so geometry that paint draws beyond those
 * constants isn't counted in footprint.
 */
#include "RailView.h"

#include "DeskPalette.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

QColor dimmed(quint32 rgb, double brightness, double alpha = 1)
{
    // Each channel is multiplied by the brightness, so 0.5 halves red, green and blue; alpha is
    // set directly.
    QColor color((QRgb(rgb)));
    return QColor::fromRgbF(float(color.redF() * brightness), float(color.greenF() * brightness),
        float(color.blueF() * brightness), float(alpha));
}

QLinearGradient finishGradient(RailFinish finish, double top, double bottom, double brightness)
{
    QLinearGradient gradient(0, top, 0, bottom);
    const QList<quint32> stops = DeskPalette::railStops(finish);
    for (qsizetype i = 0; i < stops.size(); ++i)
        gradient.setColorAt(double(i) / double(stops.size() - 1), dimmed(stops[i], brightness));
    return gradient;
}

} // namespace

void RailView::paint(
    QPainter &painter, double left, double right, double y, RailFinish finish, double brightness)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The shadow falls a little below the bar and fades out.
    QLinearGradient shadow(0, y, 0, y + shadowDepth);
    shadow.setColorAt(0, QColor(0, 0, 0, 46));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setBrush(shadow);
    // The shadow is inset 6 points at each end and runs from the bar's centre down to shadowDepth
    // (11) below it.
    painter.drawRoundedRect(QRectF(left + 6, y, right - left - 12, shadowDepth), 4, 4);

    // The bar starts capWidth − 2 in from each end, so its ends tuck under the caps drawn
    // afterwards. With left 0 and right 200, the bar spans x 14 to 186 and y − 3.5 to y + 3.5.
    const QRectF bar(left + capWidth - 2, y - barHeight / 2, right - left - 2 * capWidth + 4, barHeight);
    painter.setBrush(finishGradient(finish, bar.top(), bar.bottom(), brightness));
    painter.drawRoundedRect(bar, 2.5, 2.5);
    // The highlight follows the brightness: alpha 70 at full brightness and 35 at 0.5.
    painter.setPen(QPen(QColor(255, 255, 255, int(70 * brightness)), 0.6));
    painter.drawLine(QPointF(bar.left() + 2, bar.top() + 1.2), QPointF(bar.right() - 2, bar.top() + 1.2));

    painter.setPen(QPen(QColor(0, 0, 0, 60), 0.6));
    // The caps are drawn last so they cover the bar's ends. Each one is slightly darker (0.9) and
    // has its gradient running diagonally across it.
    for (const double capLeft : {left, right - capWidth}) {
        const QRectF cap(capLeft, y - capHeight / 2, capWidth, capHeight);
        QLinearGradient capGradient = finishGradient(finish, cap.top(), cap.bottom(), brightness * 0.9);
        capGradient.setStart(cap.left(), cap.top());
        capGradient.setFinalStop(cap.right(), cap.bottom());
        painter.setBrush(capGradient);
        painter.drawRoundedRect(cap, 4, 4);
    }
    painter.restore();
}

QRegion RailView::footprint(double left, double right, double y)
{
    // A pixel beyond the drawn edges for antialiasing and for where the picture lands on the
    // pixel grid.
    constexpr double margin = 1;
    // This band covers the bar's upper half down to the end of the shadow. At y = 100 it runs from
    // 95.5 to 112 before being rounded out, and the shadow already includes the bar's lower half.
    QRegion region = QRectF(left - margin, y - barHeight / 2 - margin, right - left + 2 * margin,
        barHeight / 2 + shadowDepth + 2 * margin)
                         .toAlignedRect();
    // The caps are 25 points tall, taller than the band, so each is added as a separate rectangle.
    for (const double capLeft : {left, right - capWidth})
        region += QRectF(
            capLeft - margin, y - capHeight / 2 - margin, capWidth + 2 * margin, capHeight + 2 * margin)
                      .toAlignedRect();
    return region;
}
