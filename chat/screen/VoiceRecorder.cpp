#include "chat/screen/VoiceRecorder.h"

#include "chat/screen/AudioLevelMeter.h"
#include "chat/screen/VoiceRules.h"
#include "messaging/upload/VoiceHelpers.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kelo::chat {

namespace {
// A recorder that never reports having stopped is given up after this long.
constexpr int kFinalizeTimeoutMs = 8000;
// A sound server hands captured audio over in blocks, up to about two seconds apart (PulseAudio
// with Qt 6.4 does): a take released before the last block arrived waits this long at most for the
// audio that was spoken while the button was held.
constexpr int kDrainTimeoutMs = 3000;
} // namespace

struct VoiceRecorder::Take {
    QString path;
    QMediaCaptureSession session;
    std::unique_ptr<QAudioInput> input;
    QMediaRecorder recorder;
    qint64 heldMs = 0;
    // The longest length the recorder reported while it ran: its duration() can read 0 again once
    // it has stopped.
    qint64 recordedMs = 0;
    bool cancel = false;
    bool settled = false;
    bool stopping = false;
    QTimer drain; // running while the take waits for the audio held so far
    QTimer giveUp;
};

VoiceRecorder::VoiceRecorder(QObject *parent)
    : VoiceRecorder(Options {}, parent)
{
}

VoiceRecorder::VoiceRecorder(Options options, QObject *parent)
    : QObject(parent)
    , m_folder(options.folder)
    , m_maxDurationMs(options.maxDurationMs > 0 ? options.maxDurationMs : messaging::VOICE_MAX_DURATION_MS)
    , m_meter(std::make_unique<AudioLevelMeter>())
{
    if (m_folder.isEmpty()) {
        m_folder
            = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("voice"));
    }
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] { finish(m_cancelling); });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive && m_recording) {
                finish(true);
            }
        });
    }
}

VoiceRecorder::~VoiceRecorder()
{
    // Stops without an outcome; a file left behind is removed.
    auto drop = [](Take *take) {
        if (!take) {
            return;
        }
        take->recorder.disconnect();
        take->recorder.stop();
        QFile::remove(take->path);
    };
    drop(m_take.get());
    for (auto &take : m_finishing) {
        drop(take.get());
    }
}

bool VoiceRecorder::prewarmPermission()
{
    if (!m_permission) {
        m_permission = !QMediaDevices::defaultAudioInput().isNull();
    }
    return m_permission;
}

QString VoiceRecorder::nextFilePath() const
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString suffix;
    for (int i = 0; i < 6; ++i) {
        suffix.append(QLatin1Char(kDigits[QRandomGenerator::global()->bounded(36)]));
    }
    const QString name = QStringLiteral("voice-%1-%2.m4a").arg(QDateTime::currentMSecsSinceEpoch()).arg(suffix);
    return QDir(m_folder).filePath(name);
}

