/*
 * Wraps a QMediaPlayer and its QAudioOutput. Playback-state changes, media-status changes and
 * errors are turned into the `started`, `finished` and `failed` signals that VoicePlayback listens
 * to.
 */
#include "VoicePlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace kelo::chat {

MediaVoicePlayer::MediaVoicePlayer(QObject *parent)
    : VoicePlayer(parent)
    , m_output(std::make_unique<QAudioOutput>())
    , m_player(std::make_unique<QMediaPlayer>())
{
    m_player->setAudioOutput(m_output.get());
    connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState) {
            // Emitted on every entry into the playing state, not only the first.
            emit started();
        }
    });
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            emit finished();
        } else if (status == QMediaPlayer::InvalidMedia) {
            // Invalid media and an error can both emit `failed` for one clip. The first one clears
            // the playback in VoicePlayback, which then drops the second.
            emit failed();
        }
    });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &) {
        if (error != QMediaPlayer::NoError) {
            emit failed();
        }
    });
}

MediaVoicePlayer::~MediaVoicePlayer()
{
    // The player goes before its output.
    m_player.reset();
}

void MediaVoicePlayer::play(const QUrl &source)
{
    m_player->setSource(source);
    m_player->play();
}

void MediaVoicePlayer::stop()
{
    m_player->pause();
    m_player->stop();
}

} // namespace kelo::chat
