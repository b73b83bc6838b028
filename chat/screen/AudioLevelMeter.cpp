/*
 * Measures a microphone's loudness by opening a second QAudioSource on the device in its preferred
 * format and turning each chunk it delivers into an RMS level in dBFS. start() always stops any
 * earlier capture first, then connects the source's QIODevice so read() runs on every readyRead.
 * read() keeps the last level that could be computed, and stop() drops the capture together with
 * that level, so decibels() is empty again until new samples arrive.
 */
#include "chat/screen/AudioLevelMeter.h"

#include <QAudioSource>
#include <QIODevice>
#include <cmath>
#include <cstring>

namespace kelo::chat {

namespace {

template <typename T> double sampleAt(const char *data)
{
    T value;
    // Copies the bytes rather than casting the pointer, because a sample inside the buffer need
    // not sit at an address aligned for T.
    std::memcpy(&value, data, sizeof(T));
    return double(value);
}

} // namespace

std::optional<double> rmsDecibels(QByteArrayView samples, const QAudioFormat &format)
{
    const int width = format.bytesPerSample();
    if (width <= 0 || samples.size() < width) {
        return std::nullopt;
    }
    // A trailing partial sample is ignored: 5 bytes of 2-byte samples give a count of 2 and the
    // last byte is skipped.
    const qsizetype count = samples.size() / width;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const char *at = samples.data() + i * width;
        double value = 0;
        switch (format.sampleFormat()) {
        case QAudioFormat::UInt8:
            // Unsigned 8-bit samples are centred on 128, so 0 maps to -1.0, 128 to 0 and 255 to
            // about 0.99.
            value = (sampleAt<quint8>(at) - 128.0) / 128.0;
            break;
        case QAudioFormat::Int16:
            value = sampleAt<qint16>(at) / 32768.0;
            break;
        case QAudioFormat::Int32:
            value = sampleAt<qint32>(at) / 2147483648.0;
            break;
        case QAudioFormat::Float:
            value = sampleAt<float>(at);
            break;
        default:
            return std::nullopt;
        }
        sum += value * value;
    }
    const double rms = std::sqrt(sum / double(count));
    // A full-scale signal with RMS 1 gives 0 dB and RMS 0.1 gives -20 dB; anything at or below
    // 1e-8 (-160 dB) is clamped to -160.
    return rms > 1e-8 ? 20 * std::log10(rms) : -160.0;
}

AudioLevelMeter::AudioLevelMeter(QObject *parent)
    : QObject(parent)
{
}

AudioLevelMeter::~AudioLevelMeter()
{
    stop();
}

void AudioLevelMeter::start(const QAudioDevice &device)
{
    stop();
    if (device.isNull()) {
        return;
    }
    m_format = device.preferredFormat();
    m_source = std::make_unique<QAudioSource>(device, m_format);
    m_io = m_source->start();
    if (m_io) {
        connect(m_io, &QIODevice::readyRead, this, &AudioLevelMeter::read);
    }
}

void AudioLevelMeter::stop()
{
    if (m_source) {
        if (m_io) {
            // Disconnects before stopping so no queued readyRead reaches read() for a device that
            // is about to go away.
            m_io->disconnect(this);
        }
        m_source->stop();
        m_source.reset();
    }
    m_io = nullptr;
    m_decibels.reset();
}

void AudioLevelMeter::read()
{
    if (!m_io) {
        return;
    }
    const QByteArray chunk = m_io->readAll();
    if (const auto level = rmsDecibels(chunk, m_format)) {
        // A chunk that cannot be measured keeps the previous level instead of clearing it.
        m_decibels = level;
    }
}

} // namespace kelo::chat
