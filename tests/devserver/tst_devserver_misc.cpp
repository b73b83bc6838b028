// Liveness, the launch configuration (from the command line's file), feedback and the account profile.
#include "TestApi.h"

#include "tests/support/DevServerProcess.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

using namespace kelo::devserver;
using namespace kelo::devserver::test;

class TstDevServerMisc : public QObject {
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at test-only locations, so anything the server or the
    // helpers store there stays out of the user's real directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Writes a launch file, starts the server as a separate process pointed at it, then reads
    // /api/launch back, where the nested setting and the popup id must appear under "data" exactly
    // as they were written.
    void launchConfigurationComesFromTheGivenFile()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(R"({"settings":{"aiConsentConfig":{"enabled":true}},"popup":{"id":"p1"}})");
        // Closing flushes the bytes before the child process reads the file; the QTemporaryFile
        // object lives to the end of the method, so the file still exists while the server starts.
        file.close();
        kelo::testing::DevServerProcess server({.launchConfigPath = file.fileName()});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QNetworkAccessManager net;
        QUrl url = server.baseUrl();
        url.setPath("/api/launch");
        url.setQuery("appVersion=0.0.1");
        QNetworkReply *reply = net.get(QNetworkRequest(url));
        // A local event loop blocks this method until the reply finishes, so the body can be read
        // straight afterwards.
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // A launch answer is an envelope with its payload under "data"; a missing key gives an
        // empty object, so the comparisons below fail instead of crashing.
        const QJsonObject data = QJsonDocument::fromJson(reply->readAll()).object().value("data").toObject();
        reply->deleteLater();
        QCOMPARE(data.value("settings").toObject().value("aiConsentConfig").toObject().value("enabled").toBool(), true);
        QCOMPARE(data.value("popup").toObject().value("id").toString(), QStringLiteral("p1"));
    }

    // The file's content is not a JSON object, so start must return false and the error text must
    // name the launch configuration.
    void anUnreadableLaunchFileStopsTheStart()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("[not an object]");
        file.close();
        kelo::testing::DevServerProcess server({.launchConfigPath = file.fileName()});
        QVERIFY(!server.start(5000));
        QVERIFY(server.errorString().contains("launch configuration"));
    }

    // /health is the one route checked here that answers outside the envelope, with a bare
    // {"status":"ok"}, and it accepts only GET: a POST gets 405.
    void healthAnswersWithoutEnvelopeOrSession()
    {
        TestApi api(TestApi::defaults());
        const Answer health = api.rawCall("GET", api.url("/health"), {}, {});
        QCOMPARE(health.status, 200);
        QVERIFY(!health.isEnvelope());
        QCOMPARE(QJsonDocument::fromJson(health.body).object().value("status").toString(), QStringLiteral("ok"));
        QCOMPARE(api.rawCall("POST", api.url("/health"), {}, {}).status, 405);
    }

    // The launch call needs no session: its data equals the configured object exactly, so the
    // server adds nothing to it.
    void launchIsPublic()
    {
        ServerSettings settings = TestApi::defaults();
        settings.launchConfig
            = QJsonObject {{"settings", QJsonObject {{"islandGuardConfig", QJsonObject {{"enabled", false}}}}}};
        TestApi api(settings);
        const Answer anonymous = api.call("GET", "/api/launch");
        QCOMPARE(anonymous.code(), 0);
        QCOMPARE(anonymous.object(), settings.launchConfig);
        // A stale token does not turn the launch call into a 401.
        const Answer stale = api.rawCall("GET", api.url("/api/launch"), {}, {{"Authorization", "Bearer a.b.c"}});
        QCOMPARE(stale.status, 200);
        QCOMPARE(stale.code(), 0);
    }

    // Each row gives the request body, whether to send the session, and the expected envelope
    // code; content of only spaces and content of 2001 characters are both refused, while a null
    // category and a signed-out sender are both accepted.
    void feedback_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("code");
        QTest::newRow("with category") << QJsonObject {{"content", "Great app"}, {"category", "praise"}} << true << 0;
        QTest::newRow("category null") << QJsonObject {{"content", "Bug"}, {"category", QJsonValue::Null}} << true << 0;
        QTest::newRow("signed out") << QJsonObject {{"content", "Hello"}} << false << 0;
        QTest::newRow("blank content") << QJsonObject {{"content", "  "}} << true << 400;
        QTest::newRow("no content") << QJsonObject {{"category", "x"}} << true << 400;
        QTest::newRow("content too long") << QJsonObject {{"content", QString(2001, 'x')}} << true << 400;
    }
    void feedback()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, signedIn);
        QFETCH(int, code);
        TestApi api;
        // A session is made for every row; the signed-out rows just pass nullptr in its place.
        const Session s = api.signIn();
        const Answer a = api.call("POST", "/api/feedback/submit", body, signedIn ? &s : nullptr);
        QCOMPARE(a.code(), code);
    }

    // A null avatar leaves it unset, so the answer echoes the new nickname with the session's user
    // number and no avatar key, and a later GET of /api/user/info shows the nickname was stored.
    void profileUpdate()
    {
        TestApi api;
        const Session s = api.signIn();
        const Answer a = api.call(
            "PUT", "/api/user/update-info", QJsonObject {{"nickname", "Mo"}, {"avatar", QJsonValue::Null}}, &s);
        QCOMPARE(a.code(), 0);
        QCOMPARE(a.object().value("userId").toString(), s.userNo);
        QCOMPARE(a.object().value("nickname").toString(), QStringLiteral("Mo"));
        QVERIFY(!a.object().contains("avatar"));
        QCOMPARE(api.call("GET", "/api/user/info", QJsonValue::Undefined, &s).object().value("nickname").toString(),
            QStringLiteral("Mo"));
    }
};

QTEST_GUILESS_MAIN(TstDevServerMisc)
#include "tst_devserver_misc.moc"
