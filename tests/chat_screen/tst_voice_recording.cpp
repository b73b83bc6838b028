// Recording a voice message for real: a private PulseAudio server started by this test offers a
// 440 Hz sine source as the microphone and a null sink as the speaker. The recording is encoded
// (AAC in MPEG-4), uploaded to a devserver, fetched back and played by the voice bubbles' playback.
// Run with KELO_TEST_NO_AUDIO=1 (a second registration) there is no sound server at all: starting a
// recording then says so, and nothing crashes.
#include "chat/messages/VoicePlayback.h"
#include "chat/messages/VoicePlayer.h"
#include "chat/messages/VoiceSourceCache.h"
#include "chat/screen/VoiceRecorder.h"
#include "core/HttpClient.h"
#include "core/analytics/Analytics.h"
#include "core/session/AuthApi.h"
#include "core/session/AuthSession.h"
#include "messaging/DeviceUploadApi.h"
#include "messaging/Identity.h"
#include "messaging/ImApi.h"
#include "messaging/upload/AttachmentUploader.h"
#include "shell/Async.h"
#include "tests/support/DevServerProcess.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace kelo;

namespace {

// Only whether the variable is set matters, not its value; it picks the registration that runs
// without a sound server.
bool noAudioRun()
{
    return qEnvironmentVariableIsSet("KELO_TEST_NO_AUDIO");
}

// An unreadable file yields an empty array, so comparisons on it fail instead of aborting the
// test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Signs in by OTP through a client without a token, then returns a new client that sends the
// access token; origin and token are captured by value, so the lambdas stay valid after the locals
// go away.
std::unique_ptr<core::HttpClient> signIn(const testing::DevServerProcess &server, const QString &phone)
{
    core::HttpClientOptions options;
    const QString origin = server.baseUrl().toString();
    options.baseUrl = [origin] { return origin; };
    core::HttpClient anonymous(options);
    session::AuthApi auth(anonymous);
    kelo::waitFor(auth.sendOtp(phone, testing::DevServerProcess::areaCode()));
    const auto answer = kelo::waitFor(auth.verifyOtp(phone, server.otp(), testing::DevServerProcess::areaCode()));
    const QString token = session::toAuthSession(answer).accessToken;
    options.accessToken = [token] { return token; };
    return std::make_unique<core::HttpClient>(options);
}

} // namespace

