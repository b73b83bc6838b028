// The group-count and conversations stores, the unread helpers, the notification watcher with a
// fake shell, and the push ends that work on the desktop.
#include "core/i18n/I18n.h"
#include "messaging/ConversationHelpers.h"
#include "messaging/ConversationsStore.h"
#include "messaging/DesktopNotifications.h"
#include "messaging/GroupCountStore.h"
#include "messaging/Latch.h"
#include "messaging/Push.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace kelo::messaging;
using kelo::core::GroupSummary;

namespace {

// The space number is "s-" plus the id. A DM unread count adds a direct-AI entry whose
// conversation id is the id plus "-dm" and whose preview is "dm says". For example, entry("a", 2,
// 0) gives group a with 2 unread and DM a-dm with 0.
GroupSummary entry(const QString &id, qint64 unread, std::optional<qint64> dmUnread = std::nullopt,
    const QString &name = QStringLiteral("Isle"), const QString &preview = QStringLiteral("hi"))
{
    GroupSummary g;
    g.spaceNo = QStringLiteral("s-") + id;
    g.conversationId = id;
    g.displayName = name;
    g.unreadCount = unread;
    g.lastMessagePreview = preview;
    if (dmUnread) {
        g.directAi
            = kelo::core::GroupSummaryDirectAi {id + QStringLiteral("-dm"), *dmUnread, QStringLiteral("dm says"), {}};
    }
    return g;
}

// The last field is the avatar and starts as "old"; localEdits reads it back to see which members
// a costume changed.
kelo::core::ImParticipantItem member(const QString &id, const QString &type)
{
    return kelo::core::ImParticipantItem {id, type, {}, {}, {}, QStringLiteral("old")};
}

// The island service as the stores see it: answers are queued by the test; each call may be held.
struct FakeIslands {
    // Consumed first in, first out, one per call; an empty queue answers with an empty list.
    QList<GroupList> answers;
    int calls = 0;
    bool fail = false;
    std::shared_ptr<Latch> hold;

    FetchGroups fn()
    {
        // The lambda captures this, so the FakeIslands object must outlive any store holding the
        // function; Stores declares it before the stores.
        return [this]() { return run(this); };
    }
    static QCoro::Task<GroupList> run(FakeIslands *self)
    {
        ++self->calls;
        // The answer and the fail flag are taken before any wait, so changing them while a call is
        // held only affects later calls.
        const GroupList answer = self->answers.isEmpty() ? GroupList {} : self->answers.takeFirst();
        const bool failing = self->fail;
        if (self->hold && !self->hold->isOpen()) {
            co_await Latch::wait(self->hold);
        }
        if (failing) {
            throw kelo::core::NetworkError(QStringLiteral("offline"));
        }
        co_return answer;
    }
};

template <typename T> T await(QCoro::Task<T> task)
{
    return kelo::waitFor(std::move(task));
}

// Records every shell call so tests can check what the notification watcher and helpers asked for.
class FakeShell final : public DesktopShellPort {
public:
    bool focused = false;
    bool granted = false;
    bool grantOnRequest = true;
    bool failCheck = false;
    int checks = 0;
    int requests = 0;
    QStringList shown; // "title|body|tag"
    // A recorded nullopt means the badge was cleared.
    QList<std::optional<qint64>> badges;
    QStringList opened;

    QCoro::Task<bool> isPermissionGranted() override
    {
        ++checks;
        if (failCheck) {
            // Simulates a failing permission check; deniedPermissionIsKept expects this to be
            // treated like a denial.
            throw std::runtime_error("refused");
        }
        co_return granted;
    }
    QCoro::Task<bool> requestPermission() override
    {
        ++requests;
        co_return grantOnRequest;
    }
    QCoro::Task<> notify(QString title, QString body, QString tag) override
    {
        shown << title + '|' + body + '|' + tag;
        co_return;
    }
    QCoro::Task<> setBadgeCount(std::optional<qint64> count) override
    {
        badges << count;
        co_return;
    }
    QCoro::Task<> openUrl(QString url) override
    {
        opened << url;
        // The URL is recorded before throwing, so a test can see that the call happened and that
        // the caller did not let the error through.
        if (url.startsWith("ftp")) {
            throw std::runtime_error("outside the scope");
        }
        co_return;
    }
    bool windowHasFocus() const override { return focused; }
};

// Members are built in declaration order: session and islands exist before groupCount uses them,
// and conversations is built on top of groupCount.
struct Stores {
    ManualSessionSource session;
    FakeIslands islands;
    GroupCountStore groupCount {islands.fn(), session};
    ConversationsStore conversations {groupCount, session};
    // Every test starts signed in as u1 with token t1.
    Stores() { session.set("authed", "u1", "t1"); }
};

} // namespace

