// The session's pure parts: the user number of a token, the session of a login answer, and the
// stored form as the session store reads it.
#include "core/Errors.h"
#include "core/StorageKeys.h"
#include "core/session/AuthSession.h"
#include "core/session/SessionStore.h"
#include "shell/Async.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

using namespace kelo::session;

namespace {

// Base64url without padding, the encoding used for a token's parts.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A token whose middle part is the given claims text.
QString tokenWithClaims(const QByteArray &claims)
{
    // Three dot-separated parts: a fixed header, the claims and a fixed third part.
    return base64Url(R"({"alg":"HS256","typ":"JWT"})") + QLatin1Char('.') + base64Url(claims)
        + QStringLiteral(".c2lnbmF0dXJl");
}

// Current and legacy session keys; load() is checked for deleting the legacy one.
const QString V2 = QString::fromLatin1(kelo::core::AUTH_SESSION_STORAGE_KEY);
const QString V1 = QString::fromLatin1(kelo::core::AUTH_SESSION_LEGACY_STORAGE_KEY);

// One island card with a partner and a group, used where a non-empty island list is needed.
const char CARD[] = R"({"spaceNo":"S1","status":"MATCHED","myPerson":{"nickname":"Mika","claimed":true},
    "partners":[{"nickname":"Jun","claimed":true}],"group":{"conversationId":"c-1","title":"Mika & Jun"}})";

} // namespace

