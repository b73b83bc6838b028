/*
 * Builds the application's services once per run and connects them to each other and to the QML
 * engine. Every service lives in AppServices::Parts, which C++ initialises in member-declaration
 * order, so each member may be given the members declared above it. Lambdas that capture this run
 * only later, so they may also use members declared further down. After construction, the
 * AppServices constructor connects session, launch, layout, group-count and router signals so that
 * changes are pushed to the guard, the layout, analytics and the chat list. provideTo then
 * registers the singletons with the engine, and start begins the root layout's start-up actions
 * and the update check.
 */
#include "AppServices.h"

#include "ChatUiServices.h"
#include "CostumeServices.h"
#include "DebugToolsWiring.h"
#include "ManageServices.h"
#include "MessagingServices.h"
#include "OnboardingWiring.h"
#include "ShellServices.h"
#include "chat/ui/AlertDialogStore.h"
#include "chat/ui/InviteShare.h"
#include "chat/ui/ToastStore.h"
#include "core/AppHttpClient.h"
#include "core/AuthErrorHandler.h"
#include "core/BuildIdentity.h"
#include "core/CommonQuery.h"
#include "core/Environment.h"
#include "core/HttpClient.h"
#include "core/LocalStorage.h"
#include "core/analytics/Analytics.h"
#include "core/analytics/ErrorReporting.h"
#include "core/i18n/I18n.h"
#include "core/session/AccountDataPurge.h"
#include "core/session/AuthApi.h"
#include "core/session/AuthController.h"
#include "core/session/AuthStore.h"
#include "core/session/KeychainSessionStorage.h"
#include "core/session/SessionStore.h"
#include "core/spaces/IslandApi.h"
#include "core/spaces/ReminderApi.h"
#include "features/me/MeController.h"
#include "features/reminders/RemindersController.h"
#include "features/update/DesktopUpdateCheck.h"
#include "features/zizu/SpaceZizuController.h"
#include "frame/AiConsentProvider.h"
#include "frame/ConsentStore.h"
#include "frame/DesktopLayout.h"
#include "frame/LaunchStore.h"
#include "frame/LegalLinks.h"
#include "frame/PhoneLoginController.h"
#include "frame/PhoneRules.h"
#include "frame/RootLayoutController.h"
#include "frame/RouteGuard.h"
#include "frame/Router.h"
#include "frame/ScreenRegistry.h"
#include "frame/WindowPlacement.h"
#include "messaging/GroupCountStore.h"
#include "messaging/Identity.h"
#include "messaging/upload/AttachmentUploader.h"
#include "shell/AppManifest.h"
#include "shell/QmlSingleton.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QStandardPaths>
#include <kelo/BuildSettings.h>

