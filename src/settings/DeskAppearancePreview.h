#pragma once

#include "WritingPreferences.h"

#include <QImage>
#include <QWidget>

/// The Desk section's preview: the desk scene of the chosen finish and objects around a sheet,
/// laid out as on a wide window and scaled down to fit.
class DeskAppearancePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr double designWidth = 1080;
    static constexpr double paperWidth = 720;
    static constexpr int previewHeight = 236;

    explicit DeskAppearancePreview(QWidget *parent = nullptr);

    void setPreferences(const WritingPreferences &preferences);
    /// The finish and the objects, by their labels.
    static QString accessibleValue(const WritingPreferences &preferences);
    /// The scene at design size for a preview `size`: the desk, then the sheet on it.
    static QImage scene(const WritingPreferences &preferences, const QSize &size, double devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WritingPreferences m_preferences;
    QImage m_scene;
};
