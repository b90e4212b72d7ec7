#pragma once

#include <QObject>
#include <QTimer>

/// Decides when typing has paused long enough to save: `pause` after the last edit, but never
/// later than `longest` after the first edit not yet saved, so steady typing is saved too.
class AutosaveTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultPauseMs = 800;
    static constexpr int defaultLongestMs = 4000;

    explicit AutosaveTimer(
        QObject *parent = nullptr, int pauseMs = defaultPauseMs, int longestMs = defaultLongestMs);

    void noteEdit();
    /// Forgets pending edits (they were saved some other way).
    void cancel();
    bool isPending() const { return m_pause.isActive(); }

Q_SIGNALS:
    void due();

private:
    void fire();

    QTimer m_pause;
    QTimer m_longest;
};
