// The session against the devserver: sign-in, restoring and renewing at start-up, refusal, offline
// start, 401 handling, sign-out while the island list is in flight, account deletion.
#include "FakeService.h"
#include "SessionHarness.h"

#include "core/StorageKeys.h"
#include "core/spaces/IslandApi.h"
#include "shell/Async.h"
#include "tests/support/DevServerProcess.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

using namespace kelo::session;

namespace {

// The current session key, whose stored text the tests read back with peek().
const QString V2 = QString::fromLatin1(kelo::core::AUTH_SESSION_STORAGE_KEY);

// Counts writes, so a test can tell that nothing was saved after a point.
class RecordingStorage : public MemorySessionStorage {
public:
    // Counts every set call, the test's own fixture writes included, which is why later
    // expectations count them.
    QCoro::Task<> set(QString key, QString value) override
    {
        ++writes;
        co_await MemorySessionStorage::set(std::move(key), std::move(value));
    }
    int writes = 0;
};

// Holds writes while `hold` is set, as a keychain that is slow to answer: the write lands only when
// the test opens the gate. Removals go through at once.
class GatedStorage : public QObject, public MemorySessionStorage {
    Q_OBJECT

public:
    QCoro::Task<> set(QString key, QString value) override
    {
        // Only calls that start while hold is set wait; each such call adds one to held and
        // resumes when opened is emitted.
        if (hold) {
            ++held;
            co_await qCoro(this, &GatedStorage::opened);
        }
        co_await MemorySessionStorage::set(std::move(key), std::move(value));
    }
    void open()
    {
        // Clearing hold before emitting lets any write started afterwards go straight through.
        hold = false;
        emit opened();
    }

    bool hold = false;
    int held = 0;

signals:
    void opened();
};

// Counts lines of the devserver output that start with the prefix: for output "POST /a\nGET
// /b\nPOST /a" and prefix "POST /a" it returns 2. Callers compare against a count taken earlier,
// since one devserver serves every test.
int countLines(const QByteArray &output, const QByteArray &prefix)
{
    int count = 0;
    for (const QByteArray &line : output.split('\n')) {
        count += line.startsWith(prefix) ? 1 : 0;
    }
    return count;
}

QString refusedOrigin()
{
    // Binds a free loopback port and releases it, so the origin names a port with nothing
    // listening and connections are refused unless something takes the port in between.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString unsignedToken(const QByteArray &claims)
{
    // A fixed header, the given claims and a fixed third part: a token the devserver did not sign
    // and so refuses, whose claims can still be read locally.
    return base64Url(R"({"alg":"HS256"})") + QLatin1Char('.') + base64Url(claims) + QStringLiteral(".bm9wZQ");
}

} // namespace

// Runs against one devserver process started in initTestCase and shared by every test; tests that
// need scripted answers use a FakeService instead.
class TstAuthDevServer : public QObject {
    Q_OBJECT

    std::unique_ptr<kelo::testing::DevServerProcess> m_server;

    QString origin() const { return m_server->baseUrl().toString(QUrl::StripTrailingSlash); }

