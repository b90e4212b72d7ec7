#include "DeskSymbols.h"

#include <QFont>

namespace {

QPainterPath letter(const QString &text, bool bold, bool italic)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(15);
    font.setBold(bold);
    font.setItalic(italic);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    return path.translated(QPointF(10, 10) - bounds.center());
}

} // namespace

DeskSymbols::Symbol DeskSymbols::symbol(const QString &name)
{
    Symbol s;
    if (name == QLatin1String("bold")) {
        s.fill = letter(QStringLiteral("B"), true, false);
    } else if (name == QLatin1String("italic")) {
        s.fill = letter(QStringLiteral("I"), false, true);
    } else if (name == QLatin1String("strikethrough")) {
        s.fill = letter(QStringLiteral("S"), false, false);
        s.stroke.moveTo(4, 10.5);
        s.stroke.lineTo(16, 10.5);
    } else if (name == QLatin1String("chevron.left.forwardslash.chevron.right")) {
        s.stroke.moveTo(6.5, 6);
        s.stroke.lineTo(2.5, 10);
        s.stroke.lineTo(6.5, 14);
        s.stroke.moveTo(13.5, 6);
        s.stroke.lineTo(17.5, 10);
        s.stroke.lineTo(13.5, 14);
        s.stroke.moveTo(11.5, 4.5);
        s.stroke.lineTo(8.5, 15.5);
    } else if (name == QLatin1String("plus")) {
        s.stroke.moveTo(10, 4);
        s.stroke.lineTo(10, 16);
        s.stroke.moveTo(4, 10);
        s.stroke.lineTo(16, 10);
    } else if (name == QLatin1String("tablecells")) {
        s.stroke.addRoundedRect(QRectF(3, 4, 14, 12), 2, 2);
        s.stroke.moveTo(3, 8.5);
        s.stroke.lineTo(17, 8.5);
        s.stroke.moveTo(3, 12.2);
        s.stroke.lineTo(17, 12.2);
        s.stroke.moveTo(10, 4);
        s.stroke.lineTo(10, 16);
    } else if (name == QLatin1String("slider.horizontal.3")) {
        for (const auto &[y, knob] : {std::pair {5.0, 13.0}, {10.0, 7.0}, {15.0, 11.0}}) {
            s.stroke.moveTo(3, y);
            s.stroke.lineTo(17, y);
            s.fill.addEllipse(QPointF(knob, y), 2, 2);
        }
    }
    return s;
}
