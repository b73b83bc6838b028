/*
 * Turns the session status, the island count and the router's current segments into redirects.
 * Each setter stores its input and calls evaluate(), which also runs on every Router::changed;
 * nothing moves until setNavigationReady(true). A signed-in status asks the island count store to
 * fetch, and evaluate() waits for that count before choosing between onboarding and the tabs.
 */
#include "RouteGuard.h"

#include "frame/Router.h"

namespace kelo::frame {

std::optional<QString> resolveAuthRedirect(const QString &status, bool inAuthGroup)
{
    if (status == QLatin1String(AUTH_STATUS_ANON)) {
        return inAuthGroup ? std::nullopt : std::optional<QString>(QStringLiteral("/login"));
    }
    if (status == QLatin1String(AUTH_STATUS_AUTHED)) {
        return inAuthGroup ? std::optional<QString>(QStringLiteral("/")) : std::nullopt;
    }
    // Any other status, such as loading, sends the user nowhere.
    return std::nullopt;
}

QString resolveLaunchRoute(bool hasSession, int islandCount)
{
    if (!hasSession) {
        return QStringLiteral("/login");
    }
    // With a session, 0 islands gives "/onboarding/role" and 3 gives "/".
    return islandCount > 0 ? QStringLiteral("/") : QStringLiteral("/onboarding/role");
}

bool isMemberOnboardingRoute(const QString &secondSegment)
{
    return secondSegment == QLatin1String("claim") || secondSegment == QLatin1String("role")
        || secondSegment == QLatin1String("invite") || secondSegment == QLatin1String("join");
}

RouteGuard::RouteGuard(Router &router, Options options, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_options(std::move(options))
{
    connect(&m_router, &Router::changed, this, &RouteGuard::evaluate);
}

void RouteGuard::setStatus(const QString &status)
{
    // A repeated status neither refetches nor re-evaluates.
    if (status == m_status) {
        return;
    }
    m_status = status;
    requestIslandCount();
    evaluate();
}

void RouteGuard::setIslandCount(std::optional<int> count, bool fetched)
{
    const bool fetchedChanged = fetched != m_fetched;
    m_islandCount = count;
    m_fetched = fetched;
    // Only a change of the flag asks for a fetch, and only while signed in; the count itself is
    // stored and evaluated on every call.
    if (fetchedChanged) {
        requestIslandCount(); // how the store's retry (clearing `fetched`) fetches again
    }
    evaluate();
}

void RouteGuard::setNavigationReady(bool ready)
{
    if (ready == m_ready) {
        return;
    }
    m_ready = ready;
    evaluate();
}

void RouteGuard::requestIslandCount()
{
    if (m_status == QLatin1String(AUTH_STATUS_AUTHED) && m_options.fetchIslandCount) {
        m_options.fetchIslandCount();
    }
}

void RouteGuard::evaluate()
{
    if (!m_ready) {
        return;
    }
    const QStringList segments = m_router.segments();
    const QString first = segments.value(0);
    // Segments come from the route file, so "/login" reads as ["(global)", "login"].
    const bool inAuthGroup = first == QLatin1String("(global)");
    const bool inOnboarding = first == QLatin1String("onboarding");
    const bool memberOnboarding = inOnboarding && isMemberOnboardingRoute(segments.value(1));

    if (m_status != QLatin1String(AUTH_STATUS_AUTHED)) {
        // While loading nothing moves; a signed-out user outside the sign-in group goes to
        // "/login".
        if (const auto redirect = resolveAuthRedirect(m_status, inAuthGroup)) {
            m_router.replace(*redirect);
        }
        return;
    }
    if (inAuthGroup) {
        m_router.replace(QStringLiteral("/"));
        return;
    }
    if (!m_islandCount) {
        return; // the start-up overlay covers the screen until the count is known
    }
    const int count = *m_islandCount;
    const QString target = resolveLaunchRoute(true, count);
    const std::pair<QString, int> dispatch {target, count};
    // The event goes out once per target and count pair; re-evaluations after route changes with
    // the same pair stay silent.
    if (m_lastDispatch != dispatch) {
        m_lastDispatch = dispatch;
        if (m_options.track) {
            m_options.track(QStringLiteral("login_dispatch"),
                {{QStringLiteral("target"), target}, {QStringLiteral("group_count"), count},
                    {QStringLiteral("is_new_user"), count == 0}});
        }
    }
    // Island members may stay on their onboarding screens: with a count of 2, a user on
    // "/onboarding/role" stays, while one on "/onboarding/invite" is sent to "/".
    if (target == QLatin1String("/onboarding/role") && !inOnboarding) {
        m_router.replace(target);
    } else if (target == QLatin1String("/") && inOnboarding && !memberOnboarding) {
        m_router.replace(target);
    }
}

} // namespace kelo::frame
