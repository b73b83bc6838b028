/*
 * Registers the onboarding screens and builds the options the onboarding services run on: request
 * callbacks that forward to the island API, navigation over the router, the group count,
 * analytics, texts, alerts and sharing. onboardingOptions copies the addresses it needs out of
 * deps, and each callback captures only those addresses. The returned options therefore depend on
 * the objects those addresses point to staying alive, not on deps itself.
 */
#include "OnboardingWiring.h"

#include "chat/ui/AlertDialogStore.h"
#include "chat/ui/InviteShare.h"
#include "core/BuildIdentity.h"
#include "core/HttpClient.h"
#include "core/analytics/Analytics.h"
#include "core/i18n/I18n.h"
#include "core/session/AuthStore.h"
#include "core/spaces/IslandApi.h"
#include "frame/Router.h"
#include "frame/ScreenRegistry.h"
#include "messaging/GroupCountStore.h"
#include "shell/Async.h"

#include <QDateTime>

namespace kelo::app {

void registerOnboardingScreens(frame::ScreenRegistry &screens)
{
    const QString prefix = QStringLiteral("qrc:/qt/qml/Kelo/Onboarding/qml/");
    // Each name maps to its file under the prefix: "JoinScreen" becomes
    // qrc:/qt/qml/Kelo/Onboarding/qml/JoinScreen.qml.
    for (const char *screen : {"RoleScreen", "InviteWizard", "JoinScreen", "ClaimScreen"}) {
        screens.registerScreen(
            QString::fromLatin1(screen), QUrl(prefix + QString::fromLatin1(screen) + QStringLiteral(".qml")));
    }
}

onboarding::OnboardingServices::Options onboardingOptions(OnboardingDeps deps)
{
    onboarding::OnboardingServices::Options o;
    core::HttpClient *http = &deps.http;
    session::AuthStore *auth = &deps.auth;
    frame::Router *router = &deps.router;
    messaging::GroupCountStore *groups = &deps.groups;
    core::Analytics *analytics = &deps.analytics;
    const i18n::I18n *texts = &deps.i18n;
    ui::AlertDialogStore *alerts = &deps.alerts;
    ui::InviteShare *share = &deps.share;

    o.requests.create = [http](spaces::PairCreateInput input) -> QCoro::Task<core::PairCreateResult> {
        co_return co_await spaces::callKeloPairCreate(*http, std::move(input));
    };
    o.requests.status = [http](spaces::PairStatusSelector selector) -> QCoro::Task<std::optional<spaces::PairStatus>> {
        co_return co_await spaces::callKeloPairStatus(*http, std::move(selector));
    };
    o.requests.cancel
        = [http](QString spaceNo) -> QCoro::Task<> { co_await spaces::callKeloPairCancel(*http, std::move(spaceNo)); };
    o.requests.preview = [http](QString code) -> QCoro::Task<core::PairPreviewResult> {
        co_return co_await spaces::callKeloPairPreview(*http, std::move(code));
    };
    o.requests.join = [http](QString code) -> QCoro::Task<core::PairJoinResult> {
        // Joining passes an empty optional, so no nickname goes with the code.
        std::optional<QString> noNickname;
        co_return co_await spaces::callKeloJoin(*http, std::move(code), std::move(noNickname));
    };
    o.requests.updateMyNickname = [http](QString spaceNo, QString nickname) -> QCoro::Task<> {
        // Only the nickname is set; every other profile field keeps its default value.
        spaces::ProfileInput profile;
        profile.nickname = std::move(nickname);
        co_await spaces::callKeloUpdateMyProfile(*http, std::move(spaceNo), std::move(profile));
    };
    o.requests.refreshSpaces = [auth]() -> QCoro::Task<> { co_await auth->refreshSpaces(); };

    o.navigation.push = [router](const QString &href) { router->push(href); };
    o.navigation.replace = [router](const QString &href) { router->replace(href); };
    o.navigation.back = [router] { router->back(); };
    o.navigation.canGoBack = [router] { return router->canGoBack(); };
    o.navigation.resetStackToList = [router](const QString &target) { router->resetStackToList(target); };

    o.groupCount = [groups]() -> std::optional<int> {
        // Empty while the store has no count; otherwise the count converted to int.
        const auto count = groups->groupCount();
        return count ? std::optional<int>(int(*count)) : std::nullopt;
    };
    // Fetched again in place of being cleared, so the start-up cover does not come back meanwhile.
    o.invalidateGroupCount = [groups] {
        // The refresh runs detached, and the empty handler drops any exception it raises.
        startDetached(
            [](messaging::GroupCountStore *store) -> QCoro::Task<> { co_await store->refreshGroups(); }(groups),
            [](std::exception_ptr) {});
    };
    o.refreshGroupCount = [groups]() -> QCoro::Task<> { co_await groups->refreshGroups(); };
    o.track = [analytics](const QString &name, const QJsonObject &props) { analytics->safeTrack(name, props); };
    o.setFunnelRole = [analytics](const std::optional<QString> &role) { analytics->setFunnelRole(role); };
    o.text = [texts](const QString &key, const QVariantMap &values) { return texts->t(key, values); };
    // The alert has an empty title.
    o.alert = [alerts](const QString &message) { ui::showAlert(*alerts, QString(), message); };
    o.confirm = [alerts](onboarding::ConfirmRequest request) {
        ui::AlertRequest alert;
        alert.title = request.title;
        alert.message = request.message;
        // Two buttons: cancel with no action, then a destructive one that runs onConfirm, which is
        // moved out of the request.
        alert.buttons = {{request.cancelText, QStringLiteral("cancel"), {}},
            {request.confirmText, QStringLiteral("destructive"), std::move(request.onConfirm)}};
        alerts->show(std::move(alert));
    };
    o.copyText = [share](const QString &text) { return share->copyCode(text); };
    o.shareInvite = [share](const QString &code) { return share->share(code); };
    // Milliseconds since the epoch, read at each call.
    o.now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    // Read once, when the options are built.
    o.overseas = core::isOverseas();
    return o;
}

} // namespace kelo::app
