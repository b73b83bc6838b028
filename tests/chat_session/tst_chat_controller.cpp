// The chat controller's guards and edge paths against a scripted service: answers that land after
// a switch or a change of user, catch-ups asked for before the chat is ready, a catch-up failing
// half way, a service whose pages do not move forward, and the realtime events of one conversation.
#include "ChatTestSupport.h"
#include "messaging/Latch.h"
#include "messaging/chat/ChatController.h"
#include "tests/messaging/MessageFixtures.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <stdexcept>

using namespace kelo::messaging;
using test_support::textMessage;

namespace {

// Answers from tables. While `holding` is set every call waits until the test releases it.
class ScriptedChatApi final : public ChatSessionApi {
public:
    // Read as each call starts; calls made while it is false pass straight through.
    bool holding = false;
    QList<std::shared_ptr<Latch>> held; // one per call made while holding, in call order
    QStringList calls;
    QHash<QString, kelo::core::ImParticipantList> participants; // by conversation
    // The answer to a fetch (by conversation and options); may throw.
    std::function<kelo::core::ImMessagePage(const QString &, const FetchMessagesOptions &)> page;
    // The next this many markRead calls throw, each after its turn comes.
    int failMarkReads = 0;

    // index counts held calls only, in call order; in the first test release(0) frees the upsert
    // and release(1) the c1 participants.
    void release(int index) { held.at(index)->open(); }
    void releaseAll()
    {
        // holding is cleared before the latches open, so the calls that the released ones lead to
        // are not held.
        holding = false;
        for (const auto &latch : std::as_const(held)) {
            latch->open();
        }
    }

    QCoro::Task<kelo::core::ImEndpointUpsertResponse> upsertEndpoint(EndpointDeviceInfo) override
    {
        // Each method logs its call before waiting, so calls shows what was asked even while it is
        // held.
        calls << QStringLiteral("upsert");
        co_await waitTurn();
        co_return kelo::core::ImEndpointUpsertResponse {QStringLiteral("ep-1"), {}, {}};
    }
    QCoro::Task<kelo::core::ImParticipantList> listParticipants(QString id) override
    {
        calls << QStringLiteral("participants ") + id;
        co_await waitTurn();
        // A conversation with no entry gets a default participant list.
        co_return participants.value(id);
    }
    QCoro::Task<kelo::core::ImMessagePage> fetchMessages(QString id, FetchMessagesOptions o) override
    {
        // Logged as "fetch <id> after=<n or -> before=<n or ->", e.g. "fetch c1 after=3 before=-"
        // for a catch-up after sequence 3; the limit is not logged.
        calls << QStringLiteral("fetch %1 after=%2 before=%3")
                     .arg(id)
                     .arg(o.afterSeq ? QString::number(*o.afterSeq) : QStringLiteral("-"))
                     .arg(o.beforeSeq ? QString::number(*o.beforeSeq) : QStringLiteral("-"));
        co_await waitTurn();
        // With no page function set, every fetch answers an empty page.
        co_return page ? page(id, o) : kelo::core::ImMessagePage {};
    }
    QCoro::Task<> markRead(QString id, MarkReadBody body) override
    {
        calls << QStringLiteral("markRead %1 %2 endpoint=%3")
                     .arg(id)
                     .arg(body.readSeq)
                     .arg(body.endpointId.value_or(QStringLiteral("none")));
        co_await waitTurn();
        // The failure is thrown only after the call's turn has come.
        if (failMarkReads > 0) {
            --failMarkReads;
            throw std::runtime_error("read mark refused");
        }
    }

private:
    // Every call gets its own latch: held while holding is set, opened at once otherwise, and the
    // call awaits it either way.
    Latch::Awaiter waitTurn()
    {
        auto latch = std::make_shared<Latch>();
        if (holding) {
            held.append(latch);
        } else {
            latch->open();
        }
        return Latch::wait(latch);
    }
};

// The fetches of catch-ups (a cursor after a sequence number).
const QRegularExpression CATCH_UP(QStringLiteral("after=\\d"));

// A list where me is the USER and p-rova is an AI_AGENT participant.
kelo::core::ImParticipantList participantsFor(const QString &me)
{
    kelo::core::ImParticipantList list;
    list.myParticipantId = me;
    list.participants = {{me, QStringLiteral("USER"), {}, QStringLiteral("Me"), {}, {}},
        {QStringLiteral("p-rova"), QStringLiteral("AI_AGENT"), {}, QStringLiteral("Rova"), {}, {}}};
    return list;
}

// One text message per whole sequence number from `from` to `to` inclusive, with ids
// "<conversation>-m<seq>" and sender p-other; e.g. range("c1", 1, 3) gives c1-m1 to c1-m3. It is
// empty when from > to.
MessageList range(const QString &conversation, double from, double to)
{
    MessageList list;
    for (double seq = from; seq <= to; ++seq) {
        list << textMessage(
            QStringLiteral("%1-m%2").arg(conversation).arg(seq), seq, {}, conversation, QStringLiteral("p-other"));
    }
    return list;
}

kelo::core::ImOutboxEvent outboxEvent(const QString &type, const QString &conversationId)
{
    kelo::core::ImOutboxEvent e;
    e.eventType = type;
    e.conversationId = conversationId;
    return e;
}

// Every dependency over the scripted service; no devserver.
struct Fixture {
    // The group loader yields an empty list, and the realtime client runs on fake sockets with an
    // empty access token.
    Fixture()
        : http(kelo::core::HttpClientOptions {
            [] { return QStringLiteral("http://127.0.0.1:9"); }, {}, {}, {}, {}, {}, std::chrono::milliseconds(1000)})
        , im(http)
        , groupCount([]() -> QCoro::Task<GroupList> { co_return GroupList {}; }, session)
        , conversations(groupCount, session)
        , realtime(RealtimeManagerOptions {createAppRealtimeClient({[] { return QStringLiteral("ws://h/ws"); },
                                               [] { return QString(); }, &clock, sockets.factory()}),
              {}})
        , cache(&session)
        , typing(clock, &session)
        , storage(dir.filePath(QStringLiteral("s.json")))
        , drafts(storage, session, clock)
        , analytics(sink)
    {
        // c1 and c2 get different own participant ids, so a test can tell whose answer reached the
        // controller.
        session.set(QString::fromLatin1(SESSION_AUTHED), QStringLiteral("u1"), QStringLiteral("t"));
        api.participants.insert("c1", participantsFor("me-c1"));
        api.participants.insert("c2", participantsFor("me-c2"));
    }

