// The desktop's player controls (MPRIS 2) on a session bus of the test's own,
// seen by another client of that bus, over a host that records what it is
// asked.
#include "mpris.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {

class Host : public MprisHost
{
public:
    void raise() override { calls.append(QStringLiteral("raise")); }
    void quit() override { calls.append(QStringLiteral("quit")); }
    Status status() const override { return m_status; }
    Track track() const override { return m_track; }
    void play() override
    {
        calls.append(QStringLiteral("play"));
        m_status = Status::Playing;
    }
    void pause() override
    {
        calls.append(QStringLiteral("pause"));
        m_status = Status::Paused;
    }
    void stop() override
    {
        calls.append(QStringLiteral("stop"));
        m_status = Status::Stopped;
    }
    double volume() const override { return m_volume; }
    void setVolume(double volume) override { m_volume = volume; }
    qint64 position() const override { return 2500000; }

    QStringList calls;
    Status m_status = Status::Stopped;
    Track m_track;
    double m_volume = 1.0;
};

const QString kService = QString::fromLatin1(Mpris::kService);
const QString kPath = QString::fromLatin1(Mpris::kObjectPath);
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// What PropertiesChanged said, on the client's connection.
class Changes : public QObject
{
    Q_OBJECT

public:
    QList<QVariantMap> seen;

public slots:
    void changed(const QString &interface, const QVariantMap &properties, const QStringList &)
    {
        if (interface == kPlayer)
            seen.append(properties);
    }
};

} // namespace

class TestMpris : public QObject
{
    Q_OBJECT

    QProcess m_bus;
    QString m_address;

    QDBusConnection client() { return QDBusConnection(QStringLiteral("client")); }

    QVariant property(const QString &interface, const QString &name)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        call << interface << name;
        const QDBusReply<QDBusVariant> reply = client().call(call, QDBus::BlockWithGui);
        return reply.isValid() ? reply.value().variant() : QVariant();
    }

    void callPlayer(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kPlayer, method);
        call.setArguments(arguments);
        const QDBusMessage reply = client().call(call, QDBus::BlockWithGui);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

