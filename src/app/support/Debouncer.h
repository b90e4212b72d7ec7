#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

/// Runs the most recent of a burst of updates once things have been quiet for a while. Every
/// `schedule()` replaces the pending update and starts the wait afresh, so a burst of typing
/// costs one update, `delay` after its last keystroke. A cancelled update never runs; neither
/// does one pending when the debouncer is destroyed.
class Debouncer : public QObject {
    Q_OBJECT
public:
    explicit Debouncer(int delayMs, QObject *parent = nullptr);

    /// Forgets any pending update and runs `update` after the delay, unless cancelled first.
    void schedule(std::function<void()> update);
    void cancel();
    bool isPending() const { return m_timer.isActive(); }
    int delay() const { return m_timer.interval(); }
    /// Milliseconds until the pending update runs; -1 when none is pending.
    int remainingTime() const { return m_timer.remainingTime(); }

private:
    void fire();

    QTimer m_timer;
    std::function<void()> m_update;
};
