#pragma once

#include "CaretPosition.h"
#include "DeskSceneLayout.h"
#include "InkPaperLayers.h"
#include "NightLighting.h"
#include "OpaqueCorePicture.h"
#include "WritingPreferences.h"

#include <QFont>
#include <QImage>
#include <QRectF>

#include <functional>
#include <optional>

/// What the stage draws on the paper around the text, in the order the desk stacks it: the
/// paper (lit at night) and its margins under the text; the placeholder of an empty page, the
/// night lighting, the rail and the capsule over it. The same drawing serves the editor's
/// viewport and the strip of paper the stage shows below it; coordinates are the paper's, whose
/// top-left corner is the viewport's.
class PaperStageLayers : public InkPaperLayers {
public:
    /// Everything the drawing depends on, set by the stage.
    struct State {
        WritingPreferences preferences;
        QSizeF paper; // the sheet: the editor's width, the stage's height
        double viewportHeight = 0; // the editor's, where a roll curls at the top
        double headX = 0; // capsule centre
        double lampX = 0; // the lamp pool's centre, which glides after the capsule
        double railY = 0;
        bool striking = false;
        bool reduceMotion = false;
        bool placeholder = false;
        QRectF caret; // the caret's rectangle, where the placeholder starts
        QFont font; // the writing font, for the placeholder
        double nightBlend = 0; // 0 by day, 1 by night, between while the lamp fades
        std::optional<DeskSceneLayout> deskScene; // the desk around the paper, with its lamps
    };

    static inline const QString placeholderText = QStringLiteral("Begin anywhere.");
    static inline const QString capsuleHelp
        = QStringLiteral("Click the capsule to toggle its lamp \u00b7 Ctrl+Shift+L");

    const State &state() const { return m_state; }
    void setState(const State &state);

    void paintUnder(QPainter &painter, const QRect &exposed, const QPointF &scroll) override;
    void paintOver(QPainter &painter, const QRect &exposed, const QPointF &scroll) override;
    QRegion fixedRegion() const override;
    QRegion opaqueRegion() const override;
    bool press(const QPointF &point) override;
    QString toolTip(const QPointF &point) const override;

    /// What the capsule's click does.
    std::function<void()> onCapsuleClicked;

    /// The housing's rectangle, the bands that change when the capsule or the rail moves, and
    /// what the placeholder covers, all in paper coordinates.
    QRectF capsuleRect() const;
    QRectF capsuleBand() const;
    QRegion machineRegion() const;
    QRectF placeholderRect() const;
    /// Where the lamp's pool is centred. It lights most of the paper around the line, so a key
    /// does not move it: the stage glides it after the head between keys.
    double lampX() const { return m_state.lampX; }
    /// What the lamp's light reaches by night, in paper coordinates; the dark beyond is even, so
    /// it moves with the paper and needs no repaint. Empty by day.
    QRegion lampRegion() const;
    /// The desk scene when paired lamps stand beside the paper, else null.
    const DeskSceneLayout *pairedLamps() const;
    /// Where the paired lamps light the paper's edges by night, in paper coordinates: it stays
    /// with the lamps while the paper feeds. Empty by day or without the lamps.
    QRegion paperLightRegion() const;
    /// Whether the paper moves as a roll, and whether its upper edge is curved.
    bool rolled() const { return m_state.preferences.paperMotion == PaperMotion::roll; }
    bool curvedEdge() const { return rolled() && m_state.preferences.curvedPaper; }
    /// What stays with the platen at the top of a roll while the paper feeds: the curl and the
    /// desk above a curved edge. Empty for a sheet.
    QRect rollRegion() const;
    /// Whether the paper is drawn dark with the lamp on it.
    bool night() const { return m_state.preferences.nightMode || m_state.nightBlend > 0; }

    /// Paints the over-layers for the part `area` of the paper.
    void paintMachine(QPainter &painter, const QRectF &area);

    NightLighting &nightLighting() { return m_night; }

private:
    State m_state;
    // Made when first painted or asked where the light reaches.
    mutable NightLighting m_night;
    // The rail and the capsule as last drawn, and what they were drawn for.
    struct RailKey {
        double width = -1;
        RailFinish finish = RailFinish::steel;
        double brightness = 0;
        double ratio = 0;
        friend bool operator==(const RailKey &, const RailKey &) = default;
    };
    struct CapsuleKey {
        CapsuleFinish finish = CapsuleFinish::porcelain;
        MechanismStyle style = MechanismStyle::classic;
        bool striking = false;
        bool lampOn = false;
        double warmth = -1;
        double intensity = -1;
        double ratio = 0;
        QSizeF band;
        friend bool operator==(const CapsuleKey &, const CapsuleKey &) = default;
    };
    RailKey m_railKey;
    OpaqueCorePicture m_rail;
    CapsuleKey m_capsuleKey;
    OpaqueCorePicture m_capsule;
    // Asked at every paint and twice at every caret move: worked out once per state, and the
    // rail's rows once per rail.
    mutable std::optional<QRegion> m_opaque;
    mutable std::optional<QRegion> m_machine;
    mutable QRegion m_railFootprint;
    mutable std::pair<double, double> m_railFootprintKey {-1, -1}; // paper width, rail y
    QRegion opaqueRegionOf() const;
    // The machine's lamp lights the paper with the dark unless paired lamps light it.
    const QImage *washFor(const WritingPreferences &preferences) const;
    QRegion machineRegionOf() const;
};
