// The Missions tab: its body by state (loading, error, no island, pages), the island pages with their
// rows and texts, the selector, and the row action opening the chat. Screenshots of each state.
#include "chat/list/AvatarRules.h"
#include "core/i18n/I18n.h"
#include "features/missions/MissionRows.h"
#include "frame/Router.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"
#include "messaging/Latch.h"
#include "messaging/SessionSource.h"
#include "messaging/shells/WalletStore.h"
#include "shell/Async.h"
#include "shell/QmlSingleton.h"
#include "tests/support/QuickItems.h"

#include <QAccessible>
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked statically and must be imported explicitly so the engine can resolve
// the Kelo imports of the screen loaded from qrc.
Q_IMPORT_QML_PLUGIN(Kelo_MissionsPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ShellsPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_MessagingPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_ChatListPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_FramePlugin)
Q_IMPORT_QML_PLUGIN(Kelo_UiPlugin)
Q_IMPORT_QML_PLUGIN(Kelo_I18nPlugin)

using namespace kelo;
using namespace kelo::messaging;

namespace {

// The participant's id and display name are both the given name.
core::ImParticipantItem person(const QString &type, const QString &name)
{
    core::ImParticipantItem p;
    p.participantId = name;
    p.participantType = type;
    p.displayName = name;
    return p;
}

// The conversation id is "conv-" plus spaceNo, so "s1" becomes "conv-s1", which the expected hrefs
// rely on. A waiting island has one user and one AI_AGENT. Otherwise a second USER is inserted at
// index 1, and the island counts as paired.
core::GroupSummary island(const QString &spaceNo, const QString &title, bool waiting)
{
    core::GroupSummary g;
    g.spaceNo = spaceNo;
    g.conversationId = QStringLiteral("conv-") + spaceNo;
    g.displayName = title;
    QList<core::ImParticipantItem> members {person("USER", "Mika"), person("AI_AGENT", "Rova")};
    if (!waiting)
        members.insert(1, person("USER", "Jun"));
    g.members = members;
    return g;
}

// Every mission gets the same title. The fixed 2 after progress is what a daily row shows as the
// second half of "1/2" when progress is 1.
core::MissionItem mission(const QString &spaceNo, const QString &code, const QString &status, const QString &period,
    std::optional<QString> rewardStatus, double reward, double progress = 0)
{
    return {spaceNo, code, QStringLiteral("Feed the octopus together"), progress, 2, reward, status, period,
        std::move(rewardStatus)};
}

// Real stores fed by test loaders. Both wallet loaders wait on one shared Latch, so the screen
// stays in its loading state until the test opens the gate. After that, fail makes both loaders
// throw.
struct World {
    ManualSessionSource session;
    QList<core::GroupSummary> groups;
    // The groups list is read on every load; loadIslands replaces it and forces a reload.
    GroupCountStore groupCount {[this]() -> QCoro::Task<GroupList> { co_return GroupList(groups); }, session};
    ConversationsStore conversations {groupCount, session};
    std::shared_ptr<Latch> gate = std::make_shared<Latch>();
    bool fail = false;
    core::MissionsOverview overview;
    WalletStore wallet {{[this]() -> QCoro::Task<core::Balance> {
                             // The coroutine holds its own reference to the latch while it waits.
                             const auto g = gate;
                             co_await Latch::wait(g);
                             if (fail)
                                 throw std::runtime_error("offline");
                             co_return core::Balance {230};
                         },
                            [this]() -> QCoro::Task<core::MissionsOverview> {
                                const auto g = gate;
                                co_await Latch::wait(g);
                                if (fail)
                                    throw std::runtime_error("offline");
                                // Returns a copy of the overview as it is now, so later edits by
                                // the test appear only after another load.
                                co_return core::MissionsOverview(overview);
                            },
                            [] { return qint64(0); }},
        conversations, session};
    i18n::I18n i18n {QStringLiteral("en-US"), i18n::RESOURCES()};
    // Starts on "/missions"; row actions are observed through currentHref.
    frame::Router router {QStringLiteral("/missions")};
    chat::AvatarRules avatars {nullptr};

    World() { session.set(QString::fromLatin1(SESSION_AUTHED), QStringLiteral("u1"), QStringLiteral("t")); }

