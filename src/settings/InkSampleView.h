#pragma once

#include "WritingPreferences.h"

#include <QColor>
#include <QWidget>

class InkLayoutManager;
class QTextDocument;

/// Two lines of sample text drawn by the editor's own ink layout, so that the preview shows the
/// typeface, size, ribbon and worn ink exactly as the paper does.
class InkSampleView : public QWidget {
    Q_OBJECT
public:
    static inline const QString sampleText
        = QStringLiteral("Some keys leave more ink.\nA few letters linger on the page.");

    explicit InkSampleView(QWidget *parent = nullptr);
    ~InkSampleView() override;

    /// Takes the preferences' font, size, ribbon, ink darkness and worn ink, and redraws.
    void update(const WritingPreferences &preferences);

    InkLayoutManager *inkLayout() const { return m_inkLayout; }
    QTextDocument *storage() const { return m_storage; }
    QColor inkColor() const { return m_ink; }
    /// The height the two lines take.
    double usedHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTextDocument *m_storage;
    InkLayoutManager *m_inkLayout;
    QColor m_ink;
};
