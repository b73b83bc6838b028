// Sign-in, token renewal, the 401 answer and account deletion.
#include "TestApi.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

using namespace kelo::devserver;
using namespace kelo::devserver::test;

namespace {
// Builds the query for the auth endpoints. A null QString leaves its parameter out entirely, so
// the "no area code" and "no number" rows test an absent parameter. An empty or blank string is
// still added.
QUrlQuery phoneQuery(const QString &area, const QString &phone)
{
    QUrlQuery q;
    if (!area.isNull())
        q.addQueryItem(QStringLiteral("areaCode"), area);
    if (!phone.isNull())
        q.addQueryItem(QStringLiteral("phoneNumber"), phone);
    return q;
}

// Sends the request with no body and no session, so it only reaches routes that need no
// Authorization header; area and number travel in the query string.
Answer sendOtp(TestApi &api, const QString &area, const QString &phone)
{
    return api.call(
        "POST", QStringLiteral("/api/auth/send-otp"), QJsonValue::Undefined, nullptr, phoneQuery(area, phone));
}

// Always uses area code 86, so callers pass only the number and the code; the code is added after
// the phone items.
Answer verify(TestApi &api, const QString &phone, const QString &otp)
{
    QUrlQuery q = phoneQuery(QStringLiteral("86"), phone);
    q.addQueryItem(QStringLiteral("otp"), otp);
    return api.call("POST", QStringLiteral("/api/auth/verify-otp"), QJsonValue::Undefined, nullptr, q);
}

// Renewal carries the refresh token in a JSON body and no session; the cases that need malformed
// bodies go through rawCall instead.
Answer refresh(TestApi &api, const QString &token)
{
    return api.call("POST", QStringLiteral("/api/auth/refresh-access-token"),
        QJsonObject {{QStringLiteral("refreshToken"), token}});
}
} // namespace

