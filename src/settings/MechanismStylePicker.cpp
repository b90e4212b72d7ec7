/*
 * Builds one MechanismStyleTile per style in a grid of columns. A tile's click only emits chosen;
 * the highlighted tile changes when the owner calls setSelectedStyle, which marks the tile whose
 * style matches and clears every other tile.
 */
#include "MechanismStylePicker.h"

#include "MechanismStyleTile.h"

#include <QGridLayout>

MechanismStylePicker::MechanismStylePicker(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Slider styles"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    int index = 0;
    for (MechanismStyle style : allCases<MechanismStyle>()) {
        auto *tile = new MechanismStyleTile(style, this);
        connect(tile, &MechanismStyleTile::clicked, this, [this, style] { Q_EMIT chosen(style); });
        // Tiles fill rows left to right: index 4 with 3 columns goes to row 1, column 1.
        grid->addWidget(tile, index / columns, index % columns);
        m_tiles.append(tile);
        ++index;
    }
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column, 1);
    // Applies the default selection so one tile starts checked.
    setSelectedStyle(m_selected);
}

void MechanismStylePicker::setSelectedStyle(MechanismStyle style)
{
    m_selected = style;
    for (MechanismStyleTile *tile : std::as_const(m_tiles))
        tile->setSelected(tile->style() == style);
}

MechanismStyleTile *MechanismStylePicker::tile(MechanismStyle style) const
{
    // A linear search over the tiles; returns nullptr when no tile has the style.
    for (MechanismStyleTile *tile : m_tiles) {
        if (tile->style() == style)
            return tile;
    }
    return nullptr;
}
