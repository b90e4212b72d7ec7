#pragma once

#include "WritingPreferences.h"

#include <QWidget>

/// The Machine section's preview: the rail with the capsule on it, in the chosen style and
/// finishes, drawn by the desk's own rail and capsule.
class MachinePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 16;
    static constexpr int machineHeight = 108;

    explicit MachinePreview(QWidget *parent = nullptr);

    void setPreferences(const WritingPreferences &preferences);
    /// The style, then the rail it rides on.
    static QString accessibleValue(const WritingPreferences &preferences);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WritingPreferences m_preferences;
};
