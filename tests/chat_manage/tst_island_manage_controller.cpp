// The island settings screens' controller over a scripted service: which island it shows, and every
// action's outcome (rename, nickname, private chat, leave, report, block, the invite code).
#include "chat/manage/IslandManageController.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"
#include "messaging/SessionSource.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace kelo;
using namespace kelo::chat;
using namespace kelo::messaging;

namespace {

// These tests drive IslandManageController against a scripted Fixture. The fixture's
// GroupCountStore fetches the `served` list and counts each fetch, a ConversationsStore sits over
// it, and IslandManageServices lambdas log each request into `asked` and throw when a fail flag is
// set. open() syncs the store with the served list, then gives the controller its mode, services
// and conversation id. Each test then calls one controller action and waits through QSignalSpy or
// QTRY for the outcome signal. It checks the logged requests, the store and the controller's busy
// flag, which must be cleared afterwards.
core::ImParticipantItem member(const QString &id, const QString &type, const QString &name)
{
    core::ImParticipantItem m;
    m.participantId = id;
    m.participantType = type;
    m.displayName = name;
    return m;
}

// The island always has user Ann and agent Rova. `matched` adds a second user Ben, and `withDm`
// adds a private chat D1.
core::GroupSummary island(bool matched, bool withDm)
{
    core::GroupSummary g;
    g.spaceNo = QStringLiteral("S1");
    g.conversationId = QStringLiteral("G1");
    g.displayName = QStringLiteral("Our cove");
    QList<core::ImParticipantItem> members {member("p1", "USER", "Ann")};
    if (matched)
        members << member("p2", "USER", "Ben");
    members << member("a1", "AI_AGENT", "Rova");
    g.members = members;
    if (withDm)
        g.directAi = core::GroupSummaryDirectAi {QStringLiteral("D1"), 0, std::nullopt, std::nullopt};
    return g;
}

// Awaiting this task rethrows its exception inside the calling lambda, so that request fails as a
// service error would.
QCoro::Task<> fail()
{
    throw std::runtime_error("service says no");
    co_return;
}

// A scripted service: what it answers and what it was asked.
struct Fixture {
    // Members are built in declaration order. The session, `served` and `fetches` exist before the
    // stores that use them, and `services` is built after the stores whose addresses options()
    // takes.
    ManualSessionSource session;
    QList<core::GroupSummary> served {island(true, false)};
    int fetches = 0;
    GroupCountStore groupCount {[this]() -> QCoro::Task<GroupList> {
                                    ++fetches;
                                    co_return GroupList(served); // a copy: the list is served again
                                },
        session};
    ConversationsStore conversations {groupCount, session};
    // failRequests makes rename, nickname, private-chat creation and leave throw; failFeedback
    // affects only feedback. The invite code and the space refresh never fail.
    bool failRequests = false;
    bool failFeedback = false;
    QStringList asked;
    QString inviteAnswer = QStringLiteral("K7PQ");
    IslandManageServices services {options()};
    IslandManageController controller;

    // The constructor body runs after every member is built and marks the session as signed in as
    // user U1.
    Fixture() { session.set(QString::fromLatin1(SESSION_AUTHED), QStringLiteral("U1"), QStringLiteral("t")); }

    IslandManageServices::Options options()
    {
        IslandManageServices::Options o;
        o.conversations = &conversations;
        o.groupCount = &groupCount;
        o.renameGroup = [this](QString id, QString name) -> QCoro::Task<QString> {
            asked << "rename " + id + " " + name;
            if (failRequests)
                co_await fail();
            // The served list is changed too, so a later fetch returns the kept name rather than
            // the old one.
            served[0].displayName = name + " (kept)";
            co_return name + " (kept)";
        };
        o.updateNickname = [this](QString space, QString nickname) -> QCoro::Task<> {
            asked << "nickname " + space + " " + nickname;
            if (failRequests)
                co_await fail();
        };
        o.inviteCode = [this](QString id) -> QCoro::Task<QString> {
            asked << "invite " + id;
            co_return inviteAnswer;
        };
        o.createDirectAi = [this](QString space) -> QCoro::Task<QString> {
            asked << "direct-ai " + space;
            if (failRequests)
                co_await fail();
            co_return QStringLiteral("D9");
        };
        o.leave = [this](QString space) -> QCoro::Task<> {
            asked << "leave " + space;
            if (failRequests)
                co_await fail();
        };
        o.feedback = [this](QString content, QString category) -> QCoro::Task<> {
            // Only the first line of the content is logged, so tests can compare against a short
            // fixed entry.
            asked << "feedback " + category + " " + content.section(QLatin1Char('\n'), 0, 0);
            if (failFeedback)
                co_await fail();
        };
        o.refreshSpaces = [this]() -> QCoro::Task<> {
            asked << "refresh spaces";
            co_return;
        };
        return o;
    }

