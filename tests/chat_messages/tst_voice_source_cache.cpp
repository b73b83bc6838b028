// Where a voice clip plays from: the cache folder, a fresh download, or the remote address.
#include "chat/messages/VoiceSourceCache.h"

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace kelo::chat;

class TestVoiceSourceCache : public QObject {
    Q_OBJECT

private:
    // One local server serves every test. requests counts its hits and is reset in init, so each
    // test can assert how many downloads happened.
    QHttpServer server;
    quint16 port = 0;
    int requests = 0;

    QUrl address(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
    }

    // Turns the callback-based resolve into a blocking call by running the event loop for up to
    // 5000 ms. If no answer comes, it returns about:timeout, so the comparison fails with a
    // readable value instead of hanging.
    static QUrl resolve(VoiceSourceCache &cache, const QUrl &uri, const QString &key)
    {
        std::optional<QUrl> result;
        cache.resolve(uri, key, [&result](const QUrl &source) { result = source; });
        if (!QTest::qWaitFor([&result] { return result.has_value(); }, 5000)) {
            return QUrl(QStringLiteral("about:timeout"));
        }
        return *result;
    }

    static QStringList leftovers(const QString &dir)
    {
        // Lists only files in the cache folder, so a leftover temporary file would show up in the
        // result.
        return QDir(dir + QStringLiteral("/voice-cache")).entryList(QDir::Files);
    }

private slots:
    void initTestCase()
    {
        server.route(QStringLiteral("/clip.m4a"), [this] {
            ++requests;
            return QHttpServerResponse(QByteArrayLiteral("audio/mp4"), QByteArrayLiteral("VOICEDATA"));
        });
        server.route(QStringLiteral("/missing.m4a"), [this] {
            ++requests;
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        });
        // listen returns the bound port, or 0 if it failed.
        port = server.listen(QHostAddress::LocalHost);
        QVERIFY(port != 0);
    }

    void init() { requests = 0; }

    void downloadsOnceThenUsesTheFile()
    {
        QTemporaryDir dir;
        VoiceSourceCache cache(dir.path());
        const QUrl remote = address(QStringLiteral("/clip.m4a"));
        const QUrl first = resolve(cache, remote, QStringLiteral("voice/u1/a b.m4a"));
        // The key is flattened into one file name, with slashes and the space becoming
        // underscores: "voice/u1/a b.m4a" becomes voice_u1_a_b.m4a.
        const QString expected = dir.path() + QStringLiteral("/voice-cache/voice_u1_a_b.m4a");
        QCOMPARE(first, QUrl::fromLocalFile(expected));
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArrayLiteral("VOICEDATA"));
        QCOMPARE(leftovers(dir.path()), QStringList {QStringLiteral("voice_u1_a_b.m4a")}); // no temporary file

        // The second resolve must be answered from the file on disk, so the server still counts
        // one request.
        QCOMPARE(resolve(cache, remote, QStringLiteral("voice/u1/a b.m4a")), QUrl::fromLocalFile(expected));
        QCOMPARE(requests, 1);
    }

    void otherStatusPlaysRemoteAndLeavesNothing()
    {
        QTemporaryDir dir;
        VoiceSourceCache cache(dir.path());
        const QUrl remote = address(QStringLiteral("/missing.m4a"));
        // A 404 hands back the remote address to play from and writes nothing to the folder.
        QCOMPARE(resolve(cache, remote, QStringLiteral("k")), remote);
        QVERIFY(leftovers(dir.path()).isEmpty());
    }

    void emptyCachedFileIsFetchedAgain()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("voice-cache")));
        // A zero-byte file under the key counts as not cached. The cache downloads again and
        // returns the same path.
        QFile empty(dir.path() + QStringLiteral("/voice-cache/k"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        VoiceSourceCache cache(dir.path());
        QCOMPARE(resolve(cache, address(QStringLiteral("/clip.m4a")), QStringLiteral("k")),
            QUrl::fromLocalFile(dir.path() + QStringLiteral("/voice-cache/k")));
        QCOMPARE(requests, 1);
    }

    void downloadErrorFallsBack()
    {
        QTemporaryDir dir;
        VoiceSourceCache cache(dir.path());
        // Nothing listens on port 1.
        const QUrl unreachable(QStringLiteral("http://127.0.0.1:1/clip.m4a"));
        // A refused connection also falls back to the remote address and leaves no file behind.
        QCOMPARE(resolve(cache, unreachable, QStringLiteral("k")), unreachable);
        QVERIFY(leftovers(dir.path()).isEmpty());
    }

    void playsFromItsOwnAddress_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("withCacheDir");
        // In each row the source must play from its own address without any request: an empty or
        // blank key, a key naming the parent folder, no cache folder, or a local file.
        QTest::newRow("no cache key") << "http://127.0.0.1:%1/clip.m4a"
                                      << "" << true;
        QTest::newRow("blank cache key") << "http://127.0.0.1:%1/clip.m4a"
                                         << "  " << true;
        QTest::newRow("a key that names the folder") << "http://127.0.0.1:%1/clip.m4a"
                                                     << ".." << true;
        QTest::newRow("no cache folder") << "http://127.0.0.1:%1/clip.m4a"
                                         << "k" << false;
        QTest::newRow("a local recording") << "file:///tmp/rec.m4a"
                                           << "k" << true;
    }
    void playsFromItsOwnAddress()
    {
        QFETCH(QString, uri);
        QFETCH(QString, key);
        QFETCH(bool, withCacheDir);
        QTemporaryDir dir;
        VoiceSourceCache cache(withCacheDir ? dir.path() : QString());
        // Only the http rows carry %1, which is filled with the server port. The file row is used
        // as it is.
        const QUrl source(uri.contains(QLatin1String("%1")) ? uri.arg(port) : uri);
        QCOMPARE(resolve(cache, source, key), source);
        QCOMPARE(requests, 0);
    }

    void temporaryName()
    {
        // The pattern expects the target path, then ".tmp-", the given millisecond stamp and four
        // lowercase letters or digits, for example /c/voice-cache/k.tmp-1700000000123-a9x2.
        const QString name = VoiceSourceCache::temporaryPath(QStringLiteral("/c/voice-cache/k"), 1700000000123);
        QVERIFY2(QRegularExpression(QStringLiteral("^/c/voice-cache/k\\.tmp-1700000000123-[0-9a-z]{4}$"))
                     .match(name)
                     .hasMatch(),
            qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestVoiceSourceCache)
#include "tst_voice_source_cache.moc"
