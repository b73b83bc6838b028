/*
 * Tests the route table and the Router that builds on it. `matchRoute` turns an href into a route
 * pattern, segments and decoded params. `Router::resolve` follows redirects first.
 * `resolveNewPageHref` accepts only a short list of page links. The rest of the slots drive one
 * Router's screen stack through push, back, replace, navigate, resetStackToList, show, switchChat
 * and openExternalLink, reading it back through the accessors and through RouteStackModel. That
 * model gives each row a stable key in KeyRole, and signal spies on the model and on `changed`
 * show which operations add, remove or keep rows.
 */
#include "frame/RouteTable.h"
#include "frame/Router.h"
#include <kelo/BuildSettings.h>

#include <QSignalSpy>
#include <QTest>

using namespace kelo::frame;

class TstRouter : public QObject {
    Q_OBJECT

private slots:
    // Each row gives an href, the route pattern it must match, the pattern's segments (group names
    // in parentheses included) and the decoded params; the root matches "(main)/index" but its
    // segments list only "(main)".
    void matching_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QVariantMap>("params");

        QTest::newRow("root is the messages tab") << "/"
                                                  << "(main)/index" << QStringList {"(main)"} << QVariantMap {};
        QTest::newRow("login in its group") << "/login"
                                            << "(global)/login" << QStringList {"(global)", "login"} << QVariantMap {};
        QTest::newRow("tab without a button") << "/space"
                                              << "(main)/space" << QStringList {"(main)", "space"} << QVariantMap {};
        QTest::newRow("dynamic segment") << "/chat/dm/c_42"
                                         << "chat/dm/[conversationId]" << QStringList {"chat", "dm", "[conversationId]"}
                                         << QVariantMap {{"conversationId", "c_42"}};
        // Path params are percent-decoded, so "12%2034" yields the param "12 34".
        QTest::newRow("percent-encoded segment")
            << "/gifts/12%2034"
            << "gifts/[spaceNo]" << QStringList {"gifts", "[spaceNo]"} << QVariantMap {{"spaceNo", "12 34"}};
        // Query pairs are merged into the same params map as path params, with string values.
        QTest::newRow("query parameters")
            << "/costume?spaceNo=7&target=me"
            << "costume" << QStringList {"costume"} << QVariantMap {{"spaceNo", "7"}, {"target", "me"}};
        QTest::newRow("trailing slash") << "/settings/about/"
                                        << "settings/about" << QStringList {"settings", "about"} << QVariantMap {};
        QTest::newRow("fragment dropped") << "/zizu#top"
                                          << "zizu" << QStringList {"zizu"} << QVariantMap {};
        // An unmatched path, one segment too many, or a missing dynamic segment all fall to
        // "+not-found" with empty params.
        QTest::newRow("unmatched path") << "/nowhere/at/all"
                                        << "+not-found" << QStringList {"+not-found"} << QVariantMap {};
        QTest::newRow("too many segments") << "/chat/dm/1/2"
                                           << "+not-found" << QStringList {"+not-found"} << QVariantMap {};
        QTest::newRow("dynamic segment missing") << "/chat/dm"
                                                 << "+not-found" << QStringList {"+not-found"} << QVariantMap {};
    }

    void matching()
    {
        QFETCH(QString, href);
        QFETCH(QString, route);
        QFETCH(QStringList, segments);
        QFETCH(QVariantMap, params);
        const RouteMatch match = matchRoute(href);
        QCOMPARE(match.route, route);
        QCOMPARE(match.segments, segments);
        QCOMPARE(match.params, params);
        // None of these rows redirects; redirect cases are in `redirects`.
        QVERIFY(!match.redirect);
    }

    // `resolve` follows redirects: invite forms move the code from the path into a `code` query on
    // the join screen, and /app and anything under it that is not an invite lead to the root.
    void redirects_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("landing");
        QTest::addColumn<QString>("route");

        QTest::newRow("invite with code") << "/invite/AB12CD"
                                          << "/onboarding/join?code=AB12CD"
                                          << "onboarding/join";
        QTest::newRow("app invite with code") << "/app/invite/AB12"
                                              << "/onboarding/join?code=AB12"
                                              << "onboarding/join";
        QTest::newRow("app invite without code") << "/app/invite"
                                                 << "/onboarding/join"
                                                 << "onboarding/join";
        QTest::newRow("invite without code") << "/invite/"
                                             << "/onboarding/join"
                                             << "onboarding/join";
        // When the path carries a code and the query carries another, the path's code is the one
        // kept.
        QTest::newRow("two code values: the first wins") << "/app/invite/AB12?code=ZZ99"
                                                         << "/onboarding/join?code=AB12"
                                                         << "onboarding/join";
        // The code stays percent-encoded in the href; `joinReceivesCode` checks that the params
        // hold the decoded "A&B".
        QTest::newRow("code that needs encoding") << "/invite/A%26B"
                                                  << "/onboarding/join?code=A%26B"
                                                  << "onboarding/join";
        QTest::newRow("app index") << "/app"
                                   << "/"
                                   << "(main)/index";
        QTest::newRow("app catch-all") << "/app/wechat/return?x=1"
                                       << "/"
                                       << "(main)/index";
        // The /debug rows depend on the build setting, so the table matches whichever build runs
        // it: with tools off /debug leads to the root, with them on it resolves to itself.
        if (!kelo::build::kDebugToolsEnabled) {
            QTest::newRow("developer tools off") << "/debug"
                                                 << "/"
                                                 << "(main)/index";
            QTest::newRow("developer tools off, with a query") << "/debug?env=dev"
                                                               << "/"
                                                               << "(main)/index";
        } else {
            QTest::newRow("developer tools on") << "/debug"
                                                << "/debug"
                                                << "debug";
        }
        // A route that does not redirect keeps its query unchanged.
        QTest::newRow("wizard at ticket") << "/onboarding/invite?step=ticket"
                                          << "/onboarding/invite?step=ticket"
                                          << "onboarding/invite";
    }

    void redirects()
    {
        QFETCH(QString, href);
        QFETCH(QString, landing);
        QFETCH(QString, route);
        const RouteEntry entry = Router::resolve(href);
        QCOMPARE(entry.href, landing);
        QCOMPARE(entry.match.route, route);
    }

    void joinReceivesCode()
    {
        const RouteEntry entry = Router::resolve(QStringLiteral("/invite/A%26B"));
        QCOMPARE(entry.match.params.value("code").toString(), QStringLiteral("A&B"));
        const RouteEntry wizard = Router::resolve(QStringLiteral("/onboarding/invite?step=ticket"));
        QCOMPARE(firstParam(wizard.match.params, "step"), QStringLiteral("ticket"));
    }

    // A repeated query key stores every value as a list, in order; `firstParam` returns the first,
    // "AAAA".
    void repeatedQueryKeyKeepsAllValues()
    {
        const RouteMatch match = matchRoute(QStringLiteral("/onboarding/join?code=AAAA&code=BBBB"));
        QCOMPARE(match.params.value("code").toStringList(), (QStringList {"AAAA", "BBBB"}));
        QCOMPARE(firstParam(match.params, "code"), QStringLiteral("AAAA"));
    }

    void newPageHref_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("expected"); // empty: nothing

        QTest::newRow("kelo link with query") << "kelo://zizu?spaceNo=1"
                                              << "/zizu?spaceNo=1";
        QTest::newRow("triple slash, trailing slash kept") << "kelo:///onboarding/invite/"
                                                           << "/onboarding/invite/";
        QTest::newRow("path with fragment") << "/onboarding/invite#x"
                                            << "/onboarding/invite#x";
        QTest::newRow("plain path") << "/zizu"
                                    << "/zizu";
        QTest::newRow("web address") << "https://example.com/zizu"
                                     << "";
        QTest::newRow("path outside the list") << "/me"
                                               << "";
        QTest::newRow("kelo link outside the list") << "kelo://settings/about"
                                                    << "";
        QTest::newRow("prefix is not enough") << "/zizuX"
                                              << "";
        QTest::newRow("deeper path is not allowed") << "/zizu/more"
                                                    << "";
        QTest::newRow("empty kelo link is the root") << "kelo://"
                                                     << "";
        QTest::newRow("relative path") << "zizu"
                                       << "";
    }

    void newPageHref()
    {
        QFETCH(QString, href);
        QFETCH(QString, expected);
        const std::optional<QString> result = resolveNewPageHref(href);
        if (expected.isEmpty()) {
            // When a result comes back where none was expected, the failure message shows it.
            QVERIFY2(!result, qPrintable(result.value_or(QString())));
        } else {
            QVERIFY(result);
            QCOMPARE(*result, expected);
        }
    }

    // Stack basics: back on a single screen does nothing, and resetStackToList leaves one list
    // screen, "/" by default or the given tab.
    void stackOperations()
    {
        Router router(QStringLiteral("/"));
        QSignalSpy changed(&router, &Router::changed);
        QCOMPARE(router.depth(), 1);
        QVERIFY(!router.canGoBack());

        router.push(QStringLiteral("/chat/group/g1"));
        router.push(QStringLiteral("/group/g1"));
        QCOMPARE(router.depth(), 3);
        QCOMPARE(router.currentRoute(), QStringLiteral("group/[conversationId]"));
        QCOMPARE(router.currentParams().value("conversationId").toString(), QStringLiteral("g1"));

        router.back();
        QCOMPARE(router.currentPath(), QStringLiteral("/chat/group/g1"));

        router.resetStackToList();
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.currentRoute(), QStringLiteral("(main)/index"));

        router.push(QStringLiteral("/onboarding/role"));
        router.resetStackToList(QStringLiteral("/me"));
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.currentPath(), QStringLiteral("/me"));

        router.back(); // the last screen stays
        QCOMPARE(router.depth(), 1);
        // `changed` fires at least once for each of the six stack changes here: two pushes, back,
        // reset, push, reset.
        QVERIFY(changed.count() >= 6);
    }

    // Navigating between tabs rewrites the single tab host in place: no row is removed and its key
    // stays the same. Navigating away from the tabs pushes, and replace removes exactly one row to
    // swap the top.
    void tabSwitchKeepsTheTabHost()
    {
        Router router(QStringLiteral("/"));
        const int key = router.stack()->data(router.stack()->index(0), RouteStackModel::KeyRole).toInt();
        QSignalSpy removed(router.stack(), &QAbstractItemModel::rowsRemoved);
        router.navigate(QStringLiteral("/missions"));
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.currentRoute(), QStringLiteral("(main)/missions"));
        QCOMPARE(removed.count(), 0);
        QCOMPARE(router.stack()->data(router.stack()->index(0), RouteStackModel::KeyRole).toInt(), key);

        router.navigate(QStringLiteral("/settings/about")); // leaves the tabs: a new screen
        QCOMPARE(router.depth(), 2);
        router.replace(QStringLiteral("/login")); // not a tab: the screen is swapped
        QCOMPARE(router.depth(), 2);
        QVERIFY(removed.count() == 1);
        QCOMPARE(router.segments(), (QStringList {"(global)", "login"}));
    }

    // With besideList on and the messages list underneath, a new chat replaces the open chat and
    // everything opened from it; the chat already on top is not pushed again and keeps its row
    // key.
    void chatsOpenBesideTheList()
    {
        Router router;
        router.setBesideList(true);
        router.push(QStringLiteral("/chat/group/g1"));
        router.push(QStringLiteral("/group/g1"));
        QCOMPARE(router.depth(), 3);
        // Another chat takes the place of the first and what was opened from it.
        router.push(QStringLiteral("/chat/dm/d2"));
        QCOMPARE(router.routes(), (QStringList {"(main)/index", "chat/dm/[conversationId]"}));
        QCOMPARE(router.currentPath(), QStringLiteral("/chat/dm/d2"));
        // The chat already open is not opened twice.
        const int key = router.stack()->data(router.stack()->index(1), RouteStackModel::KeyRole).toInt();
        router.push(QStringLiteral("/chat/dm/d2"));
        QCOMPARE(router.depth(), 2);
        QCOMPARE(router.stack()->data(router.stack()->index(1), RouteStackModel::KeyRole).toInt(), key);
        // Screens that do not open beside the list stack as usual, and a chat from them as well.
        router.push(QStringLiteral("/settings/about"));
        router.push(QStringLiteral("/chat/group/g1"));
        // The stack is list, dm chat, settings, group chat: chats opened from a screen that is not
        // beside the list stack normally.
        QCOMPARE(router.depth(), 4);

        // One screen at a time: chats stack.
        Router narrow;
        // Without besideList, chats stack, and chatHref tracks the most recent chat screen.
        narrow.push(QStringLiteral("/chat/group/g1"));
        narrow.push(QStringLiteral("/chat/dm/d2"));
        QCOMPARE(narrow.depth(), 3);
        QCOMPARE(narrow.chatHref(), QStringLiteral("/chat/dm/d2"));
        narrow.push(QStringLiteral("/dm/d2"));
        // "/dm/d2" is not a chat route, so chatHref still names the chat below it.
        QCOMPARE(narrow.chatHref(), QStringLiteral("/chat/dm/d2"));
        narrow.back();
        // After back the stack is list, g1 chat, d2 chat; switchChat replaces the top chat, so the
        // depth stays at 3 and chatHref becomes g3.
        narrow.switchChat(QStringLiteral("/chat/group/g3"));
        QCOMPARE(narrow.depth(), 3);
        QCOMPARE(narrow.chatHref(), QStringLiteral("/chat/group/g3"));
        // From another tab nothing splits either.
        Router fromMe(QStringLiteral("/me"));
        fromMe.setBesideList(true);
        fromMe.push(QStringLiteral("/chat/group/g1"));
        fromMe.push(QStringLiteral("/chat/dm/d2"));
        QCOMPARE(fromMe.depth(), 3);
    }

    // Links from outside open only the screens meant for them, with only the query those screens
    // read; anything else lands on the messages tab.
    void externalLinks_data()
    {
        // Each row gives an outside link, whether openExternalLink accepts it, where the router
        // lands and the params there.
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("landing");
        QTest::addColumn<QVariantMap>("params");

        const QVariantMap none;
        QTest::newRow("kelo invite") << "kelo://invite/AB12" << true << "/onboarding/join?code=AB12"
                                     << QVariantMap {{"code", "AB12"}, {"external", true}};
        QTest::newRow("invite host") << "https://invite.example/invite/CD34" << true << "/onboarding/join?code=CD34"
                                     << QVariantMap {{"code", "CD34"}, {"external", true}};
        QTest::newRow("app invite on the host")
            << "https://invite.example/app/invite/EF56?utm=x" << true << "/onboarding/join?code=EF56"
            << QVariantMap {{"code", "EF56"}, {"external", true}};
        // Only the first code survives; other keys, including an `external` value in the address,
        // are dropped, and the router itself sets external to true.
        QTest::newRow("join keeps only its first code")
            << "kelo:///onboarding/join?code=AB12&code=ZZ99&auto=1&external=false" << true
            << "/onboarding/join?code=AB12" << QVariantMap {{"code", "AB12"}, {"external", true}};
        QTest::newRow("join without a code")
            << "kelo://onboarding/join" << true << "/onboarding/join" << QVariantMap {{"external", true}};
        // Claim keeps only its own keys, rewritten in a fixed order (g, a, avatarId, inviter,
        // nick) whatever order they came in; values stay encoded in the href and are decoded in
        // params.
        QTest::newRow("claim keeps its own keys in order")
            << "kelo://onboarding/claim?nick=Jun&x=1&g=c%201&a=S9&avatarId=3-1&inviter=Kai&external=true" << true
            << "/onboarding/claim?g=c%201&a=S9&avatarId=3-1&inviter=Kai&nick=Jun"
            << QVariantMap {{"g", "c 1"}, {"a", "S9"}, {"avatarId", "3-1"}, {"inviter", "Kai"}, {"nick", "Jun"},
                   {"external", true}};
        QTest::newRow("a tab without its query") << "kelo://me?tab=danger" << true << "/me" << none;
        QTest::newRow("the messages tab") << "kelo://" << true << "/" << none;
        // The encoded slash stays in the href and is decoded to "g/1" in params; query keys are
        // dropped even when they repeat the path's param name, and chat links carry no external
        // flag.
        QTest::newRow("a chat without its query") << "kelo://chat/group/g%2F1?kind=dm&conversationId=other" << true
                                                  << "/chat/group/g%2F1" << QVariantMap {{"conversationId", "g/1"}};
        QTest::newRow("a private chat") << "kelo://chat/dm/d1" << true << "/chat/dm/d1"
                                        << QVariantMap {{"conversationId", "d1"}};
        // A known scheme is consumed even when it leads nowhere allowed: the call returns true and
        // the router shows the root.
        QTest::newRow("settings are not for outside links")
            << "kelo://settings/account-security" << true << "/" << none;
        QTest::newRow("nor the debug screen") << "kelo://debug" << true << "/" << none;
        QTest::newRow("nor a card's page") << "kelo://zizu?spaceNo=1" << true << "/" << none;
        QTest::newRow("nor the login") << "kelo://login" << true << "/" << none;
        QTest::newRow("an unknown address") << "kelo://me/delete-account" << true << "/" << none;
        // Another host, another scheme on the invite host, or a plain argument are refused and the
        // router stays on the root.
        QTest::newRow("another host") << "https://evil.example/invite/CD34" << false << "/" << none;
        QTest::newRow("another scheme on the host") << "http://invite.example/invite/CD34" << false << "/" << none;
        QTest::newRow("a file name argument") << "--verbose" << false << "/" << none;
    }

    void externalLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        QFETCH(QString, landing);
        QFETCH(QVariantMap, params);
        Router router(QStringLiteral("/"));
        router.setInviteHost(QStringLiteral("https://invite.example"));
        QCOMPARE(router.openExternalLink(link), opens);
        QCOMPARE(router.currentHref(), landing);
        QCOMPARE(router.currentParams(), params);
        // Onboarding and chat landings sit above the root, giving depth 2; every other landing
        // leaves a single screen.
        QCOMPARE(router.depth(),
            landing.startsWith(QLatin1String("/onboarding")) || landing.startsWith(QLatin1String("/chat")) ? 2 : 1);
        // The app's own pushes are not marked.
        router.push(QStringLiteral("/invite/GH78"));
        QCOMPARE(router.currentParams().value(QStringLiteral("external")), QVariant());
    }

    // `external` comes only from the router's handling of outside links, never from an address.
    void externalIsNeverTakenFromAnAddress()
    {
        // An `external` key written into an address is stripped, whether it is pushed directly or
        // reached through the invite redirect.
        Router router(QStringLiteral("/"));
        router.push(QStringLiteral("/onboarding/join?code=AB12&external=true"));
        QCOMPARE(router.currentParams(), (QVariantMap {{"code", "AB12"}}));
        router.push(QStringLiteral("/invite/AB12?external=1"));
        QCOMPARE(router.currentParams(), (QVariantMap {{"code", "AB12"}}));
    }

    // A chat that is open already comes back to the top instead of opening a second time.
    void showRevealsAnOpenScreen()
    {
        // `show` does nothing when the screen is on top, pops back to it when it is lower in the
        // stack, and otherwise pushes it.
        Router router(QStringLiteral("/"));
        QSignalSpy inserted(router.stack(), &QAbstractItemModel::rowsInserted);
        router.show(QStringLiteral("/chat/group/g1"));
        QCOMPARE(router.depth(), 2);
        router.show(QStringLiteral("/chat/group/g1")); // on top already: nothing happens
        QCOMPARE(router.depth(), 2);
        QCOMPARE(inserted.count(), 1);
        router.push(QStringLiteral("/group/g1"));
        router.show(QStringLiteral("/chat/group/g1")); // under the settings: they close
        QCOMPARE(router.depth(), 2);
        QCOMPARE(router.currentHref(), QStringLiteral("/chat/group/g1"));
        // The count is 2 because of the push of /group/g1; revealing the chat below it only
        // removed rows.
        QCOMPARE(inserted.count(), 2);
        // Same id but a different route, so it counts as another screen and is pushed.
        router.show(QStringLiteral("/chat/dm/g1")); // another screen: pushed
        QCOMPARE(router.depth(), 3);
        router.show(QStringLiteral("/chat/group/g2"));
        QCOMPARE(router.depth(), 4);

        // An outside link to an open chat reveals it as well.
        QVERIFY(router.openExternalLink(QStringLiteral("kelo://chat/group/g1")));
        QCOMPARE(router.depth(), 2);
        QCOMPARE(router.currentHref(), QStringLiteral("/chat/group/g1"));
    }
};

QTEST_GUILESS_MAIN(TstRouter)
#include "tst_router.moc"
