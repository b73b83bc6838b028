// One voice clip at a time: toggling, replacing, the load time-out, failures and the end of a clip.
#include "chat/messages/VoicePlayback.h"

#include <QSignalSpy>
#include <QTest>

using namespace kelo::chat;

namespace {

// A player the test drives by hand.
class FakePlayer : public VoicePlayer {
    Q_OBJECT

public:
    // Adds itself to the shared list when constructed and removes itself when destroyed, so the
    // list always holds exactly the players that are still alive.
    explicit FakePlayer(QList<FakePlayer *> *live)
        : m_live(live)
    {
        m_live->append(this);
    }
    ~FakePlayer() override { m_live->removeAll(this); }

    // Only records the source. The tests emit started, finished or failed by hand to act out what
    // a real player would report.
    void play(const QUrl &source) override { played = source; }
    // Counts stop calls, so a test can check that a replaced clip was stopped before the next one
    // began.
    void stop() override { ++stops; }

    QUrl played;
    int stops = 0;

private:
    QList<FakePlayer *> *m_live;
};

// A source lookup that answers only when told to.
struct DeferredSources {
    // One queued lookup, which the test can complete later with any result and in any order.
    struct Pending {
        QUrl uri;
        QString cacheKey;
        VoiceSourceCache::Done done;
    };
    QList<Pending> pending;

    // The resolver completes nothing by itself. Each call waits in pending until the test calls
    // its done, which simulates a slow lookup that may answer after playback has moved on.
    VoicePlayback::SourceResolver resolver()
    {
        return [this](const QUrl &uri, const QString &cacheKey, VoiceSourceCache::Done done) {
            pending.append({uri, cacheKey, std::move(done)});
        };
    }
};

} // namespace

class TestVoicePlayback : public QObject {
    Q_OBJECT

private:
    // FakePlayer fills and empties this list itself, so its size is the number of players that are
    // still alive.
    QList<FakePlayer *> players;
    int errors = 0;

    // Every playback in these tests builds FakePlayers. The default 8000 ms time-out never fires
    // during a test, while 50 or 80 ms lets the time-out tests reach it.
    VoicePlayback::Options options(int timeoutMs = 8000)
    {
        VoicePlayback::Options o;
        o.makePlayer = [this] { return std::make_unique<FakePlayer>(&players); };
        o.loadTimeoutMs = timeoutMs;
        return o;
    }
    VoicePlayback::ErrorCallback countError()
    {
        return [this] { ++errors; };
    }

private slots:
    // All error callbacks in a test share one counter, so it is reset before each test.
    void init() { errors = 0; }

