#pragma once

#include "frame/FrameTypes.h"

#include <QObject>
#include <QString>
#include <optional>

namespace kelo::frame {

class Router;

// Where a session status sends the user: nothing while loading; "/login" for a signed-out user
// outside the sign-in group; "/" for a signed-in user inside it.
std::optional<QString> resolveAuthRedirect(const QString &status, bool inAuthGroup);
// "/login" without a session; "/" with islands; "/onboarding/role" without.
QString resolveLaunchRoute(bool hasSession, int islandCount);
// The onboarding screens a member of an island may stay on.
bool isMemberOnboardingRoute(const QString &secondSegment);

// useProtectedRoute: moves the user to sign-in, onboarding or the main tabs from the session status,
// the island count and the current route, whenever any of them changes.
class RouteGuard : public QObject {
    Q_OBJECT

public:
    struct Options {
        std::function<void()> fetchIslandCount; // the island count store's fetch
        TrackFn track;
    };

    RouteGuard(Router &router, Options options, QObject *parent = nullptr);

    void setStatus(const QString &status);
    // The island count (nothing until known) and the store's `fetched` flag.
    void setIslandCount(std::optional<int> count, bool fetched);
    // The route stack is up (the root layout's "ready" phase); nothing moves before.
    void setNavigationReady(bool ready);

    void evaluate();

private:
    void requestIslandCount();

    Router &m_router;
    Options m_options;
    QString m_status = QString::fromLatin1(AUTH_STATUS_LOADING);
    std::optional<int> m_islandCount;
    bool m_fetched = false;
    bool m_ready = false;
    std::optional<std::pair<QString, int>> m_lastDispatch;
};

} // namespace kelo::frame
