#pragma once

#include "WritingPreferences.h"

#include <QWidget>

class InkSampleView;

/// The Type section's preview: the ink sample on a strip of the chosen paper.
class InkWritingPreview : public QWidget {
    Q_OBJECT
public:
    explicit InkWritingPreview(QWidget *parent = nullptr);

    void setPreferences(const WritingPreferences &preferences);
    InkSampleView *sample() const { return m_sample; }
    /// What a screen reader hears after the preview's name.
    static QString accessibleValue(const WritingPreferences &preferences);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WritingPreferences m_preferences;
    InkSampleView *m_sample;
};
