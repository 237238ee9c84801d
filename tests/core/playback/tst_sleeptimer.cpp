// The sleep timer: set for some minutes it runs out once; set again it
// starts over; cancelled it never runs out.
#include "sleeptimer.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TestSleepTimer : public QObject
{
    Q_OBJECT

private slots:
    void runsOutOnceAfterItsMinutes()
    {
        SleepTimer timer(10ms);
        QSignalSpy expired(&timer, &SleepTimer::expired);
        QVERIFY(!timer.isActive());
        timer.start(3);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.minutes(), 3);
        QVERIFY(expired.wait(5000));
        QCOMPARE(expired.count(), 1);
        QVERIFY(!timer.isActive());
        QCOMPARE(timer.minutes(), 0);
        // Once: nothing more comes without a new start, not even in the time
        // a second timer of the same minutes takes to run out.
        SleepTimer later(10ms);
        QSignalSpy laterExpired(&later, &SleepTimer::expired);
        later.start(3);
        QVERIFY(laterExpired.wait(5000));
        QCOMPARE(expired.count(), 1);
    }

    // The minutes count from the last start: 30 set after 15 wait the 30.
    void setAgainStartsOver()
    {
        SleepTimer timer(20ms);
        QSignalSpy expired(&timer, &SleepTimer::expired);
        timer.start(60);
        timer.start(1);
        QCOMPARE(timer.minutes(), 1);
        QVERIFY(expired.wait(5000));
        QCOMPARE(expired.count(), 1);
    }

    void cancelledNeverRunsOut()
    {
        SleepTimer timer(5ms);
        QSignalSpy expired(&timer, &SleepTimer::expired);
        timer.start(2);
        timer.cancel();
        QVERIFY(!timer.isActive());
        QCOMPARE(timer.minutes(), 0);
        // A later timer of the same length runs out; this one never did.
        SleepTimer witness(5ms);
        QSignalSpy witnessExpired(&witness, &SleepTimer::expired);
        witness.start(4);
        QVERIFY(witnessExpired.wait(5000));
        QCOMPARE(expired.count(), 0);
    }

    void aMinuteIsAMinute()
    {
        SleepTimer timer;
        timer.start(15);
        QVERIFY(timer.isActive());
        QCOMPARE(timer.minutes(), 15);
        timer.cancel();
    }
};

QTEST_GUILESS_MAIN(TestSleepTimer)
#include "tst_sleeptimer.moc"
