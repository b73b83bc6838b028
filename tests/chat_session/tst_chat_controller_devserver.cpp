// The chat controller against a real kelo-devserver: cold and warm opens, the poll while the socket
// is not ready, paging back to the beginning, Rova's typing indicator, a skipped reply in another
// conversation, a recall reaching every quote, and a cold open that fails and is reloaded.
#include "ChatTestSupport.h"
#include "core/i18n/I18n.h"
#include "messaging/DesktopNotifications.h"
#include "messaging/MessageContent.h"
#include "messaging/Outbox.h"
#include "messaging/RealtimeLifecycle.h"
#include "messaging/chat/ChatController.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace kelo::messaging;
using chat_test::Harness;

namespace {

// The two demo users and their conversations on a fresh devserver.
struct World {
    // The agent delay goes to the devserver, so each test picks how soon the agent replies. The
    // seeded demo data supplies the two users and their conversations.
    explicit World(int agentDelayMs)
        : server({.seedDemo = true, .agentDelayMs = agentDelayMs})
    {
    }

    // Returns false rather than asserting, so the caller can report the server's own error string.
    // A seed without exactly two demo phone numbers counts as a failed start.
    bool start()
    {
        if (!server.start()) {
            return false;
        }
        const QStringList phones = server.demoPhoneNumbers();
        if (phones.size() != 2) {
            return false;
        }
        // The first phone number becomes mika and the second jun. Every test opens chats as mika
        // and has jun send into them.
        mika = chat_test::signIn(server, phones.at(0));
        jun = chat_test::signIn(server, phones.at(1));
        // Only mika's conversations are listed, and both a group and a direct one are required. If
        // either id is empty, start fails.
        mikaChats = chat_test::conversationsOf(mika);
        return !mikaChats.group.isEmpty() && !mikaChats.direct.isEmpty();
    }

    kelo::testing::DevServerProcess server;
    chat_test::User mika;
    chat_test::User jun;
    chat_test::Conversations mikaChats;
};

// Rova answers no earlier than a minute after a message: not within these tests.
constexpr int AGENT_SILENT_MS = 60000;

// A desktop whose window is in the background: notifications allowed, never focused.
class BackgroundDesktop final : public DesktopShellPort {
public:
    // One entry per notify call, in call order. A test can therefore check both which
    // conversations notified and how many times.
    QStringList shown; // notification tags
    // Every badge update is appended, so the last entry is the badge as it stands now.
    QList<std::optional<qint64>> badges;

    QCoro::Task<bool> isPermissionGranted() override { co_return true; }
    QCoro::Task<bool> requestPermission() override { co_return true; }
    QCoro::Task<> notify(QString, QString, QString tag) override
    {
        shown << tag;
        co_return;
    }
    QCoro::Task<> setBadgeCount(std::optional<qint64> count) override
    {
        badges << count;
        co_return;
    }
    QCoro::Task<> openUrl(QString) override { co_return; }
    // Always reporting no focus means any unread message may produce a desktop notification and a
    // badge change.
    bool windowHasFocus() const override { return false; }
};

// Linear search of the controller's working list by message id. Returns -1 when the message has
// not arrived yet, which the QTRY waits below poll on.
int rowOf(const ChatController &chat, const QString &messageId)
{
    const MessageList &list = chat.workingList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).messageId == messageId) {
            return int(i);
        }
    }
    return -1;
}

// Reads one model role by its registered name, so a test uses the same role names a view would
// bind to.
QVariant role(ChatController &chat, int row, const QByteArray &name)
{
    ChatMessageModel *model = chat.messages();
    return model->data(model->index(row), model->roleNames().key(name));
}

// Fails on a repeated message id or on any conversationSeq not strictly above its predecessor. For
// example, seqs 5, 6, 6 fail at the third row, and so does 5, 7, 6.
bool uniqueAndAscending(const MessageList &list)
{
    QSet<QString> seen;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (seen.contains(list.at(i).messageId)
            || (i > 0 && list.at(i - 1).conversationSeq >= list.at(i).conversationSeq)) {
            return false;
        }
        seen.insert(list.at(i).messageId);
    }
    return true;
}

} // namespace

