// The built kelo-devserver as client tests use it: started by the test-support library, signed in to,
// and stopped.
#include "tests/support/DevServerProcess.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using kelo::testing::DevServerProcess;

// Runs the server as a real child process through DevServerProcess and talks to it over HTTP, as a
// client would.
class TstDevServerProcess : public QObject {
    Q_OBJECT

private:
    // One manager serves both helpers below; each reply is released with deleteLater once it has
    // been read.
    QNetworkAccessManager m_net;

    // The auth endpoints take their inputs from the query string, so this sends an empty-bodied
    // POST and returns the parsed answer; a body that is not a JSON object comes back empty, and
    // the HTTP status is written out only when a pointer is given.
    QJsonObject post(const QUrl &base, const QString &path, const QUrlQuery &query, int *status = nullptr)
    {
        QUrl url = base;
        url.setPath(path);
        url.setQuery(query);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = m_net.post(request, QByteArray());
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // The status attribute is read only after finished, when the response headers are known.
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return body;
    }

    // Sends any method with a JSON body and adds the Bearer header only for a non-empty token;
    // unlike post, it gives no HTTP status, only the parsed answer.
    QJsonObject send(
        const QUrl &base, const QByteArray &method, const QString &path, const QString &token, const QJsonObject &body)
    {
        QUrl url = base;
        url.setPath(path);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply *reply = m_net.sendCustomRequest(request, method, QJsonDocument(body).toJson());
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // With seedDemo the process reports two demo phone numbers; the first one signs in through
    // send-otp and then verify-otp, and the login must be complete with exactly one matched space.
    void startsAndSignsInADemoAccount()
    {
        DevServerProcess server({.seedDemo = true});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QVERIFY(server.port() > 0);
        QCOMPARE(server.baseUrl().host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(server.wsUrl().path(), QStringLiteral("/ws"));
        QCOMPARE(server.demoPhoneNumbers().size(), 2);

        QUrlQuery query {{QStringLiteral("phoneNumber"), server.demoPhoneNumbers().first()},
            {QStringLiteral("areaCode"), DevServerProcess::areaCode()}};
        QCOMPARE(post(server.baseUrl(), QStringLiteral("/api/auth/send-otp"), query).value("code").toInt(), 0);
        // verify-otp takes the same phone number and area code plus the code reported by the
        // process.
        query.addQueryItem(QStringLiteral("otp"), server.otp());
        const QJsonObject login = post(server.baseUrl(), QStringLiteral("/api/auth/verify-otp"), query);
        QCOMPARE(login.value("code").toInt(), 0);
        const QJsonObject data = login.value("data").toObject();
        QCOMPARE(data.value("status").toString(), QStringLiteral("LOGIN_COMPLETED"));
        const QJsonArray spaces = data.value("spaces").toArray();
        QCOMPARE(spaces.size(), 1);
        QCOMPARE(spaces.first().toObject().value("status").toString(), QStringLiteral("MATCHED"));

        // The request log names paths and statuses, never the code or the number.
        const QByteArray output = server.output();
        // Only the output from the "listening on" line onward is searched, so the checks below
        // look at the request log rather than at the startup lines.
        const QByteArray log = output.mid(output.indexOf("listening on"));
        QVERIFY(log.contains("POST /api/auth/verify-otp 200"));
        QVERIFY(!log.contains(server.otp().toUtf8()));
        QVERIFY(!log.contains(server.demoPhoneNumbers().first().toUtf8()));
    }

    // Both processes use the same SQLite file through --db; the first signs in and creates a
    // pairing named "Keep", and the second must renew that session and see that pairing.
    void dataAndRefreshTokensSurviveARestart()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QStringList fileDb {QStringLiteral("--db"), dir.filePath(QStringLiteral("kelo.sqlite"))};
        QString refreshToken;
        {
            DevServerProcess first({.extraArguments = fileDb});
            QVERIFY2(first.start(), qPrintable(first.errorString()));
            QUrlQuery query {{QStringLiteral("phoneNumber"), QStringLiteral("13700000001")},
                {QStringLiteral("areaCode"), QStringLiteral("86")}};
            post(first.baseUrl(), QStringLiteral("/api/auth/send-otp"), query);
            query.addQueryItem(QStringLiteral("otp"), first.otp());
            const QJsonObject login = post(first.baseUrl(), QStringLiteral("/api/auth/verify-otp"), query);
            refreshToken = login.value("data").toObject().value("refreshToken").toString();
            const QString access = login.value("data").toObject().value("accessToken").toString();
            // toInt(-1) makes a missing code fail the check instead of reading as success (0).
            QVERIFY(!refreshToken.isEmpty());
            QCOMPARE(send(first.baseUrl(), "POST", QStringLiteral("/api/pairings"), access,
                         QJsonObject {{"selfNickname", "Keep"}})
                         .value("code")
                         .toInt(-1),
                0);
        }
        DevServerProcess second({.extraArguments = fileDb});
        QVERIFY2(second.start(), qPrintable(second.errorString()));
        // The signing key is new, but the stored refresh token still renews the session.
        const QJsonObject renewed = send(second.baseUrl(), "POST", QStringLiteral("/api/auth/refresh-access-token"), {},
            QJsonObject {{"refreshToken", refreshToken}});
        // The renewed session must also carry the pairing created before the restart, with its
        // nickname.
        QCOMPARE(renewed.value("code").toInt(-1), 0);
        const QJsonArray spaces = renewed.value("data").toObject().value("spaces").toArray();
        QCOMPARE(spaces.size(), 1);
        QCOMPARE(
            spaces[0].toObject().value("myPerson").toObject().value("nickname").toString(), QStringLiteral("Keep"));
    }

    // A wrong code is refused with envelope code 400 and a message while the process keeps
    // running; the HTTP status is kept in an outer variable and checked after the server is gone.
    void wrongCodeIsRefusedWithAnEnvelope()
    {
        int status = 0;
        {
            DevServerProcess server;
            QVERIFY2(server.start(), qPrintable(server.errorString()));
            QUrlQuery query {{QStringLiteral("phoneNumber"), QStringLiteral("13912345678")},
                {QStringLiteral("areaCode"), QStringLiteral("86")}};
            post(server.baseUrl(), QStringLiteral("/api/auth/send-otp"), query);
            query.addQueryItem(QStringLiteral("otp"), QStringLiteral("000000"));
            const QJsonObject answer = post(server.baseUrl(), QStringLiteral("/api/auth/verify-otp"), query, &status);
            QCOMPARE(answer.value("code").toInt(), 400);
            QVERIFY(!answer.value("message").toString().isEmpty());
            QVERIFY(server.isRunning());
        }
        // The HTTP status must match the envelope code, so the refusal is a 400 at the HTTP level
        // as well.
        QCOMPARE(status, 400);
    }
};

QTEST_GUILESS_MAIN(TstDevServerProcess)
#include "tst_devserver_process.moc"
