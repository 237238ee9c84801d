#include "mpris.h"

#include "platformlogging.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>

#include <cmath>

namespace {

constexpr char kRootInterface[] = "org.mpris.MediaPlayer2";
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

// The track's id: an object path of the program's own, a new one for every
// play request. MPRIS's own NoTrack path when nothing plays.
QDBusObjectPath trackId(quint64 number)
{
    if (number == 0)
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    return QDBusObjectPath(QStringLiteral("/org/sonavel/Aurilo/track/%1").arg(number));
}

QString statusName(MprisHost::Status status)
{
    switch (status) {
    case MprisHost::Status::Playing:
        return QStringLiteral("Playing");
    case MprisHost::Status::Paused:
        return QStringLiteral("Paused");
    case MprisHost::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

} // namespace

// org.mpris.MediaPlayer2: the program itself.
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool Fullscreen READ fullscreen)
    Q_PROPERTY(bool CanSetFullscreen READ canSetFullscreen)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    explicit MprisRootAdaptor(Mpris *mpris) : QDBusAbstractAdaptor(mpris), m_mpris(mpris) {}

    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool fullscreen() const { return false; }
    bool canSetFullscreen() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Aurilo"); }
    QString desktopEntry() const { return m_mpris->desktopEntry(); }
    // It opens no address and no file given from outside.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise() { m_mpris->host()->raise(); }
    void Quit() { m_mpris->host()->quit(); }

private:
    Mpris *m_mpris;
};

// org.mpris.MediaPlayer2.Player: what plays.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ no)
    Q_PROPERTY(bool CanGoPrevious READ no)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanSeek READ no)
    Q_PROPERTY(bool CanControl READ yes)

public:
    explicit MprisPlayerAdaptor(Mpris *mpris) : QDBusAbstractAdaptor(mpris), m_mpris(mpris) {}

    QString playbackStatus() const
    {
        return m_mpris->playerProperties().value(QStringLiteral("PlaybackStatus")).toString();
    }
    // Movies play at their own speed only.
    double rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap metadata() const
    {
        return m_mpris->playerProperties().value(QStringLiteral("Metadata")).toMap();
    }
    double volume() const { return m_mpris->host()->volume(); }
    void setVolume(double volume)
    {
        m_mpris->host()->setVolume(std::isfinite(volume) ? qBound(0.0, volume, 1.0) : 1.0);
        m_mpris->update();
    }
    qlonglong position() const { return m_mpris->host()->position(); }
    bool no() const { return false; }
    bool yes() const { return true; }
    bool canPlay() const { return m_mpris->host()->track().number != 0; }

public slots:
    void Play()
    {
        m_mpris->host()->play();
        m_mpris->update();
    }
    void Pause()
    {
        m_mpris->host()->pause();
        m_mpris->update();
    }
    void PlayPause()
    {
        if (m_mpris->host()->status() == MprisHost::Status::Playing)
            Pause();
        else
            Play();
    }
    void Stop()
    {
        m_mpris->host()->stop();
        m_mpris->update();
    }
    // Nothing to go to, nothing to seek in (CanGoNext, CanGoPrevious and
    // CanSeek are false), and no address to open (no scheme supported).
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath &, qlonglong) {}
    void OpenUri(const QString &) {}

signals:
    void Seeked(qlonglong Position);

private:
    Mpris *m_mpris;
};

Mpris::Mpris(MprisHost *host, QString desktopEntry, QObject *parent)
    : QObject(parent), m_host(host), m_desktopEntry(std::move(desktopEntry))
{
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    m_announced = playerProperties();
}

Mpris::~Mpris()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(QLatin1String(kObjectPath));
    bus.unregisterService(QLatin1String(kService));
}

bool Mpris::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcPlatform) << "media controls: no session bus";
        return false;
    }
    if (!bus.registerObject(QLatin1String(kObjectPath), this, QDBusConnection::ExportAdaptors)) {
        qCWarning(lcPlatform) << "media controls: cannot register the object:"
                              << bus.lastError().message();
        return false;
    }
    if (!bus.registerService(QLatin1String(kService))) {
        // Another copy of the program (or another user's) has the name.
        qCWarning(lcPlatform) << "media controls: the name" << kService
                              << "is taken:" << bus.lastError().message();
        bus.unregisterObject(QLatin1String(kObjectPath));
        return false;
    }
    m_registered = true;
    return true;
}

QVariantMap Mpris::playerProperties() const
{
    const MprisHost::Track track = m_host->track();
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(track.number))}};
    if (track.number != 0) {
        metadata.insert(QStringLiteral("xesam:title"), track.title);
        if (!track.album.isEmpty())
            metadata.insert(QStringLiteral("xesam:album"), track.album);
        if (!track.artUrl.isEmpty())
            metadata.insert(QStringLiteral("mpris:artUrl"), track.artUrl);
    }
    const bool playable = track.number != 0;
    return {{QStringLiteral("PlaybackStatus"), statusName(m_host->status())},
            {QStringLiteral("Metadata"), metadata},
            {QStringLiteral("Volume"), m_host->volume()},
            {QStringLiteral("CanPlay"), playable},
            {QStringLiteral("CanPause"), playable}};
}

void Mpris::update()
{
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    m_announced = now;
    if (changed.isEmpty() || !m_registered)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << QLatin1String(kPlayerInterface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

#include "mpris.moc"