    // Signs in a new user through the store; returns the session.
    AuthSession signIn(SessionHarness &harness, const QString &phone)
    {
        // Sends the code first, then verifies with the code the devserver reports for it.
        kelo::waitFor(harness.authStore->sendOtp(phone));
        return kelo::waitFor(harness.authStore->verifyOtp(phone, m_server->otp()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps standard paths in their test locations for the whole run.
        QStandardPaths::setTestModeEnabled(true);
        m_server = std::make_unique<kelo::testing::DevServerProcess>();
        // Stops the run with the server's error text if it cannot start.
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    }

    void signInThenRestoreAndRenewOnce()
    {
        MemorySessionStorage storage;
        AuthSession first;
        {
            SessionHarness run1(origin(), storage);
            // Before bootstrap or sign-in the store reports loading.
            QCOMPARE(run1.authStore->status(), QStringLiteral("loading"));
            QSignalSpy statusSpy(run1.authStore.get(), &AuthStore::statusChanged);
            first = signIn(run1, QStringLiteral("13900000001"));
            QCOMPARE(run1.authStore->status(), QStringLiteral("authed"));
            // Sign-in changes the status exactly once, from loading to authed.
            QCOMPARE(statusSpy.size(), 1);
            QVERIFY(!first.userNo.isEmpty());
            QVERIFY(first.refreshToken);
            QVERIFY(run1.authStore->session() == first);
            QVERIFY(sessionFromJsonText(*storage.peek(V2)) == first);
            // An island made after sign-in: the stored session does not list it yet.
            kelo::waitFor(kelo::spaces::callKeloPairCreate(*run1.http, {QStringLiteral("Mika"), {}, {}}));
            QVERIFY(sessionFromJsonText(*storage.peek(V2))->spaces.isEmpty());
        }
        // Taken before the second run so only its renewals are counted.
        const int refreshesBefore = countLines(m_server->output(), "POST /api/auth/refresh-access-token");

        SessionHarness run2(origin(), storage);
        kelo::waitFor(run2.authStore->bootstrap());
        QCOMPARE(run2.authStore->status(), QStringLiteral("authed"));
        const AuthSession restored = *run2.authStore->session();
        QCOMPARE(restored.userNo, first.userNo);
        // The start-up renewal replaces both tokens, and does it with exactly one request.
        QVERIFY(restored.accessToken != first.accessToken);
        QVERIFY(restored.refreshToken && restored.refreshToken != first.refreshToken);
        QCOMPARE(countLines(m_server->output(), "POST /api/auth/refresh-access-token") - refreshesBefore, 1);

        // Bootstrap reports one tracking event, carrying outcome, result and a numeric duration.
        QCOMPARE(run2.events.size(), 1);
        QCOMPARE(run2.events.first().first, QStringLiteral("app_bootstrap_settled"));
        const QJsonObject props = run2.events.first().second;
        QCOMPARE(props.value("outcome").toString(), QStringLiteral("success"));
        QCOMPARE(props.value("auth_result").toString(), QStringLiteral("authed"));
        QVERIFY(props.value("duration_ms").isDouble());

        // The island refresh started by the start-up brings the new island in, and saves it.
        QTRY_COMPARE(run2.authStore->session()->spaces.size(), 1);
        QTRY_COMPARE(sessionFromJsonText(*storage.peek(V2))->spaces.size(), 1);
        // Saving the islands keeps the renewed token, not the one from the first run.
        QCOMPARE(sessionFromJsonText(*storage.peek(V2))->accessToken, restored.accessToken);
        QVERIFY(run2.waitIdle());
        // Still one renewal once everything settles: the island refresh did not trigger another.
        QCOMPARE(countLines(m_server->output(), "POST /api/auth/refresh-access-token") - refreshesBefore, 1);
    }

    void refusedRefreshSignsOut()
    {
        MemorySessionStorage storage;
        {
            SessionHarness run1(origin(), storage);
            // Sign-in writes the session into storage for the later runs.
            signIn(run1, QStringLiteral("13900000002"));
        }
        // A copy of the stored session, whose refresh token the next start spends.
        MemorySessionStorage stale;
        // stale keeps the refresh token issued at sign-in.
        kelo::waitFor(stale.set(V2, *storage.peek(V2)));
        {
            SessionHarness run2(origin(), storage);
            kelo::waitFor(run2.authStore->bootstrap());
            // run2 renews at start-up, so the refresh token still held by stale has been spent.
            QCOMPARE(run2.authStore->status(), QStringLiteral("authed"));
        }

        SessionHarness run3(origin(), stale);
        kelo::waitFor(run3.authStore->bootstrap());
        // The refused renewal ends signed out, with the controller empty, the stored entry deleted
        // and the bootstrap event reporting anon.
        QCOMPARE(run3.authStore->status(), QStringLiteral("anon"));
        QVERIFY(!run3.authStore->session());
        QVERIFY(!run3.controller->getSession());
        QVERIFY2(!stale.peek(V2), "the refused session is deleted");
        QCOMPARE(run3.events.first().second.value("auth_result").toString(), QStringLiteral("anon"));
    }

    void sessionWithoutRefreshTokenStartsWithoutRenewal()
    {
        MemorySessionStorage storage;
        {
            SessionHarness run1(origin(), storage);
            AuthSession session = signIn(run1, QStringLiteral("13900000003"));
            // Saved straight through the session store rather than the auth store, so the next
            // start finds a session without a refresh token.
            session.refreshToken.reset();
            kelo::waitFor(run1.store.save(session));
        }
        const int refreshesBefore = countLines(m_server->output(), "POST /api/auth/refresh-access-token");
        SessionHarness run2(origin(), storage);
        kelo::waitFor(run2.authStore->bootstrap());
        QCOMPARE(run2.authStore->status(), QStringLiteral("authed"));
        QVERIFY(run2.waitIdle());
        // No renewal request reached the devserver.
        QCOMPARE(countLines(m_server->output(), "POST /api/auth/refresh-access-token"), refreshesBefore);
        QCOMPARE(run2.authStore->status(), QStringLiteral("authed")); // the island refresh was accepted
    }

    void offlineStartKeepsSessionUntilTheFirst401()
    {
        // A session the devserver will not accept: its token was never signed by it.
        AuthSession session;
        session.userNo = QStringLiteral("424242");
        session.accessToken = unsignedToken(R"({"sub":"424242"})");
        session.refreshToken = QStringLiteral("refresh-from-last-week");
        RecordingStorage storage;
        kelo::waitFor(storage.set(V2, sessionToJsonText(session)));

        // A refused origin makes bootstrap run offline; it still restores the stored session with
        // its unrenewed token.
        SessionHarness run(refusedOrigin(), storage);
        kelo::waitFor(run.authStore->bootstrap());
        QCOMPARE(run.authStore->status(), QStringLiteral("authed"));
        QCOMPARE(run.authStore->session()->accessToken, session.accessToken);
        QVERIFY(run.waitIdle()); // the island refresh failed offline and was ignored
        QCOMPARE(run.authStore->status(), QStringLiteral("authed"));
        // No 401 reached the handler, so the group count was not invalidated.
        QCOMPARE(run.groupCountInvalidations, 0);

        // Back online: two requests answered 401 at about the same time sign out once.
        run.setBaseUrl(origin());
        QSignalSpy statusSpy(run.authStore.get(), &AuthStore::statusChanged);
        // Both requests are created before either is awaited, so both can be answered 401 while
        // still signed in.
        auto first = run.api->listSpaces();
        auto second = run.api->listSpaces();
        for (auto *task : {&first, &second}) {
            try {
                kelo::waitFor(std::move(*task));
                QFAIL("the request was accepted");
            } catch (const kelo::core::ApiResponseError &error) {
                // Each request fails with 401, even though only one sign-out follows.
                QCOMPARE(error.apiCode(), 401);
            }
        }
        QVERIFY(run.waitIdle());
        QCOMPARE(run.authStore->status(), QStringLiteral("anon"));
        // One status change and one invalidation for the two 401s, and the stored session is
        // deleted.
        QCOMPARE(statusSpy.size(), 1);
        QCOMPARE(run.groupCountInvalidations, 1);
        QVERIFY(!storage.peek(V2));

        // A stray 401 while signed out changes nothing.
        QVERIFY_THROWS_EXCEPTION(kelo::core::ApiResponseError, kelo::waitFor(run.api->listSpaces()));
        QCOMPARE(statusSpy.size(), 1);
        QCOMPARE(run.groupCountInvalidations, 1);
    }

    void signOutWhileIslandsAreInFlight()
    {
        RecordingStorage storage;
        // Signs in and makes one island on the devserver, so the pending refresh has something to
        // bring.
        SessionHarness run(origin(), storage);
        signIn(run, QStringLiteral("13900000004"));
        kelo::waitFor(kelo::spaces::callKeloPairCreate(*run.http, {QStringLiteral("Jun"), {}, {}}));
        // The trailing space keeps paths that only begin with /api/spaces out of the count.
        const int listsBefore = countLines(m_server->output(), "GET /api/spaces ");

        QCoro::Task<> refreshing = run.authStore->refreshSpaces(); // now waiting for the service
        // Signs out before the pending refresh is awaited.
        kelo::waitFor(run.authStore->signOut());
        // Writes counted at sign-out; the refresh must not add any after it.
        const int writesAtSignOut = storage.writes;
        kelo::waitFor(std::move(refreshing));

        QCOMPARE(countLines(m_server->output(), "GET /api/spaces ") - listsBefore, 1); // the list did arrive
        QCOMPARE(run.authStore->status(), QStringLiteral("anon"));
        QVERIFY(!run.authStore->session());
        QVERIFY(!run.controller->getSession());
        // The list that arrived was neither saved nor applied: writes are unchanged and the
        // session stays empty.
        QCOMPARE(storage.writes, writesAtSignOut);
        QVERIFY(!storage.peek(V2));
        QCOMPARE(run.groupCountInvalidations, 1);
    }

    // Signing out while the refreshed island list is being saved: the sign-out is the last action,
    // so neither the store nor the keychain gets the old session back.
    void signOutWhileTheIslandsAreSaved()
    {
        // Same setup as above, but the storage can hold a write at the gate.
        GatedStorage storage;
        SessionHarness run(origin(), storage);
        signIn(run, QStringLiteral("13900000007"));
        kelo::waitFor(kelo::spaces::callKeloPairCreate(*run.http, {QStringLiteral("Mei"), {}, {}}));
        QSignalSpy sessionSpy(run.authStore.get(), &AuthStore::sessionChanged);

        // From here on, every write waits at the gate.
        storage.hold = true;
        QCoro::Task<> refreshing = run.authStore->refreshSpaces();
        QTRY_COMPARE_WITH_TIMEOUT(storage.held, 1, 10000); // the list arrived; its save is in flight
        kelo::waitFor(run.authStore->signOut());
        QCOMPARE(run.authStore->status(), QStringLiteral("anon"));
        QVERIFY(!storage.peek(V2));
        // Session changes counted at sign-out; the late save must add none.
        const int changesAtSignOut = int(sessionSpy.size());

        storage.open(); // the late write lands after the sign-out's removal
        kelo::waitFor(std::move(refreshing));
        // After the late write, the store, the controller, the change signal and the storage all
        // still show the sign-out.
        QCOMPARE(run.authStore->status(), QStringLiteral("anon"));
        QVERIFY(!run.authStore->session());
        QVERIFY(!run.controller->getSession());
        QCOMPARE(int(sessionSpy.size()), changesAtSignOut);
        QVERIFY(!storage.peek(V2)); // the next start stays signed out
    }

    void deactivate()
    {
        MemorySessionStorage storage;
        SessionHarness run(origin(), storage);
        const AuthSession session = signIn(run, QStringLiteral("13900000005"));

        // Offline: the failure reaches the caller and nothing changes.
        run.setBaseUrl(refusedOrigin());
        // Deleting the account with nothing listening throws a NetworkError and leaves the status
        // and stored session as they were.
        QVERIFY_THROWS_EXCEPTION(kelo::core::NetworkError, kelo::waitFor(run.authStore->deactivate()));
        QCOMPARE(run.authStore->status(), QStringLiteral("authed"));
        QVERIFY(storage.peek(V2));

        run.setBaseUrl(origin());
        // Online, the deletion signs out, deletes the stored session and invalidates the group
        // count once.
        kelo::waitFor(run.authStore->deactivate());
        QCOMPARE(run.authStore->status(), QStringLiteral("anon"));
        QVERIFY(!storage.peek(V2));
        QCOMPARE(run.groupCountInvalidations, 1);

        // The account is gone: its old token is refused.
        MemorySessionStorage other;
        // The deleted account's session is put into fresh storage and restored through the
        // controller alone; a request with its token is then refused.
        kelo::waitFor(other.set(V2, sessionToJsonText(session)));
        SessionHarness later(origin(), other);
        kelo::waitFor(later.controller->bootstrap());
        QVERIFY_THROWS_EXCEPTION(kelo::core::ApiResponseError, kelo::waitFor(later.api->listSpaces()));
    }

    // What one start-up makes of each kind of answer to the token renewal.
    void renewalOutcomes_data()
    {
        QTest::addColumn<int>("code"); // envelope code; 0 answers `answer`
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("accessToken"); // the session's token afterwards; empty when signed out

        // Its subject 31 matches the stored user number below.
        const QString renewed = unsignedToken(R"({"sub":"31"})");
        QTest::newRow("renewed") << 0 << 200
                                 << QJsonValue(QJsonObject {{"status", "LOGIN_COMPLETED"}, {"accessToken", renewed},
                                        {"refreshToken", "r-2"}, {"spaces", QJsonArray {}}})
                                 << "authed" << renewed;
        // Rows with a non-zero code go through answerError with the given HTTP status and null
        // data.
        QTest::newRow("refused with 400") << 400 << 400 << QJsonValue() << "anon"
                                          << "";
        QTest::newRow("401 signs out through the handler") << 401 << 401 << QJsonValue() << "anon"
                                                           << "";
        QTest::newRow("server failure keeps the old token") << 500 << 500 << QJsonValue() << "authed"
                                                            << "old";
        // The envelope code decides here, not the HTTP status: 400 inside a 200 still signs out.
        QTest::newRow("code 400 inside a 200 answer") << 400 << 200 << QJsonValue() << "anon"
                                                      << "";
        // This row and the next two answer code 0 but give no usable session, and the old token is
        // kept.
        QTest::newRow("answer without token")
            << 0 << 200 << QJsonValue(QJsonObject {{"status", "LOGIN_COMPLETED"}}) << "authed"
            << "old";
        QTest::newRow("token without subject")
            << 0 << 200 << QJsonValue(QJsonObject {{"status", "LOGIN_COMPLETED"}, {"accessToken", unsignedToken("{}")}})
            << "authed"
            << "old";
        // A status other than LOGIN_COMPLETED is not taken as a renewal.
        QTest::newRow("not a login answer") << 0 << 200 << QJsonValue(QJsonObject {{"status", "OTP_SENT"}}) << "authed"
                                            << "old";
    }
    void renewalOutcomes()
    {
        QFETCH(int, code);
        QFETCH(int, httpStatus);
        QFETCH(QJsonValue, answer);
        QFETCH(QString, status);
        QFETCH(QString, accessToken);

        // A fresh fake service for each row, so received() holds only this row's requests.
        FakeService service;
        const QString path = QStringLiteral("/api/auth/refresh-access-token");
        // Code 0 scripts a success carrying the row's answer; any other code scripts a failure
        // envelope.
        if (code == 0) {
            service.answer(path, answer);
        } else {
            service.answerError(path, code, httpStatus);
        }
        // The island refresh gets an empty list, while the stored session below has one island.
        service.answer(QStringLiteral("/api/spaces"), QJsonArray {});

        AuthSession stored;
        stored.userNo = QStringLiteral("31");
        stored.accessToken = QStringLiteral("old");
        stored.refreshToken = QStringLiteral("r-1");
        // The stored session holds one island card, parsed through the island card schema.
        stored.spaces
            = kelo::schema::listOf(kelo::schema::ref(kelo::core::spaceCardSchema))
                  .parseText(R"([{"spaceNo":"S1","status":"MATCHED","myPerson":{"claimed":true},"partners":[]}])");
        RecordingStorage storage;
        kelo::waitFor(storage.set(V2, sessionToJsonText(stored)));

        SessionHarness run(service.origin(), storage);
        // Checked before the island refresh that start-up leaves in flight comes back.
        kelo::waitFor(run.authStore->bootstrap());
        // The renewal is the first request, and it sends the stored refresh token r-1.
        QCOMPARE(service.received().first().json().value("refreshToken").toString(), QStringLiteral("r-1"));
        QCOMPARE(run.authStore->status(), status);
        // Signed-out rows end here, with no session in memory and none stored.
        if (accessToken.isEmpty()) {
            QVERIFY(!run.authStore->session());
            QVERIFY(!storage.peek(V2));
            return;
        }
        // Rows that stay signed in keep the stored island and store the expected token.
        QCOMPARE(run.authStore->session()->accessToken, accessToken);
        QCOMPARE(run.authStore->session()->spaces.size(), 1); // the islands are kept, not the answer's
        QCOMPARE(sessionFromJsonText(*storage.peek(V2))->accessToken, accessToken);
        // Only the renewed row saves: its own write plus the fixture's makes two, and the new
        // refresh token is stored.
        if (accessToken != QLatin1String("old")) {
            QCOMPARE(storage.writes, 2); // the fixture, then the renewed session
            QCOMPARE(sessionFromJsonText(*storage.peek(V2))->refreshToken.value_or(QString()), QStringLiteral("r-2"));
        }
    }

    // The renewal's answer arrives after the user signed out: it is dropped.
    void renewalAnsweredAfterSignOut()
    {
        FakeService service;
        // A success answer with a token for user 31 and no refresh token.
        service.answer(QStringLiteral("/api/auth/refresh-access-token"),
            QJsonObject {{"status", "LOGIN_COMPLETED"}, {"accessToken", unsignedToken(R"({"sub":"31"})")}});
        AuthSession stored;
        stored.userNo = QStringLiteral("31");
        stored.accessToken = QStringLiteral("old");
        stored.refreshToken = QStringLiteral("r-1");
        RecordingStorage storage;
        kelo::waitFor(storage.set(V2, sessionToJsonText(stored)));

        SessionHarness run(service.origin(), storage);
        // Restored through the controller without the auth store's bootstrap; the renewal is
        // started explicitly below.
        kelo::waitFor(run.controller->bootstrap());
        QCoro::Task<std::optional<AuthSession>> renewing = run.controller->refreshSession();
        // Signs out while the renewal request is pending.
        kelo::waitFor(run.controller->signOut());
        const std::optional<AuthSession> result = kelo::waitFor(std::move(renewing));
        QCOMPARE(service.received().size(), 1); // the answer did come
        // The late answer yields no session, the controller stays empty, and nothing is written
        // beyond the fixture.
        QVERIFY(!result);
        QVERIFY(!run.controller->getSession());
        QCOMPARE(storage.writes, 1); // only the fixture
        QVERIFY(!storage.peek(V2));
    }

    // A login answer whose token carries no subject: the sign-in fails with the exact message and
    // nothing is kept.
    void loginAnswerWithoutSubject()
    {
        FakeService service;
        // A LOGIN_COMPLETED answer whose token has an issue time but no subject.
        service.answer(QStringLiteral("/api/auth/verify-otp"),
            QJsonObject {{"status", "LOGIN_COMPLETED"}, {"accessToken", unsignedToken(R"({"iat":1700000000})")},
                {"refreshToken", "r"}, {"spaces", QJsonArray {}}});
        RecordingStorage storage;
        SessionHarness run(service.origin(), storage);
        QSignalSpy statusSpy(run.authStore.get(), &AuthStore::statusChanged);
        try {
            // verifyOtp is called without sendOtp; the fake service answers any request to the
            // path.
            kelo::waitFor(run.authStore->verifyOtp(QStringLiteral("13900000006"), QStringLiteral("246810")));
            QFAIL("the sign-in was accepted");
        } catch (const kelo::core::Error &error) {
            QCOMPARE(error.message(), QStringLiteral("Login response token has no userNo subject"));
        }
        // The phone, code and area code travel in the query string, checked as the raw text sent.
        QCOMPARE(service.last().rawQuery, QStringLiteral("areaCode=86&otp=246810&phoneNumber=13900000006"));
        // No status change, no session and no write: the failed sign-in leaves no trace.
        QCOMPARE(statusSpy.size(), 0);
        QVERIFY(!run.authStore->session());
        QVERIFY(!run.controller->getSession());
        QCOMPARE(storage.writes, 0);
    }
};

QTEST_GUILESS_MAIN(TstAuthDevServer)
#include "tst_auth_devserver.moc"
