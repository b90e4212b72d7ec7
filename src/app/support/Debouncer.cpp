#include "support/Debouncer.h"

Debouncer::Debouncer(int delayMs, QObject *parent)
    : QObject(parent)
{
    // A coarse timer may fire up to 5% early, which a user would not notice but which would let
    // an update slip in before the burst has really ended.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &Debouncer::fire);
}

void Debouncer::schedule(std::function<void()> update)
{
    m_update = std::move(update);
    m_timer.start();
}

void Debouncer::cancel()
{
    m_timer.stop();
    m_update = nullptr;
}

void Debouncer::fire()
{
    // Taken out first: the update may schedule the next one.
    std::function<void()> update = std::move(m_update);
    m_update = nullptr;
    if (update)
        update();
}