    // Swaps in the new group list and invalidates the group count so the next refresh reads it
    // again. It then starts a detached conversations refresh that ignores errors and waits until
    // the store holds as many groups as were given.
    void loadIslands(QList<core::GroupSummary> islands)
    {
        groups = std::move(islands);
        groupCount.invalidate();
        startDetached([](ConversationsStore &c) -> QCoro::Task<> { co_await c.refresh(); }(conversations),
            [](std::exception_ptr) {});
        QTRY_COMPARE(conversations.groups().size(), groups.size());
    }
};

// Hosts MissionsScreen.qml in a QQuickView. Each World store is registered as a QML singleton
// before setSource, so the screen binds to them on its first load.
struct Screen {
    explicit Screen(World &world)
    {
        QQmlEngine &engine = *view.engine();
        provideQmlSingleton(engine, &world.wallet);
        provideQmlSingleton(engine, &world.conversations);
        provideQmlSingleton(engine, &world.groupCount);
        provideQmlSingleton(engine, &world.router);
        provideQmlSingleton(engine, &world.i18n);
        provideQmlSingleton(engine, &world.avatars);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The root item receives an empty params map as an initial property.
        view.setInitialProperties({{QStringLiteral("params"), QVariantMap {}}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // A fixed size gives every screenshot the same dimensions.
        view.resize(480, 820);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Kelo/Missions/qml/MissionsScreen.qml")));
        view.show();
    }
    QQuickItem *find(const QString &name) const { return test::findNamedItem(view.contentItem(), name); }
    // False both when no item has the name and when it exists but is hidden.
    bool shows(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }
    // Waits 300 ms for rendering to settle, then saves a grab of the window under
    // KELO_SCREENSHOT_DIR/missions. An empty grab or a failed save fails the test.
    void save(const QString &name)
    {
        const QString dir = QStringLiteral(KELO_SCREENSHOT_DIR "/missions");
        QDir().mkpath(dir);
        QTest::qWait(300);
        const QImage shot = view.grabWindow();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QDir(dir).filePath(name)));
    }
    QQuickView view;
};

// Walks the tree depth-first and appends each visible item's text followed by '|'. For example, a
// single visible "42" under the balance item gives "42|". Hidden items add no text, but their
// children are still visited.
QString textsUnder(QQuickItem *item)
{
    QString out;
    if (!item)
        return out;
    const QVariant t = item->property("text");
    if (t.isValid() && item->isVisible())
        out += t.toString() + QLatin1Char('|');
    for (QQuickItem *child : item->childItems())
        out += textsUnder(child);
    return out;
}

} // namespace

class TstMissionsScreen : public QObject {
    Q_OBJECT

private slots:
    // The code and period choose the title and subtitle. A "ONCE" period reads as one-time and a
    // dated period as daily. The waiting flag chooses chat with "/chat/group/conv-s1" or invite
    // with "/group/conv-s1". Codes other than DAILY_MUTUAL and PAIR_SUCCESS get no action or href.
    void rowTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("period");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("href");

