#pragma once

#include "DeskSceneLayout.h"

#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QSize>

class QPainter;

/// The dark around the lamp at night: black at opacity 0.8 over the paper with the footprint of
/// the machine's lamp cut out of it around the typing head. The pool is one image per lamp
/// intensity and wash, the same wherever the head goes, so moving the capsule never makes it
/// again; the dark beyond it is even, a plain fill.
class NightLighting {
public:
    /// Paints the part `area` of the dark with the lamp at (`headX`, `railY`). With a `wash`
    /// (`LitPaperSurface::wash`) the pool lights what lies under it too: the wash and the dark
    /// are one image, blended once rather than twice.
    void paint(QPainter &painter, const QRectF &area, double headX, double railY, double intensity,
        const QImage *wash = nullptr);
    /// The same on a sheet `paper` large beside paired lamps: their light on the paper's edges
    /// (`DeskPaperLightMask`) is cut out of the dark too.
    void paint(QPainter &painter, const QRectF &area, double headX, double railY, double intensity,
        const DeskSceneLayout &scene, const QSize &paper);
    /// The part of the pool, in the coordinates of `LampFootprint::mask()`, that the lamp lights
    /// at all: beyond it the pool is the even dark, so that the paper there is carried as drawn
    /// when it feeds.
    QRegion litRegion(double intensity, const QImage *wash = nullptr);
    /// How many pools were made, for tests.
    int builds() const { return m_builds; }

    /// The dark with the pool cut out of it, the size of `LampFootprint::mask()`: black of
    /// varying alpha.
    static QImage pool(double intensity);
    static constexpr int darkAlpha = 204;

    /// Rows of the lit region's bands: finer bands fit the cone closer but cost more rectangles.
    static constexpr int litBandRows = 8;
    /// How far, in levels of any channel over black or white, a pixel of the pool may differ
    /// from the even dark and still be made the even dark.
    static constexpr int evenTolerance = 2;

private:
    static constexpr QSize darkTile {512, 64};
    void build(double intensity, const QImage *wash);
    QRegion m_lit;
    double m_intensity = -1;
    qint64 m_washKey = 0;
    QImage m_pool;
    QImage m_dark;
    int m_builds = 0;
};
