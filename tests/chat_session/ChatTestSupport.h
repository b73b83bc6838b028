/*
 * Sets up the chat session tests that run against the devserver. signIn trades a one-time code for
 * a session and returns an HTTP client that sends its access token. Sender uses such a client to
 * register its own endpoint and to send or recall messages as the other user. Harness wires every
 * dependency a ChatController needs for one signed-in user and routes the chat's service calls
 * through RecordingChatApi, so a test can read them back as text. Harness builds its members in
 * declaration order: clock, session and fakeSockets come before realtime, dir before storage, and
 * sink before analytics.
 */
#pragma once

// Shared pieces of the chat session tests: a recording wrapper over the chat's service calls (with
// an injectable failure), sign-in against the devserver, a sender for the other user, and a harness
// that builds every dependency of a chat controller for one signed-in user.
#include "core/Errors.h"
#include "core/HttpClient.h"
#include "core/LocalStorage.h"
#include "core/analytics/Analytics.h"
#include "core/session/AuthApi.h"
#include "core/session/AuthSession.h"
#include "core/spaces/IslandApi.h"
#include "messaging/AppRealtime.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"
#include "messaging/Identity.h"
#include "messaging/ImApi.h"
#include "messaging/MessageUploader.h"
#include "messaging/RealtimeManager.h"
#include "messaging/SessionSource.h"
#include "messaging/chat/AgentTypingStore.h"
#include "messaging/chat/ChatDraftStore.h"
#include "messaging/chat/ChatSessionApi.h"
#include "messaging/chat/ChatSessionDeps.h"
#include "messaging/chat/MessageCacheStore.h"
#include "messaging/send/UnsentMessageStore.h"
#include "shell/Async.h"
#include "tests/chat_session/NoUploads.h"
#include "tests/messaging/FakeSocket.h"
#include "tests/messaging/ManualClock.h"
#include "tests/support/DevServerProcess.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace chat_test {

using namespace kelo::messaging;

// Logs every call as text ("upsert", "participants", "fetch latest limit=100", "fetch after=12
// limit=100", "fetch before=3 limit=100", "markRead 15") and passes it on.
class RecordingChatApi final : public ChatSessionApi {
public:
    // Holds the inner API by reference, so the inner one must outlive this wrapper.
    explicit RecordingChatApi(ChatSessionApi &inner)
        : m_inner(inner)
    {
    }

    QStringList calls;
    int failUpserts = 0; // the next this many endpoint registrations fail

    // Keeps the calls that begin with prefix, in call order; e.g. "fetch" picks every fetch line.
    QStringList callsStartingWith(const QString &prefix) const
    {
        QStringList out;
        for (const QString &call : calls) {
            if (call.startsWith(prefix)) {
                out << call;
            }
        }
        return out;
    }

    // Logs "upsert" first, so a failed registration is still recorded; while failUpserts is above
    // zero each call uses up one and throws NetworkError from inside the coroutine, reaching
    // whoever awaits the task; at zero it forwards to the inner API.
    QCoro::Task<kelo::core::ImEndpointUpsertResponse> upsertEndpoint(EndpointDeviceInfo info) override
    {
        calls << QStringLiteral("upsert");
        if (failUpserts > 0) {
            --failUpserts;
            throw kelo::core::NetworkError(QStringLiteral("endpoint registration failed"));
        }
        co_return co_await m_inner.upsertEndpoint(std::move(info));
    }
    QCoro::Task<kelo::core::ImParticipantList> listParticipants(QString conversationId) override
    {
        calls << QStringLiteral("participants");
        // This and the two methods below return the inner task directly, so the call is logged as
        // soon as it is invoked.
        return m_inner.listParticipants(std::move(conversationId));
    }
    QCoro::Task<kelo::core::ImMessagePage> fetchMessages(QString conversationId, FetchMessagesOptions options) override
    {
        QString call = QStringLiteral("fetch");
        // afterSeq wins when both cursors are set, and with neither the fetch is logged as latest;
        // e.g. afterSeq 12 with limit 100 logs "fetch after=12 limit=100".
        if (options.afterSeq) {
            call += QStringLiteral(" after=%1").arg(*options.afterSeq);
        } else if (options.beforeSeq) {
            call += QStringLiteral(" before=%1").arg(*options.beforeSeq);
        } else {
            call += QStringLiteral(" latest");
        }
        if (options.limit) {
            call += QStringLiteral(" limit=%1").arg(*options.limit);
        }
        calls << call;
        return m_inner.fetchMessages(std::move(conversationId), std::move(options));
    }
    QCoro::Task<> markRead(QString conversationId, MarkReadBody body) override
    {
        // Only the read sequence is logged; the body's other fields are not.
        calls << QStringLiteral("markRead %1").arg(body.readSeq);
        return m_inner.markRead(std::move(conversationId), std::move(body));
    }

private:
    ChatSessionApi &m_inner;
};