    void playingFromTheFirstTouchAndStoppedBySecond()
    {
        VoicePlayback playback(options());
        QSignalSpy changed(&playback, &VoicePlayback::currentKeyChanged);
        const QUrl clip(QStringLiteral("https://cdn.example/a.m4a"));
        // No resolver is set, so the player is expected to receive the clip address unchanged.
        playback.toggle(QStringLiteral("m1"), clip, {}, countError());
        QVERIFY(playback.isPlaying(QStringLiteral("m1")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(players.size(), 1);
        QCOMPARE(players.first()->played, clip);

        playback.toggle(QStringLiteral("m1"), clip, {}, countError());
        QVERIFY(!playback.isPlaying(QStringLiteral("m1")));
        QCOMPARE(playback.currentKey(), QString());
        QCOMPARE(changed.size(), 2);
        // QTRY keeps the event loop running while it polls, so this also passes if the player is
        // destroyed only after toggle returns.
        QTRY_COMPARE(players.size(), 0); // released
        QCOMPARE(errors, 0);
    }

    void secondMessageStopsTheFirstAtOnce()
    {
        VoicePlayback playback(options());
        playback.toggle(QStringLiteral("m1"), QUrl(QStringLiteral("https://cdn.example/1.m4a")), {}, countError());
        FakePlayer *first = players.first();
        playback.toggle(QStringLiteral("m2"), QUrl(QStringLiteral("https://cdn.example/2.m4a")), {}, countError());
        QCOMPARE(first->stops, 1); // stopped before the second starts
        QCOMPARE(playback.currentKey(), QStringLiteral("m2"));
        QVERIFY(!playback.isPlaying(QStringLiteral("m1")));
        QTRY_COMPARE(players.size(), 1);
        QCOMPARE(players.first()->played, QUrl(QStringLiteral("https://cdn.example/2.m4a")));
    }

    void sourceArrivingAfterAStopPlaysNothing()
    {
        DeferredSources sources;
        VoicePlayback::Options o = options();
        o.resolveSource = sources.resolver();
        VoicePlayback playback(o);
        playback.toggle(QStringLiteral("m1"), QUrl(QStringLiteral("https://cdn.example/1.m4a")), QStringLiteral("k1"),
            countError());
        QCOMPARE(sources.pending.size(), 1);
        QCOMPARE(sources.pending.first().cacheKey, QStringLiteral("k1"));
        QVERIFY(playback.isPlaying(QStringLiteral("m1"))); // playing while loading
        playback.toggle(QStringLiteral("m2"), QUrl(QStringLiteral("https://cdn.example/2.m4a")), {}, countError());
        // The lookup for m1 completes after m2 has replaced it, and its late result must not
        // create a player.
        sources.pending.first().done(QUrl(QStringLiteral("file:///cache/voice-cache/k1")));
        QVERIFY(players.isEmpty()); // the first playback is no longer current
        // The second toggle also went through the resolver, with an empty cache key. A player
        // exists only once that lookup completes.
        sources.pending.last().done(QUrl(QStringLiteral("https://cdn.example/2.m4a")));
        QCOMPARE(players.size(), 1);
        QCOMPARE(playback.currentKey(), QStringLiteral("m2"));
    }

    void loadTimeOutStopsAndReports()
    {
        VoicePlayback playback(options(50));
        playback.toggle(QStringLiteral("m1"), QUrl(QStringLiteral("https://cdn.example/1.m4a")), {}, countError());
        // No started signal arrives within 50 ms, so the time-out must report one error and clear
        // the current key. QTRY waits for both.
        QTRY_COMPARE(errors, 1);
        QCOMPARE(playback.currentKey(), QString());
    }

    void startedClipIsNotTimedOut()
    {
        VoicePlayback playback(options(50));
        playback.toggle(QStringLiteral("m1"), QUrl(QStringLiteral("https://cdn.example/1.m4a")), {}, countError());
        emit players.first()->started();
        // 150 ms is three times the time-out, so any timer still armed after started would have
        // fired by now.
        QTest::qWait(150);
        QCOMPARE(errors, 0);
        QVERIFY(playback.isPlaying(QStringLiteral("m1")));
    }

    void timerOfAReplacedPlaybackDoesNothing()
    {
        VoicePlayback playback(options(80));
        playback.toggle(QStringLiteral("m1"), QUrl(QStringLiteral("https://cdn.example/1.m4a")), {}, countError());
        // Traced: m1's timer would fire at 80 ms. m2 replaces m1 at 40 ms and starts, and the test
        // ends at 160 ms. A surviving m1 timer would raise errors to 1 or clear m2.
        QTest::qWait(40);
        playback.toggle(QStringLiteral("m2"), QUrl(QStringLiteral("https://cdn.example/2.m4a")), {}, countError());
        emit players.last()->started();
        QTest::qWait(120);
        QCOMPARE(errors, 0);
        QCOMPARE(playback.currentKey(), QStringLiteral("m2"));
    }

    void clipEndingStopsWithoutError()
    {
        VoicePlayback playback(options());
        playback.toggle(QStringLiteral("m1"), QUrl(QStringLiteral("https://cdn.example/1.m4a")), {}, countError());
        emit players.first()->started();
        // A normal end clears the current key and counts no error.
        emit players.first()->finished();
        QCOMPARE(playback.currentKey(), QString());
        QCOMPARE(errors, 0);
    }

    void playerFailureStopsAndReports()
    {
        VoicePlayback playback(options());
        playback.toggle(QStringLiteral("m1"), QUrl(QStringLiteral("https://cdn.example/1.m4a")), {}, countError());
        // A failure before started must stop playback and report exactly once.
        emit players.first()->failed();
        QCOMPARE(playback.currentKey(), QString());
        QCOMPARE(errors, 1);
    }

    void unplayableAddressesFail_data()
    {
        QTest::addColumn<QString>("address");
        // The rows cover an empty address and two schemes other than http(s). Each must report one
        // error at once and create no player.
        QTest::newRow("empty") << "";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("ftp") << "ftp://example.com/a.m4a";
    }
    void unplayableAddressesFail()
    {
        QFETCH(QString, address);
        VoicePlayback playback(options());
        playback.toggle(QStringLiteral("m1"), QUrl(address), {}, countError());
        QCOMPARE(errors, 1);
        QCOMPARE(playback.currentKey(), QString());
        QVERIFY(players.isEmpty());
    }

    void noPlayerFails()
    {
        VoicePlayback::Options o = options();
        // A factory that returns no player must be reported as an error and leave no current key.
        o.makePlayer = [] { return std::unique_ptr<VoicePlayer>(); };
        VoicePlayback playback(o);
        playback.toggle(QStringLiteral("m1"), QUrl(QStringLiteral("https://cdn.example/1.m4a")), {}, countError());
        QCOMPARE(errors, 1);
        QCOMPARE(playback.currentKey(), QString());
    }

    void stopIsQuietWhenIdle()
    {
        VoicePlayback playback(options());
        QSignalSpy changed(&playback, &VoicePlayback::currentKeyChanged);
        // Stopping while nothing plays must not emit currentKeyChanged.
        playback.stop();
        QCOMPARE(changed.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestVoicePlayback)
#include "tst_voice_playback.moc"
