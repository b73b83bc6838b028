#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace kelo::chat {

// One clip being played. It reports when sound starts, when the clip has played to its end, and
// when it cannot be played.
class VoicePlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void play(const QUrl &source) = 0;
    virtual void stop() = 0;

signals:
    void started();
    void finished();
    void failed();
};

// The player of the program: Qt Multimedia.
class MediaVoicePlayer : public VoicePlayer {
    Q_OBJECT

public:
    explicit MediaVoicePlayer(QObject *parent = nullptr);
    ~MediaVoicePlayer() override;

    void play(const QUrl &source) override;
    void stop() override;

private:
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
};

} // namespace kelo::chat
