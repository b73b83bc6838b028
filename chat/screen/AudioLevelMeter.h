#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArrayView>
#include <QObject>
#include <memory>
#include <optional>

class QAudioSource;
class QIODevice;

// The loudness of a microphone while it records, in decibels of full scale: the recorder itself
// reports no level, so a second, light capture of the same device measures it.
namespace kelo::chat {

// The RMS level of interleaved samples in dBFS (-inf for silence is reported as -160); nothing for
// an empty buffer or a sample format it cannot read.
std::optional<double> rmsDecibels(QByteArrayView samples, const QAudioFormat &format);

class AudioLevelMeter : public QObject {
    Q_OBJECT

public:
    explicit AudioLevelMeter(QObject *parent = nullptr);
    ~AudioLevelMeter() override;

    void start(const QAudioDevice &device);
    void stop();
    // The latest level in dBFS, or nothing before the first samples.
    std::optional<double> decibels() const { return m_decibels; }

private:
    void read();

    std::unique_ptr<QAudioSource> m_source;
    QIODevice *m_io = nullptr; // owned by m_source
    QAudioFormat m_format;
    std::optional<double> m_decibels;
};

} // namespace kelo::chat
