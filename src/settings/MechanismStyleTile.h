#pragma once

#include "MechanismStyle.h"

#include <QAbstractButton>

/// One machine style in the picker: the style's capsule on a short rail, its name and subtitle in
/// the typewriter face, outlined firmly and checked while chosen.
class MechanismStyleTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double railWidth = 154;
    static constexpr double boxHeight = 79;

    explicit MechanismStyleTile(MechanismStyle style, QWidget *parent = nullptr);

    MechanismStyle style() const { return m_style; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MechanismStyle m_style;
    bool m_selected = false;
};
