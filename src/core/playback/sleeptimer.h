#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// The sleep timer of the tray menu ("定时停止"): set for a number of minutes,
// it runs out once and says so; set again, it starts over; cancelled, it
// never runs out. What runs out is the player's business: the movie pauses.
class SleepTimer : public QObject
{
    Q_OBJECT

public:
    // `minute`: how long one of its minutes lasts (a test makes it short).
    explicit SleepTimer(std::chrono::milliseconds minute = std::chrono::minutes(1),
                        QObject *parent = nullptr);

    // Runs out after this many minutes from now, whatever was set before.
    void start(int minutes);
    // Never runs out, until it is set again.
    void cancel();

    // Whether it is set, and the minutes it was set for (0 when not).
    bool isActive() const { return m_timer.isActive(); }
    int minutes() const { return m_timer.isActive() ? m_minutes : 0; }

signals:
    void expired();

private:
    std::chrono::milliseconds m_minute;
    QTimer m_timer;
    int m_minutes = 0;
};
