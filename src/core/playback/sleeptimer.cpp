#include "sleeptimer.h"

SleepTimer::SleepTimer(std::chrono::milliseconds minute, QObject *parent)
    : QObject(parent), m_minute(minute)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5% late: three minutes on an hour.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SleepTimer::expired);
}

void SleepTimer::start(int minutes)
{
    m_minutes = minutes;
    m_timer.start(m_minute * minutes);
}

void SleepTimer::cancel()
{
    m_timer.stop();
    m_minutes = 0;
}