    ChatSessionDeps deps()
    {
        // The install id is always "app-test".
        return ChatSessionDeps {api, im, realtime, cache, typing, drafts, groupCount, conversations, analytics, clock,
            [] { return QStringLiteral("app-test"); }};
    }

    // Members are built in declaration order: clock, session and sockets precede realtime, dir
    // precedes storage, and sink precedes analytics.
    test_support::ManualClock clock;
    ManualSessionSource session;
    kelo::core::HttpClient http;
    ImApi im;
    ScriptedChatApi api;
    GroupCountStore groupCount;
    ConversationsStore conversations;
    test_support::FakeSocketFactory sockets;
    RealtimeManager realtime;
    MessageCacheStore cache;
    AgentTypingStore typing;
    QTemporaryDir dir;
    kelo::core::LocalStorage storage;
    ChatDraftStore drafts;
    std::shared_ptr<kelo::core::RecordingSink> sink = std::make_shared<kelo::core::RecordingSink>();
    kelo::core::Analytics analytics;
};

} // namespace

class TestChatController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every call is held, so c1's open stalls after its endpoint; the switch to c2 comes before
    // c1's participants arrive.
    void answersForAConversationLeftBehindOnlyReachTheCache()
    {
        Fixture f;
        f.api.page = [](const QString &id, const FetchMessagesOptions &) {
            return kelo::core::ImMessagePage {range(id, 1, 3), {}, false};
        };
        f.api.holding = true;
        ChatController chat(f.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId("c1");
        f.api.release(0); // c1's endpoint: now its participants are asked for
        // The participant list is asked for only after the endpoint has answered.
        QCOMPARE(f.api.calls, QStringList({"upsert", "participants c1"}));
        chat.setConversationId("c2");
        f.api.release(1); // c1's participants arrive after the switch
        f.api.releaseAll();
        QTRY_COMPARE(settled.count(), 1);
        QCOMPARE(settled.first().at(0).toString(), QStringLiteral("c2"));
        QCOMPARE(chat.myParticipantId(), QStringLiteral("me-c2"));
        QCOMPARE(chat.phase(), QStringLiteral("ready"));
        QCOMPARE(chat.workingList().size(), 3);
        for (const auto &m : chat.workingList()) {
            QCOMPARE(m.conversationId, QStringLiteral("c2"));
        }
        QVERIFY(f.api.calls.filter("fetch c1").isEmpty()); // c1's open went no further
        // c1's participants landed in the cache (keyed by conversation), not in the controller.
        QVERIFY(f.cache.participants("c1"));
        QCOMPARE(f.cache.participants("c1")->myParticipantId, QStringLiteral("me-c1"));
        QCOMPARE(f.sink->propsOf("chat_conversation_open").size(), 1);
        QCOMPARE(f.sink->propsOf("chat_conversation_open").first().value("conversation_id").toString(),
            QStringLiteral("c2"));
        // Each conversation keeps its own sender identity.
        QCOMPARE(chat.senderIdentity("c2").senderParticipantId, QStringLiteral("me-c2"));
        QCOMPARE(chat.senderIdentity("c2").senderEndpointId, QStringLiteral("ep-1"));
        // c1's endpoint came while c1 was shown; its participant id came after the switch.
        QCOMPARE(chat.senderIdentity("c1").senderEndpointId, QStringLiteral("ep-1"));
        QVERIFY(chat.senderIdentity("c1").senderParticipantId.isEmpty());
    }

    // A catch-up for user u1 is held while the session turns to u2, and its page must then be
    // dropped.
    void answersForAPreviousUserNeverReachTheCache()
    {
        Fixture f;
        f.api.page = [](const QString &id, const FetchMessagesOptions &o) {
            return kelo::core::ImMessagePage {
                o.afterSeq ? range(id, *o.afterSeq + 1, *o.afterSeq + 3) : range(id, 1, 3), {}, false};
        };
        ChatController chat(f.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId("c1");
        QTRY_COMPARE(settled.count(), 1);
        QCOMPARE(chat.workingList().size(), 3);

        f.api.holding = true;
        emit f.realtime.outboxEvent(outboxEvent("MESSAGE_ACCEPTED", "c1")); // a catch-up waits on the service
        // The catch-up starts after the highest shown sequence, 3.
        QCOMPARE(f.api.calls.last(), QStringLiteral("fetch c1 after=3 before=-"));
        // Changing the signed-in user clears the working list and the participants at once, while
        // the fetch is still held.
        f.session.set(QString::fromLatin1(SESSION_AUTHED), QStringLiteral("u2"), QStringLiteral("t2"));
        QCOMPARE(chat.workingList().size(), 0); // nothing of u1 stays on screen
        QVERIFY(chat.participants().isEmpty());
        f.api.releaseAll();
        QTest::qWait(20);
        QVERIFY(!f.cache.hasConversation("c1")); // u1's page never reaches u2's cache
        QCOMPARE(chat.workingList().size(), 0);
        QCOMPARE(f.sink->propsOf("chat_message_received").size(), 0);
    }

    // Leaving a chat (switching away or closing it) leaves its conversation's latest page in the
    // cache; the next open is warm at that page, with older history to page back into.
    void leavingAChatKeepsItsLatestPage_data()
    {
        QTest::addColumn<bool>("closeIt"); // else switch to another conversation
        QTest::newRow("switched away") << false;
        QTest::newRow("closed") << true;
    }
    void leavingAChatKeepsItsLatestPage()
    {
        QFETCH(bool, closeIt);
        Fixture f;
        // Catch-ups fill up to sequence 250; the first page is 101 to 200 with its flag false.
        f.api.page = [](const QString &id, const FetchMessagesOptions &o) {
            if (o.afterSeq) {
                return kelo::core::ImMessagePage {
                    *o.afterSeq < 250 ? range(id, *o.afterSeq + 1, 250) : MessageList {}, {}, false};
            }
            return kelo::core::ImMessagePage {range(id, 101, 200), {}, false}; // nothing before, as far as it knows
        };
        auto chat = std::make_unique<ChatController>(f.deps());
        QSignalSpy settled(chat.get(), &ChatController::openSettled);
        chat->setConversationId("c1");
        QTRY_COMPARE(settled.count(), 1);
        emit f.realtime.outboxEvent(outboxEvent("MESSAGE_ACCEPTED", "c1"));
        QTRY_COMPARE(chat->workingList().size(), 150); // 101...250, all shown while open
        QCOMPARE(f.cache.windowMessages("c1").size(), 150);
        // The first page's flag was false, so while open there is no older history to load.
        QVERIFY(!chat->hasMoreOlder());

        if (closeIt) {
            chat.reset();
        } else {
            chat->setConversationId("c2");
            QTRY_COMPARE(settled.count(), 2);
        }
        // After leaving, the cache keeps only CLOSED_CHAT_WINDOW newest messages, here 151 to 250,
        // and marks older history as available again because 101 to 150 were trimmed.
        const MessageList kept = f.cache.windowMessages("c1");
        QCOMPARE(kept.size(), CLOSED_CHAT_WINDOW);
        QCOMPARE(kept.constFirst().conversationSeq, 151.0);
        QCOMPARE(kept.constLast().conversationSeq, 250.0);
        QVERIFY(f.cache.hasMoreOlder("c1"));

        ChatController again(f.deps());
        QSignalSpy reopened(&again, &ChatController::openSettled);
        again.setConversationId("c1");
        // The phase is ready right after setConversationId, before openSettled fires, because the
        // kept page is shown from the cache.
        QCOMPARE(again.phase(), QStringLiteral("ready")); // warm, at the kept page
        QCOMPARE(again.workingList().size(), CLOSED_CHAT_WINDOW);
        QVERIFY(again.hasMoreOlder());
        QTRY_COMPARE(reopened.count(), 1);
        QVERIFY(kelo::waitFor(again.loadOlderAsync()));
        // The older page is asked for before 151, the oldest kept sequence.
        QCOMPARE(f.api.calls.last(), QStringLiteral("fetch c1 after=- before=151"));
    }

    void catchUpAskedForBeforeTheChatIsReadyRunsOnceItIs()
    {
        Fixture f;
        f.api.page = [](const QString &id, const FetchMessagesOptions &o) {
            if (!o.afterSeq) {
                // The first page is 41 to 50; a catch-up after 50 brings 51 and 52, and any later
                // catch-up nothing.
                return kelo::core::ImMessagePage {range(id, 41, 50), {}, true};
            }
            return kelo::core::ImMessagePage {*o.afterSeq < 51 ? range(id, 51, 52) : MessageList {}, {}, false};
        };
        f.api.holding = true;
        ChatController chat(f.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId("c1");
        emit f.realtime.resyncRequested();
        emit f.realtime.outboxEvent(outboxEvent("MESSAGE_ACCEPTED", "c1"));
        QVERIFY(f.api.calls.filter(CATCH_UP).isEmpty()); // never a catch-up from an empty list
        f.api.releaseAll();
        QTRY_COMPARE(settled.count(), 1);
        QTRY_COMPARE(chat.workingList().size(), 12);
        // The resync and the outbox event that came before readiness lead to one catch-up from 50
        // once the first page is in: 10 plus 2 gives 12 messages, and the received event's trigger
        // is ws.
        QCOMPARE(f.api.calls.filter(CATCH_UP).size(), 1);
        QCOMPARE(f.api.calls.filter(CATCH_UP).first(), QStringLiteral("fetch c1 after=50 before=-"));
        QCOMPARE(f.sink->propsOf("chat_message_received").first().value("trigger").toString(), QStringLiteral("ws"));
    }

    void catchUpFailingHalfWayKeepsWhatArrivedAndReports()
    {
        Fixture f;
        // The cache already holds 1 to 10, so the open catches up after 10; that brings 11 to 110
        // with its flag true, and the catch-up after 110 throws.
        f.cache.seed("c1", range("c1", 1, 10), false);
        f.api.page = [](const QString &id, const FetchMessagesOptions &o) -> kelo::core::ImMessagePage {
            if (o.afterSeq && *o.afterSeq >= 110) {
                throw kelo::core::NetworkError(QStringLiteral("connection reset"));
            }
            if (o.afterSeq && *o.afterSeq > 10) {
                return {MessageList {}, {}, false};
            }
            return {o.afterSeq ? range(id, *o.afterSeq + 1, *o.afterSeq + 100) : MessageList {}, {}, true};
        };
        ChatController chat(f.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId("c1");
        QTRY_COMPARE(settled.count(), 1);
        // after=10 brought 100 with more to come; after=110 failed.
        QCOMPARE(f.api.calls.filter(CATCH_UP).size(), 2);
        // The 100 messages that arrived stay shown beside the 10 seeded ones, and the phase stays
        // ready despite the failure.
        QCOMPARE(chat.workingList().size(), 110);
        QCOMPARE(chat.phase(), QStringLiteral("ready"));
        const auto fails = f.sink->propsOf("chat_message_sync_fail");
        QCOMPARE(fails.size(), 1);
        // after_seq is 10, where the catch-up began, not 110, where the failing fetch was; the
        // trigger is enter.
        QCOMPARE(fails.first().value("after_seq").toDouble(), 10.0);
        QCOMPARE(fails.first().value("trigger").toString(), QStringLiteral("enter"));
        QCOMPARE(fails.first().value("error_message").toString(), QStringLiteral("connection reset"));
    }

    void aPageThatDoesNotMoveForwardEndsTheCatchUp()
    {
        Fixture f;
        f.cache.seed("c1", range("c1", 1, 10), false);
        // A faulty service: always the same page, always "more".
        f.api.page = [](const QString &id, const FetchMessagesOptions &o) {
            // Every catch-up answers 5 to 12 with its flag true.
            return kelo::core::ImMessagePage {o.afterSeq ? range(id, 5, 12) : MessageList {}, {}, true};
        };
        ChatController chat(f.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId("c1");
        QTRY_COMPARE(settled.count(), 1);
        QCOMPARE(f.api.calls.filter(CATCH_UP).size(), 2); // after=10, after=12, then stop
        // Sequences 5 to 10 overlap what was seeded, so 12 distinct messages are shown.
        QCOMPARE(chat.workingList().size(), 12);
    }

    void realtimeEventsOfThisConversationOnly()
    {
        Fixture f;
        f.cache.seed("c1", range("c1", 1, 3), false);
        ChatController chat(f.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId("c1");
        QTRY_COMPARE(settled.count(), 1);
        f.api.calls.clear();

        // The agent is marked typing in c1 by the controller, and in c2 directly in the store.
        chat.startAgentTyping("c1");
        f.typing.setTyping("c2", 0);
        emit f.realtime.outboxEvent(outboxEvent("MESSAGE_ACCEPTED", "c2"));
        emit f.realtime.outboxEvent(outboxEvent("ASSISTANT_REPLY_SKIPPED", "c2"));
        emit f.realtime.outboxEvent(outboxEvent("CONVERSATION_CREATED", "c1"));
        // c2's events and c1's CONVERSATION_CREATED start no service call and leave c1's typing
        // on.
        QCOMPARE(f.api.calls, QStringList());
        QVERIFY(chat.agentTyping());

        emit f.realtime.outboxEvent(outboxEvent("MESSAGE_EDITED", "c1"));
        // MESSAGE_EDITED for c1 starts a catch-up after sequence 3.
        QCOMPARE(f.api.calls, QStringList({"fetch c1 after=3 before=-"}));
        emit f.realtime.outboxEvent(outboxEvent("ASSISTANT_REPLY_SKIPPED", "c1"));
        // ASSISTANT_REPLY_SKIPPED for c1 clears only c1's typing; c2 stays typing in the store.
        QVERIFY(!chat.agentTyping());
        QVERIFY(f.typing.isTyping("c2"));

        f.api.participants.insert("c1", participantsFor("me-again"));
        // PARTICIPANT_ADDED for c1 asks for the participants again, and the new list reaches both
        // the controller and the cache.
        emit f.realtime.outboxEvent(outboxEvent("PARTICIPANT_ADDED", "c1"));
        QTRY_COMPARE(chat.myParticipantId(), QStringLiteral("me-again"));
        QCOMPARE(f.cache.participants("c1")->myParticipantId, QStringLiteral("me-again"));
    }

    void readMarkCarriesTheEndpointAndItsFailureIsIgnored()
    {
        Fixture f;
        // The first read mark throws; the phase must still be ready.
        f.api.failMarkReads = 1;
        f.api.page = [](const QString &id, const FetchMessagesOptions &o) {
            return kelo::core::ImMessagePage {o.afterSeq ? MessageList {} : range(id, 1, 5), {}, false};
        };
        ChatController chat(f.deps());
        QSignalSpy settled(&chat, &ChatController::openSettled);
        chat.setConversationId("c1");
        QTRY_COMPARE(settled.count(), 1);
        QCOMPARE(chat.phase(), QStringLiteral("ready"));
        // One read mark was sent, at sequence 5, the newest on the page, carrying endpoint ep-1.
        QCOMPARE(f.api.calls.filter("markRead"), QStringList({"markRead c1 5 endpoint=ep-1"}));
    }

    void draftFollowsTheConversation()
    {
        // Each conversation keeps its own draft: c2 starts empty, returning to c1 brings back its
        // text, and c2's text is saved in the store.
        Fixture f;
        ChatController chat(f.deps());
        QSignalSpy changed(&chat, &ChatController::draftChanged);
        chat.setConversationId("c1");
        chat.setDraft("for c1");
        chat.setConversationId("c2");
        QCOMPARE(chat.draft(), QString());
        chat.setDraft("for c2");
        chat.setConversationId("c1");
        QCOMPARE(chat.draft(), QStringLiteral("for c1"));
        QCOMPARE(f.drafts.getChatDraft("c2"), QStringLiteral("for c2"));
        // Setting a draft and switching to a conversation with a different draft each count; the
        // two sets and two switches here give at least 4.
        QVERIFY(changed.count() >= 4);
    }
};

QTEST_GUILESS_MAIN(TestChatController)
#include "tst_chat_controller.moc"
