/*
 * Assembles the messaging engine in one Parts object whose members are built in declaration order,
 * each from members above it. The session source feeds the group count store, which feeds
 * conversations. The APIs, cache, typing, drafts, uploader and realtime pieces feed the per-chat
 * context, which is built last. Option builders capture this, so their callbacks reach sibling
 * members through Parts. After construction, the connectivity watcher's reconnect signal drives
 * the realtime lifecycle, and a clicked notification becomes openChatRequested with the chat's
 * route.
 */
#include "MessagingServices.h"

#include "core/Environment.h"
#include "core/HttpClient.h"
#include "core/LocalStorage.h"
#include "core/analytics/Analytics.h"
#include "core/analytics/ErrorReporting.h"
#include "core/spaces/IslandApi.h"
#include "messaging/AppRealtime.h"
#include "messaging/AuthStoreSessionSource.h"
#include "messaging/Clock.h"
#include "messaging/ConnectivityWatcher.h"
#include "messaging/ConversationsStore.h"
#include "messaging/DesktopNotifications.h"
#include "messaging/DeviceUploadApi.h"
#include "messaging/GroupCountStore.h"
#include "messaging/Identity.h"
#include "messaging/ImApi.h"
#include "messaging/RealtimeLifecycle.h"
#include "messaging/RealtimeManager.h"
#include "messaging/chat/AgentTypingStore.h"
#include "messaging/chat/ChatDraftStore.h"
#include "messaging/chat/ChatSessionApi.h"
#include "messaging/chat/ChatSessionDeps.h"
#include "messaging/chat/MessageCacheStore.h"
#include "messaging/send/UnsentMessageStore.h"
#include "messaging/upload/AttachmentUploader.h"
#include "shell/QmlSingleton.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QUrl>

namespace kelo::app {

namespace {

// Without a desktop shell (tests): no permission, nothing shown, links refused.
class NoDesktopShell final : public messaging::DesktopShellPort {
public:
    QCoro::Task<bool> isPermissionGranted() override { co_return false; }
    QCoro::Task<bool> requestPermission() override { co_return false; }
    QCoro::Task<> notify(QString, QString, QString) override { co_return; }
    QCoro::Task<> setBadgeCount(std::optional<qint64>) override { co_return; }
    QCoro::Task<> openUrl(QString) override { co_return; }
    bool windowHasFocus() const override { return true; }
};

// Maps a Qt::ApplicationState value to the word the lifecycle takes; any value other than active
// or inactive gives "background".
QString visibilityOf(int state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return QStringLiteral("active");
    case Qt::ApplicationInactive:
        return QStringLiteral("inactive");
    default:
        return QStringLiteral("background"); // hidden or suspended
    }
}

} // namespace

QString chatHref(const QString &conversationId, bool isDm)
{
    // The id is percent-encoded so that it stays a single path segment: a group id "a/b" gives
    // "/chat/group/a%2Fb".
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(conversationId));
    return (isDm ? QStringLiteral("/chat/dm/") : QStringLiteral("/chat/group/")) + id;
}

struct MessagingServices::Parts {
    // Deps is copied, and its references still name the caller's objects.
    explicit Parts(Deps d)
        : deps(d)
        , session(deps.authStore)
        , groupCount([this]() { return spaces::callKeloSpacesAsGroups(deps.http); }, session)
        , conversations(groupCount, session)
        , imApi(deps.http)
        , uploadApi(deps.http)
        , chatApi(imApi)
        , cache(&session)
        , typing(clock, &session)
        , drafts(deps.storage, session, clock)
        , uploader(uploaderOptions())
        , realtime(realtimeOptions())
        , lifecycle(lifecycleOptions())
        , connectivity({&clock, {}, true, true})
        , notifications(conversations, groupCount, deps.shell != nullptr ? *deps.shell : noShell, deps.i18n)
        , chats(chatDeps())
    {
    }

    // Stores the addresses of uploadApi and storageNetwork, both declared above uploader.
    messaging::AttachmentUploaderOptions uploaderOptions()
    {
        messaging::AttachmentUploaderOptions o;
        o.uploadApi = &uploadApi;
        o.network = &storageNetwork;
        o.analytics = &deps.analytics;
        return o;
    }

    messaging::ChatSessionDeps chatDeps()
    {
        // The install id and the unsent store are fetched through callbacks, so they are evaluated
        // when the chat context calls them, not here.
        return {chatApi, imApi, realtime, cache, typing, drafts, groupCount, conversations, deps.analytics, clock,
            [this] { return messaging::getOrCreateInstallId(deps.storage); }, &uploader,
            [this] { return unsentStore(); }};
    }