// Pure functions and the session store over memory storage; no server is involved.
class TstAuthSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Switches standard paths to their test locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // In these rows, only a three-part token whose claims are a JSON object with a non-empty
    // string sub yields a user number; every other row must give none.
    void decodeUserNo_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("userNo"); // empty: no user number

        QTest::newRow("sub") << tokenWithClaims(R"({"sub":"100234","exp":1})") << "100234";
        // "~~~" and "???" make "+" and "/" in standard Base64: the URL-safe "-" and "_" must be read.
        QTest::newRow("url-safe alphabet, unpadded")
            << tokenWithClaims(R"({"sub":"u~~~???","n":1})") << QStringLiteral("u~~~???");
        // A subject outside ASCII decodes as UTF-8.
        QTest::newRow("utf-8 subject") << tokenWithClaims(R"({"sub":"用户7"})") << QStringLiteral("用户7");
        QTest::newRow("no sub") << tokenWithClaims(R"({"iat":1})") << "";
        QTest::newRow("empty sub") << tokenWithClaims(R"({"sub":""})") << "";
        // A number is not taken, even though it would print as a user number.
        QTest::newRow("numeric sub") << tokenWithClaims(R"({"sub":42})") << "";
        QTest::newRow("claims not an object") << tokenWithClaims(R"(["sub"])") << "";
        QTest::newRow("claims not JSON") << tokenWithClaims("sub=1") << "";
        // Part counts other than three are refused, even with a readable subject.
        QTest::newRow("two parts") << base64Url(R"({"sub":"1"})") + QStringLiteral(".x") << "";
        QTest::newRow("four parts") << tokenWithClaims(R"({"sub":"1"})") + QStringLiteral(".x") << "";
        QTest::newRow("not base64") << QStringLiteral("a.%%%%.c") << "";
        QTest::newRow("empty") << QString() << "";
    }
    void decodeUserNo()
    {
        QFETCH(QString, token);
        QFETCH(QString, userNo);
        const std::optional<QString> decoded = kelo::session::decodeUserNo(token);
        if (userNo.isEmpty()) {
            // The failure message shows what was decoded when a number came back unexpectedly.
            QVERIFY2(!decoded, qPrintable(decoded.value_or(QString())));
        } else {
            // A missing result compares unequal to every expected number in the table.
            QCOMPARE(decoded.value_or(QStringLiteral("<none>")), userNo);
        }
    }

    // Each failure is checked by its exact message.
    void toAuthSessionFailures_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("accessToken"); // "<absent>" for none
        QTest::addColumn<QString>("message");

        const QString good = tokenWithClaims(R"({"sub":"7"})");
        // The status is rejected even with a good token.
        QTest::newRow("other status") << "OTP_REQUIRED" << good << "Cannot build session from status OTP_REQUIRED";
        QTest::newRow("no token") << "LOGIN_COMPLETED"
                                  << "<absent>"
                                  << "Login response missing access token";
        // An empty token fails the same way as an absent one.
        QTest::newRow("empty token") << "LOGIN_COMPLETED"
                                     << ""
                                     << "Login response missing access token";
        QTest::newRow("token without sub")
            << "LOGIN_COMPLETED" << tokenWithClaims(R"({"iat":1})") << "Login response token has no userNo subject";
        // A token without dots has no claims to read, so it fails as having no subject.
        QTest::newRow("opaque token") << "LOGIN_COMPLETED"
                                      << "opaque"
                                      << "Login response token has no userNo subject";
    }
    // A successful build fails the row.
    void toAuthSessionFailures()
    {
        QFETCH(QString, status);
        QFETCH(QString, accessToken);
        QFETCH(QString, message);
        kelo::core::AuthLoginResponse answer;
        answer.status = status;
        // Absent rows leave accessToken unset, unlike the empty-string row.
        if (accessToken != QLatin1String("<absent>")) {
            answer.accessToken = accessToken;
        }
        try {
            toAuthSession(answer);
            QFAIL("no error");
        } catch (const kelo::core::Error &error) {
            QCOMPARE(error.message(), message);
        }
    }

    // Builds a session from a minimal answer, then from one with a refresh token and islands.
    void toAuthSessionBuildsTheSession()
    {
        kelo::core::AuthLoginResponse answer;
        answer.status = QStringLiteral("LOGIN_COMPLETED");
        answer.accessToken = tokenWithClaims(R"({"sub":"555"})");
        AuthSession session = toAuthSession(answer);
        QCOMPARE(session.userNo, QStringLiteral("555"));
        QCOMPARE(session.accessToken, *answer.accessToken);
        // Without a refresh token or islands in the answer, the session has none.
        QVERIFY(!session.refreshToken);
        QVERIFY(session.spaces.isEmpty());

        answer.refreshToken = QStringLiteral("r-1");
        answer.spaces = kelo::schema::listOf(kelo::schema::ref(kelo::core::spaceCardSchema))
                            .parseText(QByteArray("[") + CARD + "]");
        // With them, both are carried over, down to the island's group.
        session = toAuthSession(answer);
        QCOMPARE(session.refreshToken.value_or(QString()), QStringLiteral("r-1"));
        QCOMPARE(session.spaces.size(), 1);
        QCOMPARE(session.spaces.first().group->conversationId, QStringLiteral("c-1"));
    }

    // What load() makes of what is stored under the v2 key.
    void loadStoredForms_data()
    {
        QTest::addColumn<QString>("stored"); // "<absent>" for nothing stored
        QTest::addColumn<bool>("loads");

        QTest::newRow("complete") << QStringLiteral(
            R"({"userNo":"7","accessToken":"a","refreshToken":"r","spaces":[%1]})")
                                         .arg(QString::fromUtf8(CARD))
                                  << true;
        // A null refresh token is accepted.
        QTest::newRow("null refresh token")
            << R"({"userNo":"7","accessToken":"a","refreshToken":null,"spaces":[]})" << true;
        QTest::newRow("nothing stored") << "<absent>" << false;
        QTest::newRow("not JSON") << "{userNo:7" << false;
        // The island list is required even when empty.
        QTest::newRow("spaces missing") << R"({"userNo":"7","accessToken":"a"})" << false;
        QTest::newRow("spaces not a list") << R"({"userNo":"7","accessToken":"a","spaces":{}})" << false;
        // An empty user number or a missing access token makes the whole entry unreadable.
        QTest::newRow("empty userNo") << R"({"userNo":"","accessToken":"a","spaces":[]})" << false;
        QTest::newRow("no access token") << R"({"userNo":"7","spaces":[]})" << false;
        // One bad card rejects the whole session.
        QTest::newRow("island card broken") << R"({"userNo":"7","accessToken":"a","spaces":[{"spaceNo":1}]})" << false;
        QTest::newRow("a list") << "[]" << false;
    }
    // Stores the row's text, or nothing, under v2 before loading.
    void loadStoredForms()
    {
        QFETCH(QString, stored);
        QFETCH(bool, loads);
        MemorySessionStorage storage;
        if (stored != QLatin1String("<absent>")) {
            kelo::waitFor(storage.set(V2, stored));
        }
        // A legacy entry is written for every row, to check that it is deleted whatever v2 holds.
        kelo::waitFor(storage.set(V1, QStringLiteral(R"({"userNo":"old","accessToken":"old","spaces":[]})")));
        SessionStore store(storage);

        const std::optional<AuthSession> loaded = kelo::waitFor(store.load());
        QCOMPARE(loaded.has_value(), loads);
        QVERIFY2(!storage.peek(V1), "the v1 entry is deleted at every load");
        // An unreadable value stays until the next save or clear.
        QCOMPARE(storage.peek(V2).value_or(QStringLiteral("<absent>")), stored);
    }

    // A full session, islands included, round-trips through the store.
    void saveLoadClearRoundTrip()
    {
        MemorySessionStorage storage;
        SessionStore store(storage);
        AuthSession session;
        session.userNo = QStringLiteral("7");
        session.accessToken = QStringLiteral("a.b.c");
        session.refreshToken = QStringLiteral("r");
        session.spaces = kelo::schema::listOf(kelo::schema::ref(kelo::core::spaceCardSchema))
                             .parseText(QByteArray("[") + CARD + "]");
        // Save then load returns an equal session.
        kelo::waitFor(store.save(session));
        const std::optional<AuthSession> loaded = kelo::waitFor(store.load());
        QVERIFY(loaded);
        QVERIFY(*loaded == session);
        // The stored object has exactly these four keys; QJsonObject keeps its keys sorted, so the
        // order is fixed.
        QCOMPARE(QJsonDocument::fromJson(storage.peek(V2)->toUtf8()).object().keys(),
            (QStringList {"accessToken", "refreshToken", "spaces", "userNo"}));

        // Clearing deletes the entry, after which load finds nothing.
        kelo::waitFor(store.clear());
        QVERIFY(!storage.peek(V2));
        QVERIFY(!kelo::waitFor(store.load()));
    }
};

QTEST_GUILESS_MAIN(TstAuthSession)
#include "tst_auth_session.moc"