// The user number and access token from sign-in, plus an HTTP client that sends that token.
struct User {
    QString userNo;
    QString token;
    std::unique_ptr<kelo::core::HttpClient> http;
};

// Asks for a one-time code for phone, verifies it with the code the devserver exposes and turns
// the answer into a session; the anonymous client serves only these two calls.
inline User signIn(const kelo::testing::DevServerProcess &server, const QString &phone)
{
    User user;
    kelo::core::HttpClientOptions options;
    const QString origin = server.baseUrl().toString();
    options.baseUrl = [origin] { return origin; };
    kelo::core::HttpClient anonymous(options);
    kelo::session::AuthApi auth(anonymous);
    kelo::waitFor(auth.sendOtp(phone, kelo::testing::DevServerProcess::areaCode()));
    const auto answer = kelo::waitFor(auth.verifyOtp(phone, server.otp(), kelo::testing::DevServerProcess::areaCode()));
    const auto session = kelo::session::toAuthSession(answer);
    user.userNo = session.userNo;
    user.token = session.accessToken;
    // The token is copied into its own string so the lambda captures it by value, without the
    // session.
    const QString token = session.accessToken;
    options.accessToken = [token] { return token; };
    user.http = std::make_unique<kelo::core::HttpClient>(options);
    return user;
}

// The other user's hand: sends texts into a conversation as that user.
class Sender {
public:
    // Registers an endpoint for this user with a fresh "app-" plus UUID install id, blocking until
    // it is answered; every later recall uses that endpoint. m_im uses user.http, so the user must
    // outlive this Sender.
    explicit Sender(User &user)
        : m_im(*user.http)
    {
        m_endpointId
            = kelo::waitFor(m_im.upsertEndpoint(endpointDeviceInfo(QStringLiteral("app-") + randomUuid()))).endpointId;
    }

    kelo::core::ImMessage send(const QString &conversationId, const QString &text,
        const std::optional<QString> &quotedMessageId = std::nullopt)
    {
        // Each send gets a new client message id; the input holds identity, client id, optional
        // quoted id, text and two empty parts.
        SendMessageInput input {identity(conversationId), newClientMessageId(), quotedMessageId, text, {}, {}};
        return kelo::waitFor(m_im.sendTextMessage(input));
    }

    // `count` texts in batches of 20; returns the last one.
    kelo::core::ImMessage sendMany(const QString &conversationId, int count, const QString &prefix)
    {
        kelo::core::ImMessage last;
        // sent advances only in the inner loop; e.g. count 45 with prefix "t" sends batches of 20,
        // 20 and 5 holding "t0" to "t44" and returns the last message of the final batch. A count
        // of 0 sends nothing and returns a default ImMessage.
        for (int sent = 0; sent < count;) {
            SendBatchInput batch {identity(conversationId), {}};
            for (int i = 0; i < 20 && sent < count; ++i, ++sent) {
                batch.items.append({QString::fromLatin1(BATCH_ITEM_TEXT), newClientMessageId(),
                    prefix + QString::number(sent), {}, {}});
            }
            last = kelo::waitFor(m_im.sendBatchMessages(batch)).last();
        }
        return last;
    }

    kelo::core::ImMessage recall(const QString &messageId)
    {
        return kelo::waitFor(m_im.recallMessage(messageId, m_endpointId));
    }

private:
    SenderIdentity identity(const QString &conversationId)
    {
        // The participant id is asked for once per conversation and kept in m_participants; later
        // sends reuse it.
        if (!m_participants.contains(conversationId)) {
            m_participants.insert(conversationId, kelo::waitFor(m_im.listParticipants(conversationId)).myParticipantId);
        }
        return {conversationId, m_endpointId, m_participants.value(conversationId)};
    }

    ImApi m_im;
    QString m_endpointId;
    QHash<QString, QString> m_participants;
};

