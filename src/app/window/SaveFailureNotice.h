#pragma once

#include <QFrame>

class DocumentError;
class QLabel;

/// A strip across the top of a document window saying that the document could not be saved and
/// why. It stays while saves keep failing, so a writer never takes a failing save for a saved
/// file, and hides once one succeeds.
class SaveFailureNotice : public QFrame {
    Q_OBJECT
public:
    explicit SaveFailureNotice(QWidget *parent = nullptr);

    /// Shows why saving fails; none hides the notice.
    void setFailure(const DocumentError *error);
    QString text() const;

private:
    QLabel *m_label;
};