class TestVoiceRecording : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime;
    // Owns the sound server for the whole test case; cleanupTestCase stops it.
    QProcess m_pulse;

    // Starts PulseAudio on a socket of our own (anonymous access) with a sine source as the default
    // microphone and a null sink as the default speaker. Empty on success.
    QString startSoundServer()
    {
        // The socket lives in the temporary runtime directory, so it cannot collide with a sound
        // server the user already runs.
        const QString socket = m_runtime.filePath(QStringLiteral("pulse.sock"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Runtime directory and home point at the temporary directory, so the daemon writes its
        // state there.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("HOME"), m_runtime.path());
        m_pulse.setProcessEnvironment(env);
        // Merged channels let the readAll below capture the daemon's error output when it exits
        // early.
        m_pulse.setProcessChannelMode(QProcess::MergedChannels);
        // -n skips the default startup script, so only the three modules listed are loaded: the
        // socket with anonymous access, the null sink and the 440 Hz sine source.
        m_pulse.start(QStringLiteral("pulseaudio"),
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                QStringLiteral("--disable-shm=yes"),
                QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=%1").arg(socket),
                QStringLiteral("--load=module-null-sink sink_name=speaker"),
                QStringLiteral("--load=module-sine-source source_name=microphone frequency=440")});
        if (!m_pulse.waitForStarted(10000)) {
            return QStringLiteral("pulseaudio did not start: ") + m_pulse.errorString();
        }
        // The socket appearing is the readiness signal: poll every 50 ms for up to 15 s, and give
        // up at once if the daemon has already exited.
        QDeadlineTimer deadline(15000);
        while (!QFile::exists(socket) && !deadline.hasExpired()) {
            if (m_pulse.state() != QProcess::Running) {
                return QStringLiteral("pulseaudio ended: ") + QString::fromLocal8Bit(m_pulse.readAll());
            }
            QTest::qWait(50);
        }
        if (!QFile::exists(socket)) {
            return QStringLiteral("pulseaudio opened no socket");
        }
        // Setting PULSE_SERVER in this process means the recorder, the player and the pactl
        // children all connect to this private server.
        qputenv("PULSE_SERVER", ("unix:" + socket).toLocal8Bit());
        // Making the sine the default source and the null sink the default sink ensures recording
        // hears the tone and playback makes no sound; any non-zero pactl exit aborts setup.
        for (const auto &[what, name] :
            {std::pair {"set-default-source", "microphone"}, {"set-default-sink", "speaker"}}) {
            if (QProcess::execute(QStringLiteral("pactl"), {QString::fromLatin1(what), QString::fromLatin1(name)})
                != 0) {
                return QStringLiteral("pactl %1 failed").arg(QString::fromLatin1(what));
            }
        }
        return {};
    }

private slots:
    // Test mode sends standard paths to test locations; in the no-audio run PULSE_SERVER names a
    // socket that is never created, so every connection fails.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_runtime.isValid());
        if (noAudioRun()) {
            // A sound server that is not there.
            qputenv("PULSE_SERVER", ("unix:" + m_runtime.filePath(QStringLiteral("nobody-here"))).toLocal8Bit());
            return;
        }
        const QString problem = startSoundServer();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Asks the daemon to stop first, and kills it only if it is still running after 5 s.
    void cleanupTestCase()
    {
        if (m_pulse.state() != QProcess::NotRunning) {
            m_pulse.terminate();
            if (!m_pulse.waitForFinished(5000)) {
                m_pulse.kill();
                m_pulse.waitForFinished(2000);
            }
        }
    }

    // Without a server, prewarming fails, start emits permissionDenied once and stays idle, and
    // the later release must neither report a failure nor leave a file behind.
    void withoutAMicrophoneNothingRecords()
    {
        if (!noAudioRun()) {
            QSKIP("runs in the registration without a sound server");
        }
        chat::VoiceRecorder recorder({m_runtime.filePath(QStringLiteral("voice")), 0});
        QSignalSpy denied(&recorder, &chat::VoiceRecorder::permissionDenied);
        QSignalSpy failed(&recorder, &chat::VoiceRecorder::failed);
        QVERIFY(!recorder.prewarmPermission());
        recorder.start();
        QCOMPARE(denied.count(), 1);
        QVERIFY(!recorder.isRecording());
        recorder.finish(false); // the release of that press
        QCOMPARE(failed.count(), 0);
        QVERIFY(QDir(m_runtime.filePath(QStringLiteral("voice"))).entryList(QDir::Files).isEmpty());
    }

    void recordsUploadsAndPlaysBack()
    {
        if (noAudioRun()) {
            QSKIP("needs the sound server");
        }
        QTemporaryDir folder;
        chat::VoiceRecorder recorder({folder.path(), 0});
        QSignalSpy sent(&recorder, &chat::VoiceRecorder::sent);
        QSignalSpy failed(&recorder, &chat::VoiceRecorder::failed);
        QVERIFY(recorder.prewarmPermission());
        recorder.start();
        QVERIFY(recorder.isRecording());
        // The level meter hears the sine (about -3 dBFS), well above the overlay's -50 dB floor.
        QTRY_VERIFY_WITH_TIMEOUT(std::isfinite(recorder.metering()) && recorder.metering() > -20, 10000);
        // Hold for at least 3 s of recorded time, well over the 500 ms minimum.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.elapsedMs() >= 3000, 10000);
        recorder.finish(false);
        QVERIFY(!recorder.isRecording());
        // Waits for either outcome, and if the take failed, reports the first failure argument as
        // the message.
        QTRY_VERIFY_WITH_TIMEOUT(sent.count() + failed.count() > 0, 15000);
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
        // The sent signal carries the local file URL first and the duration in milliseconds
        // second.
        const QUrl file(sent.first().at(0).toString());
        const qint64 durationMs = sent.first().at(1).toLongLong();
        QVERIFY(file.isLocalFile());
        QVERIFY2(
            file.fileName().startsWith(QStringLiteral("voice-")) && file.fileName().endsWith(QStringLiteral(".m4a")),
            qPrintable(file.fileName()));
        QVERIFY2(durationMs > 0, qPrintable(QString::number(durationMs)));
        const QByteArray bytes = readAll(file.toLocalFile());
        // An MPEG-4 file whose audio track is AAC ("mp4a").
        QCOMPARE(bytes.mid(4, 4), QByteArray("ftyp"));
        QVERIFY(bytes.contains("mp4a"));
        // More than 4096 bytes rules out a file with headers but no real audio.
        QVERIFY2(bytes.size() > 4096, qPrintable(QString::number(bytes.size())));

        // Up to the devserver as a voice message's file, and back.
        testing::DevServerProcess server({.seedDemo = true});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        auto http = signIn(server, server.demoPhoneNumbers().at(0));
        messaging::ImApi im(*http);
        const auto conversations = kelo::waitFor(im.listConversations());
        QVERIFY(!conversations.isEmpty());
        messaging::UploadApi api(*http);
        QNetworkAccessManager storage;
        core::Analytics analytics(std::make_shared<core::RecordingSink>());
        messaging::AttachmentUploader uploader({&api, &storage, &analytics, {}, std::chrono::seconds(20)});
        const messaging::UploadedVoice voice = kelo::waitFor(uploader.uploadMessageVoice(
            {file.toString(), durationMs}, {conversations.first().conversationId, messaging::newClientMessageId()}));
        // The upload must report the same duration the recorder gave, and a key ending in .m4a.
        QCOMPARE(voice.durationMs, durationMs);
        QVERIFY(voice.objectKey.endsWith(QStringLiteral(".m4a")));

        // The bubbles' playback fetches it into its cache and plays it to the end on the null sink.
        QTemporaryDir cache;
        chat::VoiceSourceCache sources(cache.path());
        chat::VoicePlayback playback({[] { return std::make_unique<chat::MediaVoicePlayer>(); },
            [&sources](const QUrl &uri, const QString &key, chat::VoiceSourceCache::Done done) {
                sources.resolve(uri, key, std::move(done));
            },
            15000});
        bool playFailed = false;
        // Toggling starts playback of "m-1" at once; the callback only records a failure.
        playback.toggle(QStringLiteral("m-1"), QUrl(voice.url), voice.objectKey, [&playFailed] { playFailed = true; });
        QVERIFY(playback.isPlaying(QStringLiteral("m-1")));
        // Waiting until playback is no longer playing shows it ran to its end on the null sink.
        QTRY_VERIFY_WITH_TIMEOUT(!playback.isPlaying(QStringLiteral("m-1")), 30000);
        QVERIFY(!playFailed);
        // A byte-identical cached copy proves the file made the full trip up to the server and
        // back unchanged.
        QCOMPARE(readAll(sources.cachedFilePath(voice.objectKey)), bytes);
    }

    // The sound server hands audio over in blocks (here about two seconds apart): a take released
    // before its audio came in still carries all of the time it was held.
    void aTakeReleasedBeforeItsAudioArrivedKeepsIt_data()
    {
        QTest::addColumn<int>("heldMs");
        QTest::newRow("just over the minimum") << 700;
        QTest::newRow("a second and a half") << 1500;
    }
    // Releases after the given hold time and requires the sent duration to be at least that long,
    // even though the audio blocks arrive later.
    void aTakeReleasedBeforeItsAudioArrivedKeepsIt()
    {
        if (noAudioRun()) {
            QSKIP("needs the sound server");
        }
        QFETCH(int, heldMs);
        QTemporaryDir folder;
        chat::VoiceRecorder recorder({folder.path(), 0});
        QSignalSpy sent(&recorder, &chat::VoiceRecorder::sent);
        QSignalSpy failed(&recorder, &chat::VoiceRecorder::failed);
        recorder.start();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.elapsedMs() >= heldMs, 10000);
        recorder.finish(false);
        QVERIFY(!recorder.isRecording()); // the button is free again at once
        QTRY_VERIFY_WITH_TIMEOUT(sent.count() + failed.count() > 0, 15000);
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
        const qint64 durationMs = sent.first().at(1).toLongLong();
        QVERIFY2(durationMs >= heldMs, qPrintable(QString::number(durationMs)));
        const QByteArray bytes = readAll(QUrl(sent.first().at(0).toString()).toLocalFile());
        QVERIFY(bytes.contains("mp4a"));
        // 2048 bytes is a smaller bound than in the full test because these takes are shorter.
        QVERIFY2(bytes.size() > 2048, qPrintable(QString::number(bytes.size())));
    }

    // A take released at once reports tooShort; a second take marked as cancelling and held for
    // 800 ms reports cancelled, sends nothing and leaves the folder empty.
    void releasedEarlyIsTooShortAndCancelledLeavesNoFile()
    {
        if (noAudioRun()) {
            QSKIP("needs the sound server");
        }
        QTemporaryDir folder;
        chat::VoiceRecorder recorder({folder.path(), 0});
        QSignalSpy sent(&recorder, &chat::VoiceRecorder::sent);
        QSignalSpy tooShort(&recorder, &chat::VoiceRecorder::tooShort);
        QSignalSpy cancelled(&recorder, &chat::VoiceRecorder::cancelled);
        recorder.start();
        recorder.finish(false); // at once: under half a second
        QTRY_COMPARE_WITH_TIMEOUT(tooShort.count(), 1, 15000);

        recorder.start();
        recorder.setCancelling(true);
        QVERIFY(recorder.isCancelling());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.elapsedMs() >= 800, 10000);
        recorder.finish(recorder.isCancelling());
        QTRY_COMPARE_WITH_TIMEOUT(cancelled.count(), 1, 15000);
        QCOMPARE(sent.count(), 0);
        // QTRY waits because the cancelled file may be removed only after the signal.
        QTRY_VERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }

    // With a 2000 ms limit the recorder stops and sends by itself; a later release must not send a
    // second time.
    void theLengthLimitSendsByItself()
    {
        if (noAudioRun()) {
            QSKIP("needs the sound server");
        }
        QTemporaryDir folder;
        // The same recorder with a limit of two seconds instead of five minutes.
        chat::VoiceRecorder recorder({folder.path(), 2000});
        QSignalSpy sent(&recorder, &chat::VoiceRecorder::sent);
        QSignalSpy failed(&recorder, &chat::VoiceRecorder::failed);
        recorder.start();
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.isRecording(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(sent.count() + failed.count() > 0, 15000);
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
        QCOMPARE(sent.count(), 1);
        recorder.finish(false); // the release after the limit changes nothing
        QCOMPARE(sent.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestVoiceRecording)
#include "tst_voice_recording.moc"