private slots:
    void initTestCase()
    {
        // A bus of the test's own, before Qt opens its session bus.
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForStarted());
        QVERIFY(m_bus.waitForReadyRead(10000));
        m_address = QString::fromLatin1(m_bus.readLine().trimmed());
        QVERIFY(!m_address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toLatin1());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(QDBusConnection::connectToBus(m_address, QStringLiteral("client")).isConnected());
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        m_bus.terminate();
        m_bus.waitForFinished();
    }

    void theProgramOnTheBus()
    {
        Host host;
        Mpris mpris(&host, QStringLiteral("org.sonavel.Aurilo"));
        QVERIFY(mpris.registerOnSessionBus());
        QCOMPARE(property(kRoot, QStringLiteral("Identity")).toString(), QStringLiteral("Aurilo"));
        QCOMPARE(property(kRoot, QStringLiteral("DesktopEntry")).toString(),
                 QStringLiteral("org.sonavel.Aurilo"));
        QCOMPARE(property(kRoot, QStringLiteral("CanQuit")).toBool(), true);
        QCOMPARE(property(kRoot, QStringLiteral("CanRaise")).toBool(), true);
        QCOMPARE(property(kRoot, QStringLiteral("HasTrackList")).toBool(), false);
        QCOMPARE(property(kRoot, QStringLiteral("SupportedUriSchemes")).toStringList(),
                 QStringList());
        QCOMPARE(property(kRoot, QStringLiteral("SupportedMimeTypes")).toStringList(),
                 QStringList());

        QDBusMessage raise =
            QDBusMessage::createMethodCall(kService, kPath, kRoot, QStringLiteral("Raise"));
        QCOMPARE(client().call(raise, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
        QDBusMessage quit =
            QDBusMessage::createMethodCall(kService, kPath, kRoot, QStringLiteral("Quit"));
        QCOMPARE(client().call(quit, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(host.calls, (QStringList{"raise", "quit"}));

        // A second copy finds the name taken and stays off the bus.
        Host other;
        Mpris second(&other, QStringLiteral("org.sonavel.Aurilo"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("cannot register|is taken")));
        QVERIFY(!second.registerOnSessionBus());
    }

    void nothingInThePlayer()
    {
        Host host;
        Mpris mpris(&host, QStringLiteral("org.sonavel.Aurilo"));
        QVERIFY(mpris.registerOnSessionBus());
        QCOMPARE(property(kPlayer, QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Stopped"));
        QCOMPARE(property(kPlayer, QStringLiteral("CanPlay")).toBool(), false);
        QCOMPARE(property(kPlayer, QStringLiteral("CanPause")).toBool(), false);
        QCOMPARE(property(kPlayer, QStringLiteral("CanControl")).toBool(), true);
        const QVariantMap metadata =
            qdbus_cast<QVariantMap>(property(kPlayer, QStringLiteral("Metadata")));
        QCOMPARE(metadata.keys(), QStringList{"mpris:trackid"});
        QCOMPARE(
            qdbus_cast<QDBusObjectPath>(metadata.value(QStringLiteral("mpris:trackid"))).path(),
            QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    }

    void aTrackPlaying()
    {
        Host host;
        host.m_track = {7, QStringLiteral("三国演义 第一回"), QStringLiteral("评书"),
                        QStringLiteral("http://h/1.jpg")};
        host.m_status = MprisHost::Status::Playing;
        Mpris mpris(&host, QStringLiteral("org.sonavel.Aurilo"));
        QVERIFY(mpris.registerOnSessionBus());
        QCOMPARE(property(kPlayer, QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Playing"));
        const QVariantMap metadata =
            qdbus_cast<QVariantMap>(property(kPlayer, QStringLiteral("Metadata")));
        QCOMPARE(
            qdbus_cast<QDBusObjectPath>(metadata.value(QStringLiteral("mpris:trackid"))).path(),
            QStringLiteral("/org/sonavel/Aurilo/track/7"));
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(),
                 QStringLiteral("三国演义 第一回"));
        QCOMPARE(metadata.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("评书"));
        QCOMPARE(metadata.value(QStringLiteral("mpris:artUrl")).toString(),
                 QStringLiteral("http://h/1.jpg"));
        QCOMPARE(property(kPlayer, QStringLiteral("Position")).toLongLong(), 2500000);
        for (const char *name : {"Rate", "MinimumRate", "MaximumRate"})
            QCOMPARE(property(kPlayer, QLatin1String(name)).toDouble(), 1.0);
        for (const char *name : {"CanSeek", "CanGoNext", "CanGoPrevious"})
            QCOMPARE(property(kPlayer, QLatin1String(name)).toBool(), false);
        QCOMPARE(property(kPlayer, QStringLiteral("CanPlay")).toBool(), true);
        QCOMPARE(property(kPlayer, QStringLiteral("CanPause")).toBool(), true);
    }

    void controlsAndTheirAnnouncements()
    {
        Host host;
        host.m_track = {1, QStringLiteral("静夜思"), QStringLiteral("唐诗"), QString()};
        host.m_status = MprisHost::Status::Playing;
        Mpris mpris(&host, QStringLiteral("org.sonavel.Aurilo"));
        QVERIFY(mpris.registerOnSessionBus());
        Changes changes;
        QVERIFY(client().connect(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"), &changes,
                                 SLOT(changed(QString, QVariantMap, QStringList))));

        callPlayer(QStringLiteral("PlayPause"));
        QCOMPARE(host.calls, QStringList{"pause"});
        QTRY_COMPARE(changes.seen.size(), 1);
        QCOMPARE(changes.seen.last(),
                 (QVariantMap{{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")}}));
        callPlayer(QStringLiteral("PlayPause"));
        QCOMPARE(host.calls, (QStringList{"pause", "play"}));
        QTRY_COMPARE(changes.seen.size(), 2);
        callPlayer(QStringLiteral("Stop"));
        QTRY_COMPARE(changes.seen.size(), 3);
        QCOMPARE(changes.seen.last().value(QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Stopped"));
        callPlayer(QStringLiteral("Play"));
        QCOMPARE(host.calls, (QStringList{"pause", "play", "stop", "play"}));

        // What it cannot do, it does not: no call reaches the host.
        host.calls.clear();
        callPlayer(QStringLiteral("Next"));
        callPlayer(QStringLiteral("Previous"));
        callPlayer(QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(5000000))});
        callPlayer(QStringLiteral("OpenUri"), {QStringLiteral("file:///etc/passwd")});
        QCOMPARE(host.calls, QStringList());

        // A new track, announced with its metadata.
        host.m_track = {2, QStringLiteral("春晓"), QStringLiteral("唐诗"), QString()};
        const int before = int(changes.seen.size());
        mpris.update();
        QTRY_COMPARE(int(changes.seen.size()), before + 1);
        const QVariantMap metadata =
            qdbus_cast<QVariantMap>(changes.seen.last().value(QStringLiteral("Metadata")));
        QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("春晓"));
        // Nothing changed, nothing said: the next announcement is the next
        // change's (the bus keeps their order).
        mpris.update();
        host.m_track = {3, QStringLiteral("登鹳雀楼"), QStringLiteral("唐诗"), QString()};
        mpris.update();
        QTRY_COMPARE(int(changes.seen.size()), before + 2);
        const QVariantMap next =
            qdbus_cast<QVariantMap>(changes.seen.at(before + 1).value(QStringLiteral("Metadata")));
        QCOMPARE(next.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("登鹳雀楼"));
    }

    void volumeFromTheDesktop_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<double>("set");
        QTest::newRow("half") << 0.5 << 0.5;
        QTest::newRow("above the top") << 3.0 << 1.0;
        QTest::newRow("below nothing") << -1.0 << 0.0;
    }

    void volumeFromTheDesktop()
    {
        QFETCH(double, asked);
        QFETCH(double, set);
        Host host;
        Mpris mpris(&host, QStringLiteral("org.sonavel.Aurilo"));
        QVERIFY(mpris.registerOnSessionBus());
        QDBusMessage call = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Set"));
        call << kPlayer << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(asked));
        QCOMPARE(client().call(call, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(host.m_volume, set);
        QCOMPARE(property(kPlayer, QStringLiteral("Volume")).toDouble(), set);
    }
};

QTEST_GUILESS_MAIN(TestMpris)
#include "tst_mpris.moc"
