#pragma once

#include "NightLighting.h"
#include "WritingPreferences.h"

#include <QWidget>

/// The Light section's preview: two lines on the night paper in the pool of the capsule's lamp,
/// lit and shaded by the desk's own night lighting, so intensity and warmth show as they will.
/// With night writing off the lamp is off and the sheet lies in daylight.
class NightLampPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int previewHeight = 178;
    static inline const QString sampleText = QStringLiteral("A little light.\nA quieter desk.");

    explicit NightLampPreview(QWidget *parent = nullptr);

    void setPreferences(const WritingPreferences &preferences);
    /// "Warmth 65 percent" while the lamp is on, "Lamp off" otherwise.
    static QString accessibleValue(const WritingPreferences &preferences);
    /// The sample's ink: the ribbon by day; by night the light ink the editor uses on the dark
    /// sheet, tinted by the ribbon.
    static QColor sampleColor(const WritingPreferences &preferences);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WritingPreferences m_preferences;
    NightLighting m_lighting;
};
