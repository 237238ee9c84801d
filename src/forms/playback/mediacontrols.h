#pragma once

#include "mpris.h"

#include <QElapsedTimer>
#include <QObject>

class FlashFrm;

// The player window as the desktop's player controls see it (MPRIS 2, the
// keyboard's media keys): what plays is the now-playing record, Play and
// Pause resume and pause the movie in the player page, Raise shows the main
// window and Quit ends the program as its "退出" does.
class MediaControls : public QObject, public MprisHost
{
    Q_OBJECT

public:
    // desktopEntry: the name of the program's .desktop file.
    MediaControls(FlashFrm *player, QString desktopEntry, QObject *parent = nullptr);

    // Puts the controls on the session bus; false without one.
    bool start();

    Mpris *mpris() const { return m_mpris; }

    void raise() override;
    void quit() override;
    Status status() const override;
    Track track() const override;
    void play() override;
    void pause() override;
    void stop() override;
    double volume() const override;
    void setVolume(double volume) override;
    qint64 position() const override;

private:
    void playRequested();
    void movieStateChanged();

    FlashFrm *m_player;
    Mpris *m_mpris;
    quint64 m_track = 0;
    bool m_stopped = false;
    // The time the movie has played: before its last resume, and since.
    qint64 m_playedMs = 0;
    QElapsedTimer m_playing;
};