class TestConversationStores : public QObject {
    Q_OBJECT

private slots:
    // Qt then uses test-only standard locations, so storage touched by the code under test stays
    // out of the user's real directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The group-count store already holds a list, so load must reuse it; the call count staying at
    // 1 shows that no second request was made.
    void loadUsesTheCachedList()
    {
        Stores s;
        s.islands.answers = {{entry("g1", 1)}};
        await(s.groupCount.ensureGroups());
        QCOMPARE(s.islands.calls, 1);
        await(s.conversations.load());
        QCOMPARE(s.islands.calls, 1);
        QCOMPARE(s.conversations.status(), QStringLiteral("ready"));
        QCOMPARE(s.conversations.model()->rowCount(), 1);
        QCOMPARE(s.conversations.model()
                     ->data(s.conversations.model()->index(0), ConversationListModel::ConversationIdRole)
                     .toString(),
            QStringLiteral("g1"));
        QCOMPARE(s.groupCount.groupCount(), std::optional<qsizetype>(1));
    }

    // Both syncs start while the first request is held, so they must share it: one service call,
    // one list once the latch opens.
    void concurrentSyncsShareOneRequest()
    {
        Stores s;
        s.islands.hold = std::make_shared<Latch>();
        s.islands.answers = {{entry("g1", 2)}};
        s.conversations.startSyncLatest();
        s.conversations.startSyncLatest();
        QVERIFY(s.groupCount.isFetching());
        QCOMPARE(s.islands.calls, 1);
        s.islands.hold->open();
        QCOMPARE(s.conversations.groups().size(), 1);
        QCOMPARE(s.conversations.status(), QStringLiteral("ready"));
        QVERIFY(!s.groupCount.isFetching());
    }

