#pragma once

#include "WritingPreferences.h"

#include <QWidget>

class PaperEditor;

/// A plain sheet of paper on a plain desk with the paper editor on it: the sheet is as wide as
/// the desk layout makes it for the window and takes the colour of the chosen paper. It stands in
/// the document window until the desk stage draws the real desk, paper and machine.
class PaperSheet : public QWidget {
    Q_OBJECT

public:
    explicit PaperSheet(PaperEditor *editor, QWidget *parent = nullptr);

    PaperEditor *editor() const { return m_editor; }
    void setPreferences(const WritingPreferences &preferences);
    void setFocusMode(bool focusMode);

    /// The sheet, in the widget's coordinates.
    QRectF paperRect() const;
    /// The colour of a sheet of paper; darkened for the night.
    static QColor paperColor(PaperKind kind, bool nightMode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeEditor();

    PaperEditor *m_editor;
    WritingPreferences m_preferences;
    bool m_focusMode = false;
};
