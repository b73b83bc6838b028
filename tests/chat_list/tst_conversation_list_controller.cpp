// The Messages tab's actions: loading, pull-to-refresh, opening chats, the island flow, drafts and
// the screen's analytics, over a conversation store fed by a scripted island service.
#include "ListFixture.h"
#include "chat/list/ConversationListController.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace kelo::chat;
using namespace kelo::chat::testing;

namespace {

// Returns the properties of every event the fixture's sink recorded under the given name.
QList<QJsonObject> events(const ListWorld &world, const char *name)
{
    return world.sink->propsOf(QString::fromLatin1(name));
}

} // namespace

class TestConversationListController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Before start the controller reports "idle" and already counts as refreshing. start() loads
    // once and records the list-show event with counts taken from the fixture islands.
    void loadRecordsListShownOnce()
    {
        ListWorld world;
        world.islands.islands = fixtureIslands();
        ConversationListController controller;
        controller.setServices(&world.services);
        QCOMPARE(controller.status(), QStringLiteral("idle"));
        QVERIFY(controller.refreshing());

        controller.start();
        QTRY_COMPARE(controller.status(), QStringLiteral("ready"));
        QVERIFY(!controller.refreshing());
        QCOMPARE(controller.groupCount(), 3);
        QCOMPARE(controller.model()->rowCount(), 3);

        const auto shown = events(world, "chat_conversation_list_show");
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].value("has_group").toBool(), true);
        QCOMPARE(shown[0].value("group_count").toInteger(), 3);
        QCOMPARE(shown[0].value("waiting_count").toInteger(), 1); // Lighthouse's members are unknown
        QCOMPARE(shown[0].value("total_unread").toInteger(), 4); // 3 + 0 + 1; private 120 left out

        // Later refreshes of the same screen do not record it again; a second start loads nothing.
        world.islands.islands.removeLast();
        controller.refresh();
        QTRY_COMPARE(world.islands.calls, 2);
        QTRY_COMPARE(controller.status(), QStringLiteral("ready"));
        QCOMPARE(controller.groupCount(), 2);
        controller.start();
        // A second start on a started controller makes no new fetch, so calls stays at 2.
        QCOMPARE(world.islands.calls, 2);
        QCOMPARE(events(world, "chat_conversation_list_show").size(), 1);

        // A new screen over the same store records it once more.
        ConversationListController second;
        second.setServices(&world.services);
        second.start();
        QTRY_COMPARE(events(world, "chat_conversation_list_show").size(), 2);
    }

    void emptyListIsShownWithoutGroups()
    {
        ListWorld world;
        ConversationListController controller;
        controller.setServices(&world.services);
        controller.start();
        QTRY_COMPARE(controller.status(), QStringLiteral("ready"));
        QCOMPARE(controller.groupCount(), 0);
        const auto shown = events(world, "chat_conversation_list_show");
        QCOMPARE(shown.size(), 1);
        // The defaults true and -1 make a missing key fail the check instead of matching false or
        // 0.
        QCOMPARE(shown[0].value("has_group").toBool(true), false);
        QCOMPARE(shown[0].value("group_count").toInteger(-1), 0);
    }

    // A failed first load sets "error" and records no show event. retry() after the service
    // recovers loads normally and records the event once.
    void failedLoadShowsErrorAndRetryRecovers()
    {
        ListWorld world;
        world.islands.fail = true;
        ConversationListController controller;
        controller.setServices(&world.services);
        controller.start();
        QTRY_COMPARE(controller.status(), QStringLiteral("error"));
        QVERIFY(events(world, "chat_conversation_list_show").isEmpty());

        world.islands.fail = false;
        world.islands.islands = fixtureIslands();
        controller.retry();
        QTRY_COMPARE(controller.status(), QStringLiteral("ready"));
        QCOMPARE(controller.groupCount(), 3);
        QCOMPARE(events(world, "chat_conversation_list_show").size(), 1);
    }

    void failedRefreshKeepsListAndSignals()
    {
        ListWorld world;
        world.islands.islands = fixtureIslands();
        ConversationListController controller;
        controller.setServices(&world.services);
        controller.start();
        QTRY_COMPARE(controller.status(), QStringLiteral("ready"));

        // Once the list is ready, a failed refresh keeps the status and the three groups and
        // reports the failure through refreshFailed.
        QSignalSpy failed(&controller, &ConversationListController::refreshFailed);
        world.islands.fail = true;
        controller.refresh();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(controller.status(), QStringLiteral("ready"));
        QCOMPARE(controller.groupCount(), 3);

        // A successful refresh says nothing.
        world.islands.fail = false;
        controller.refresh();
        QTRY_COMPARE(world.islands.calls, 3);
        // The short wait gives any late signal time to arrive before checking that a successful
        // refresh emitted none.
        QTest::qWait(20);
        QCOMPARE(failed.size(), 1);
    }

    // The latch holds the service call open, so the second refresh arrives while the first is
    // running. Both requests end in one fetch and one failure signal.
    void refreshAskedTwiceWhileRunningToastsOnce()
    {
        ListWorld world;
        world.islands.islands = fixtureIslands();
        world.islands.fail = true;
        world.islands.hold = std::make_shared<kelo::messaging::Latch>();
        ConversationListController controller;
        controller.setServices(&world.services);
        QSignalSpy failed(&controller, &ConversationListController::refreshFailed);
        controller.refresh();
        controller.refresh(); // F5 pressed again while the first runs
        QVERIFY(controller.refreshing());
        world.islands.hold->open();
        QTRY_COMPARE(failed.size(), 1);
        QTest::qWait(20);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(world.islands.calls, 1);

        // Once settled, a new refresh runs again.
        world.islands.hold.reset();
        controller.refresh();
        QTRY_COMPARE(failed.size(), 2);
    }

    // The store reports "loading" while the held call waits. It still settles to "ready" after the
    // controller is destroyed, with nothing sent to the destroyed controller.
    void controllerGoneBeforeRefreshEnds()
    {
        ListWorld world;
        world.islands.islands = fixtureIslands();
        world.islands.fail = true;
        world.islands.hold = std::make_shared<kelo::messaging::Latch>();
        auto controller = std::make_unique<ConversationListController>();
        controller->setServices(&world.services);
        controller->refresh();
        QCOMPARE(world.store.status(), QStringLiteral("loading"));
        controller.reset();
        // The refresh fails after its screen has gone: nothing is told to the dead controller.
        world.islands.hold->open();
        QCOMPARE(world.store.status(), QStringLiteral("ready"));
    }

    // A group opens at /chat/group/<id> and a private chat at /chat/dm/<id>. The enter event
    // carries the unread count as it was before clearing.
    void openRows_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("route");
        QTest::newRow("group row") << true << "g-pier"
                                   << "GROUP"
                                   << "group" << qint64(3) << "/chat/group/g-pier";
        QTest::newRow("private row") << false << "dm-pier"
                                     << "DIRECT_AI"
                                     << "dm" << qint64(120) << "/chat/dm/dm-pier";
        // A private chat with no stored count is recorded with unread 0.
        QTest::newRow("private row, missing count is 0") << false << "dm-wait"
                                                         << "DIRECT_AI"
                                                         << "dm" << qint64(0) << "/chat/dm/dm-wait";
    }
    void openRows()
    {
        QFETCH(bool, group);
        QFETCH(QString, id);
        QFETCH(QString, type);
        QFETCH(QString, kind);
        QFETCH(qint64, unread);
        QFETCH(QString, route);
        ListWorld world;
        world.islands.islands = fixtureIslands();
        ConversationListController controller;
        controller.setServices(&world.services);
        controller.start();
        QTRY_COMPARE(controller.status(), QStringLiteral("ready"));

        if (group) {
            controller.openGroup(id);
        } else {
            controller.openPrivate(id);
        }
        const auto entered = events(world, "chat_conversation_enter");
        QCOMPARE(entered.size(), 1);
        QCOMPARE(entered[0].value("conversation_id").toString(), id);
        QCOMPARE(entered[0].value("conversation_type").toString(), type);
        QCOMPARE(entered[0].value("kind").toString(), kind);
        QCOMPARE(entered[0].value("unread_count").toInteger(), unread);
        // pushes lists every route the controller navigated to.
        QCOMPARE(world.pushes, QStringList {route});

        // The count is cleared at once, for that conversation only.
        const auto &pier = world.store.groups().at(0);
        if (id == u"g-pier") {
            QCOMPARE(pier.unreadCount, 0);
            QCOMPARE(pier.directAi->unreadCount.value_or(-1), 120);
        } else if (id == u"dm-pier") {
            QCOMPARE(pier.unreadCount, 3);
            QCOMPARE(pier.directAi->unreadCount.value_or(-1), 0);
        }
    }

    void addIslandAndDebug()
    {
        ListWorld world;
        world.islands.islands = fixtureIslands();
        ConversationListController controller;
        controller.setServices(&world.services);
        controller.start();
        QTRY_COMPARE(controller.status(), QStringLiteral("ready"));

        // The click event records the current group count before moving to onboarding with back=1.
        controller.addIsland();
        const auto clicks = events(world, "chat_conversation_add_click");
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks[0].value("group_count").toInteger(), 3);
        QCOMPARE(world.pushes, QStringList {"/onboarding/role?back=1"});

        // The debug tools are off in this build: the title stays inert.
        QVERIFY(!controller.openDebug());
        QCOMPARE(world.pushes.size(), 1);

        auto options = world.services.options();
        options.debugToolsEnabled = true;
        // The services are built from a copy of the options with debug tools on. Navigation still
        // lands in world.pushes, as the last check shows.
        ConversationListServices withDebug(options);
        ConversationListController debugController;
        debugController.setServices(&withDebug);
        QVERIFY(debugController.openDebug());
        QCOMPARE(world.pushes.last(), QStringLiteral("/debug"));
    }

    void draftsFollowTheDraftSource()
    {
        ListWorld world;
        world.drafts.drafts.insert(QStringLiteral("g-wait"), QStringLiteral("hello"));
        world.drafts.drafts.insert(QStringLiteral("dm-pier"), QStringLiteral("   "));
        ConversationListController controller;
        controller.setServices(&world.services);
        // A draft that is only whitespace is left out of the map.
        QCOMPARE(controller.drafts(), (QVariantMap {{"g-wait", "hello"}}));

        QSignalSpy changed(&controller, &ConversationListController::draftsChanged);
        // A change in the draft source emits draftsChanged once and is visible at once through
        // drafts().
        world.drafts.set(QStringLiteral("dm-pier"), QStringLiteral("later"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(controller.drafts().value("dm-pier").toString(), QStringLiteral("later"));

        // A draft takes the place of the last message in the preview line and sets the "draft"
        // flag. With neither a message nor a draft, a private row shows its fixed fallback text.
        const QVariantMap line = controller.previewLine(QStringLiteral("[image]"), QStringLiteral("later"), "private");
        QCOMPARE(line.value("draft").toBool(), true);
        QCOMPARE(line.value("text").toString(), QStringLiteral("later"));
        const QVariantMap plain = controller.previewLine(QVariant(), QString(), "private");
        QCOMPARE(plain.value("text").toString(), QStringLiteral("Your personal AI"));
    }
};

QTEST_GUILESS_MAIN(TestConversationListController)
#include "tst_conversation_list_controller.moc"