namespace kelo::app {

namespace {

// A null sink from the options falls back to the build's default analytics sink; a sink that is
// given is passed through.
std::shared_ptr<core::AnalyticsSink> sinkOrDefault(std::shared_ptr<core::AnalyticsSink> sink)
{
    return sink ? std::move(sink) : core::makeDefaultAnalyticsSink();
}

std::unique_ptr<session::SessionStorage> makeSessionStorage(bool inMemory)
{
    // The in-memory storage keeps nothing between runs; otherwise the session goes to the OS
    // keychain under the application identifier.
    if (inMemory) {
        return std::make_unique<session::MemorySessionStorage>();
    }
    return std::make_unique<session::KeychainSessionStorage>(shell::AppManifest::identifier());
}

QString currentUserNo(const session::AuthStore &store)
{
    // Empty when nobody is signed in, which the callers treat as "no user".
    return store.session() ? store.session()->userNo : QString();
}

} // namespace

void registerScreens(frame::ScreenRegistry &screens)
{
    // Each screen name, as used in the route table, maps to a QML file in the resource system.
    // Debug-tool screens are added separately in the AppServices constructor.
    screens.registerScreen(
        QStringLiteral("ConversationList"), QUrl(QStringLiteral("qrc:/qt/qml/Kelo/ChatList/ConversationList.qml")));
    screens.registerScreen(
        QStringLiteral("ChatScreen"), QUrl(QStringLiteral("qrc:/qt/qml/Kelo/ChatScreen/qml/ChatScreen.qml")));
    // The onboarding screens are registered by their own wiring helper.
    registerOnboardingScreens(screens);
    screens.registerScreen(
        QStringLiteral("RemindersScreen"), QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Reminders/RemindersScreen.qml")));
    screens.registerScreen(QStringLiteral("MeScreen"), QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Me/MeScreen.qml")));
    screens.registerScreen(
        QStringLiteral("AccountSecurityScreen"), QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Me/AccountSecurityScreen.qml")));
    screens.registerScreen(QStringLiteral("AboutScreen"), QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Me/AboutScreen.qml")));
    screens.registerScreen(
        QStringLiteral("SpaceScreen"), QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Zizu/SpaceScreen.qml")));
    screens.registerScreen(QStringLiteral("ZizuScreen"), QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Zizu/ZizuScreen.qml")));
    screens.registerScreen(QStringLiteral("GroupManageScreen"),
        QUrl(QStringLiteral("qrc:/qt/qml/Kelo/ChatManage/qml/GroupManageScreen.qml")));
    screens.registerScreen(
        QStringLiteral("DmManageScreen"), QUrl(QStringLiteral("qrc:/qt/qml/Kelo/ChatManage/qml/DmManageScreen.qml")));
    screens.registerScreen(QStringLiteral("CostumeEditorScreen"),
        QUrl(QStringLiteral("qrc:/qt/qml/Kelo/CostumeEditor/qml/CostumeEditorScreen.qml")));
    screens.registerScreen(
        QStringLiteral("MissionsScreen"), QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Missions/qml/MissionsScreen.qml")));
    screens.registerScreen(
        QStringLiteral("GiftRecordsScreen"), QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Gifts/qml/GiftRecordsScreen.qml")));
}

// Members in construction order; each may use the ones above it.
struct AppServices::Parts {
    // The initialiser list follows the declaration order below; C++ initialises members in
    // declaration order in any case, so a new member must be declared after everything its
    // initialiser uses.
    explicit Parts(AppServicesOptions opts)
        : options(std::move(opts))
        , startedAt(QDateTime::currentMSecsSinceEpoch())
        , storage(options.storagePath.isEmpty() ? core::LocalStorage::defaultFilePath() : options.storagePath)
        , environment(core::EnvironmentPersistence::inStorage(storage))
        , analytics(sinkOrDefault(options.analyticsSink))
        , errorReporter(analytics)
        , http(httpOptions())
        , authApi(http)
        , sessionStorage(makeSessionStorage(options.sessionInMemory))
        , sessionStore(*sessionStorage)
        , authController(authApi, sessionStore)
        , authStore(authController, authStoreOptions())
        , i18n(nullptr)
        , messaging({http, storage, authStore, environment, analytics, errorReporter, i18n, options.desktopShell,
              options.wsUrl})
        , router(QStringLiteral("/"))
        , consent(storage, {track(), {}})
        , postConsent(postConsentSteps())
        , launch(
              storage,
              [this](QString version) -> QCoro::Task<core::LaunchConfig> {
                  // A named argument: g++ 12 destroys a braced temporary inside co_await twice.
                  spaces::LaunchOptions launchOptions {std::move(version)};
                  // http is a member declared before launch, and this lambda runs only when the
                  // launch store asks for a configuration.
                  co_return co_await spaces::callLaunch(http, std::move(launchOptions));
              },
              QString::fromLatin1(kelo::build::kFrontendVersion))
        , launchSync(launch)
        , aiConsent(storage)
        , guard(router, {[this] { messaging.groupCount().fetch(); }, track()})
        , rootLayout({&consent, &postConsent,
              [this] { core::runDetached(environment.ensureEnvironmentReady(), &errorReporter); },
              [this] { core::runDetached(authStore.bootstrap(), &errorReporter, QStringLiteral("session_bootstrap")); },
              [this] { messaging.groupCount().retry(); }, track(), [] { return QDateTime::currentMSecsSinceEpoch(); },
              startedAt})
        , legal(frame::getMarketRegion(), options.openUrl)
        , login(loginOptions())
        , chatUi({messaging.conversations(), messaging.drafts(), i18n, analytics, http,
              [this](const QString &href) { router.push(href); }, options.openUrl, [this] { return router.chatHref(); },
              [this](const QString &href) {
                  // Moving between chats is for the Messages tab, not from over another tab.
                  if (router.routes().value(0) == QLatin1String("(main)/index")) {
                      // routes().value(0) returns an empty string for an empty stack, so no switch
                      // happens before a route exists.
                      router.switchChat(href);
                  }
              }})
        , costumes({storage, messaging.conversations(), http, [this] { return currentUserNo(authStore); },
              CostumeServices::defaultCacheFolder()})
        , manage({http, messaging.conversations(), messaging.groupCount(),
              [this]() -> QCoro::Task<> { co_await authStore.refreshSpaces(); },
              [this](const QString &code) { inviteShare.share(code); }})
        , shells({http, storage, authStore, messaging.conversations()})
        , toasts(nullptr)
        , alerts(nullptr)
        , inviteShare({&i18n, &toasts, ui::InviteShare::desktopFacilities()})
        , updateCheck({options.shellCommand, &alerts, &toasts,
              [this](const QString &key, const QVariantMap &values) { return i18n.t(key, values); },
              options.updateCheckDelayMs})
        , onboarding(onboardingOptions(
              {http, authStore, router, messaging.groupCount(), analytics, i18n, alerts, inviteShare}))
        , reminderApi(http)
        , reminders({&reminderApi, &i18n, &toasts, &alerts, {}})
        , purge({&storage, sessionStorage.get(), cacheDirs()})
        , me(meOptions())
        , zizu(zizuOptions())
        , debugTools(
              {environment, analytics, [this] { return options.apiBaseUrl.value_or(environment.resolveApiBaseUrl()); },
                  [this] { return options.wsUrl.value_or(environment.resolveWsUrl()); },
                  [this](const QString &href) { router.push(href); }})
    {
        // Set in the body because it needs options, which was moved in at the top of the
        // initialiser list.
        router.setInviteHost(options.inviteHost);
    }

    frame::TrackFn track()
    {
        // Every tracker built here forwards to analytics.safeTrack; consent, the guard and the
        // root layout each take a copy.
        return [this](const QString &name, const QJsonObject &props) { analytics.safeTrack(name, props); };
    }

    core::HttpClientOptions httpOptions()
    {
        // The access token is read through the callback each time it is needed, so requests pick
        // up a refreshed token without rebuilding the client.
        core::HttpClientOptions o = core::appHttpClientOptions(
            environment, commonQuery, analytics, authErrorHandler, [this] { return authController.accessToken(); });
        if (options.apiBaseUrl) {
            // A test override replaces the environment's origin with one fixed address, copied
            // into the lambda.
            o.baseUrl = [url = *options.apiBaseUrl] { return url; };
        }
        return o;
    }

    session::AuthStoreOptions authStoreOptions()
    {
        session::AuthStoreOptions o;
        o.track = [this](const QString &name, const QJsonObject &props) { analytics.safeTrack(name, props); };
        // Lets the session store clear the messaging group count, for example when the signed-in
        // account changes.
        o.invalidateGroupCount = [this] { messaging.groupCount().invalidate(); };
        o.authErrorHandler = &authErrorHandler;
        return o;
    }

    frame::PostConsentBootstrap::Steps postConsentSteps()
    {
        return {[this] { analytics.startNetworkStatusTracking(); },
            [this] { analytics.initAnalyticsCommonContext(environment); },
            [this] {
                // The engine is set only by provideTo; if this step runs before that, no global
                // error handler is installed.
                if (engine != nullptr) {
                    errorReporter.installGlobalErrorHandler(*engine);
                }
            },
            [this] {
                // The device identifier comes from the analytics sink and is added as a common
                // query parameter, run detached with errors reported.
                core::runDetached(commonQuery.initDeviceIdQueryParam([this]() -> QCoro::Task<std::optional<QString>> {
                    co_return analytics.sink().deviceId();
                }),
                    &errorReporter);
            }};
    }

    static QStringList cacheDirs()
    {
        // Image and voice caches sit under the platform cache location and are given to the purge
        // that runs on sign-out and account deletion.
        const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        return {cache.filePath(QStringLiteral("image-cache")), cache.filePath(QStringLiteral("voice-cache"))};
    }

    // Signing out or deleting the account from the Me tab also removes what that person left on
    // this machine (a sign-out forced by the service keeps it, so nothing unsent is lost).
    me::MeServices::Options meOptions()
    {
        me::MeServices::Options o;
        o.i18n = &i18n;
        o.toasts = &toasts;
        o.alerts = &alerts;
        o.accountNumber = [this] { return currentUserNo(authStore); };
        o.signOut = [this]() -> QCoro::Task<> {
            // The user number is read before signing out, because afterwards the session is gone
            // and currentUserNo would return an empty string.
            const QString userNo = currentUserNo(authStore);
            co_await authStore.signOut();
            co_await purge.purge(userNo);
        };
        o.deleteAccount = [this]() -> QCoro::Task<> {
            // Read before deactivation for the same reason, so the purge still knows which user's
            // data to remove.
            const QString userNo = currentUserNo(authStore);
            co_await authStore.deactivate();
            co_await purge.purge(userNo);
        };
        o.openUrl = options.openUrl;
        o.copyText = [](const QString &text) {
            // QGuiApplication::clipboard() is checked for null before use, so copying does nothing
            // when no clipboard is available.
            if (QClipboard *clipboard = QGuiApplication::clipboard()) {
                clipboard->setText(text);
            }
        };
        o.versionLabel = core::getAppVersionLabel(shell::AppManifest::version());
        o.supportEmail = QStringLiteral("support@kelo.app");
        // updateCheck is declared before me, so it already exists here; when it is unavailable,
        // checkForUpdates stays unset.
        if (updateCheck.isAvailable()) {
            o.checkForUpdates = [this] { updateCheck.checkNow(); };
        }
        o.wallet = &shells.wallet();
        return o;
    }

    zizu::ZizuServices::Options zizuOptions()
    {
        zizu::ZizuServices::Options o;
        // Each call passes the space number straight through to the space endpoints on the shared
        // HTTP client.
        o.fetch = [this](QString spaceNo) { return spaces::getSpaceZizu(http, std::move(spaceNo)); };
        o.trigger = [this](QString spaceNo, QStringList urls) {
            return spaces::triggerSpaceZizu(http, std::move(spaceNo), spaces::ZizuInput {std::move(urls)});
        };
        o.report = [this](QString spaceNo, QString conversationId, QJsonObject result) {
            // Each report carries a fresh client message identifier, with the game name and the
            // completed event kind.
            return spaces::reportSpaceGameplayEvent(http, std::move(spaceNo),
                spaces::GameplayEvent {std::move(conversationId), QStringLiteral("zizu"), QStringLiteral("completed"),
                    QJsonValue(std::move(result)), messaging::newClientMessageId()});
        };
        o.upload = [this](messaging::UploadTaskInput task) {
            // Upload tasks go to the messaging image uploader; the last two fields of the upload
            // input are left empty.
            return messaging.uploader().uploadImageFile(
                messaging::UploadImageInput {std::move(task.scene), std::move(task.fileUri), std::move(task.fileName),
                    std::move(task.mimeType), task.enableCompression, std::nullopt, std::nullopt});
        };
        return o;
    }

    frame::PhoneLoginServices::Options loginOptions()
    {
        frame::PhoneLoginServices::Options o;
        o.sendOtp = [this](QString phone, QString area) -> QCoro::Task<> {
            // Both OTP steps go through the auth store, so a successful verification updates the
            // session that onSession watches.
            co_await authStore.sendOtp(std::move(phone), std::move(area));
        };
        o.verifyOtp = [this](QString phone, QString otp, QString area) -> QCoro::Task<> {
            co_await authStore.verifyOtp(std::move(phone), std::move(otp), std::move(area));
        };
        o.analytics = &analytics;
        o.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
        o.marketRegion = frame::getMarketRegion();
        // Mirrors the build flag, so the login screen can offer debug tools only in builds that
        // have them.
        o.debugToolsEnabled = core::DEBUG_TOOLS_ENABLED;
        return o;
    }

    AppServicesOptions options;
    qint64 startedAt;
    // Null until provideTo is called; only the post-consent error-handler step reads it.
    QQmlEngine *engine = nullptr;
    core::LocalStorage storage;
    core::EnvironmentHolder environment;
    core::CommonQuery commonQuery;
    core::Analytics analytics;
    core::ErrorReporter errorReporter;
    core::AuthErrorHandler authErrorHandler;
    core::HttpClient http;
    session::AuthApi authApi;
    std::unique_ptr<session::SessionStorage> sessionStorage;
    session::SessionStore sessionStore;
    session::AuthController authController;
    session::AuthStore authStore;
    i18n::I18n i18n;
    MessagingServices messaging;
    frame::Router router;
    // Initialised in class from storage, so window placement is kept in the same local storage
    // file.
    frame::WindowMemory windowMemory {storage};
    frame::ScreenRegistry screens;
    frame::ConsentStore consent;
    frame::PostConsentBootstrap postConsent;
    frame::LaunchStore launch;
    frame::LaunchSync launchSync;
    frame::AiConsentProvider aiConsent;
    frame::RouteGuard guard;
    frame::RootLayoutController rootLayout;
    frame::LegalLinks legal;
    frame::PhoneLoginServices login;
    ChatUiServices chatUi;
    CostumeServices costumes;
    ManageServices manage;
    ShellServices shells;
    ui::ToastStore toasts;
    ui::AlertDialogStore alerts;
    ui::InviteShare inviteShare;
    features::DesktopUpdateCheck updateCheck;
    onboarding::OnboardingServices onboarding;
    spaces::ReminderApi reminderApi;
    reminders::RemindersServices reminders;
    session::AccountDataPurge purge;
    me::MeServices me;
    zizu::ZizuServices zizu;
    DebugToolsWiring debugTools;
};

AppServices::AppServices(AppServicesOptions options, QObject *parent)
    : QObject(parent)
    , m(std::make_unique<Parts>(std::move(options)))
{
    // The lambdas capture Parts by reference; m owns it for as long as this object exists, and the
    // connections use this as context, so they end when it does.
    Parts &p = *m;
    // Connected to both status and session changes, so one place pushes the status and user number
    // to the layout, guard, launch sync, AI consent, analytics and debug tools.
    const auto onSession = [&p] {
        const QString status = p.authStore.status();
        const QString userNo = currentUserNo(p.authStore);
        p.rootLayout.setAuthStatus(status);
        p.guard.setStatus(status);
        p.launchSync.update(status, userNo);
        p.aiConsent.setUserNo(userNo);
        // A signed-out user, with an empty number, is sent to analytics as no user rather than as
        // an empty identifier.
        p.analytics.setAnalyticsUser(userNo.isEmpty() ? std::nullopt : std::optional<QString>(userNo), status);
        p.debugTools.notifyContextChanged();
    };
    connect(&p.authStore, &session::AuthStore::statusChanged, this, onSession);
    connect(&p.authStore, &session::AuthStore::sessionChanged, this, onSession);
    connect(&p.authStore, &session::AuthStore::sessionChanged, &p.me, &me::MeServices::accountChanged);
    connect(&p.launch, &frame::LaunchStore::resultChanged, this,
        [&p] { p.aiConsent.setEnabled(p.launch.aiConsentEnabled()); });
    connect(&p.rootLayout, &frame::RootLayoutController::phaseChanged, this,
        [&p](const QString &phase) { p.guard.setNavigationReady(phase == QLatin1String("ready")); });
    connect(&p.messaging.groupCount(), &messaging::GroupCountStore::changed, this, [&p] {
        const messaging::GroupCountStore &groups = p.messaging.groupCount();
        const auto count = groups.groupCount();
        // A known count of 3 reaches the guard as 3; an unknown count reaches it as nullopt,
        // together with whether a fetch has finished.
        p.guard.setIslandCount(count ? std::optional<int>(int(*count)) : std::nullopt, groups.fetched());
        p.rootLayout.setIslandCountState(count.has_value(), groups.error());
        p.onboarding.notifyGroupCountChanged();
    });
    // Example: with the list at entry 0 and a chat at entry 1, the window split and the chat shown
    // beside the list, that chat's conversationId is marked; in every other case an empty id
    // clears the mark.
    const auto markOpenChat = [&p] {
        // The chat shown beside the list, marked in the list.
        const auto &entries = p.router.stack()->entries();
        const bool beside = p.router.besideList() && entries.size() > 1
            && frame::desktop_layout::stackSplits(p.router.routes())
            && frame::desktop_layout::isChatRoute(entries.at(1).match.route);
        p.chatUi.setOpenChatId(
            beside ? entries.at(1).match.params.value(QStringLiteral("conversationId")).toString() : QString());
    };
    // Runs on route changes and on side-by-side changes, since either can change which chat is
    // shown beside the list.
    connect(&p.router, &frame::Router::changed, this, markOpenChat);
    connect(&p.router, &frame::Router::besideListChanged, this, markOpenChat);
    connect(&p.messaging, &MessagingServices::openChatRequested, this, [this](const QString &href) {
        m->router.show(href); // a chat that is open already comes back rather than opening twice
        // Emitted after the route changes, so the raised window already shows the requested chat.
        emit raiseRequested();
    });
    registerScreens(p.screens);
    p.debugTools.registerScreens(p.screens);
    // The design fonts are registered before the services are built.
    p.rootLayout.setFontsLoaded(true);
}

AppServices::~AppServices() = default;

void AppServices::provideTo(QQmlEngine &engine)
{
    Parts &p = *m;
    // Recorded for the post-consent step that installs the global error handler.
    p.engine = &engine;
    provideQmlSingleton(engine, &p.i18n);
    provideQmlSingleton(engine, &p.environment);
    provideQmlSingleton(engine, &p.authStore);
    provideQmlSingleton(engine, &p.router);
    provideQmlSingleton(engine, &p.windowMemory);
    provideQmlSingleton(engine, &p.consent);
    provideQmlSingleton(engine, &p.launch);
    provideQmlSingleton(engine, &p.aiConsent);
    provideQmlSingleton(engine, &p.rootLayout);
    provideQmlSingleton(engine, &p.legal);
    provideQmlSingleton(engine, &p.login);
    provideQmlSingleton(engine, &p.toasts);
    provideQmlSingleton(engine, &p.alerts);
    provideQmlSingleton(engine, &p.inviteShare);
    provideQmlSingleton(engine, &p.onboarding);
    provideQmlSingleton(engine, &p.screens);
    provideQmlSingleton(engine, &p.reminders);
    provideQmlSingleton(engine, &p.me);
    provideQmlSingleton(engine, &p.zizu);
    // The larger service groups register their own singletons.
    p.messaging.provideTo(engine);
    p.chatUi.provideTo(engine);
    p.costumes.provideTo(engine);
    p.manage.provideTo(engine);
    p.debugTools.provideTo(engine);
    p.shells.provideTo(engine);
}

void AppServices::start()
{
    // The root layout starts its start-up sequence first, then the update check is mounted.
    m->rootLayout.start();
    m->updateCheck.mount();
}

void AppServices::openLinks(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // Each argument goes to the router one by one; arguments that are not links are for the
        // router to judge.
        m->router.openExternalLink(argument);
    }
}

MessagingServices &AppServices::messaging()
{
    // These accessors return references into Parts, valid only while this AppServices exists.
    return m->messaging;
}
frame::Router &AppServices::router()
{
    return m->router;
}
frame::WindowMemory &AppServices::windowMemory()
{
    return m->windowMemory;
}
session::AuthStore &AppServices::authStore()
{
    return m->authStore;
}
frame::RootLayoutController &AppServices::rootLayout()
{
    return m->rootLayout;
}
core::Analytics &AppServices::analytics()
{
    return m->analytics;
}
session::SessionStorage &AppServices::sessionStorage()
{
    return *m->sessionStorage;
}
core::LocalStorage &AppServices::storage()
{
    return m->storage;
}
ui::AlertDialogStore &AppServices::alerts()
{
    return m->alerts;
}
ui::ToastStore &AppServices::toasts()
{
    return m->toasts;
}
i18n::I18n &AppServices::i18n()
{
    return m->i18n;
}

} // namespace kelo::app