    // The unsent texts of the signed-in user; null while nobody is signed in.
    messaging::UnsentMessageStore *unsentStore()
    {
        const QString userNo = session.userNo();
        if (userNo.isEmpty()) {
            return nullptr;
        }
        // The store is rebuilt when the signed-in user differs from the one it was built for, so a
        // change of user gets a fresh store, while the same user gets the same store back.
        if (!unsent || unsentUserNo != userNo) {
            unsent = std::make_unique<messaging::UnsentMessageStore>(deps.storage, userNo);
            unsentUserNo = userNo;
        }
        return unsent.get();
    }

    messaging::RealtimeManagerOptions realtimeOptions()
    {
        messaging::AppRealtimeOptions app;
        // The test override wins when set; otherwise the environment's address is resolved each
        // time this function is called.
        app.wsUrl = [this] { return deps.wsUrl.value_or(deps.environment.resolveWsUrl()); };
        app.accessToken = [this] { return session.accessToken(); };
        app.clock = &clock;
        messaging::RealtimeManagerOptions o;
        o.createClient = messaging::createAppRealtimeClient(std::move(app));
        o.track = [this](const QString &name, const QJsonObject &props) { deps.analytics.safeTrack(name, props); };
        return o;
    }

    messaging::RealtimeLifecycleOptions lifecycleOptions()
    {
        messaging::RealtimeLifecycleOptions o;
        o.session = &session;
        o.manager = &realtime;
        o.clock = &clock;
        o.cache = &cache;
        // The lifecycle reaches conversations, typing and the IM API only through these callbacks.
        o.syncLatest = [this] { conversations.startSyncLatest(); };
        o.clearAllTyping = [this] { typing.clearAll(); };
        o.fetchMessages = [this](QString conversationId, messaging::FetchMessagesOptions options) {
            return imApi.fetchMessages(std::move(conversationId), std::move(options));
        };
        return o;
    }

    Deps deps;
    NoDesktopShell noShell;
    messaging::SystemClock clock;
    messaging::AuthStoreSessionSource session;
    messaging::GroupCountStore groupCount;
    messaging::ConversationsStore conversations;
    messaging::ImApi imApi;
    messaging::UploadApi uploadApi;
    messaging::ImChatSessionApi chatApi;
    messaging::MessageCacheStore cache;
    messaging::AgentTypingStore typing;
    messaging::ChatDraftStore drafts;
    QNetworkAccessManager storageNetwork; // object storage only: no session credentials go there
    messaging::AttachmentUploader uploader;
    std::unique_ptr<messaging::UnsentMessageStore> unsent;
    QString unsentUserNo;
    messaging::RealtimeManager realtime;
    messaging::RealtimeLifecycle lifecycle;
    messaging::ConnectivityWatcher connectivity;
    messaging::DesktopMessageNotifications notifications;
    messaging::ChatSessionContext chats;
};

MessagingServices::MessagingServices(Deps deps, QObject *parent)
    : QObject(parent)
    , m(std::make_unique<Parts>(deps))
{
    // The connections are made once Parts is complete, so both ends exist. The notification signal
    // is relayed through this object, so callers never see Parts.
    Parts &p = *m;
    connect(&p.connectivity, &messaging::ConnectivityWatcher::reconnectNeeded, &p.lifecycle,
        &messaging::RealtimeLifecycle::reconnectNow);
    connect(&p.notifications, &messaging::DesktopMessageNotifications::openConversationRequested, this,
        [this](const QString &conversationId, bool isDm) { emit openChatRequested(chatHref(conversationId, isDm)); });
}

MessagingServices::~MessagingServices() = default;

// These references point into Parts and are valid while this object lives.
messaging::GroupCountStore &MessagingServices::groupCount()
{
    return m->groupCount;
}
messaging::ConversationsStore &MessagingServices::conversations()
{
    return m->conversations;
}
messaging::RealtimeManager &MessagingServices::realtime()
{
    return m->realtime;
}
messaging::ChatDraftStore &MessagingServices::drafts()
{
    return m->drafts;
}

messaging::AttachmentUploader &MessagingServices::uploader()
{
    return m->uploader;
}

void MessagingServices::provideTo(QQmlEngine &engine)
{
    provideQmlSingleton(engine, &m->groupCount);
    provideQmlSingleton(engine, &m->conversations);
    provideQmlSingleton(engine, &m->chats);
    provideQmlSingleton(engine, &m->drafts);
}

void MessagingServices::setApplicationState(int state)
{
    m->lifecycle.setAppVisibility(visibilityOf(state));
}

void MessagingServices::onNotificationActivated(const QString &tag)
{
    m->notifications.onNotificationActivated(tag);
}

} // namespace kelo::app