class TestChatControllerDevserver : public QObject {
    Q_OBJECT

private slots:
    // Redirects QStandardPaths to test-specific locations, so the controller's storage does not
    // touch the real user's data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Worked numbers: 120 messages exist at the cold open, so the latest page of 100 fills the
    // window and older ones remain. After 230 more arrive, the warm open catches up in pages of
    // 100, 100 and 30, leaving 330 rows.
    void coldThenWarmOpenFetchesOnlyWhatIsNew()
    {
        World world(AGENT_SILENT_MS);
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun);
        const QString group = world.mikaChats.group;
        // jun's 120 messages exceed the page size of 100. This is what makes the cold open leave
        // hasMoreOlder true.
        jun.sendMany(group, 120, QStringLiteral("early "));

        // The fake socket never becomes ready on its own here, so both opens go through the HTTP
        // calls alone. The same harness, and with it the same cache, is shared by both
        // controllers.
        Harness h(world.server, world.mika, Harness::Socket::Fake);
        double cachedTop = 0;
        {
            ChatController chat(h.deps());
            QSignalSpy settled(&chat, &ChatController::openSettled);
            chat.setConversationId(group);
            QCOMPARE(chat.phase(), QStringLiteral("loading"));
            // openSettled fires once when the open has finished its network steps; the count lets
            // a test wait for that.
            QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
            QCOMPARE(chat.phase(), QStringLiteral("ready"));
            // The page limit caps the cold window at 100 even though 120 messages, plus any seed,
            // exist.
            QCOMPARE(chat.messages()->count(), 100);
            QVERIFY(chat.hasMoreOlder());
            // The highest seq in the window is the cursor the warm open is expected to fetch
            // after. It is also the value the cold open marks read.
            cachedTop = maxSeq(chat.workingList());
            // The cold open's exact call order: register the endpoint, load participants, fetch
            // the newest page, then mark read up to the newest shown seq.
            QCOMPARE(h.api.calls,
                QStringList({"upsert", "participants", "fetch latest limit=100",
                    QStringLiteral("markRead %1").arg(cachedTop)}));
            // Analytics events recorded by the harness. The cold open reports no warm cache and
            // the 100 messages it shows.
            const auto opens = h.events("chat_conversation_open");
            QCOMPARE(opens.size(), 1);
            QCOMPARE(opens.first().value("warm_cache").toBool(), false);
            QCOMPARE(opens.first().value("message_count").toInteger(), 100);
            QVERIFY(!chat.myParticipantId().isNull());
            QVERIFY(!chat.senderIdentity(group).senderEndpointId.isEmpty());
        }

