// Against a real kelo-devserver: sign in two demo users, connect one over the realtime socket, let
// the other send, and see the event arrive, the conversation list refresh and the cached chat catch up.
#include "InMemoryCache.h"
#include "core/HttpClient.h"
#include "core/session/AuthApi.h"
#include "core/session/AuthSession.h"
#include "core/spaces/IslandApi.h"
#include "messaging/ConversationsStore.h"
#include "messaging/Identity.h"
#include "messaging/ImApi.h"
#include "messaging/RealtimeLifecycle.h"
#include "shell/Async.h"
#include "tests/support/DevServerProcess.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace kelo::messaging;

namespace {

// Everything the test needs from one signed-in demo user: the user number and access token from
// verifyOtp, and an HttpClient it owns that already sends that token.
struct User {
    QString userNo;
    QString token;
    std::unique_ptr<kelo::core::HttpClient> http;
};

// Signs in with the OTP flow. It sends the code, verifies it with the OTP the dev server process
// reports, then builds a second HttpClient carrying the token and returns it with the user number.
// The first client, which has no token, is used only for the two AuthApi calls and is replaced by
// the second.
User signIn(const kelo::testing::DevServerProcess &server, const QString &phone)
{
    User user;
    auto *token = &user.token;
    kelo::core::HttpClientOptions options;
    const QString origin = server.baseUrl().toString();
    // The origin is captured by value, so the callable stays valid after this function returns and
    // the options are reused for the second client.
    options.baseUrl = [origin] { return origin; };
    user.http = std::make_unique<kelo::core::HttpClient>(options);
    kelo::session::AuthApi auth(*user.http);
    // The sendOtp result is not used. The call only has to finish before verifyOtp asks for the
    // code.
    kelo::waitFor(auth.sendOtp(phone, kelo::testing::DevServerProcess::areaCode()));
    const auto answer = kelo::waitFor(auth.verifyOtp(phone, server.otp(), kelo::testing::DevServerProcess::areaCode()));
    const auto session = kelo::session::toAuthSession(answer);
    user.userNo = session.userNo;
    *token = session.accessToken;
    // Rebuild the client with the token now known.
    const QString accessToken = session.accessToken;
    // The token is captured by value for the same reason as the origin: the returned client keeps
    // calling this after signIn ends.
    options.accessToken = [accessToken] { return accessToken; };
    user.http = std::make_unique<kelo::core::HttpClient>(options);
    return user;
}

} // namespace