// Every dependency of a chat controller for one signed-in user. The realtime connection is either
// the real socket to the devserver or fake sockets the test drives by hand.
class Harness {
public:
    enum class Socket { Real, Fake };

    // `storageFile` empty: a fresh file in a temporary folder.
    Harness(const kelo::testing::DevServerProcess &server, User &user, Socket socket, const QString &storageFile = {})
        : Harness(server.wsUrl().toString(), user,
            socket == Socket::Real ? RealtimeSocketFactory(openPlatformWebSocket) : RealtimeSocketFactory(),
            storageFile)
    {
    }

    // Real sockets from `socketFactory` on `wsUrl` (through a proxy, counted); no factory: fake sockets.
    Harness(const QString &wsUrl, User &user, RealtimeSocketFactory socketFactory, const QString &storageFile = {})
        : user(user)
        , im(*user.http)
        , imChat(im)
        , api(imChat)
        , groupCount([this] { return kelo::spaces::callKeloSpacesAsGroups(*this->user.http); }, session)
        , conversations(groupCount, session)
        , realtime(realtimeOptions(wsUrl, std::move(socketFactory)))
        , cache(&session)
        , typing(clock, &session)
        , storage(storageFile.isEmpty() ? dir.filePath(QStringLiteral("local-storage.json")) : storageFile)
        , drafts(storage, session, clock)
        , unsent(storage, user.userNo)
        , analytics(sink)
    {
        // Puts the session into the authed state for this user, holding its number and token.
        session.set(QString::fromLatin1(SESSION_AUTHED), user.userNo, user.token);
    }

    ChatSessionDeps deps()
    {
        // Hands the chat the real uploader when a test sets one and NoUploads otherwise; the
        // install id is read or created in the harness storage, and the unsent store is given by
        // pointer through a lambda.
        return ChatSessionDeps {api, im, realtime, cache, typing, drafts, groupCount, conversations, analytics, clock,
            [this] { return getOrCreateInstallId(storage); }, uploader ? uploader : &uploads,
            [this] { return &unsent; }};
    }

    // The properties of each recorded analytics event with this name, in the order they were
    // recorded.
    QList<QJsonObject> events(const QString &name) const { return sink->propsOf(name); }

    User &user;
    test_support::ManualClock clock;
    ManualSessionSource session;
    ImApi im;
    ImChatSessionApi imChat;
    RecordingChatApi api;
    GroupCountStore groupCount;
    ConversationsStore conversations;
    test_support::FakeSocketFactory fakeSockets;
    RealtimeManager realtime;
    MessageCacheStore cache;
    AgentTypingStore typing;
    QTemporaryDir dir;
    kelo::core::LocalStorage storage;
    ChatDraftStore drafts;
    UnsentMessageStore unsent;
    NoUploads uploads;
    MessageUploader *uploader = nullptr; // a real one, for a test that sends pictures (else `uploads`)
    std::shared_ptr<kelo::core::RecordingSink> sink = std::make_shared<kelo::core::RecordingSink>();
    kelo::core::Analytics analytics;

private:
    RealtimeManagerOptions realtimeOptions(const QString &wsUrl, RealtimeSocketFactory socketFactory)
    {
        AppRealtimeOptions options;
        options.wsUrl = [wsUrl] { return wsUrl; };
        options.accessToken = [this] { return session.accessToken(); };
        options.clock = &clock;
        options.socketFactory = socketFactory ? std::move(socketFactory) : fakeSockets.factory();
        return RealtimeManagerOptions {createAppRealtimeClient(std::move(options)), {}};
    }
};

// The island's group and the user's private chat with Rova.
struct Conversations {
    QString group;
    QString direct;
};

inline Conversations conversationsOf(User &user)
{
    // Takes the first group the spaces service returns; with no groups both ids stay empty.
    const auto groups = kelo::waitFor(kelo::spaces::callKeloSpacesAsGroups(*user.http));
    Conversations found;
    if (groups.isEmpty()) {
        return found;
    }
    found.group = groups.first().conversationId;
    // The direct conversation is filled in only when the first group has a space number, from
    // callKeloCreateDirectAi for that space.
    if (groups.first().spaceNo) {
        found.direct
            = kelo::waitFor(kelo::spaces::callKeloCreateDirectAi(*user.http, *groups.first().spaceNo)).conversationId;
    }
    return found;
}

} // namespace chat_test