        // These 230 messages arrive while no controller is open, so only the cache remembers the
        // earlier window.
        const auto newest = jun.sendMany(group, 230, QStringLiteral("later "));
        h.api.calls.clear();
        // The first controller was destroyed at the end of the block above, so this one starts
        // from the cache alone.
        ChatController chat(h.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId(group);
        // Warm: the cached window shows at once.
        QCOMPARE(chat.phase(), QStringLiteral("ready"));
        // Still the cached 100: the catch-up fetches have not resolved when setConversationId
        // returns.
        QCOMPARE(chat.messages()->count(), 100);
        QCOMPARE(h.events("chat_conversation_open").last().value("warm_cache").toBool(), true);
        QCOMPARE(h.events("chat_conversation_open").last().value("message_count").toInteger(), 100);

        // Three sequential fetches against the real server need the longer timeout.
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 15000);
        // The cursor moves by 100 per full page: top, top+100, top+200. This only holds because
        // jun's messages take consecutive seqs. The third page returns 30 and ends the catch-up.
        QCOMPARE(h.api.callsStartingWith("fetch"),
            QStringList({QStringLiteral("fetch after=%1 limit=100").arg(cachedTop),
                QStringLiteral("fetch after=%1 limit=100").arg(cachedTop + 100),
                QStringLiteral("fetch after=%1 limit=100").arg(cachedTop + 200)}));
        // Even a warm open re-registers the endpoint and reloads participants before fetching.
        QCOMPARE(h.api.calls.mid(0, 2), QStringList({"upsert", "participants"}));
        // markRead runs once at the end, with the newest seq, not once per page.
        QCOMPARE(h.api.calls.last(), QStringLiteral("markRead %1").arg(newest.conversationSeq));
        // The 100 cached rows plus 230 fetched ones, with none lost or doubled across page edges.
        QCOMPARE(chat.messages()->count(), 330);
        QCOMPARE(chat.workingList().last().messageId, newest.messageId);
        QVERIFY(uniqueAndAscending(chat.workingList()));
        // One event for the whole catch-up, not one per page. It counts all 230 messages, every
        // one from the other user (has_them) and none from mika (has_me false).
        const auto received = h.events("chat_message_received");
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().value("trigger").toString(), QStringLiteral("enter"));
        QCOMPARE(received.first().value("received_count").toInteger(), 230);
        QCOMPARE(received.first().value("has_them").toBool(), true);
        QCOMPARE(received.first().value("has_me").toBool(), false);

        // The service took the read mark.
        ImApi im(*world.mika.http);
        // Asked straight from the service, independent of the controller's cache, to prove the
        // markRead reached the server.
        const auto inbox = kelo::waitFor(im.listConversations());
        bool checked = false;
        for (const auto &item : inbox) {
            if (item.conversationId == group) {
                QCOMPARE(item.unreadCount.value_or(-1), 0.0);
                checked = true;
            }
        }
        QVERIFY(checked);
    }

    // The poll interval is driven by the harness clock, so the tests step time exactly instead of
    // sleeping.
    void pollsEvery4sUntilTheSocketIsReady()
    {
        World world(AGENT_SILENT_MS);
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun);
        const QString group = world.mikaChats.group;
        Harness h(world.server, world.mika, Harness::Socket::Fake);
        // With the fake socket the status stays "connecting" until the test delivers the ready
        // frame itself.
        h.realtime.connect();
        QCOMPARE(h.realtime.getStatus(), QStringLiteral("connecting"));

        ChatController chat(h.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId(group);
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
        QCOMPARE(chat.wsStatus(), QStringLiteral("connecting"));
        const double top = maxSeq(chat.workingList());
        // Clearing here means the open's own calls are excluded from the poll counts below.
        h.api.calls.clear();

        // One millisecond short of the interval, no request has gone out yet.
        h.clock.advanceBy(CHAT_POLL_INTERVAL_MS - 1);
        QCOMPARE(h.api.calls, QStringList());
        // Sent before the poll fires, so that poll is the one expected to bring it in.
        const auto sent = jun.send(group, QStringLiteral("are you there?"));
        // Crossing the interval boundary fires exactly one fetch, after the window's top seq.
        h.clock.advanceBy(1);
        QCOMPARE(h.api.callsStartingWith("fetch"), QStringList({QStringLiteral("fetch after=%1 limit=100").arg(top)}));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(chat, sent.messageId) >= 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(h.events("chat_message_received").size(), 1, 10000);
        QCOMPARE(h.events("chat_message_received").first().value("trigger").toString(), QStringLiteral("poll"));

        // The next poll's cursor has moved to the seq of the message the first poll received.
        h.clock.advanceBy(CHAT_POLL_INTERVAL_MS);
        QCOMPARE(h.api.callsStartingWith("fetch").size(), 2);
        QCOMPARE(h.api.callsStartingWith("fetch").last(),
            QStringLiteral("fetch after=%1 limit=100").arg(sent.conversationSeq));

        // The socket becomes ready: one resync catch-up, then no more polling.
        test_support::FakeSocket *socket = h.fakeSockets.last();
        QVERIFY(socket != nullptr);
        // onopen may be unset, so it is called only when present.
        if (socket->onopen) {
            socket->onopen();
        }
        // The ready frame is what moves the status to "ready", not the open callback.
        socket->deliver(test_support::readyFrame());
        QCOMPARE(chat.wsStatus(), QStringLiteral("ready"));
        // Becoming ready triggers one immediate catch-up fetch, the third in total.
        QCOMPARE(h.api.callsStartingWith("fetch").size(), 3);
        // Three more intervals pass with no fetch: once the socket is ready, polling stops.
        h.clock.advanceBy(3 * CHAT_POLL_INTERVAL_MS);
        QCOMPARE(h.api.callsStartingWith("fetch").size(), 3);
    }

    // A chat left open while nobody looks at it (its window in the background) marks nothing read:
    // the partner's message stays unread, so it notifies and counts on the badge. Once the chat is
    // attended again, what arrived is marked read and the badge goes back down.
    void readMarksWaitUntilTheChatIsAttended()
    {
        World world(AGENT_SILENT_MS);
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun);
        const QString group = world.mikaChats.group;
        Harness h(world.server, world.mika, Harness::Socket::Fake);
        BackgroundDesktop desktop;
        const kelo::i18n::I18n i18n(nullptr);
        // The notifier watches the harness's conversation list and group count and reports through
        // the background desktop, whose window is never focused.
        DesktopMessageNotifications notifications(h.conversations, h.groupCount, desktop, i18n);

        ChatController chat(h.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId(group);
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
        kelo::waitFor(h.conversations.refresh()); // the first list: the baseline, announced by nobody
        // The badge may not have been set yet, so the baseline can be nullopt. Later checks
        // compare against baseline+1 and then against the baseline itself.
        const std::optional<qint64> baseline = desktop.badges.isEmpty() ? std::nullopt : desktop.badges.last();

        // From here on the chat is open but unattended, so any message that arrives must stay
        // unread.
        chat.setAttended(false);
        h.api.calls.clear();
        const auto sent = jun.send(group, QStringLiteral("still there?"));
        h.clock.advanceBy(CHAT_POLL_INTERVAL_MS); // the socket is not ready: the poll catches up
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(chat, sent.messageId) >= 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(h.events("chat_message_received").size(), 1, 10000);
        // The message is in the list and counted as received, yet no read mark was sent.
        QCOMPARE(h.api.callsStartingWith("markRead"), QStringList());

        kelo::waitFor(h.conversations.refresh());
        // Refreshing the list exposes the unread message. The notification tag is the conversation
        // id.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.shown, QStringList {group}, 10000);
        // Worked number: a baseline of nullopt counts as 0, so the badge becomes 1. A baseline of
        // 3 would give 4.
        QCOMPARE(desktop.badges.last(), std::optional<qint64>(baseline.value_or(0) + 1));

        chat.setAttended(true);
        // Attending again marks read up to the seq of the message that came in meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(h.api.callsStartingWith("markRead"),
            QStringList {QStringLiteral("markRead %1").arg(sent.conversationSeq)}, 10000);
        kelo::waitFor(h.conversations.refresh());
        // The badge returns to the exact baseline. No second notification appears, so marking read
        // does not notify again.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.badges.last(), baseline, 10000);
        QCOMPARE(desktop.shown.size(), 1);
    }

    // 150 messages plus whatever the seed holds are more than one page, so the open leaves older
    // history to page through.
    void loadOlderPagesBackToTheBeginningAndStops()
    {
        World world(AGENT_SILENT_MS);
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun);
        const QString group = world.mikaChats.group;
        jun.sendMany(group, 150, QStringLiteral("history "));
        Harness h(world.server, world.mika, Harness::Socket::Fake);

        ChatController chat(h.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId(group);
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
        QVERIFY(chat.hasMoreOlder());
        // Spies on the model itself, to check how rows were added rather than only the final
        // count.
        QSignalSpy inserted(chat.messages(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(chat.messages(), &QAbstractItemModel::modelReset);

        // The first message of the conversation, as the service has it.
        ImApi im(*world.mika.http);
        // Fetching after seq 0 with limit 1 yields the conversation's first message, the target
        // the paging must reach.
        FetchMessagesOptions first;
        first.afterSeq = 0;
        first.limit = 1;
        const QString firstId = kelo::waitFor(im.fetchMessages(group, first)).items.first().messageId;

        h.api.calls.clear();
        int pages = 0;
        // The page cap stops the loop if hasMoreOlder never turns false. A test failure then shows
        // instead of a hang.
        while (chat.hasMoreOlder() && pages < 5) {
            // The oldest shown seq is the cursor the next older page must be fetched before.
            const double cursor = chat.workingList().first().conversationSeq;
            QVERIFY(kelo::waitFor(chat.loadOlderAsync()));
            // Each page asks for up to 100 messages strictly before the current first row.
            QCOMPARE(h.api.calls.last(), QStringLiteral("fetch before=%1 limit=100").arg(cursor));
            QVERIFY(!chat.loadingOlder());
            ++pages;
        }
        QVERIFY(!chat.hasMoreOlder());
        QCOMPARE(chat.workingList().first().messageId, firstId);
        QVERIFY(uniqueAndAscending(chat.workingList()));
        // Each page went in above the shown rows; the view was never reset.
        QCOMPARE(inserted.count(), pages);
        // Argument 1 of rowsInserted is the first inserted row. Row 0 means each page was
        // prepended above the existing rows.
        for (const auto &args : inserted) {
            QCOMPARE(args.at(1).toInt(), 0);
        }
        QCOMPARE(reset.count(), 0);
        const auto loads = h.events("chat_history_load");
        QCOMPARE(loads.size(), pages);
        QCOMPARE(loads.last().value("outcome").toString(), QStringLiteral("success"));
        QCOMPARE(loads.last().value("has_more").toBool(), false);

        // At the beginning: no further request.
        const int callsBefore = int(h.api.calls.size());
        QVERIFY(kelo::waitFor(chat.loadOlderAsync()));
        QVERIFY(kelo::waitFor(chat.loadOlderAsync()));
        QCOMPARE(h.api.calls.size(), callsBefore);
    }

    // World(300) makes the agent reply 300 ms after a message. The real socket brings that reply
    // in.
    void rovaTypingClearsOnItsReplyOrAfter90s()
    {
        World world(300);
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        const QString direct = world.mikaChats.direct;
        Harness h(world.server, world.mika, Harness::Socket::Real);
        h.realtime.connect();
        QTRY_COMPARE_WITH_TIMEOUT(h.realtime.getStatus(), QStringLiteral("ready"), 10000);

        ChatController chat(h.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId(direct);
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
        // The direct conversation contains the agent, so its participant id is known after the
        // open.
        QVERIFY(!chat.agentParticipantIds().isEmpty());

        // A send: the text leaves after the idle window, and the indicator starts with it.
        QVERIFY(chat.sender() != nullptr);
        chat.send(QStringLiteral("hello Rova"));
        // The text sits in the pending list until the outbox idle window passes. The indicator has
        // not started yet.
        QCOMPARE(chat.pending()->count(), 1);
        QVERIFY(!chat.agentTyping());
        const double seqBeforeSend = maxSeq(chat.workingList());
        // When the idle window elapses the text is sent and the indicator starts. It remembers the
        // window's top seq from before the send.
        h.clock.advanceBy(OUTBOX_IDLE_WINDOW_MS);
        QVERIFY(chat.agentTyping());
        QCOMPARE(h.typing.entry(direct)->sinceSeq, seqBeforeSend);
        // The 700 ms advanced here is the whole clock time the indicator runs before the reply
        // clears it. That is why the reply event reports duration_ms of 700.
        h.clock.advanceBy(700);
        QTRY_COMPARE_WITH_TIMEOUT(chat.pending()->count(), 0, 10000); // accepted
        double sentSeq = 0;
        // The accepted message is found by sender and text, since its server id is not known to
        // the test.
        for (const auto &m : chat.workingList()) {
            if (m.senderParticipantId == chat.myParticipantId() && messageText(m) == QLatin1String("hello Rova")) {
                sentSeq = m.conversationSeq;
            }
        }
        QVERIFY(sentSeq > seqBeforeSend);

        // The agent's reply arriving over the socket is what turns the indicator off.
        QTRY_VERIFY_WITH_TIMEOUT(!chat.agentTyping(), 10000);
        const auto replies = h.events("chat_ai_reply_arrived");
        QCOMPARE(replies.size(), 1);
        // The duration is taken on the harness clock, not wall time.
        QCOMPARE(replies.first().value("duration_ms").toInteger(), 700);
        const QString replyId = replies.first().value("message_id").toString();
        const int replyRow = rowOf(chat, replyId);
        QVERIFY(replyRow >= 0);
        QVERIFY(role(chat, replyRow, "isAgent").toBool());
        QVERIFY(replies.first().value("conversation_seq").toDouble() > sentSeq);
        QVERIFY(!replies.first().value("text").toString().isEmpty());

        // Without a reply the indicator goes after 90 s.
        chat.startAgentTyping(direct);
        // The indicator is started again with no message, so only the timeout can end it. It is
        // still on one millisecond before the timeout.
        h.clock.advanceBy(AGENT_TYPING_TIMEOUT_MS - 1);
        QVERIFY(chat.agentTyping());
        h.clock.advanceBy(1);
        QVERIFY(!chat.agentTyping());
        // The timeout clears the indicator without counting as a reply: still one reply event.
        QCOMPARE(h.events("chat_ai_reply_arrived").size(), 1);
    }

    // World(100) gives the agent a short delay, so its decision on the message arrives quickly.
    void skippedReplyClearsOnlyItsOwnConversation()
    {
        World world(100);
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun);
        Harness h(world.server, world.mika, Harness::Socket::Real);
        h.realtime.connect();
        QTRY_COMPARE_WITH_TIMEOUT(h.realtime.getStatus(), QStringLiteral("ready"), 10000);

        ChatController groupChat(h.deps());
        ChatController directChat(h.deps());
        QSignalSpy groupSettled(&groupChat, &ChatController::openSettled);
        QSignalSpy directSettled(&directChat, &ChatController::openSettled);
        groupChat.setConversationId(world.mikaChats.group);
        directChat.setConversationId(world.mikaChats.direct);
        // Two controllers share one harness, so they share the typing state and the socket.
        QTRY_VERIFY_WITH_TIMEOUT(groupSettled.count() == 1 && directSettled.count() == 1, 10000);
        // Both conversations show the indicator before the message, so the test can see which one
        // the skip clears.
        groupChat.startAgentTyping(world.mikaChats.group);
        directChat.startAgentTyping(world.mikaChats.direct);

        // A message that does not address Rova: the agent announces that it skips it.
        const auto sent = jun.send(world.mikaChats.group, QStringLiteral("just chatting with you"));
        QTRY_VERIFY_WITH_TIMEOUT(!groupChat.agentTyping(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(groupChat, sent.messageId) >= 0, 10000);
        // The skip notice for the group leaves the direct conversation's indicator, and the shared
        // typing entry, untouched.
        QVERIFY(directChat.agentTyping());
        QVERIFY(h.typing.isTyping(world.mikaChats.direct));
        // A skip is not a reply: no reply event is recorded.
        QCOMPARE(h.events("chat_ai_reply_arrived").size(), 0);
    }

    // The recall comes in over the real socket. The lifecycle writes it into the shared cache, and
    // the controller reflects it on the source row and on both quoting rows.
    void recallUpdatesEveryQuoteOfIt()
    {
        World world(AGENT_SILENT_MS);
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        chat_test::Sender jun(world.jun);
        chat_test::Sender mikaHand(world.mika);
        const QString group = world.mikaChats.group;
        Harness h(world.server, world.mika, Harness::Socket::Real);
        // The app's realtime lifecycle applies recalled messages to the cache.
        RealtimeLifecycleOptions lifecycleOptions;
        // The lifecycle shares the harness's session, realtime manager, clock and cache with the
        // controller. The lambda captures h by reference, and h is declared before the lifecycle,
        // so h outlives it.
        lifecycleOptions.session = &h.session;
        lifecycleOptions.manager = &h.realtime;
        lifecycleOptions.clock = &h.clock;
        lifecycleOptions.cache = &h.cache;
        lifecycleOptions.fetchMessages = [&h](QString id, FetchMessagesOptions o) { return h.im.fetchMessages(id, o); };
        // Constructing the lifecycle is what connects the socket here; the test only waits for
        // "ready".
        RealtimeLifecycle lifecycle(lifecycleOptions);
        QTRY_COMPARE_WITH_TIMEOUT(h.realtime.getStatus(), QStringLiteral("ready"), 10000);

        ChatController chat(h.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId(group);
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);

        // Two quotes of one message, one by each user, check that the recall updates every quote
        // and not only the other user's.
        const auto source = jun.send(group, QStringLiteral("original words"));
        const auto quoteByMika = mikaHand.send(group, QStringLiteral("quoting you"), source.messageId);
        const auto quoteByJun = jun.send(group, QStringLiteral("quoting myself"), source.messageId);
        QTRY_VERIFY_WITH_TIMEOUT(
            rowOf(chat, quoteByJun.messageId) >= 0 && rowOf(chat, quoteByMika.messageId) >= 0, 10000);
        // Before the recall, both quotes show the source as available, with its text as the
        // preview.
        for (const QString &id : {quoteByMika.messageId, quoteByJun.messageId}) {
            QCOMPARE(role(chat, rowOf(chat, id), "quoteState").toString(), QStringLiteral("AVAILABLE"));
            QCOMPARE(role(chat, rowOf(chat, id), "quoteContentPreview").toString(), QStringLiteral("original words"));
        }

        // The recall is made by jun directly on the server. The controller learns of it only
        // through the socket and the lifecycle.
        jun.recall(source.messageId);
        QTRY_COMPARE_WITH_TIMEOUT(
            role(chat, rowOf(chat, source.messageId), "displayStatus").toString(), QStringLiteral("RECALLED"), 10000);
        for (const QString &id : {quoteByMika.messageId, quoteByJun.messageId}) {
            const int row = rowOf(chat, id);
            QCOMPARE(role(chat, row, "quoteState").toString(), QStringLiteral("RECALLED"));
            QCOMPARE(role(chat, row, "quoteSourceDisplayStatus").toString(), QStringLiteral("RECALLED"));
            // A recalled source leaves no preview text on either quote.
            QVERIFY(role(chat, row, "quoteContentPreview").isNull());
        }
    }

    // Two unsent texts and a draft must come back from the persisted storage file. One text failed
    // and the other never left its idle window.
    void draftsAndUnsentTextsSurviveARestart()
    {
        World world(AGENT_SILENT_MS);
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        const QString group = world.mikaChats.group;
        // The temporary dir is removed when the test ends, taking the copied storage file with it.
        QTemporaryDir crashDir;
        const QString crashFile = crashDir.filePath(QStringLiteral("local-storage.json"));
        QString failedId;
        QString queuedId;

        Harness before(world.server, world.mika, Harness::Socket::Fake);
        // The first endpoint registration fails, so the open ends in error and no sender identity
        // exists.
        before.api.failUpserts = 1;
        ChatController chat(before.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId(group);
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
        QCOMPARE(chat.phase(), QStringLiteral("error"));
        // With no identity, the send fails once the idle window passes, and the row stays pending
        // marked failed.
        chat.send(QStringLiteral("sent without an endpoint")); // fails: no identity yet
        before.clock.advanceBy(OUTBOX_IDLE_WINDOW_MS);
        QCOMPARE(chat.pending()->count(), 1);
        QVERIFY(chat.pending()->rows().first().failed);
        failedId = chat.pending()->rows().first().clientMessageId;

        // The reload registers again, and this time succeeds.
        chat.reload();
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 2, 10000);
        QCOMPARE(chat.phase(), QStringLiteral("ready"));
        // The harness clock is never advanced after this send, so this text stays queued and is
        // never sent by the first run.
        chat.send(QStringLiteral("still queued")); // the idle window has not passed
        queuedId = chat.pending()->rows().last().clientMessageId;
        chat.setDraft(QStringLiteral("half a thought"));
        // The draft is flushed so it reaches storage before the file is copied.
        before.drafts.flush();
        // The process dies here: what is on disk is all the next run gets.
        QVERIFY(QFile::copy(before.storage.filePath(), crashFile));

        // The second harness starts from the copied file, as a new process would after a crash.
        Harness after(world.server, world.mika, Harness::Socket::Fake, crashFile);
        ChatController restarted(after.deps());
        QSignalSpy restartedSettled(&restarted, &ChatController::openSettled);
        restarted.setConversationId(group);
        QTRY_COMPARE_WITH_TIMEOUT(restartedSettled.count(), 1, 10000);
        QCOMPARE(restarted.draft(), QStringLiteral("half a thought"));
        const auto &rows = restarted.pending()->rows();
        // Both rows return failed, including the one still queued at the crash. They keep their
        // order and their client message ids.
        QCOMPARE(rows.size(), 2);
        QStringList ids;
        for (const auto &row : rows) {
            QVERIFY(row.failed);
            ids << row.clientMessageId;
        }
        QCOMPARE(ids, QStringList({failedId, queuedId}));

        // Retrying the failed one sends it once, under its first client message id.
        restarted.retry(failedId);
        QTRY_COMPARE_WITH_TIMEOUT(restarted.pending()->count(), 1, 10000);
        // The row left the pending list when its send was accepted, so a second retry finds
        // nothing to send.
        restarted.retry(failedId); // no row any more: nothing to send
        ImApi im(*world.mika.http);
        FetchMessagesOptions latest;
        latest.limit = 100;
        int copies = 0;
        // Counted in the server's latest 100 messages: one copy proves the retry was sent once and
        // not duplicated.
        for (const auto &m : kelo::waitFor(im.fetchMessages(group, latest)).items) {
            copies += messageText(m) == QLatin1String("sent without an endpoint") ? 1 : 0;
        }
        QCOMPARE(copies, 1);
        int shown = 0;
        for (const auto &m : restarted.workingList()) {
            shown += messageText(m) == QLatin1String("sent without an endpoint") ? 1 : 0;
        }
        QCOMPARE(shown, 1); // the accepted message took the row's place in the list
    }

    // The cold open stops at the failed upsert and shows an error. The reload then repeats every
    // step, and a later warm open swallows the same failure.
    void coldOpenFailingAtEndpointRegistrationShowsErrorAndReloadRunsTheWholeOpen()
    {
        World world(AGENT_SILENT_MS);
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        const QString group = world.mikaChats.group;
        Harness h(world.server, world.mika, Harness::Socket::Fake);
        // The counter makes only the next upsert fail; later ones reach the server.
        h.api.failUpserts = 1;
        {
            ChatController chat(h.deps());
            QSignalSpy settled(&chat, &ChatController::openSettled);
            chat.setConversationId(group);
            QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
            // Argument 1 of openSettled is false for an open that failed.
            QCOMPARE(settled.first().at(1).toBool(), false);
            QCOMPARE(chat.phase(), QStringLiteral("error"));
            QCOMPARE(chat.errorText(), std::optional<QString>("endpoint registration failed"));
            // After the failed upsert no other call was made: no participants and no fetch.
            QCOMPARE(h.api.calls, QStringList({"upsert"}));
            QCOMPARE(chat.messages()->count(), 0);

            // The reload clears the error at once and goes back to loading before any network step
            // runs.
            chat.reload();
            QCOMPARE(chat.phase(), QStringLiteral("loading"));
            QVERIFY(!chat.errorText());
            QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 2, 10000);
            QCOMPARE(chat.phase(), QStringLiteral("ready"));
            // The failed upsert is followed by a full second open: upsert, participants, then the
            // latest page.
            QCOMPARE(
                h.api.calls.mid(0, 4), QStringList({"upsert", "upsert", "participants", "fetch latest limit=100"}));
            QVERIFY(chat.messages()->count() > 0);
        }

        // Warm: the same failure is silent and the cached list stays; sends lack an endpoint.
        h.api.failUpserts = 1;
        h.api.calls.clear();
        ChatController chat(h.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId(group);
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 10000);
        QCOMPARE(chat.phase(), QStringLiteral("ready"));
        QVERIFY(!chat.errorText());
        QVERIFY(chat.messages()->count() > 0);
        // No endpoint was registered, so the sender identity has an empty endpoint id, and sends
        // have none to use.
        QVERIFY(chat.senderIdentity(group).senderEndpointId.isEmpty());
        // The failed upsert is still the only call, yet the cached rows keep the phase "ready".
        QCOMPARE(h.api.calls, QStringList({"upsert"}));
    }
};

// Runs the test object under a Qt application object without a GUI, so the timers and event loop
// behind QTRY and QCoro work.
QTEST_GUILESS_MAIN(TestChatControllerDevserver)
#include "tst_chat_controller_devserver.moc"