class TestMessagingDevserver : public QObject {
    Q_OBJECT

private slots:
    // Qt's test mode points QStandardPaths at test locations, so whatever the stores write here
    // stays out of the real user directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void eventRefreshesListAndCatchesUpCachedChat()
    {
        // The demo seed is what makes demoPhoneNumbers return the two users this test signs in.
        // The start error string is printed if the server fails to come up.
        kelo::testing::DevServerProcess server({.seedDemo = true, .agentDelayMs = 50});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const QStringList phones = server.demoPhoneNumbers();
        // Index 0 becomes Mika, the listening side, and index 1 becomes Jun, the sender.
        QCOMPARE(phones.size(), 2);
        User mika = signIn(server, phones.at(0));
        User jun = signIn(server, phones.at(1));

        // Mika's side: session, stores, realtime manager and lifecycle.
        SystemClock clock;
        // Nothing is authed until session.set is called below, so every object wired to this
        // session can be built first.
        ManualSessionSource session;
        kelo::core::HttpClient &mikaHttp = *mika.http;
        // The group list is fetched through Mika's client, captured by reference; mika lives in
        // the same scope, so it outlives the store.
        GroupCountStore groupCount([&mikaHttp] { return kelo::spaces::callKeloSpacesAsGroups(mikaHttp); }, session);
        ConversationsStore conversations(groupCount, session);
        const QString wsUrl = server.wsUrl().toString();
        const QString mikaToken = mika.token;
        // The realtime client reads the URL and the session's access token each time it is called,
        // so it connects as whoever is signed in at that moment. The empty second member passes no
        // tracking callback.
        RealtimeManager manager(
            {createAppRealtimeClient({[wsUrl] { return wsUrl; }, [&session] { return session.accessToken(); }, &clock}),
                {}});
        ImApi mikaIm(mikaHttp);
        test_support::InMemoryCache cache;
        RealtimeLifecycleOptions options;
        options.session = &session;
        options.manager = &manager;
        options.clock = &clock;
        options.cache = &cache;
        // These two hooks are the only links from the lifecycle to the list and the REST history,
        // so the refresh and the catch-up checked below can only happen through them.
        options.syncLatest = [&conversations] { conversations.startSyncLatest(); };
        options.fetchMessages = [&mikaIm](QString id, FetchMessagesOptions o) { return mikaIm.fetchMessages(id, o); };
        RealtimeLifecycle lifecycle(options);
        // The spy is attached before the session turns authed, so the first outbox event cannot
        // arrive unobserved.
        QSignalSpy events(&manager, &RealtimeManager::outboxEvent);

        // The test never calls connect itself. Reaching "ready" shows that the lifecycle connected
        // in response to the authed session.
        session.set("authed", mika.userNo, mikaToken);
        QTRY_COMPARE_WITH_TIMEOUT(manager.getStatus(), QStringLiteral("ready"), 10000);

        kelo::waitFor(conversations.load());
        QCOMPARE(conversations.status(), QStringLiteral("ready"));
        QVERIFY(!conversations.groups().isEmpty());
        // The first group, with its unread count and highest cached sequence, forms the baseline
        // that Jun's message must move past.
        const QString groupId = conversations.groups().first().conversationId;
        const qint64 unreadBefore = conversations.groups().first().unreadCount;
        FetchMessagesOptions latest;
        latest.limit = 100;
        // Up to 100 latest messages are merged so the chat counts as cached before the event
        // arrives.
        cache.mergeDelta(groupId, kelo::waitFor(mikaIm.fetchMessages(groupId, latest)).items);
        const double seqBefore = maxSeq(cache.windowMessages(groupId));

        // Jun sends into the shared island.
        ImApi junIm(*jun.http);
        // Jun needs his own endpoint and his participant id in the group before SendMessageInput
        // can be built.
        const auto endpoint = kelo::waitFor(junIm.upsertEndpoint(endpointDeviceInfo("app-jun-test")));
        const auto participants = kelo::waitFor(junIm.listParticipants(groupId));
        // A fresh client message id; the text is the only optional part that is filled, and the
        // other optional fields stay nullopt.
        SendMessageInput input {{groupId, endpoint.endpointId, participants.myParticipantId}, newClientMessageId(),
            std::nullopt, QStringLiteral("hello from Jun"), std::nullopt, std::nullopt};
        const auto sent = kelo::waitFor(junIm.sendTextMessage(input));

        // The first relayed event must be the acceptance of Jun's message, waited for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty(), 10000);
        const auto event = events.first().first().value<kelo::core::ImOutboxEvent>();
        QCOMPARE(event.eventType, QStringLiteral("MESSAGE_ACCEPTED"));

        // The cached chat catches up with Jun's message; the list refreshes with a higher count.
        QTRY_VERIFY_WITH_TIMEOUT(maxSeq(cache.windowMessages(groupId)) >= sent.conversationSeq, 10000);
        // This guards against a vacuous pass: the wait above would already hold if the cache had
        // started at or past Jun's sequence.
        QVERIFY(sent.conversationSeq > seqBefore);
        bool found = false;
        for (const auto &m : cache.windowMessages(groupId)) {
            found = found || m.messageId == sent.messageId;
        }
        QVERIFY(found);
        // The groups list may be briefly empty while it reloads, so emptiness is checked before
        // reading the first entry.
        QTRY_VERIFY_WITH_TIMEOUT(
            !conversations.groups().isEmpty() && conversations.groups().first().unreadCount > unreadBefore, 10000);

        // Signing out closes the connection.
        session.set("anon");
        // This is compared without waiting, so the switch to "anon" must close the manager
        // synchronously.
        QCOMPARE(manager.getStatus(), QStringLiteral("closed"));
    }
};

QTEST_GUILESS_MAIN(TestMessagingDevserver)
#include "tst_messaging_devserver.moc"
