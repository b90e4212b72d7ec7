#pragma once

#include "WritingPreferences.h"

#include <QWidget>

/// The Paper section's preview: a piece of the desk's own sheet for the preferences with two
/// lines in the writing font and ribbon, so texture, mark, margins and type show together.
class PaperCustomizationPreview : public QWidget {
    Q_OBJECT
public:
    explicit PaperCustomizationPreview(QWidget *parent = nullptr);

    void setPreferences(const WritingPreferences &preferences, bool dark);
    const WritingPreferences &preferences() const { return m_preferences; }
    bool isDark() const { return m_dark; }

    static QString sampleText(PaperMotion motion);
    /// The sample's size: the preference, but at most 22 points while the preview is narrow.
    static double sampleFontSize(double fontSize, double previewWidth);
    static QColor sampleColor(const WritingPreferences &preferences, bool dark);
    static QString accessibleValue(const WritingPreferences &preferences);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WritingPreferences m_preferences;
    bool m_dark = false;
};