    // Loads the served list into the store and opens the screen on `id`.
    void open(const QString &id, const QString &mode = QStringLiteral("group"))
    {
        // The store is filled and checked against `served` before the controller is given the id
        // to look up.
        conversations.startSyncLatest();
        QTRY_COMPARE(conversations.groups().size(), served.size());
        controller.setMode(mode);
        controller.setServices(&services);
        controller.setConversationId(id);
    }
};

} // namespace

class TestIslandManageController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void findsTheIsland_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("found");
        QTest::newRow("group by its id") << "group"
                                         << "G1" << true;
        QTest::newRow("private chat by its id") << "dm"
                                                << "D1" << true;
        QTest::newRow("a group id on the private screen") << "dm"
                                                          << "G1" << false;
        QTest::newRow("unknown") << "group"
                                 << "G9" << false;
    }
    // In dm mode the id is matched against the island's private chat (D1), so G1 is not found
    // there. spaceNo is empty whenever nothing is found.
    void findsTheIsland()
    {
        QFETCH(QString, mode);
        QFETCH(QString, id);
        QFETCH(bool, found);
        Fixture f;
        f.served = {island(true, true)};
        f.open(id, mode);
        QCOMPARE(f.controller.found(), found);
        QCOMPARE(f.controller.spaceNo(), found ? QStringLiteral("S1") : QString());
        if (found) {
            // Two users, Ann and Ben; the agent is not counted among them.
            QCOMPARE(f.controller.users().size(), 2);
            QCOMPARE(f.controller.myName(), QStringLiteral("Ann"));
            QVERIFY(f.controller.hasPartner());
            QCOMPARE(f.controller.agentName(), QStringLiteral("Rova"));
            QCOMPARE(f.controller.directAiId(), QStringLiteral("D1"));
        }
    }

    // The rename is applied from the service's answer at once, then the list is fetched again.
    void renameAppliesTheKeptName()
    {
        Fixture f;
        f.open("G1");
        const int fetches = f.fetches;
        QSignalSpy saved(&f.controller, &IslandManageController::fieldSaved);
        // The name is trimmed before it is sent, so the request says "Tide pool".
        f.controller.saveGroupName(QStringLiteral("  Tide pool  "));
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(f.asked, QStringList({"rename G1 Tide pool"}));
        // The store already shows the service's answer before the refetch finishes.
        QCOMPARE(f.conversations.groups().first().displayName, QStringLiteral("Tide pool (kept)"));
        // The fetch count taken before the save shows that a new fetch happened afterwards.
        QTRY_VERIFY(f.fetches > fetches);
        QVERIFY(!f.controller.savingField());
    }

    void failedSavesChangeNothing_data()
    {
        QTest::addColumn<bool>("groupName");
        QTest::newRow("group name") << true;
        QTest::newRow("nickname") << false;
    }
    void failedSavesChangeNothing()
    {
        QFETCH(bool, groupName);
        Fixture f;
        f.open("G1");
        f.failRequests = true;
        QSignalSpy failed(&f.controller, &IslandManageController::fieldFailed);
        if (groupName)
            f.controller.saveGroupName(QStringLiteral("Tide pool"));
        else
            f.controller.saveNickname(QStringLiteral("Annie"));
        QTRY_COMPARE(failed.count(), 1);
        // Both the island name and my name keep their old values, whichever save failed.
        QCOMPARE(f.controller.displayName(), QStringLiteral("Our cove"));
        QCOMPARE(f.controller.myName(), QStringLiteral("Ann"));
        QVERIFY(!f.controller.savingField());
    }

    // While the island number is unknown a nickname cannot be saved: the sheet hears so at once.
    void nicknameNeedsTheIsland()
    {
        Fixture f;
        // G9 is not served, so the controller has no island number.
        f.open("G9");
        QSignalSpy failed(&f.controller, &IslandManageController::fieldFailed);
        f.controller.saveNickname(QStringLiteral("Annie"));
        // Checked without waiting: the failure signal comes during the call, and nothing is sent
        // to the service.
        QCOMPARE(failed.count(), 1);
        QVERIFY(f.asked.isEmpty());
    }

    void createDm_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("created") << false;
        QTest::newRow("refused") << true;
    }
    void createDm()
    {
        QFETCH(bool, failing);
        Fixture f;
        f.open("G1");
        f.failRequests = failing;
        QSignalSpy opened(&f.controller, &IslandManageController::dmOpened);
        QSignalSpy failed(&f.controller, &IslandManageController::dmFailed);
        f.controller.createDm();
        // Exactly one of the two outcome signals fires.
        QTRY_COMPARE(opened.count() + failed.count(), 1);
        QCOMPARE(opened.count(), failing ? 0 : 1);
        if (!failing)
            QCOMPARE(opened.first().first().toString(), QStringLiteral("D9"));
        QVERIFY(!f.controller.creatingDm());
    }

    void leave_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("left") << false << QStringList {"leave S1", "refresh spaces"};
        QTest::newRow("refused") << true << QStringList {"leave S1"};
    }
    void leave()
    {
        QFETCH(bool, failing);
        QFETCH(QStringList, asked);
        Fixture f;
        f.open("G1");
        // A completed group-count fetch is needed first, so the test can see whether leaving
        // clears it.
        f.groupCount.fetch();
        QTRY_VERIFY(f.groupCount.fetched());
        f.failRequests = failing;
        QSignalSpy left(&f.controller, &IslandManageController::left);
        QSignalSpy failed(&f.controller, &IslandManageController::leaveFailed);
        f.controller.leave();
        QTRY_COMPARE(left.count() + failed.count(), 1);
        QCOMPARE(left.count(), failing ? 0 : 1);
        // A successful leave is followed by a space refresh; a refused one asks nothing more.
        QCOMPARE(f.asked, asked);
        QCOMPARE(f.groupCount.fetched(), failing); // invalidated only after leaving
        QVERIFY(!f.controller.leaving());
    }

    // Blocking reports and leaves, and leaves even when the report fails.
    void blockLeavesWhateverTheReportDoes_data()
    {
        QTest::addColumn<bool>("feedbackFails");
        QTest::newRow("report sent") << false;
        QTest::newRow("report failed") << true;
    }
    void blockLeavesWhateverTheReportDoes()
    {
        QFETCH(bool, feedbackFails);
        Fixture f;
        f.open("G1");
        f.failFeedback = feedbackFails;
        QSignalSpy left(&f.controller, &IslandManageController::left);
        f.controller.block();
        QTRY_COMPARE(left.count(), 1);
        // The report is sent before the leave. Only the first two requests are compared, so later
        // ones, such as the space refresh, are not checked.
        QCOMPARE(f.asked.mid(0, 2), QStringList({"feedback complaint [BLOCK] island member", "leave S1"}));
    }

    void report_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("submitted") << false;
        QTest::newRow("failed") << true;
    }
    void report()
    {
        QFETCH(bool, failing);
        Fixture f;
        f.open("G1");
        f.failFeedback = failing;
        QSignalSpy done(&f.controller, &IslandManageController::reported);
        QSignalSpy failed(&f.controller, &IslandManageController::reportFailed);
        f.controller.report();
        QTRY_COMPARE(done.count() + failed.count(), 1);
        QCOMPARE(failed.count(), failing ? 1 : 0);
        // A report sends only the feedback request, as a complaint whose first line is "[REPORT]
        // island member".
        QCOMPARE(f.asked, QStringList({"feedback complaint [REPORT] island member"}));
        QVERIFY(!f.controller.reporting());
    }

    void inviteCodeOnlyWhileWaiting_data()
    {
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QString>("code");
        QTest::newRow("waiting") << false << "K7PQ";
        QTest::newRow("matched") << true << "";
    }
    void inviteCodeOnlyWhileWaiting()
    {
        QFETCH(bool, matched);
        QFETCH(QString, code);
        Fixture f;
        f.served = {island(matched, false)};
        f.open("G1");
        // The island is waiting when only one user is present. Only then is the invite code
        // requested; it arrives asynchronously, hence QTRY_COMPARE. A matched island keeps an
        // empty code.
        QCOMPARE(f.controller.waiting(), !matched);
        QTRY_COMPARE(f.controller.inviteCode(), code);
        QCOMPARE(f.asked.contains("invite G1"), !matched);
        QCOMPARE(f.controller.hasPartner(), matched);
    }
};

QTEST_MAIN(TestIslandManageController)
#include "tst_island_manage_controller.moc"