    // Each mode runs after a successful first refresh. Load after invalidate ends in the error
    // state with the message. Refresh keeps ready and returns false. The silent sync leaves status
    // and error untouched.
    void failures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariant>("error");
        QTest::addColumn<bool>("result");
        QTest::newRow("load: error state") << "load"
                                           << "error" << QVariant("offline") << false;
        QTest::newRow("refresh: old list, ready") << "refresh"
                                                  << "ready" << QVariant() << false;
        QTest::newRow("silent: nothing changes") << "silent"
                                                 << "ready" << QVariant() << false;
    }
    void failures()
    {
        QFETCH(QString, mode);
        QFETCH(QString, status);
        QFETCH(QVariant, error);
        QFETCH(bool, result);
        Stores s;
        s.islands.answers = {{entry("g1", 0)}};
        // This first refresh succeeds, so every mode fails on top of a list holding one group.
        await(s.conversations.refresh());
        s.islands.fail = true;
        if (mode == "load") {
            // Invalidating makes load call the service instead of reusing the cached list.
            s.groupCount.invalidate();
            await(s.conversations.load());
        } else if (mode == "refresh") {
            QCOMPARE(await(s.conversations.refresh()), result);
        } else {
            await(s.conversations.syncLatest());
        }
        QCOMPARE(s.conversations.status(), status);
        QCOMPARE(s.conversations.property("error"), error);
        QCOMPARE(s.conversations.groups().size(), 1); // the old list stays
        // In every mode the group-count store keeps the failure, even where the conversations
        // store shows none.
        QVERIFY(s.groupCount.error());
    }

    void userSwitchEmptiesAndDropsTheOldFetch()
    {
        Stores s;
        s.islands.answers = {{entry("g1", 0)}};
        await(s.conversations.refresh());
        s.islands.hold = std::make_shared<Latch>();
        s.islands.answers = {{entry("old-user", 9)}};
        s.conversations.startSyncLatest();
        // Switching to u2 empties the list and resets the status at once, before the held u1
        // request settles.
        s.session.set("authed", "u2", "t2");
        QCOMPARE(s.conversations.status(), QStringLiteral("idle"));
        QVERIFY(s.conversations.groups().isEmpty());
        // The u1 answer arrives now and must be discarded, not shown to u2.
        s.islands.hold->open();
        QVERIFY(s.conversations.groups().isEmpty());
        QCOMPARE(s.conversations.status(), QStringLiteral("idle"));
        // The group-count store (invalidated only on sign-out) keeps the list fetched for u1.
        QCOMPARE(s.groupCount.groups()->first().conversationId, QStringLiteral("g1"));
    }

    void localEdits()
    {
        Stores s;
        // Group g1 has 3 unread and its DM g1-dm has 2.
        GroupSummary island = entry("g1", 3, 2);
        island.members = QList<kelo::core::ImParticipantItem> {
            member("me", "USER"), member("partner", "USER"), member("rova", "AI_AGENT")};
        s.islands.answers = {{island, entry("g2", 4)}};
        await(s.conversations.refresh());

        // Marking the DM id clears only the direct-AI count; the group keeps its 3.
        s.conversations.markConversationRead("g1-dm"); // only the DM
        QCOMPARE(s.conversations.groups().at(0).unreadCount, 3);
        QCOMPARE(s.conversations.groups().at(0).directAi->unreadCount, std::optional<qint64>(0));

        // Updates both stores, so the change shows before any refetch.
        optimisticMarkRead(s.groupCount, s.conversations, "g2");
        QCOMPARE(s.conversations.groups().at(1).unreadCount, 0);
        QCOMPARE(s.groupCount.groups()->at(1).unreadCount, 0);

        s.conversations.applyGroupRename("g2", "Renamed");
        QCOMPARE(s.conversations.groups().at(1).displayName, QStringLiteral("Renamed"));

        // Costumes are addressed by space number, here "s-g1" from entry.
        s.conversations.applyCostume("s-g1", "me", "costume:me");
        s.conversations.applyCostume("s-g1", "ai", "costume:ai");
        // Members keep their order: me, partner, then the AI_AGENT entry.
        const auto &members = *s.conversations.groups().at(0).members;
        QCOMPARE(members.at(0).avatar, std::optional<QString>("costume:me"));
        QCOMPARE(members.at(1).avatar, std::optional<QString>("old")); // only the self entry
        QCOMPARE(members.at(2).avatar, std::optional<QString>("costume:ai"));
    }

    // The rows cover no member list, a single user with the agent, and two users with the agent;
    // only the second counts as waiting.
    void isWaitingIsland_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<bool>("hasMembers");
        QTest::addColumn<bool>("waiting");
        QTest::newRow("no members") << QStringList {} << false << false;
        QTest::newRow("one user and the agent") << QStringList {"USER", "AI_AGENT"} << true << true;
        QTest::newRow("two users") << QStringList {"USER", "USER", "AI_AGENT"} << true << false;
    }
    void isWaitingIsland()
    {
        QFETCH(QStringList, types);
        QFETCH(bool, hasMembers);
        QFETCH(bool, waiting);
        GroupSummary g = entry("g", 0);
        if (hasMembers) {
            QList<kelo::core::ImParticipantItem> members;
            for (const QString &type : types) {
                // The id equals the type; only the type matters for these checks.
                members << member(type, type);
            }
            g.members = members;
        }
        QCOMPARE(kelo::messaging::isWaitingIsland(g), waiting);
        // With no member list, userMembers is empty, matching the zero USER count of the first
        // row.
        QCOMPARE(userMembers(g).size(), types.count("USER"));
    }

    void totalsAndDmRouting()
    {
        // 3 group plus 2 DM plus 0 gives 5; a missing list counts as 0.
        QCOMPARE(computeTotalUnread(GroupList {entry("a", 3, 2), entry("b", 0)}), 5);
        QCOMPARE(computeTotalUnread(std::nullopt), 0);
        const GroupList entries {entry("a", 0, 0)};
        // An explicit DIRECT_AI or GROUP type decides on its own. Without a type, the id is
        // matched against the entries' DM ids, so "a-dm" counts and "a" does not.
        QVERIFY(isDmConversation({QString("DIRECT_AI")}, "x", entries));
        QVERIFY(!isDmConversation({QString("GROUP")}, "a-dm", entries));
        QVERIFY(isDmConversation({}, "a-dm", entries));
        QVERIFY(!isDmConversation({}, "a", entries));
    }

    void unreadIncreases()
    {
        // The snapshot is keyed by conversation id and includes DM ids, so a-dm is present with 0.
        const UnreadSnapshot before = snapshotUnread({entry("a", 2, 0), entry("b", 5)});
        QCOMPARE(before.value("a-dm"), 0);
        // a goes 2 to 3 and a-dm goes 0 to 1, giving two increases. b drops 5 to 4 and is skipped.
        // c is absent from the snapshot with 1 unread, so it counts. c's DM at 0 adds nothing, for
        // 3 in all.
        const auto increases
            = collectUnreadIncreases(before, {entry("a", 3, 1, "Isle A", "new"), entry("b", 4), entry("c", 1, 0, "")});
        QCOMPARE(increases.size(), 3);
        QCOMPARE(increases.at(0), (UnreadIncrease {"a", QString("Isle A"), QString("new")}));
        QCOMPARE(increases.at(1), (UnreadIncrease {"a-dm", std::nullopt, QString("dm says")}));
        QCOMPARE(increases.at(2).conversationId, QStringLiteral("c")); // new conversation with unread
    }

    void notificationRules()
    {
        Stores s;
        FakeShell shell;
        kelo::i18n::I18n i18n(nullptr);
        DesktopMessageNotifications watcher(s.conversations, s.groupCount, shell, i18n);

        s.islands.answers = {{entry("a", 2, 0, "Isle A", "old")}};
        await(s.conversations.refresh());
        // The badge shows the total of 2 even though nothing is announced.
        QVERIFY(shell.shown.isEmpty()); // the first list only takes the snapshot
        QCOMPARE(shell.badges.last(), std::optional<qint64>(2));

        // In the background: group 2 -> 3 and DM 0 -> 1 give two notifications, group first.
        GroupSummary next = entry("a", 3, 1, "Isle A", "hello");
        // With no DM preview, the DM notification falls back to the translated new-message body
        // under the translated DM title.
        next.directAi->lastMessagePreview.reset();
        s.islands.answers = {{next}};
        await(s.conversations.refresh());
        // Permission was not granted, so one check is followed by one request, which grants it.
        QCOMPARE(shell.checks, 1);
        QCOMPARE(shell.requests, 1);
        QCOMPARE(shell.shown,
            (QStringList {"Isle A|hello|a",
                i18n.t("conversations.dmTitle") + '|' + i18n.t("desktopNotify.newMessage") + "|a-dm"}));
        // 3 group plus 1 DM.
        QCOMPARE(shell.badges.last(), std::optional<qint64>(4));

        // Focused: the badge still follows, no notification.
        shell.focused = true;
        s.islands.answers = {{entry("a", 5, 1)}};
        await(s.conversations.refresh());
        QCOMPARE(shell.shown.size(), 2);
        // 5 plus 1.
        QCOMPARE(shell.badges.last(), std::optional<qint64>(6));

        // Counts going down show nothing; a total of 0 clears the badge.
        shell.focused = false;
        s.islands.answers = {{entry("a", 0, 0)}};
        await(s.conversations.refresh());
        QCOMPARE(shell.shown.size(), 2);
        // A total of 0 is sent as nullopt, clearing the badge.
        QCOMPARE(shell.badges.last(), std::optional<qint64>());

        // Sign-out forgets the snapshot: the first list after signing in is not announced.
        s.session.set("anon");
        s.session.set("authed", "u1", "t1");
        // Invalidating makes this refresh fetch the new list instead of reusing the cached one.
        s.groupCount.invalidate();
        s.islands.answers = {{entry("a", 9)}};
        await(s.conversations.refresh());
        QCOMPARE(shell.shown.size(), 2);
        QCOMPARE(shell.checks, 1); // permission asked once per process

        // Clicking a notification asks to open that conversation (the DM route for a DM).
        QSignalSpy open(&watcher, &DesktopMessageNotifications::openConversationRequested);
        // This list carries the DM entry again, so the watcher can tell a-dm is a DM; no count
        // rises, so nothing is shown.
        s.islands.answers = {{entry("a", 9, 0)}};
        await(s.conversations.refresh());
        watcher.onNotificationActivated("a-dm");
        watcher.onNotificationActivated("a");
        QCOMPARE(open.count(), 2);
        // Each signal carries the conversation id and whether it is a DM.
        QCOMPARE(open.at(0), (QVariantList {"a-dm", true}));
        QCOMPARE(open.at(1), (QVariantList {"a", false}));
    }

    // Both rows end with permission denied; the second never reaches the request because the check
    // throws.
    void deniedPermissionIsKept_data()
    {
        QTest::addColumn<bool>("failCheck");
        QTest::newRow("denied on request") << false;
        QTest::newRow("failing check counts as denied") << true;
    }
    void deniedPermissionIsKept()
    {
        QFETCH(bool, failCheck);
        Stores s;
        FakeShell shell;
        shell.grantOnRequest = false;
        shell.failCheck = failCheck;
        kelo::i18n::I18n i18n(nullptr);
        DesktopMessageNotifications watcher(s.conversations, s.groupCount, shell, i18n);
        // Unread goes 0, 1, 2, 3 over four refreshes. The first only takes the snapshot and the
        // others are increases, yet nothing is shown. The single check shows that the denial is
        // remembered rather than asked again.
        for (int unread = 0; unread < 4; ++unread) {
            s.islands.answers = {{entry("a", unread)}};
            await(s.conversations.refresh());
        }
        QVERIFY(shell.shown.isEmpty());
        QCOMPARE(shell.checks, 1);
        QCOMPARE(shell.requests, failCheck ? 0 : 1);
        // The last list's total is 3.
        QCOMPARE(shell.badges.last(), std::optional<qint64>(3)); // the badge still updates
    }

    void externalUrlFailureIsSwallowed()
    {
        FakeShell shell;
        // Neither call throws here, even though the shell rejects the ftp URL.
        openExternalUrl(shell, "https://kelo.example/terms");
        openExternalUrl(shell, "ftp://nope");
        QCOMPARE(shell.opened, (QStringList {"https://kelo.example/terms", "ftp://nope"}));
    }

    void pushEnds()
    {
        // An opened event maps to type "opened"; an arrived event without extras gets an empty
        // object; other event types map to nothing.
        QCOMPARE(mapJPushNotificationEvent(
                     {{"notificationEventType", "notificationOpened"}, {"extras", QJsonObject {{"a", 1}}}})
                     ->type,
            QStringLiteral("opened"));
        QCOMPARE(mapJPushNotificationEvent({{"notificationEventType", "notificationArrived"}})->extras, QJsonObject {});
        QVERIFY(!mapJPushNotificationEvent({{"notificationEventType", "connected"}}));
        // Keys become snake case; an empty conversation id and a non-string message id both become
        // null.
        QCOMPARE(pushAttributionProps({{"pushId", "p1"}, {"conversationId", ""}, {"messageId", 5}}),
            (QJsonObject {{"push_id", "p1"}, {"conversation_id", QJsonValue::Null}, {"message_id", QJsonValue::Null}}));
        // An empty user id falls back to the "anon" suffix.
        QCOMPARE(pushBannerStorageKey(""), QStringLiteral("@push_banner_dismissed_v1:anon"));
        QCOMPARE(pushBannerStorageKey("42"), QStringLiteral("@push_banner_dismissed_v1:42"));
        QTemporaryDir dir;
        // Storage lives in a temporary directory, so dismissals do not leak between runs.
        kelo::core::LocalStorage storage(dir.filePath("s.json"));
        QVERIFY(!hasDismissedPushBanner(storage, "42"));
        persistPushBannerDismissed(storage, "42");
        QVERIFY(hasDismissedPushBanner(storage, "42"));
        QVERIFY(!hasDismissedPushBanner(storage, "43"));
        // On the desktop, registering yields no token.
        QVERIFY(!await(registerForPushNotificationsAsync()).has_value());
        QCOMPARE(pushSwitchStatus("granted"), QStringLiteral("AUTHORIZED"));
        QCOMPARE(pushSwitchStatus("denied"), QStringLiteral("DENIED"));
        QCOMPARE(pushSwitchStatus("prompt"), QStringLiteral("NOT_DETERMINED"));
    }

    void deviceReportKeyRule()
    {
        QList<QJsonObject> sent;
        bool fail = false;
        // The inner lambda is a coroutine called at once with its inputs as parameters, so they
        // survive suspension. fail is read when each report starts.
        DeviceReporter reporter([&](QJsonObject body) -> QCoro::Task<> {
            return [](QList<QJsonObject> *out, QJsonObject b, bool f) -> QCoro::Task<> {
                if (f) {
                    throw std::runtime_error("offline");
                }
                out->append(b);
                co_return;
            }(&sent, body, fail);
        });
        const DeviceReport report {"dev-1", "tok-1", "AUTHORIZED"};
        // The key is status, token and device id joined by colons.
        QCOMPARE(report.key(), QStringLiteral("AUTHORIZED:tok-1:dev-1"));
        await(reporter.report(report));
        // A repeat of an already reported key is not sent.
        await(reporter.report(report)); // the same token and status: one report
        QCOMPARE(sent.size(), 1);
        // Platform and environment are fixed values in the body, whatever the report holds.
        QCOMPARE(sent.first().value("platform").toString(), QStringLiteral("IOS"));
        QCOMPARE(sent.first().value("environment").toString(), QStringLiteral("PRODUCTION"));
        fail = true;
        // The failed key is not remembered, so the identical retry below is sent.
        await(reporter.report({"dev-1", "tok-2", "AUTHORIZED"})); // failure swallowed, not remembered
        fail = false;
        await(reporter.report({"dev-1", "tok-2", "AUTHORIZED"}));
        QCOMPARE(sent.size(), 2);
    }
};

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestConversationStores)
#include "tst_conversation_stores.moc"
