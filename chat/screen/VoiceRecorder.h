#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

class QAudioDevice;
class QAudioInput;
class QMediaCaptureSession;
class QMediaRecorder;

namespace kelo::chat {

class AudioLevelMeter;

// Records one voice message at a time from the default microphone, as AAC in an MPEG-4 audio file
// (".m4a", the type voice messages carry), into the user's cache folder.
//
// start() records unless there is no microphone (permissionDenied: on the desktop that is the only
// way to be refused); finish() stops and reports exactly one outcome: sent (the file and its length),
// cancelled, tooShort (held under 500 ms) or failed. A take to be sent goes on recording after the
// release until the audio of the time it was held has arrived (a few seconds at most). A recording
// reaching the length limit finishes by itself with the current cancelling flag. The application
// leaving the foreground finishes a recording as cancelled; destroying the recorder stops it
// without any outcome.
class VoiceRecorder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY recordingChanged)
    Q_PROPERTY(bool isCancelling READ isCancelling NOTIFY cancellingChanged)
    // The longest recording in milliseconds (five minutes).
    Q_PROPERTY(qint64 maxDurationMs READ maxDurationMs CONSTANT)

public:
    struct Options {
        // Where recordings go; the user's cache folder's "voice" when empty.
        QString folder;
        qint64 maxDurationMs = 0; // 0: five minutes
    };

    explicit VoiceRecorder(QObject *parent = nullptr);
    VoiceRecorder(Options options, QObject *parent = nullptr);
    ~VoiceRecorder() override;

    bool isRecording() const { return m_recording; }
    bool isCancelling() const { return m_cancelling; }
    qint64 maxDurationMs() const { return m_maxDurationMs; }

    // Whether a microphone is there (the desktop's "permission"). Never kept when refused.
    Q_INVOKABLE bool prewarmPermission();
    Q_INVOKABLE void start();
    Q_INVOKABLE void finish(bool cancel);
    Q_INVOKABLE void setCancelling(bool cancelling);
    // Milliseconds since recording began (0 when not recording).
    Q_INVOKABLE qint64 elapsedMs() const;
    // The microphone's level in dBFS, or NaN when unknown.
    Q_INVOKABLE double metering() const;

signals:
    void recordingChanged();
    void cancellingChanged();
    void sent(const QString &fileUri, qint64 durationMs);
    void cancelled();
    void tooShort();
    void permissionDenied();
    void failed(const QString &error);

private:
    struct Take;

    void setRecording(bool recording);
    void stopTake(Take *take);
    void settle(Take *take);
    void fail(const QString &error);
    QString nextFilePath() const;

    QString m_folder;
    qint64 m_maxDurationMs;
    bool m_permission = false;
    bool m_recording = false;
    bool m_cancelling = false;
    std::unique_ptr<Take> m_take; // the recording running
    std::vector<std::unique_ptr<Take>> m_finishing; // stopped, their files being written
    std::unique_ptr<AudioLevelMeter> m_meter;
    QElapsedTimer m_clock;
    QTimer m_limit;
};

} // namespace kelo::chat
