#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

/// How a Settings pop-up is drawn: a rounded field with the chosen item's title and, at its right,
/// an accent box holding an up and a down chevron. Dark and light looks follow the window.
class SettingsPopUpCell {
public:
    struct Look {
        bool dark = false;
        bool highlighted = false;
        bool enabled = true;
    };

    /// The rounded field inside the control's frame.
    static QRectF field(const QRectF &frame);
    /// The chevron box at the field's right end.
    static QRectF chevronBox(const QRectF &frame);
    /// Where the title is drawn: from inside the field's left end to short of the chevron box.
    static QRectF titleRect(const QRectF &frame);
    static QColor textColor(const Look &look);
    static QColor fillColor(const Look &look);

    static void draw(QPainter &painter, const QRectF &frame, const QString &title, const QFont &font,
        const Look &look, bool focused);
};
