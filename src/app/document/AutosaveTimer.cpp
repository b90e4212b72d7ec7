/*
 * Two single-shot timers share one fire slot. Each edit restarts the pause timer, but the longest
 * timer starts only on the first edit after a fire or cancel. Either timeout stops both timers and
 * emits due.
 */
#include "document/AutosaveTimer.h"

AutosaveTimer::AutosaveTimer(QObject *parent, int pauseMs, int longestMs)
    : QObject(parent)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(pauseMs);
    m_longest.setSingleShot(true);
    m_longest.setInterval(longestMs);
    connect(&m_pause, &QTimer::timeout, this, &AutosaveTimer::fire);
    connect(&m_longest, &QTimer::timeout, this, &AutosaveTimer::fire);
}

void AutosaveTimer::noteEdit()
{
    m_pause.start();
    if (!m_longest.isActive())
        m_longest.start();
}

void AutosaveTimer::cancel()
{
    m_pause.stop();
    m_longest.stop();
}

void AutosaveTimer::fire()
{
    cancel();
    Q_EMIT due();
}