class TstDevServerAuth : public QObject {
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at test locations, so each server's files stay apart from
    // the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A code of 0 means accepted and 400 means refused; the test expects the HTTP status to follow
    // (200 or 400).
    void sendOtpChecksTheNumber_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("code");
        QTest::newRow("mainland mobile") << "86"
                                         << "13800001111" << 0;
        QTest::newRow("area code with plus") << "+86"
                                             << "13800001112" << 0;
        // Ten digits pass under area 1 while the same length fails under 86, so the expected
        // length rule depends on the area code.
        QTest::newRow("other area") << "1"
                                    << "5551234567" << 0;
        QTest::newRow("mainland, 10 digits") << "86"
                                             << "1380000111" << 400;
        QTest::newRow("mainland, not starting with 1") << "86"
                                                       << "23800001111" << 400;
        QTest::newRow("letters") << "86"
                                 << "1380000abcd" << 400;
        QTest::newRow("area code too long") << "12345"
                                            << "5551234567" << 400;
        // QString() is null, so phoneQuery drops areaCode altogether rather than sending it empty.
        QTest::newRow("no area code") << QString() << "13800001113" << 400;
        QTest::newRow("no number") << "86" << QString() << 400;
        // The number is present but only spaces, unlike the null "no number" row above.
        QTest::newRow("blank number") << "86"
                                      << "  " << 400;
    }
    void sendOtpChecksTheNumber()
    {
        QFETCH(QString, area);
        QFETCH(QString, phone);
        QFETCH(int, code);
        TestApi api;
        const Answer a = sendOtp(api, area, phone);
        QVERIFY(a.isEnvelope());
        QCOMPARE(a.code(), code);
        // Only refusals are expected to echo their code as the HTTP status; success keeps 200 with
        // code 0.
        QCOMPARE(a.status, code == 0 ? 200 : 400);
        if (code != 0)
            QVERIFY(!a.message().isEmpty());
    }

    // The 30 s limit is per number: 29000 ms after the first request the same number gets 429,
    // another number still gets a code, and 1001 ms more (30001 in all) lets it through.
    void secondCodeRequestWithin30sIsRefused()
    {
        TestApi api;
        QCOMPARE(sendOtp(api, "86", "13800002222").code(), 0);
        api.clock().advance(29000);
        const Answer again = sendOtp(api, "86", "13800002222");
        QCOMPARE(again.code(), 429);
        QVERIFY(again.message().contains(QStringLiteral("try again")));
        QCOMPARE(sendOtp(api, "86", "13800003333").code(), 0); // other numbers are not affected
        api.clock().advance(1001);
        QCOMPARE(sendOtp(api, "86", "13800002222").code(), 0);
    }

    // Signs one number in twice and expects the same numeric subject both times, so verification
    // creates a user only on first use.
    void verifyCreatesTheUserOnceAndSignsItsNumber()
    {
        TestApi api;
        sendOtp(api, "86", "13800004444");
        const Answer first = verify(api, "13800004444", api.settings().otpCode);
        QCOMPARE(first.code(), 0);
        const QJsonObject data = first.object();
        QCOMPARE(data.value("status").toString(), QStringLiteral("LOGIN_COMPLETED"));
        QVERIFY(data.value("spaces").isArray());
        QVERIFY(!data.value("refreshToken").toString().isEmpty());
        // The access token is three dot-separated parts; the middle one is base64url JSON holding
        // the claims.
        const QStringList parts = data.value("accessToken").toString().split('.');
        QCOMPARE(parts.size(), 3);
        const QJsonObject claims
            = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding))
                  .object();
        const QString sub = claims.value("sub").toString();
        QVERIFY(!sub.isEmpty());
        // toLongLong sets numeric only when the whole subject parses as a 64-bit integer.
        bool numeric = false;
        sub.toLongLong(&numeric);
        QVERIFY2(numeric, qPrintable(sub));

        // 31000 ms clears the 30 s limit on the same number, so the second send-otp is not refused
        // with 429.
        api.clock().advance(31000);
        sendOtp(api, "86", "13800004444");
        const Answer second = verify(api, "13800004444", api.settings().otpCode);
        const QString sub2 = QJsonDocument::fromJson(
            QByteArray::fromBase64(second.object().value("accessToken").toString().split('.')[1].toLatin1(),
                QByteArray::Base64UrlEncoding))
                                 .object()
                                 .value("sub")
                                 .toString();
        QCOMPARE(sub2, sub);
    }

    // Each row is a refused verification; 5 * 60 * 1000 + 1 = 300001 ms puts the code one
    // millisecond past five minutes.
    void verifyRefusals_data()
    {
        QTest::addColumn<bool>("requestFirst");
        QTest::addColumn<QString>("otp");
        QTest::addColumn<qint64>("waitMs");
        QTest::newRow("wrong code") << true << "000000" << qint64(0);
        // Verifies with no prior send-otp, so no code exists for the number.
        QTest::newRow("no code requested") << false << "246810" << qint64(0);
        QTest::newRow("code older than 5 minutes") << true << "246810" << qint64(5 * 60 * 1000 + 1);
    }
    void verifyRefusals()
    {
        QFETCH(bool, requestFirst);
        QFETCH(QString, otp);
        QFETCH(qint64, waitMs);
        TestApi api;
        if (requestFirst)
            sendOtp(api, "86", "13800005555");
        api.clock().advance(waitMs);
        const Answer a = verify(api, "13800005555", otp);
        QCOMPARE(a.status, 400);
        QCOMPARE(a.code(), 400);
        // A refusal is expected to carry no data, which rules out a partly filled sign-in answer.
        QVERIFY(a.object().isEmpty());
    }

    // The first number's code is expected to work once only. For the second, five wrong tries are
    // expected to spend it, so the right code is refused afterwards.
    void aCodeIsSpentByUseAndByFiveWrongTries()
    {
        TestApi api;
        sendOtp(api, "86", "13800006666");
        QCOMPARE(verify(api, "13800006666", api.settings().otpCode).code(), 0);
        QCOMPARE(verify(api, "13800006666", api.settings().otpCode).code(), 400);

        sendOtp(api, "86", "13800007777");
        for (int i = 0; i < 5; ++i)
            QCOMPARE(verify(api, "13800007777", "999999").code(), 400);
        QCOMPARE(verify(api, "13800007777", api.settings().otpCode).code(), 400);
    }

    // Renewal is expected to give a different refresh token and a working access token. The old
    // refresh token is then refused, so each refresh token is good once.
    void refreshRotatesTheToken()
    {
        TestApi api;
        const Session s = api.signIn();
        const Answer renewed = refresh(api, s.refreshToken);
        QCOMPARE(renewed.code(), 0);
        QCOMPARE(renewed.object().value("status").toString(), QStringLiteral("LOGIN_COMPLETED"));
        const QString newRefresh = renewed.object().value("refreshToken").toString();
        QVERIFY(!newRefresh.isEmpty() && newRefresh != s.refreshToken);
        Session renewedSession = s;
        renewedSession.accessToken = renewed.object().value("accessToken").toString();
        QCOMPARE(api.call("GET", "/api/spaces", QJsonValue::Undefined, &renewedSession).code(), 0);

        const Answer reused = refresh(api, s.refreshToken);
        QCOMPARE(reused.status, 400);
        QCOMPARE(reused.code(), 400);
    }

    void refusedRefreshAnswers400_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("waitMs");
        QTest::newRow("unknown token") << QByteArray(R"({"refreshToken":"not-a-token"})") << qint64(0);
        // An empty body stands for "the session's own token", filled in below; 31 * 24 * 3600 *
        // 1000 = 2678400000 ms of waiting then makes that real token expired.
        QTest::newRow("expired token") << QByteArray() << qint64(31LL * 24 * 3600 * 1000);
        QTest::newRow("token missing") << QByteArray("{}") << qint64(0);
        QTest::newRow("token not a text") << QByteArray(R"({"refreshToken":42})") << qint64(0);
    }
    void refusedRefreshAnswers400()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, waitMs);
        TestApi api;
        const Session s = api.signIn();
        if (body.isEmpty())
            body = QJsonDocument(QJsonObject {{"refreshToken", s.refreshToken}}).toJson();
        api.clock().advance(waitMs);
        // rawCall sends the bytes as given, which is how a number in place of the token or an
        // empty object reaches the server.
        const Answer a = api.rawCall(
            "POST", api.url("/api/auth/refresh-access-token"), body, {{"Content-Type", "application/json"}});
        QCOMPARE(a.status, 400);
        QCOMPARE(a.code(), 400);
    }

    void badAccessTokensAnswer401_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no header") << "none";
        QTest::newRow("not bearer") << "basic";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("tampered claims") << "tampered";
        QTest::newRow("other server's key") << "foreign";
        QTest::newRow("expired") << "expired";
        QTest::newRow("alg none") << "none-alg";
    }
    void badAccessTokensAnswer401()
    {
        QFETCH(QString, kind);
        TestApi api;
        const Session s = api.signIn();
        // Starts from a valid header; the "expired" case keeps it and only moves the clock.
        QByteArray header = "Bearer " + s.accessToken.toLatin1();
        if (kind == "none") {
            header.clear();
        } else if (kind == "basic") {
            header = "Basic dXNlcjpwYXNz";
        } else if (kind == "garbage") {
            header = "Bearer abc.def.ghi";
        } else if (kind == "tampered") {
            // Rewrites the claims with sub set to "1" and re-encodes them without padding, while
            // the first and last parts keep the original signature.
            QStringList parts = s.accessToken.split('.');
            QJsonObject claims
                = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding))
                      .object();
            claims["sub"] = QStringLiteral("1");
            parts[1]
                = QString::fromLatin1(QJsonDocument(claims)
                                          .toJson(QJsonDocument::Compact)
                                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
            header = "Bearer " + parts.join('.').toLatin1();
        } else if (kind == "foreign") {
            // A token from a second server instance carries a valid shape but not this server's
            // signature.
            TestApi other;
            header = "Bearer " + other.signIn().accessToken.toLatin1();
        } else if (kind == "expired") {
            // Moves the clock 1000 ms past the access token lifetime, so the unchanged token is
            // one second expired.
            api.clock().advance(api.settings().accessTokenTtlMs + 1000);
        } else if (kind == "none-alg") {
            // The header claims no algorithm, the claims are the real ones, and the signature part
            // is empty (the trailing dot).
            const QByteArray head = QByteArray(R"({"alg":"none","typ":"JWT"})")
                                        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
            header = "Bearer " + head + '.' + s.accessToken.split('.')[1].toLatin1() + '.';
        }
        QList<QPair<QByteArray, QByteArray>> headers;
        // The "none" case sends no Authorization header at all rather than an empty one.
        if (!header.isEmpty())
            headers.append({"Authorization", header});
        const Answer a = api.rawCall("GET", api.url("/api/spaces"), {}, headers);
        QCOMPARE(a.status, 401);
        QCOMPARE(a.code(), 401);
        QVERIFY(a.isEnvelope());
    }

    // After deactivation the leaver's access and refresh tokens are both expected to be refused.
    // The partner keeps the island but with no partners left, and the leaver is gone from the
    // group's participants.
    void deactivationEndsTheAccount()
    {
        TestApi api;
        const Session leaver = api.signIn();
        const Session partner = api.signIn();
        QString spaceNo;
        const QString group = api.pair(leaver, partner, &spaceNo);
        QVERIFY(!group.isEmpty());

        QCOMPARE(api.call("POST", "/api/me/deactivate", QJsonValue::Undefined, &leaver).code(), 0);
        QCOMPARE(api.call("GET", "/api/spaces", QJsonValue::Undefined, &leaver).status, 401);
        QCOMPARE(refresh(api, leaver.refreshToken).code(), 400);

        // The partner's list still holds exactly the one island that pair created.
        const QJsonArray spaces = api.call("GET", "/api/spaces", QJsonValue::Undefined, &partner).array();
        QCOMPARE(spaces.size(), 1);
        QCOMPARE(spaces[0].toObject().value("partners").toArray().size(), 0);
        const QJsonArray people = api.call("GET", QStringLiteral("/api/im/conversations/%1/participants").arg(group),
                                         QJsonValue::Undefined, &partner)
                                      .object()
                                      .value("participants")
                                      .toArray();
        for (const QJsonValue &p : people)
            QVERIFY(p.toObject().value("personNo").toString() != leaver.userNo);
    }
};

// A GUI-less main is enough because the tests use only network and core classes.
QTEST_GUILESS_MAIN(TstDevServerAuth)
#include "tst_devserver_auth.moc"
