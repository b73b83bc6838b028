/*
 * Tests RouteGuard, which watches sign-in status, the island count and whether navigation is
 * ready, then moves a Router to the right screen; they also test the pure functions that decide
 * where to land. Each guard gets two callbacks that record into a `Recorded`: one counts requests
 * to fetch the island count, the other appends each named event with its properties. The tests
 * drive the guard through setters and then read the router's current path, the fetch count and the
 * "login_dispatch" events.
 */
#include "frame/RouteGuard.h"
#include "frame/Router.h"

#include <QTest>

using namespace kelo::frame;

namespace {

// Lives on each test's stack and is captured by reference in both callbacks; it is declared before
// the guard, so it outlives every call the guard can make.
struct Recorded {
    QList<std::pair<QString, QJsonObject>> events;
    int fetches = 0;
};

// The braced list fills the options in order, the fetch callback first and the event sink second.
RouteGuard::Options recordingOptions(Recorded &recorded)
{
    return {[&recorded] { ++recorded.fetches; },
        [&recorded](const QString &name, const QJsonObject &props) {
            recorded.events.append({name, props});
        }};
}

// Counts only "login_dispatch" events and ignores any other event the guard sends.
int dispatchCount(const Recorded &recorded)
{
    return int(std::count_if(recorded.events.cbegin(), recorded.events.cend(),
        [](const auto &event) { return event.first == QLatin1String("login_dispatch"); }));
}

} // namespace

class TstRouteGuard : public QObject {
    Q_OBJECT

private slots:
    void pureRules()
    {
        // With the flag false, a signed-out user is sent to /login; with it true, a signed-in user
        // is sent to "/". Loading never redirects.
        QCOMPARE(resolveAuthRedirect("loading", false), std::nullopt);
        QCOMPARE(resolveAuthRedirect("anon", false), std::optional<QString>("/login"));
        QCOMPARE(resolveAuthRedirect("anon", true), std::nullopt);
        QCOMPARE(resolveAuthRedirect("authed", true), std::optional<QString>("/"));
        QCOMPARE(resolveAuthRedirect("authed", false), std::nullopt);
        // Launch target: signed out goes to /login; signed in with one island goes home; signed in
        // with zero islands goes to role selection.
        QCOMPARE(resolveLaunchRoute(false, 3), QStringLiteral("/login"));
        QCOMPARE(resolveLaunchRoute(true, 1), QStringLiteral("/"));
        QCOMPARE(resolveLaunchRoute(true, 0), QStringLiteral("/onboarding/role"));
        for (const char *member : {"claim", "role", "invite", "join"}) {
            QVERIFY(isMemberOnboardingRoute(member));
        }
        // "ticket" is not an onboarding member route, and neither is the empty string.
        QVERIFY(!isMemberOnboardingRoute("ticket"));
        QVERIFY(!isMemberOnboardingRoute(""));
    }

    void decisions_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("islands"); // -1: unknown
        QTest::addColumn<QString>("landing");