void VoiceRecorder::start()
{
    if (m_recording) {
        return;
    }
    const bool allowed = prewarmPermission();
    m_permission = false; // asked again next time: a microphone may come or go
    if (!allowed) {
        emit permissionDenied();
        return;
    }
    if (!QDir().mkpath(m_folder)) {
        emit failed(QStringLiteral("cannot create the recording folder"));
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    auto take = std::make_unique<Take>();
    take->path = nextFilePath();
    take->input = std::make_unique<QAudioInput>(device);
    take->session.setAudioInput(take->input.get());
    take->session.setRecorder(&take->recorder);
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    take->recorder.setMediaFormat(format);
    take->recorder.setQuality(QMediaRecorder::HighQuality);
    // Two channels at 44.1 kHz: the encoder cannot take some devices' own layout (a mono source
    // records nothing otherwise).
    take->recorder.setAudioChannelCount(2);
    take->recorder.setAudioSampleRate(44100);
    take->recorder.setOutputLocation(QUrl::fromLocalFile(take->path));

    Take *raw = take.get();
    connect(
        &raw->recorder, &QMediaRecorder::errorOccurred, this, [this, raw](QMediaRecorder::Error, const QString &text) {
            if (raw == m_take.get()) {
                fail(text.isEmpty() ? QStringLiteral("recording failed") : text);
            }
        });
    connect(
        &raw->recorder, &QMediaRecorder::recorderStateChanged, this, [this, raw](QMediaRecorder::RecorderState state) {
            if (state == QMediaRecorder::StoppedState && raw != m_take.get()) {
                settle(raw);
            }
        });
    connect(&raw->recorder, &QMediaRecorder::durationChanged, this, [this, raw](qint64 duration) {
        raw->recordedMs = std::max(raw->recordedMs, duration);
        if (raw->drain.isActive() && raw->recordedMs >= raw->heldMs) {
            stopTake(raw);
        }
    });
    raw->drain.setSingleShot(true);
    connect(&raw->drain, &QTimer::timeout, this, [this, raw] { stopTake(raw); });
    raw->giveUp.setSingleShot(true);
    connect(&raw->giveUp, &QTimer::timeout, this, [this, raw] { settle(raw); });

    m_take = std::move(take);
    raw->recorder.record();
    m_meter->start(device);
    m_clock.start();
    setCancelling(false);
    m_limit.start(int(m_maxDurationMs));
    setRecording(true);
}

void VoiceRecorder::finish(bool cancel)
{
    if (!m_recording || !m_take) {
        return;
    }
    m_limit.stop();
    auto take = std::move(m_take);
    take->heldMs = m_clock.elapsed();
    take->cancel = cancel;
    setRecording(false);
    setCancelling(false);
    m_meter->stop();
    Take *raw = take.get();
    m_finishing.push_back(std::move(take));
    raw->giveUp.start(kFinalizeTimeoutMs);
    if (raw->recorder.recorderState() == QMediaRecorder::StoppedState) {
        settle(raw);
        return;
    }
    // A take to be sent keeps recording until the audio spoken while it was held has come in;
    // stopping at once would lose what the sound server had not handed over yet (all of a short
    // take, or the end of a long one).
    const bool toSend = !cancel && raw->heldMs >= messaging::VOICE_MIN_DURATION_MS;
    if (toSend && raw->recordedMs < raw->heldMs) {
        raw->drain.start(kDrainTimeoutMs);
    } else {
        stopTake(raw);
    }
}

void VoiceRecorder::stopTake(Take *take)
{
    take->drain.stop();
    if (!take->stopping) {
        take->stopping = true;
        take->recorder.stop();
    }
}

void VoiceRecorder::settle(Take *take)
{
    auto it = std::find_if(m_finishing.begin(), m_finishing.end(),
        [take](const std::unique_ptr<Take> &each) { return each.get() == take; });
    if (it == m_finishing.end() || take->settled) {
        return;
    }
    take->settled = true;
    take->giveUp.stop();
    take->drain.stop();
    const QFileInfo file(take->path);
    const qint64 recorded = std::max(take->recordedMs, take->recorder.duration());
    const QString outcome = voiceOutcome(take->cancel, take->heldMs, file.isFile() && file.size() > 0, recorded);
    const QString path = take->path;
    // The take is deleted later: this may run inside its recorder's own signal.
    std::unique_ptr<Take> done = std::move(*it);
    m_finishing.erase(it);
    done->recorder.disconnect(this);
    Take *leaving = done.release();
    QMetaObject::invokeMethod(
        this, [leaving] { delete leaving; }, Qt::QueuedConnection);

    if (outcome == QLatin1String(VOICE_OUTCOME_SEND)) {
        emit sent(QUrl::fromLocalFile(path).toString(), recorded);
        return;
    }
    QFile::remove(path);
    if (outcome == QLatin1String(VOICE_OUTCOME_CANCEL)) {
        emit cancelled();
    } else if (outcome == QLatin1String(VOICE_OUTCOME_TOO_SHORT)) {
        emit tooShort();
    } else {
        emit failed(file.isFile()
                ? QStringLiteral("recorder produced no audio (%1 bytes, %2 ms)").arg(file.size()).arg(recorded)
                : QStringLiteral("recorder produced no file"));
    }
}

void VoiceRecorder::fail(const QString &error)
{
    m_limit.stop();
    auto take = std::move(m_take);
    setRecording(false);
    setCancelling(false);
    m_meter->stop();
    if (take) {
        take->recorder.disconnect(this);
        take->recorder.stop();
        QFile::remove(take->path);
        Take *leaving = take.release();
        QMetaObject::invokeMethod(
            this, [leaving] { delete leaving; }, Qt::QueuedConnection);
    }
    emit failed(error);
}

void VoiceRecorder::setCancelling(bool cancelling)
{
    const bool next = cancelling && m_recording;
    if (m_cancelling == next) {
        return;
    }
    m_cancelling = next;
    emit cancellingChanged();
}

void VoiceRecorder::setRecording(bool recording)
{
    if (m_recording == recording) {
        return;
    }
    m_recording = recording;
    emit recordingChanged();
}

qint64 VoiceRecorder::elapsedMs() const
{
    return m_recording ? m_clock.elapsed() : 0;
}

double VoiceRecorder::metering() const
{
    const auto level = m_meter->decibels();
    return level ? *level : std::numeric_limits<double>::quiet_NaN();
}

} // namespace kelo::chat
