/*
 * Presents the player window to the desktop's MPRIS controls by implementing MprisHost over the
 * FlashFrm's browser. A change of the player's caption counts as a new track and resets the clock.
 * Movie state changes start and stop a QElapsedTimer whose runs add up in m_playedMs. Each change
 * calls Mpris::update so the bus side reads the state again.
 */
#include "mediacontrols.h"

#include "browserhost.h"
#include "flashfrm.h"
#include "formmain.h"
#include "modsl.h"
#include "storeviews.h"

MediaControls::MediaControls(FlashFrm *player, QString desktopEntry, QObject *parent)
    : QObject(parent), m_player(player), m_mpris(new Mpris(this, std::move(desktopEntry), this))
{
    // Every play request ends with the player's caption naming what plays.
    connect(player, &QWidget::windowTitleChanged, this, &MediaControls::playRequested);
    connect(player->Flash1, &BrowserHost::movieStateChanged, this,
            &MediaControls::movieStateChanged);
}

bool MediaControls::start()
{
    return m_mpris->registerOnSessionBus();
}

void MediaControls::playRequested()
{
    // The id grows with every request, so replaying the same resource still counts as a new track.
    ++m_track;
    m_playedMs = 0;
    m_playing.invalidate();
    m_stopped = false;
    m_mpris->update();
}

void MediaControls::movieStateChanged()
{
    const bool playing = status() == Status::Playing;
    // For example, 3 s of play then a pause leaves m_playedMs at 3000; after a resume and 1 s
    // more, position reports 4,000,000.
    if (playing && !m_playing.isValid()) {
        m_playing.start();
    } else if (!playing && m_playing.isValid()) {
        m_playedMs += m_playing.elapsed();
        m_playing.invalidate();
    }
    m_mpris->update();
}

void MediaControls::raise()
{
    if (FormMain *main = FormMain::existing())
        main->TP_Click(); // as a click on the tray icon: shown, in front
}

void MediaControls::quit()
{
    ModSl::ExitProgram();
}

MprisHost::Status MediaControls::status() const
{
    const BrowserHost *browser = m_player->Flash1;
    // A stop takes precedence over a paused movie.
    if (!browser->hasMovie() || m_stopped)
        return Status::Stopped;
    return browser->movieSuspended() ? Status::Paused : Status::Playing;
}

MprisHost::Track MediaControls::track() const
{
    // No track is reported until the first play request.
    if (m_track == 0)
        return {};
    return {m_track, m_player->QuendaName.trimmed(), m_player->QuendaStyle.trimmed(),
            m_player->QuendaImage.trimmed().isEmpty() ? QString()
                                                      : CoverAddress(m_player->QuendaImage)};
}

void MediaControls::play()
{
    m_stopped = false;
    m_player->Flash1->setMovieSuspended(false);
    movieStateChanged();
}

void MediaControls::pause()
{
    m_player->Flash1->setMovieSuspended(true);
}

void MediaControls::stop()
{
    // The movie cannot be rewound: stopped, it is paused where it is.
    m_player->Flash1->setMovieSuspended(true);
    m_stopped = true;
    // Called directly so the clock stops and the Stopped state reaches the bus now.
    movieStateChanged();
}

double MediaControls::volume() const
{
    return m_player->Flash1->movieVolume();
}

void MediaControls::setVolume(double volume)
{
    m_player->Flash1->setMovieVolume(volume);
}

qint64 MediaControls::position() const
{
    const qint64 ms = m_playedMs + (m_playing.isValid() ? m_playing.elapsed() : 0);
    // MPRIS positions are in microseconds.
    return ms * 1000;
}