        QTest::newRow("daily mutual, paired") << "DAILY_MUTUAL"
                                              << "2026-03-01" << false << "You and Jun both say something"
                                              << "Daily · 1/2"
                                              << "chat"
                                              << "/chat/group/conv-s1";
        QTest::newRow("daily mutual, waiting") << "DAILY_MUTUAL"
                                               << "2026-03-01" << true << "Both say something"
                                               << "Daily · 1/2"
                                               << "invite"
                                               << "/group/conv-s1";
        QTest::newRow("pair success, waiting") << "PAIR_SUCCESS"
                                               << "ONCE" << true << "Both make it to the island"
                                               << "Waiting for them to join"
                                               << "invite"
                                               << "/group/conv-s1";
        QTest::newRow("pair success, paired") << "PAIR_SUCCESS"
                                              << "ONCE" << false << "Both make it to the island"
                                              << "Done once you're both here"
                                              << "chat"
                                              << "/chat/group/conv-s1";
        QTest::newRow("another one-time mission") << "FIRST_PHOTO"
                                                  << "ONCE" << false << "Feed the octopus together"
                                                  << "One-time"
                                                  << ""
                                                  << "";
        QTest::newRow("another daily mission") << "WATER"
                                               << "2026-03-01" << false << "Feed the octopus together"
                                               << "Daily · 1/2"
                                               << ""
                                               << "";
    }
    // Builds the page with features::islandPage and no QML. The single in-progress mission has
    // progress 1 and lands first in the "open" list. The 3 given to IslandMissions is expected
    // back as streakDays "3d".
    void rowTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, period);
        QFETCH(bool, waiting);
        const i18n::I18n i18n {QStringLiteral("en-US"), i18n::RESOURCES()};
        core::IslandMissions missions {QStringLiteral("s1"), 10, 3,
            {mission(QStringLiteral("s1"), code, QStringLiteral("IN_PROGRESS"), period, std::nullopt, 10, 1)}};
        const QVariantMap page = features::islandPage(
            {island(QStringLiteral("s1"), QStringLiteral("Mika & Jun"), waiting), missions}, i18n);
        const QVariantMap row = page.value("open").toList().value(0).toMap();
        QTEST(row.value("title").toString(), "title");
        QTEST(row.value("subtitle").toString(), "subtitle");
        QTEST(row.value("action").toString(), "action");
        QTEST(row.value("href").toString(), "href");
        QCOMPARE(page.value("streakDays").toString(), QStringLiteral("3d"));
    }

    void doneRowsSayWhatTheyPaid()
    {
        const i18n::I18n i18n {QStringLiteral("en-US"), i18n::RESOURCES()};
        // Both missions are expected under done. One is COMPLETED. The other is IN_PROGRESS, but
        // its reward status GRANTED_ELSEWHERE moves it to done with its own text.
        core::IslandMissions missions {QStringLiteral("s1"), 0, 0,
            {mission("s1", "DAILY_MUTUAL", "COMPLETED", "2026-03-01", std::nullopt, 10),
                mission("s1", "PAIR_SUCCESS", "IN_PROGRESS", "ONCE", QStringLiteral("GRANTED_ELSEWHERE"), 50)}};
        const QVariantMap page = features::islandPage({island("s1", "Mika & Jun", false), missions}, i18n);
        QCOMPARE(page.value("open").toList().size(), 0);
        const QVariantList done = page.value("done").toList();
        QCOMPARE(done.size(), 2);
        // A reward of 10 reads as "+10 received".
        QCOMPARE(done[0].toMap().value("doneText").toString(), QStringLiteral("+10 received"));
        QCOMPARE(done[0].toMap().value("action").toString(), QString()); // completed missions carry no action
        QCOMPARE(done[1].toMap().value("doneText").toString(), QStringLiteral("Claimed on another island"));
        QCOMPARE(page.value("upForGrabs").toString(), QStringLiteral("0"));
    }

    // Walks the screen through its states in order, saving a screenshot of each: loading, empty,
    // two island pages, the row action, switching island, and a claimed mission after a forced
    // refresh.
    void theBodyFollowsTheStore()
    {
        World world;
        // Island s1 has an open daily mission and a completed PAIR_SUCCESS, which should read "+50
        // received". Both of s2's missions are open.
        world.overview.islands
            = {{"s1", 10, 3,
                   {mission("s1", "DAILY_MUTUAL", "IN_PROGRESS", "2026-03-01", QStringLiteral("AVAILABLE"), 10, 1),
                       mission("s1", "PAIR_SUCCESS", "COMPLETED", "ONCE", std::nullopt, 50, 2)}},
                {"s2", 0, 0,
                    {mission("s2", "DAILY_MUTUAL", "IN_PROGRESS", "2026-03-01", QStringLiteral("AVAILABLE"), 10, 0),
                        mission("s2", "PAIR_SUCCESS", "IN_PROGRESS", "ONCE", QStringLiteral("AVAILABLE"), 50, 1)}}};
        Screen screen(world);
        // Any QML load error fails here with its first message.
        QVERIFY2(screen.view.errors().isEmpty(), qPrintable(screen.view.errors().value(0).toString()));

        // Loading: the focus asked once for the pair of requests; they have not answered.
        QTRY_VERIFY(screen.shows("missionsLoading"));
        // While the gate is closed, the balance is unknown.
        QVERIFY(textsUnder(screen.find("missionsBalance")).contains(QStringLiteral("—")));
        screen.save("loading.png");

        // Answered with no island on the list: the empty text, even though missions are ready.
        world.gate->open();
        // Opening the gate lets both loaders answer. The conversations store still has no groups,
        // so the empty state shows even though the overview lists islands.
        QTRY_VERIFY(screen.shows("missionsEmpty"));
        QVERIFY(textsUnder(screen.view.rootObject()).contains(QStringLiteral("No island yet")));
        QVERIFY(textsUnder(screen.find("missionsBalance")).contains(QStringLiteral("230")));
        screen.save("empty.png");

        // Two islands: the selector, one page each, the first selected.
        world.loadIslands({island("s1", "Mika & Jun", false), island("s2", "Mika & Rova's cove", true)});
        // Once the conversations store has the two groups, the pager and selector replace the
        // empty state.
        QTRY_VERIFY(screen.shows("missionsPager"));
        QVERIFY(screen.shows("missionsSelector"));
        QTRY_VERIFY(screen.shows("mission_DAILY_MUTUAL"));
        const QString page = textsUnder(screen.find("missionsPager"));
        QVERIFY2(page.contains(QStringLiteral("You and Jun both say something")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Daily · 1/2")));
        QVERIFY(page.contains(QStringLiteral("+50 received")));
        QVERIFY(page.contains(QStringLiteral("Done")));
        screen.save("missions.png");

        // The row action opens the island's group chat.
        QQuickItem *chat = screen.find("missionAction_DAILY_MUTUAL");
        QVERIFY(chat && chat->isVisible());
        // Invokes the clicked signal directly instead of simulating a press.
        QMetaObject::invokeMethod(chat, "clicked");
        QCOMPARE(world.router.currentHref(), QStringLiteral("/chat/group/conv-s1"));
        // Goes back to "/missions" so the remaining steps run on the missions route.
        world.router.replace(QStringLiteral("/missions"));

        // The second island through its tile's press action.
        QQuickItem *tile = screen.find("missionsIsland_1");
        QVERIFY(tile);
        QVERIFY(tile->isVisible());
        // Presses the tile through its accessibility action interface, which also checks that the
        // tile exposes a press action.
        QAccessibleInterface *tileAccess = QAccessible::queryAccessibleInterface(tile);
        QVERIFY(tileAccess && tileAccess->actionInterface());
        tileAccess->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // s2 is a waiting island, so its PAIR_SUCCESS row reads "Waiting for them to join".
        QTRY_VERIFY(textsUnder(screen.find("missionsPager")).contains(QStringLiteral("Waiting for them to join")));

        // Claimed: the service paid the daily mission; after a forced refresh it moves under Done.
        world.overview.islands[0].missions[0].status = QStringLiteral("COMPLETED");
        world.overview.islands[0].missions[0].rewardStatus.reset();
        world.overview.islands[0].todayEarned = 20;
        // Selects the first island again so the done row and its text are looked up on s1's page.
        screen.view.rootObject()->property("controller").value<QObject *>()->setProperty("selectedIndex", 0);
        // forceRefresh loads again with the gate already open, so the loader returns the edited
        // copy of the overview.
        QMetaObject::invokeMethod(screen.view.rootObject()->property("controller").value<QObject *>(), "forceRefresh");
        QTRY_VERIFY(screen.shows("mission_DAILY_MUTUAL_done"));
        QTRY_VERIFY(textsUnder(screen.find("missionsPager")).contains(QStringLiteral("+10 received")));
        screen.save("claimed.png");
    }

    // A tab opened after another screen learnt the balance shows it without waiting for a change.
    void aKnownBalanceShowsAtOnce()
    {
        World world;
        world.wallet.setBalance(42);
        Screen screen(world);
        QVERIFY2(screen.view.errors().isEmpty(), qPrintable(screen.view.errors().value(0).toString()));
        // The balance was set before the screen existed. The exact text "42|" shows it was read at
        // once and appears only once.
        QCOMPARE(textsUnder(screen.find("missionsBalance")), QStringLiteral("42|"));
    }

    // The first load throws because fail is set and the gate is open before the screen exists,
    // which leads to the error state. With fail cleared, Retry loads again and ends on the empty
    // state, since no islands were given.
    void aFailedFirstLoadOffersRetry()
    {
        World world;
        world.fail = true;
        world.gate->open();
        Screen screen(world);
        QTRY_VERIFY(screen.shows("missionsError"));
        QVERIFY(textsUnder(screen.view.rootObject()).contains(QStringLiteral("Couldn't load missions")));
        screen.save("error.png");
        world.fail = false;
        QMetaObject::invokeMethod(screen.find("missionsRetry"), "clicked");
        QTRY_VERIFY(screen.shows("missionsEmpty"));
    }
};

// QTEST_MAIN creates the GUI application that QQuickView needs.
QTEST_MAIN(TstMissionsScreen)
#include "tst_missions_screen.moc"
