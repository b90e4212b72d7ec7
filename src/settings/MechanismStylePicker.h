#pragma once

#include "MechanismStyle.h"

#include <QList>
#include <QWidget>

class MechanismStyleTile;

/// The twelve machine styles as a grid of tiles, three to a row; a tap chooses one.
class MechanismStylePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 3;

    explicit MechanismStylePicker(QWidget *parent = nullptr);

    /// Marks the tile of `style` as chosen, without reporting it.
    void setSelectedStyle(MechanismStyle style);
    MechanismStyle selectedStyle() const { return m_selected; }
    MechanismStyleTile *tile(MechanismStyle style) const;

Q_SIGNALS:
    /// A tile was tapped.
    void chosen(MechanismStyle style);

private:
    QList<MechanismStyleTile *> m_tiles;
    MechanismStyle m_selected = MechanismStyle::classic;
};