        QTest::newRow("signed out on a tab") << "anon"
                                             << "/me" << -1 << "/login";
        QTest::newRow("signed out in a chat") << "anon"
                                              << "/chat/dm/1" << -1 << "/login";
        QTest::newRow("signed out on onboarding") << "anon"
                                                  << "/onboarding/role" << -1 << "/login";
        QTest::newRow("signed out on an unmatched path") << "anon"
                                                         << "/nowhere" << -1 << "/login";
        QTest::newRow("signed out on sign-in stays") << "anon"
                                                     << "/login" << -1 << "/login";
        QTest::newRow("loading moves nobody") << "loading"
                                              << "/me" << -1 << "/me";
        QTest::newRow("signed in on sign-in goes home") << "authed"
                                                        << "/login" << -1 << "/";
        QTest::newRow("count unknown: wait") << "authed"
                                             << "/me" << -1 << "/me";
        QTest::newRow("no islands on a tab") << "authed"
                                             << "/me" << 0 << "/onboarding/role";
        QTest::newRow("no islands in a chat") << "authed"
                                              << "/chat/group/g" << 0 << "/onboarding/role";
        // Users with no islands who are already inside a member onboarding route stay there, query
        // included.
        QTest::newRow("no islands on the wizard stays") << "authed"
                                                        << "/onboarding/invite" << 0 << "/onboarding/invite";
        QTest::newRow("no islands joining stays") << "authed"
                                                  << "/onboarding/join?code=AB12" << 0 << "/onboarding/join?code=AB12";
        QTest::newRow("islands joining stays") << "authed"
                                               << "/onboarding/join" << 1 << "/onboarding/join";
        QTest::newRow("islands on the role screen stay") << "authed"
                                                         << "/onboarding/role" << 2 << "/onboarding/role";
        QTest::newRow("islands on a tab stay") << "authed"
                                               << "/missions" << 1 << "/missions";
        QTest::newRow("islands on an unmatched path stay") << "authed"
                                                           << "/nowhere" << 1 << "/nowhere";
    }

    void decisions()
    {
        QFETCH(QString, status);
        QFETCH(QString, start);
        QFETCH(int, islands);
        QFETCH(QString, landing);
        Router router(start);
        Recorded recorded;
        RouteGuard guard(router, recordingOptions(recorded));
        guard.setStatus(status);
        // A count of -1 becomes an unknown count (nullopt); the second argument is the fetched
        // flag and is true only when a count is given.
        guard.setIslandCount(islands < 0 ? std::nullopt : std::optional<int>(islands), islands >= 0);
        QCOMPARE(router.currentHref(), start); // nothing moves before the stack is up
        guard.setNavigationReady(true);
        QCOMPARE(router.currentHref(), landing);
        // A redirect replaces the single starting screen and never pushes, so the depth stays at 1
        // whether or not the guard moved.
        QCOMPARE(router.depth(), 1);
    }

    void signOutAnywhereAndLastIslandLeft()
    {
        Router router(QStringLiteral("/"));
        Recorded recorded;
        RouteGuard guard(router, recordingOptions(recorded));
        guard.setNavigationReady(true);
        guard.setStatus("authed");
        guard.setIslandCount(1, true);
        router.push(QStringLiteral("/settings/about"));
        // Dropping to zero islands while deep in the stack still sends the user to role selection.
        guard.setIslandCount(0, true); // left the last island
        QCOMPARE(router.currentPath(), QStringLiteral("/onboarding/role"));
        guard.setStatus("anon");
        QCOMPARE(router.currentPath(), QStringLiteral("/login"));
        // The island count is still zero, so signing back in lands on role selection rather than
        // home.
        guard.setStatus("authed"); // signed in again: off the sign-in screen
        QCOMPARE(router.currentPath(), QStringLiteral("/onboarding/role"));
    }

    // A dispatch event is sent once for each new pair of target and island count; repeated counts
    // and extra `evaluate` calls add nothing.
    void dispatchOncePerDistinctPair()
    {
        Router router(QStringLiteral("/"));
        Recorded recorded;
        RouteGuard guard(router, recordingOptions(recorded));
        guard.setNavigationReady(true);
        guard.setStatus("authed");
        guard.setIslandCount(2, true);
        guard.evaluate();
        // Pushing /me and reporting the same count of 2 does not add a dispatch, because the
        // decided target and count are unchanged.
        router.push(QStringLiteral("/me"));
        guard.setIslandCount(2, true);
        QCOMPARE(dispatchCount(recorded), 1);
        const auto first = std::find_if(recorded.events.cbegin(), recorded.events.cend(),
            [](const auto &e) { return e.first == QLatin1String("login_dispatch"); });
        QCOMPARE(first->second.value("target").toString(), QStringLiteral("/"));
        QCOMPARE(first->second.value("group_count").toInt(), 2);
        QCOMPARE(first->second.value("is_new_user").toBool(), false);

        guard.setIslandCount(3, true);
        QCOMPARE(dispatchCount(recorded), 2);
        guard.setIslandCount(0, true);
        QCOMPARE(dispatchCount(recorded), 3);
        // With zero islands the event marks the user as new.
        QCOMPARE(recorded.events.last().second.value("is_new_user").toBool(), true);
        guard.evaluate();
        QCOMPARE(dispatchCount(recorded), 3);
    }

    // The count is fetched on each move into the signed-in state. A failed fetch (no count,
    // fetched true) triggers one more fetch, an identical report triggers none, clearing `fetched`
    // triggers another, and nothing is fetched while signed out.
    void fetchesTheCountWhenSignedInAndOnRetry()
    {
        Router router(QStringLiteral("/"));
        Recorded recorded;
        RouteGuard guard(router, recordingOptions(recorded));
        guard.setStatus("anon");
        QCOMPARE(recorded.fetches, 0);
        guard.setStatus("authed");
        QCOMPARE(recorded.fetches, 1);
        guard.setIslandCount(std::nullopt, true); // the fetch failed
        QCOMPARE(recorded.fetches, 2);
        guard.setIslandCount(std::nullopt, true);
        QCOMPARE(recorded.fetches, 2); // nothing changed
        guard.setIslandCount(std::nullopt, false); // retry cleared `fetched`
        QCOMPARE(recorded.fetches, 3);
        guard.setStatus("anon");
        guard.setIslandCount(std::nullopt, true);
        QCOMPARE(recorded.fetches, 3); // never while signed out
    }
};

QTEST_GUILESS_MAIN(TstRouteGuard)
#include "tst_route_guard.moc"
