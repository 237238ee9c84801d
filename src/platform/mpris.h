#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

// What the desktop's player controls (MPRIS 2, the media keys) see of the
// program and do with it; the windows answer.
class MprisHost
{
public:
    enum class Status
    {
        Stopped,
        Playing,
        Paused
    };

    // The resource in the player.
    struct Track
    {
        quint64 number = 0; // a new one for every play request; 0 for none
        QString title;
        QString album;  // its category
        QString artUrl; // its cover
    };

    virtual ~MprisHost() = default;

    virtual void raise() = 0;
    virtual void quit() = 0;
    virtual Status status() const = 0;
    virtual Track track() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // 0 to 1.
    virtual double volume() const = 0;
    virtual void setVolume(double volume) = 0;
    // How long the resource has played, in microseconds.
    virtual qint64 position() const = 0;
};

// The program on the session bus as "org.mpris.MediaPlayer2.Aurilo", object
// "/org/mpris/MediaPlayer2", with the interfaces org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player. The program cannot seek, go to another
// track or open an address: it says so in its properties, and those calls
// do nothing.
class Mpris : public QObject
{
    Q_OBJECT

public:
    static constexpr char kService[] = "org.mpris.MediaPlayer2.Aurilo";
    static constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";

    // desktopEntry: the name of the program's .desktop file, without ".desktop".
    Mpris(MprisHost *host, QString desktopEntry, QObject *parent = nullptr);
    ~Mpris() override;

    // Takes the session bus's name and puts the object there; false (and
    // logged) without a session bus or when the name is taken.
    bool registerOnSessionBus();

    // The host's state changed: the properties that changed are announced
    // (org.freedesktop.DBus.Properties.PropertiesChanged).
    void update();

    MprisHost *host() const { return m_host; }
    const QString &desktopEntry() const { return m_desktopEntry; }

    // The Player interface's properties as they are now.
    QVariantMap playerProperties() const;

private:
    MprisHost *m_host;
    QString m_desktopEntry;
    QVariantMap m_announced; // the Player properties last announced
    bool m_registered = false;
};
