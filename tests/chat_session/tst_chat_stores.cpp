// The stores behind an open chat: message cache actions and the quote rule, the typing indicator
// with a manual clock, drafts kept per user across restarts, and the list model's change signals.
#include "core/LocalStorage.h"
#include "core/StorageKeys.h"
#include "messaging/SessionSource.h"
#include "messaging/chat/AgentTypingStore.h"
#include "messaging/chat/ChatDraftStore.h"
#include "messaging/chat/ChatMessageModel.h"
#include "messaging/chat/MessageCacheStore.h"
#include "tests/messaging/ManualClock.h"
#include "tests/messaging/MessageFixtures.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace kelo::messaging;
using test_support::textMessage;

using CacheStep = std::function<void(MessageCacheStore &)>;
// Lets QTest columns and QFETCH carry cache steps, optional strings and messages.
Q_DECLARE_METATYPE(CacheStep)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(kelo::core::ImMessage)

namespace {

// The conversation id most of these tests use.
const QString C1 = QStringLiteral("c1");

// A fixture text message with its default text.
kelo::core::ImMessage msg(const QString &id, double seq)
{
    return textMessage(id, seq);
}

// "id@seq" per message, in list order.
QStringList ids(const MessageList &list)
{
    // Only id and seq are printed, so the checks that use it cover which messages are present and
    // their order, not their content.
    QStringList out;
    for (const auto &m : list) {
        out << QStringLiteral("%1@%2").arg(m.messageId).arg(m.conversationSeq);
    }
    return out;
}

// Unlike a plain message, the quote's preview is set by the caller. recomputeQuotes can then tell
// an old preview apart from a new one.
kelo::core::ImMessage quoting(const QString &id, double seq, const QString &sourceId, const QString &preview)
{
    auto m = msg(id, seq);
    kelo::core::ImQuotedMessage quote;
    quote.messageId = sourceId;
    quote.sourceDisplayStatus = QStringLiteral("NORMAL");
    quote.quoteState = QStringLiteral("AVAILABLE");
    quote.contentPreview = preview;
    m.quotedMessageId = sourceId;
    m.quotedMessage = quote;
    return m;
}

} // namespace

class TestChatStores : public QObject {
    Q_OBJECT

private slots:
    // QStandardPaths test mode sends the standard locations to test folders instead of the user's
    // real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // --- message cache ---------------------------------------------------------------------

    void cacheActions_data()
    {
        // setup builds the starting cache, and action is the step under test. The other columns
        // are the expected results: whether an entry exists, the window and older-page ids, and
        // the more-older flag.
        QTest::addColumn<CacheStep>("setup");
        QTest::addColumn<CacheStep>("action");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<QStringList>("older");
        QTest::addColumn<bool>("hasMoreOlder");

        // A setup that leaves the cache without any entry.
        const CacheStep none = [](MessageCacheStore &) {};
        // The window holds m5 and m6 with the flag set. The older pages arrive as m2 then m1 and
        // are expected back sorted, m1 then m2.
        const CacheStep seededWithOlder = [](MessageCacheStore &c) {
            c.seed(C1, {msg("m5", 5), msg("m6", 6)}, true);
            c.appendOlder(C1, {msg("m2", 2), msg("m1", 1)});
        };

        // The duplicate b collapses to one entry, the rest are sorted by seq, and the flag is
        // taken from the seed.
        QTest::newRow("seed sorts, keeps one per id") << none << CacheStep([](MessageCacheStore &c) {
            c.seed(C1, {msg("b", 2), msg("a", 1), msg("b", 2)}, true);
        }) << true << QStringList {"a@1", "b@2"} << QStringList {}
                                                      << true;
        // A second seed replaces the window with m9 and drops the older pages, and the flag
        // follows the new seed (false).
        QTest::newRow("seed replaces the window and drops older pages")
            << seededWithOlder << CacheStep([](MessageCacheStore &c) { c.seed(C1, {msg("m9", 9)}, false); }) << true
            << QStringList {"m9@9"} << QStringList {} << false;
        // Merging into an unknown conversation creates it, with no older pages and the flag false.
        QTest::newRow("mergeDelta creates an entry without older history")
            << none << CacheStep([](MessageCacheStore &c) {
                   c.mergeDelta(C1, {msg("b", 2), msg("a", 1)});
               })
            << true << QStringList {"a@1", "b@2"} << QStringList {} << false;
        // m6 is already held and m7 is new. The flag and the older pages are left as they were.
        QTest::newRow("mergeDelta keeps the flag and older pages")
            << seededWithOlder << CacheStep([](MessageCacheStore &c) {
                   c.mergeDelta(C1, {msg("m7", 7), msg("m6", 6)});
               })
            << true << QStringList {"m5@5", "m6@6", "m7@7"} << QStringList {"m1@1", "m2@2"} << true;
        // m1 and m2 are replaced by m3 alone.
        QTest::newRow("setOlder replaces older pages")
            << seededWithOlder << CacheStep([](MessageCacheStore &c) { c.setOlder(C1, {msg("m3", 3)}); }) << true
            << QStringList {"m5@5", "m6@6"} << QStringList {"m3@3"} << true;
        // An empty list removes the older pages, but the flag stays true.
        QTest::newRow("setOlder empty drops older pages")
            << seededWithOlder << CacheStep([](MessageCacheStore &c) { c.setOlder(C1, {}); }) << true
            << QStringList {"m5@5", "m6@6"} << QStringList {} << true;
        // setOlder never creates an entry.
        QTest::newRow("setOlder without an entry does nothing")
            << none << CacheStep([](MessageCacheStore &c) { c.setOlder(C1, {msg("m3", 3)}); }) << false
            << QStringList {} << QStringList {} << false;
        QTest::newRow("appendOlder merges into older pages") << seededWithOlder << CacheStep([](MessageCacheStore &c) {
            c.appendOlder(C1, {msg("m0", 0.5), msg("m2", 2)});
        }) << true << QStringList {"m5@5", "m6@6"} << QStringList {"m0@0.5", "m1@1", "m2@2"}
                                                             << true;
        // appendOlder never creates an entry.
        QTest::newRow("appendOlder without an entry does nothing")
            << none << CacheStep([](MessageCacheStore &c) { c.appendOlder(C1, {msg("m1", 1)}); }) << false
            << QStringList {} << QStringList {} << false;
        // mergeMessage only overlays an id already held. x is unknown, so both lists stay as they
        // were.
        QTest::newRow("mergeMessage never inserts")
            << seededWithOlder << CacheStep([](MessageCacheStore &c) { c.mergeMessage(C1, msg("x", 4)); }) << true
            << QStringList {"m5@5", "m6@6"} << QStringList {"m1@1", "m2@2"} << true;
        // m1 is found in the older pages, and its seq moves there from 1 to 1.5, still before m2.
        QTest::newRow("mergeMessage reaches older pages")
            << seededWithOlder << CacheStep([](MessageCacheStore &c) { c.mergeMessage(C1, msg("m1", 1.5)); }) << true
            << QStringList {"m5@5", "m6@6"} << QStringList {"m1@1.5", "m2@2"} << true;
        // m5 moving to seq 8 puts it after m6 in the window.
        QTest::newRow("mergeMessage with a moved sequence number re-sorts")
            << seededWithOlder << CacheStep([](MessageCacheStore &c) { c.mergeMessage(C1, msg("m5", 8)); }) << true
            << QStringList {"m6@6", "m5@8"} << QStringList {"m1@1", "m2@2"} << true;
        // mergeMessage never creates an entry.
        QTest::newRow("mergeMessage without an entry does nothing")
            << none << CacheStep([](MessageCacheStore &c) { c.mergeMessage(C1, msg("m1", 1)); }) << false
            << QStringList {} << QStringList {} << false;
    }

    void cacheActions()
    {
        QFETCH(CacheStep, setup);
        QFETCH(CacheStep, action);
        MessageCacheStore cache;
        setup(cache);
        action(cache);
        QFETCH(bool, exists);
        QCOMPARE(cache.hasConversation(C1), exists);
        QFETCH(QStringList, window);
        QCOMPARE(ids(cache.windowMessages(C1)), window);
        QFETCH(QStringList, older);
        // conversation() returns null when no entry exists. An absent list of older pages counts
        // as empty here.
        const auto *entry = cache.conversation(C1);
        QCOMPARE(ids(entry && entry->olderMessages ? *entry->olderMessages : MessageList()), older);
        QFETCH(bool, hasMoreOlder);
        QCOMPARE(cache.hasMoreOlder(C1), hasMoreOlder);
        // What a chat shows is both, merged.
        QStringList shown = older + window;
        // Skipped when both lists are empty, so maxSeq is never asked about empty lists.
        if (!shown.isEmpty()) {
            // The newest shown message is the window's newest: older pages never reach past it.
            QCOMPARE(maxSeq(cache.shownMessages(C1)), maxSeq(cache.windowMessages(C1)));
            // None of these rows holds an id in both lists, so the shown size is exactly older
            // plus window.
            QCOMPARE(cache.shownMessages(C1).size(), shown.size());
        }
    }

    // A chat that closes keeps the latest page of its conversation; while another chat still shows
    // it, or before any chat showed it, nothing goes.
    void closedChatKeepsItsLatestPage_data()
    {
        QTest::addColumn<int>("window"); // messages in the window, seq 101...
        QTest::addColumn<int>("older"); // messages in older pages, seq 1...
        QTest::addColumn<int>("holders"); // chats that showed it
        QTest::addColumn<int>("releases"); // of them, closed
        // The window's size after the releases, kept from its newest end.
        QTest::addColumn<int>("keptWindow");
        QTest::addColumn<bool>("keptOlder");
        QTest::addColumn<bool>("hasMoreOlder");
        // 60 messages fit in a page of 100, so the window stays whole while the older pages go.
        // The flag stays false, as seeded.
        QTest::newRow("short window: kept, older pages go") << 60 << 30 << 1 << 1 << 60 << false << false;
        // The newest 100 of 150 stay (seq 151..250), and the flag turns on because older messages
        // were dropped.
        QTest::newRow("long window: the latest page stays") << 150 << 0 << 1 << 1 << 100 << false << true;
        // Exactly 100 messages: nothing is trimmed, and the flag stays false.
        QTest::newRow("exactly a page") << 100 << 0 << 1 << 1 << 100 << false << false;
        // Two holders with one release: the conversation is still shown, so nothing changes.
        QTest::newRow("another chat still shows it") << 150 << 30 << 2 << 1 << 150 << true << false;
        // With both holders released, the result matches the single-chat long window.
        QTest::newRow("both chats closed") << 150 << 30 << 2 << 2 << 100 << false << true;
        // With no hold and no release, nothing is ever trimmed.
        QTest::newRow("never shown") << 150 << 30 << 0 << 0 << 150 << true << false;
    }
    void closedChatKeepsItsLatestPage()
    {
        QFETCH(int, window);
        QFETCH(int, older);
        QFETCH(int, holders);
        QFETCH(int, releases);
        MessageCacheStore cache;
        MessageList messages;
        // Window messages take seq 101..100+window, above every older page (seq 1..older).
        for (int i = 1; i <= window; ++i) {
            messages << msg(QStringLiteral("w%1").arg(i), 100 + i);
        }
        cache.seed(C1, messages, false);
        MessageList olderPages;
        for (int i = 1; i <= older; ++i) {
            olderPages << msg(QStringLiteral("o%1").arg(i), i);
        }
        // With older at zero, this appends an empty list; the check further down allows for that.
        cache.appendOlder(C1, olderPages);
        for (int i = 0; i < holders; ++i) {
            cache.holdShown(C1);
        }
        // The spy starts after the holds, so it counts only what the releases cause.
        QSignalSpy changed(&cache, &MessageCacheStore::conversationChanged);
        for (int i = 0; i < releases; ++i) {
            cache.releaseShown(C1);
        }

        QFETCH(int, keptWindow);
        QFETCH(bool, keptOlder);
        QFETCH(bool, hasMoreOlder);
        const MessageList kept = cache.windowMessages(C1);
        QCOMPARE(kept.size(), keptWindow);
        QCOMPARE(kept.constLast().conversationSeq, 100.0 + window); // the newest always stays
        // For example, a window of 150 with 100 kept starts at seq 100+150-100+1 = 151.
        QCOMPARE(kept.constFirst().conversationSeq, 100.0 + window - keptWindow + 1);
        const auto *entry = cache.conversation(C1);
        // Older pages count as kept only when present and non-empty.
        QCOMPARE(entry->olderMessages.has_value() && !entry->olderMessages->isEmpty(), keptOlder && older > 0);
        QCOMPARE(cache.hasMoreOlder(C1), hasMoreOlder);
        // A chat still showing it hears of every change.
        QCOMPARE(changed.isEmpty(), keptWindow == window && (keptOlder || older == 0));
    }

    // While closed, what catch-ups add keeps the window at a page; shown again, it grows as before.
    void closedChatStaysAtAPageUntilShownAgain()
    {
        MessageCacheStore cache;
        MessageList first;
        // 80 messages, m1..m80, at seq 1..80.
        for (int i = 1; i <= 80; ++i) {
            first << msg(QStringLiteral("m%1").arg(i), i);
        }
        cache.seed(C1, first, false);
        // A hold followed by a release marks the chat as shown and then closed.
        cache.holdShown(C1);
        cache.releaseShown(C1);
        cache.releaseShown(C1); // an unpaired release changes nothing
        MessageList more;
        // 50 newer messages bring the total to 130.
        for (int i = 81; i <= 130; ++i) {
            more << msg(QStringLiteral("m%1").arg(i), i);
        }
        // Merged while the chat is closed, the window is cut to the newest 100, m31..m130, and the
        // flag notes the 30 dropped.
        cache.mergeDelta(C1, more);
        QCOMPARE(cache.windowMessages(C1).size(), 100);
        QCOMPARE(cache.windowMessages(C1).constFirst().messageId, QStringLiteral("m31"));
        QVERIFY(cache.hasMoreOlder(C1));

        // Holding again stops the trimming: the two new messages take the window to 102.
        cache.holdShown(C1);
        cache.mergeDelta(C1, {msg("m131", 131), msg("m132", 132)});
        QCOMPARE(cache.windowMessages(C1).size(), 102);
        cache.releaseShown(C1);
        cache.reset(); // another user: nothing of theirs is a closed chat yet
        // After reset nothing is held or closed, so merging 50 and then 80 messages keeps all 130.
        cache.mergeDelta(C1, more);
        cache.mergeDelta(C1, first);
        QCOMPARE(cache.windowMessages(C1).size(), 130);
    }

    void mergeMessageOverlaysOnlyPresentFields()
    {
        MessageCacheStore cache;
        auto original = msg("m1", 1);
        // This field is set only on the original, so its survival shows that fields the update
        // lacks are left alone.
        original.serverReceivedAt = QStringLiteral("2026-01-01T00:00:00Z");
        cache.seed(C1, {original}, false);

        // Built from scratch, so the fields it does not set are absent rather than empty.
        kelo::core::ImMessage update;
        update.messageId = "m1";
        update.conversationSeq = 1;
        update.messageType = "TEXT";
        update.displayStatus = QStringLiteral("RECALLED");
        // An empty payload and an empty preview are set explicitly. They must replace the old
        // values, not count as absent.
        update.displayPayload = QJsonObject {};
        update.displayTextPreview = QString();
        update.recalledAt = QStringLiteral("2026-01-01T00:01:00Z");
        cache.mergeMessage(C1, update);

        const auto merged = cache.windowMessages(C1).first();
        QCOMPARE(merged.displayStatus, std::optional<QString>("RECALLED"));
        QCOMPARE(merged.displayPayload, std::optional<QJsonObject>(QJsonObject {}));
        QCOMPARE(merged.displayTextPreview, std::optional<QString>(QString()));
        QCOMPARE(merged.recalledAt, update.recalledAt);
        // Fields the update does not carry stay.
        QCOMPARE(merged.senderParticipantId, original.senderParticipantId);
        QCOMPARE(merged.serverReceivedAt, original.serverReceivedAt);
    }

    void quoteRule_data()
    {
        QTest::addColumn<std::optional<QString>>("displayStatus");
        QTest::addColumn<std::optional<QString>>("sourceStatus");
        QTest::addColumn<QString>("quoteState");
        // An absent status.
        const std::optional<QString> none;
        auto s = [](const char *text) { return std::optional<QString>(QString::fromLatin1(text)); };
        // Each known status is echoed as the source status. NORMAL and EDITED make the quote
        // AVAILABLE, RECALLED makes it RECALLED, and DELETED and REDACTED make it UNAVAILABLE.
        QTest::newRow("NORMAL") << s("NORMAL") << s("NORMAL") << "AVAILABLE";
        QTest::newRow("EDITED") << s("EDITED") << s("EDITED") << "AVAILABLE";
        QTest::newRow("RECALLED") << s("RECALLED") << s("RECALLED") << "RECALLED";
        QTest::newRow("DELETED") << s("DELETED") << s("DELETED") << "UNAVAILABLE";
        QTest::newRow("REDACTED") << s("REDACTED") << s("REDACTED") << "UNAVAILABLE";
        // An unknown status gives no source status and an UNAVAILABLE quote.
        QTest::newRow("unknown") << s("ARCHIVED") << none << "UNAVAILABLE";
        // The match is case-sensitive, so lower case is treated as unknown.
        QTest::newRow("wrong case") << s("recalled") << none << "UNAVAILABLE";
        QTest::newRow("absent") << none << none << "UNAVAILABLE";
    }

    void quoteRule()
    {
        QFETCH(std::optional<QString>, displayStatus);
        QFETCH(std::optional<QString>, sourceStatus);
        QFETCH(QString, quoteState);
        // quoteStatusFor is the rule on its own; recomputeQuotes is checked against it below.
        const QuoteStatus status = quoteStatusFor(displayStatus);
        QCOMPARE(status.sourceDisplayStatus, sourceStatus);
        QCOMPARE(status.quoteState, quoteState);
    }

    void recomputeQuotes_data()
    {
        QTest::addColumn<std::optional<QString>>("sourceStatus");
        QTest::addColumn<std::optional<QString>>("sourcePreview");
        QTest::addColumn<QString>("quoteState");
        QTest::addColumn<std::optional<QString>>("preview");
        const std::optional<QString> none;
        auto s = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
        // An available quote takes the source's new preview.
        QTest::newRow("edited: new preview") << s("EDITED") << s("fixed text") << "AVAILABLE" << s("fixed text");
        // An available source with no preview leaves the quote's old preview.
        QTest::newRow("available without preview keeps the old one") << s("NORMAL") << none << "AVAILABLE" << s("old");
        // A recalled quote loses its preview, even when the source carries an empty one.
        QTest::newRow("recalled: no preview") << s("RECALLED") << s("") << "RECALLED" << none;
        // A deleted source clears the preview, even though it still has text.
        QTest::newRow("deleted: no preview") << s("DELETED") << s("x") << "UNAVAILABLE" << none;
        // An absent status makes the quote UNAVAILABLE and clears its preview.
        QTest::newRow("unknown status: no preview") << none << s("x") << "UNAVAILABLE" << none;
    }

    void recomputeQuotes()
    {
        QFETCH(std::optional<QString>, sourceStatus);
        QFETCH(std::optional<QString>, sourcePreview);
        MessageCacheStore cache;
        // In the window, src is quoted by q2, and "other" quotes another id with the preview
        // "keep". That quote must come through untouched.
        cache.seed(C1, {msg("src", 10), quoting("q2", 12, "src", "old"), quoting("other", 13, "zzz", "keep")}, true);
        // q1 in the older pages also quotes src, so the recompute has to reach both lists.
        cache.appendOlder(C1, {quoting("q1", 3, "src", "old")});
        QSignalSpy changed(&cache, &MessageCacheStore::conversationChanged);

        // The source carries this row's status and preview; its id and seq match the cached src.
        auto source = msg("src", 10);
        source.displayStatus = sourceStatus;
        source.displayTextPreview = sourcePreview;
        cache.recomputeQuotes(C1, source);

        QFETCH(QString, quoteState);
        QFETCH(std::optional<QString>, preview);
        // The shown list covers the window and the older pages together.
        const MessageList shown = cache.shownMessages(C1);
        int quotesSeen = 0;
        for (const auto &m : shown) {
            // Messages without a quote, src among them, are skipped.
            if (!m.quotedMessage) {
                continue;
            }
            if (m.quotedMessage->messageId != QLatin1String("src")) {
                QCOMPARE(m.quotedMessage->quoteState, QStringLiteral("AVAILABLE"));
                QCOMPARE(m.quotedMessage->contentPreview, std::optional<QString>("keep"));
                continue;
            }
            ++quotesSeen;
            QCOMPARE(m.quotedMessage->quoteState, quoteState);
            // The expected source status goes through the same rule, so an unknown status is
            // expected as absent.
            QCOMPARE(m.quotedMessage->sourceDisplayStatus, quoteStatusFor(sourceStatus).sourceDisplayStatus);
            QCOMPARE(m.quotedMessage->contentPreview, preview);
        }
        QCOMPARE(quotesSeen, 2); // the window's quote and the older page's
        // One signal for the whole recompute, even though two quotes changed.
        QCOMPARE(changed.count(), 1);
    }

    void cacheSignalsPerConversationAndResetsOnUserChange()
    {
        ManualSessionSource session;
        session.set("authed", "u1", "t1");
        // Bound to the session, so the cache reacts when the signed-in user changes.
        MessageCacheStore cache(&session);
        QSignalSpy changed(&cache, &MessageCacheStore::conversationChanged);
        QSignalSpy cleared(&cache, &MessageCacheStore::cleared);
        // Each merge creates its conversation and emits one signal whose first argument is that
        // conversation's id.
        cache.mergeDelta("c1", {msg("a", 1)});
        cache.mergeDelta("c2", {msg("b", 1)});
        cache.mergeMessage("c1", msg("missing", 3)); // nothing to overlay: no change
        // Seeding participants adds no conversationChanged, so the count stays at 2.
        cache.seedParticipants("c1", {}, "p1");
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("c1"));
        QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("c2"));

        session.set("authed", "u1", "t2"); // a renewed token is the same user
        QCOMPARE(cleared.count(), 0);
        QVERIFY(cache.hasConversation("c1"));

        // Read before the user switch, to compare after it.
        const quint64 epoch = cache.epoch();
        // A different user id clears the cache once, removing every conversation and its
        // participants, and the epoch differs afterwards.
        session.set("authed", "u2", "t3");
        QCOMPARE(cleared.count(), 1);
        QVERIFY(cache.cachedConversationIds().isEmpty());
        QVERIFY(!cache.participants("c1"));
        QVERIFY(cache.epoch() != epoch);
    }

    // --- typing indicator ------------------------------------------------------------------

    void typingLapsesAfter90sAndRestartsOnANewSend()
    {
        test_support::ManualClock clock;
        // The store runs on the manual clock, so time moves only through advanceBy.
        AgentTypingStore typing(clock);
        QSignalSpy changed(&typing, &AgentTypingStore::typingChanged);
        const qint64 t0 = clock.nowMs();
        // The entry runs until t0 plus the timeout and records the given seq and the start time.
        typing.setTyping("c1", 7);
        const auto entry = typing.entry("c1");
        QVERIFY(entry);
        QCOMPARE(entry->until, t0 + AGENT_TYPING_TIMEOUT_MS);
        QCOMPARE(entry->sinceSeq, 7.0);
        QCOMPARE(entry->startedAt, t0);

        // 60 s in, the first window is still open.
        clock.advanceBy(60000);
        typing.setTyping("c1", 9); // a new send restarts the window
        // One ms before the new deadline, the entry is still live and carries seq 9.
        clock.advanceBy(AGENT_TYPING_TIMEOUT_MS - 1);
        QVERIFY(typing.isTyping("c1"));
        QCOMPARE(typing.entry("c1")->sinceSeq, 9.0);
        // Reaching the deadline exactly ends the entry; isTyping is false at until itself.
        clock.advanceBy(1);
        QVERIFY(!typing.isTyping("c1"));
        QVERIFY(!typing.entry("c1"));
        QCOMPARE(changed.count(), 3); // set, set, lapsed
    }

    void typingClearsPerConversationAndAll()
    {
        test_support::ManualClock clock;
        ManualSessionSource session;
        session.set("authed", "u1", "t");
        // With a session attached, a user change clears every entry, as checked at the end.
        AgentTypingStore typing(clock, &session);
        typing.setTyping("c1", 1);
        typing.setTyping("c2", 1);
        // Clearing c1 leaves c2 running.
        typing.clearTyping("c1");
        QVERIFY(!typing.isTyping("c1"));
        QVERIFY(typing.isTyping("c2"));
        typing.clearTyping("c1"); // nothing to clear: no signal
        QSignalSpy changed(&typing, &AgentTypingStore::typingChanged);
        // A clear with nothing to remove emits no signal.
        typing.clearTyping("c1");
        QCOMPARE(changed.count(), 0);

        // A cleared entry's timer no longer fires.
        typing.setTyping("c1", 1);
        // Clearing also stops the entry's timer, so after a full timeout the clock holds no
        // timers.
        typing.clearTyping("c1");
        clock.advanceBy(AGENT_TYPING_TIMEOUT_MS);
        QCOMPARE(clock.activeTimers(), 0);

        typing.setTyping("c1", 1);
        typing.setTyping("c2", 1);
        // Switching users clears every conversation and stops every timer.
        session.set("authed", "u2", "t");
        QVERIFY(!typing.isTyping("c1"));
        QVERIFY(!typing.isTyping("c2"));
        QCOMPARE(clock.activeTimers(), 0);
    }

    // --- drafts ----------------------------------------------------------------------------

    void draftRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // Kept as typed: no trimming of spaces or line breaks.
        QTest::newRow("kept as typed") << "  hello \n"
                                       << "  hello \n";
        // Whitespace alone counts as no draft and removes one already held.
        QTest::newRow("blank removes") << " \t\n "
                                       << "";
        // An empty string also removes the draft.
        QTest::newRow("empty removes") << ""
                                       << "";
    }

    void draftRules()
    {
        QTemporaryDir dir;
        kelo::core::LocalStorage storage(dir.filePath("s.json"));
        ManualSessionSource session;
        session.set("authed", "u1", "t");
        test_support::ManualClock clock;
        ChatDraftStore drafts(storage, session, clock);
        // An earlier draft exists, so the blank and empty rows show that a held draft gets
        // removed.
        drafts.setDraft("c1", "earlier");
        QFETCH(QString, text);
        drafts.setDraft("c1", text);
        QFETCH(QString, stored);
        QCOMPARE(drafts.getChatDraft("c1"), stored);
        // A conversation without a draft reads as an empty string.
        QCOMPARE(drafts.getChatDraft("other"), QString());
    }

    void draftsSurviveARestart()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("s.json");
        ManualSessionSource session;
        session.set("authed", "u1", "t");
        test_support::ManualClock clock;
        {
            kelo::core::LocalStorage storage(file);
            ChatDraftStore drafts(storage, session, clock);
            drafts.setDraft("c1", "half a thought");
            drafts.setDraft("c2", "to be sent");
            // Waiting for the save delay lets the pending write happen, so c1 and c2 reach the
            // file.
            clock.advanceBy(DRAFT_SAVE_DELAY_MS);
            drafts.clearDraft("c2"); // sent: must not come back
            drafts.setDraft("c3", "typed just before quitting"); // not yet written when the store goes
        }
        // By now the store in the block above has been destroyed. c3 still reads back here, so its
        // draft reached the file when that store went.
        kelo::core::LocalStorage storage(file); // a new run over the same file
        ChatDraftStore drafts(storage, session, clock);
        QCOMPARE(drafts.getChatDraft("c1"), QStringLiteral("half a thought"));
        // c2's removal, made after the write, also reached the file.
        QCOMPARE(drafts.getChatDraft("c2"), QString());
        QCOMPARE(drafts.getChatDraft("c3"), QStringLiteral("typed just before quitting"));
    }

    void draftWritesWaitForAPauseInTyping()
    {
        QTemporaryDir dir;
        kelo::core::LocalStorage storage(dir.filePath("s.json"));
        ManualSessionSource session;
        session.set("authed", "u1", "t");
        test_support::ManualClock clock;
        ChatDraftStore drafts(storage, session, clock);
        // Drafts are stored as one value under a key derived from the user id.
        const QString key = kelo::core::perUserStorageKey(kelo::core::CHAT_DRAFTS_STORAGE_PREFIX, "u1");
        drafts.setDraft("c1", "h");
        clock.advanceBy(DRAFT_SAVE_DELAY_MS - 1);
        // The second edit comes one ms before the delay runs out and starts the wait again.
        drafts.setDraft("c1", "hi");
        clock.advanceBy(DRAFT_SAVE_DELAY_MS - 1);
        // After 2 × delay − 2 ms in total, nothing has been written, because each wait was one ms
        // short.
        QVERIFY(!storage.get(key));
        // A full delay since the last edit triggers the write: a JSON object keyed by
        // conversation, holding the latest text.
        clock.advanceBy(1);
        const auto stored = storage.get(key);
        QVERIFY(stored);
        QCOMPARE(QJsonDocument::fromJson(stored->toUtf8()).object().value("c1").toString(), QStringLiteral("hi"));
    }

    void draftsBelongToTheirUser()
    {
        QTemporaryDir dir;
        kelo::core::LocalStorage storage(dir.filePath("s.json"));
        ManualSessionSource session;
        test_support::ManualClock clock;
        // The session is never set first, so the store starts signed out.
        ChatDraftStore drafts(storage, session, clock);
        QSignalSpy changed(&drafts, &ChatDraftStore::draftChanged);

        drafts.setDraft("c1", "typed while signed out");
        session.set("authed", "u1", "t");
        // The draft typed while signed out does not appear once signed in.
        QCOMPARE(drafts.getChatDraft("c1"), QString()); // never carried into an account
        drafts.setDraft("c1", "mine, u1");

        // Signing out hides u1's draft.
        session.set("anon");
        QCOMPARE(drafts.getChatDraft("c1"), QString());
        session.set("authed", "u2", "t");
        QCOMPARE(drafts.getChatDraft("c1"), QString()); // u1's draft never shows for u2
        drafts.setDraft("c1", "mine, u2");
        session.set("anon"); // u2 signs out: u1's stored drafts are untouched

        // Each user gets their own draft back on signing in again.
        session.set("authed", "u1", "t");
        QCOMPARE(drafts.getChatDraft("c1"), QStringLiteral("mine, u1"));
        session.set("authed", "u2", "t");
        QCOMPARE(drafts.getChatDraft("c1"), QStringLiteral("mine, u2"));
        QVERIFY(changed.count() > 0);
        // Nothing is kept under "anon".
        QVERIFY(!storage.get(kelo::core::perUserStorageKey(kelo::core::CHAT_DRAFTS_STORAGE_PREFIX, {})));
    }

    // Stored values are written under u1's key before the store reads them.
    void unreadableStoredDraftsCountAsNone_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("c1");
        // Text that does not parse as JSON gives no drafts.
        QTest::newRow("not JSON") << "{oops"
                                  << "";
        // Valid JSON that is not an object also gives no drafts.
        QTest::newRow("an array") << "[\"x\"]"
                                  << "";
        // A number under c1 is skipped, so c1 reads empty.
        QTest::newRow("non-text values skipped") << R"({"c1": 5, "c2": "ok"})"
                                                 << "";
        // Stored blank text is skipped, as blank text is when typed.
        QTest::newRow("blank text skipped") << R"({"c1": "  ", "c2": "ok"})"
                                            << "";
        // Stored text is kept as it is, spaces included.
        QTest::newRow("text kept") << R"({"c1": " hi "})"
                                   << " hi ";
    }

    void unreadableStoredDraftsCountAsNone()
    {
        QTemporaryDir dir;
        kelo::core::LocalStorage storage(dir.filePath("s.json"));
        QFETCH(QString, stored);
        storage.set(kelo::core::perUserStorageKey(kelo::core::CHAT_DRAFTS_STORAGE_PREFIX, "u1"), stored);
        ManualSessionSource session;
        session.set("authed", "u1", "t");
        test_support::ManualClock clock;
        ChatDraftStore drafts(storage, session, clock);
        QFETCH(QString, c1);
        QCOMPARE(drafts.getChatDraft("c1"), c1);
        drafts.setDraft("c9", "new"); // a later write replaces what could not be read
        // flush writes at once, without waiting on the clock.
        drafts.flush();
        // A second store over the same storage reads the new draft back.
        ChatDraftStore again(storage, session, clock);
        QCOMPARE(again.getChatDraft("c9"), QStringLiteral("new"));
    }

    // --- list model ------------------------------------------------------------------------

    void modelAppliesChangesWithoutReset_data()
    {
        // sync compares the whole new list with the rows held and signals only the difference. The
        // rest of each row's record goes unchecked here; only id and seq are compared.
        QTest::addColumn<MessageList>("before");
        QTest::addColumn<MessageList>("after");
        QTest::addColumn<QStringList>("expected");

        const MessageList base {msg("c", 3), msg("d", 4), msg("e", 5)};
        auto edited = msg("d", 4);
        // Only the status differs from base's d.
        edited.displayStatus = QStringLiteral("RECALLED");

        QTest::newRow("first fill") << MessageList {} << base << QStringList {"insert 0-2"};
        QTest::newRow("newer appended") << base << MessageList {msg("c", 3), msg("d", 4), msg("e", 5), msg("f", 6)}
                                        << QStringList {"insert 3-3"};
        QTest::newRow("older page prepended")
            << base << MessageList {msg("a", 1), msg("b", 2), msg("c", 3), msg("d", 4), msg("e", 5)}
            << QStringList {"insert 0-1"};
        // a goes in at the top, cc between c and d, and f at the end. Each range counts rows as
        // the list grows from the top: after a and cc the rows are a, c, cc, d, e, so f lands at
        // 5.
        QTest::newRow("both ends and a gap")
            << base << MessageList {msg("a", 1), msg("c", 3), msg("cc", 3.5), msg("d", 4), msg("e", 5), msg("f", 6)}
            << QStringList {"insert 0-0", "insert 2-2", "insert 5-5"};
        QTest::newRow("one record changed")
            << base << MessageList {msg("c", 3), edited, msg("e", 5)} << QStringList {"change 1"};
        QTest::newRow("identical list") << base << base << QStringList {};
        // c and d, next to each other, go as one range.
        QTest::newRow("rows gone") << base << MessageList {msg("e", 5)} << QStringList {"remove 0-1"};
        QTest::newRow("emptied") << base << MessageList {} << QStringList {"remove 0-2"};
        // d now comes before c, whose seq moved from 3 to 4.5. Only a change of order makes sync
        // reset.
        QTest::newRow("order changed") << base << MessageList {msg("d", 4), msg("c", 4.5), msg("e", 5)}
                                       << QStringList {"reset"};
    }

    void modelAppliesChangesWithoutReset()
    {
        QFETCH(MessageList, before);
        QFETCH(MessageList, after);
        QFETCH(QStringList, expected);
        ChatMessageModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The rows are filled before the connections exist, so only the second sync is recorded.
        model.sync(before);
        QStringList seen;
        connect(&model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex &, int first, int last) {
            seen << QStringLiteral("insert %1-%2").arg(first).arg(last);
        });
        connect(&model, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex &, int first, int last) {
            seen << QStringLiteral("remove %1-%2").arg(first).arg(last);
        });
        connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &from, const QModelIndex &) { seen << QStringLiteral("change %1").arg(from.row()); });
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { seen << QStringLiteral("reset"); });
        model.sync(after);
        QCOMPARE(seen, expected);
        QCOMPARE(ids(model.messages()), ids(after));
    }

    void modelRolesForABubble()
    {
        ChatMessageModel model;
        auto image = msg("img", 2);
        image.messageType = "IMAGE";
        image.senderParticipantId = "p-agent";
        image.displayPayload
            = QJsonObject {{"image", QJsonObject {{"url", " https://x/y.jpg "}, {"width", 640}, {"height", 480}}}};
        // A quote of the image, with the preview "[image]", sent by p-me.
        auto quote = quoting("q", 3, "img", "[image]");
        quote.senderParticipantId = "p-me";
        model.sync({msg("t", 1), image, quote});
        // The viewer is set after the rows exist. The roles checked below depend on this
        // participant and the list of agent participants.
        model.setViewer("p-me", {"p-agent"});
        const auto roles = model.roleNames();
        // Roles are looked up by name through roleNames, so the test does not depend on their
        // numbers.
        auto value = [&](int row, const QByteArray &name) { return model.data(model.index(row), roles.key(name)); };
        QCOMPARE(value(0, "text").toString(), QStringLiteral("t"));
        // The url comes back trimmed of its padding.
        QCOMPARE(value(1, "imageUrl").toString(), QStringLiteral("https://x/y.jpg"));
        QCOMPARE(value(1, "imageWidth").toDouble(), 640.0);
        // A text message has no image, so the role gives a null QVariant.
        QVERIFY(value(0, "imageUrl").isNull());
        QCOMPARE(value(1, "isAgent").toBool(), true);
        // The agent's message is not the viewer's own.
        QCOMPARE(value(1, "isMine").toBool(), false);
        QCOMPARE(value(2, "isMine").toBool(), true);
        QCOMPARE(value(2, "quotedMessageId").toString(), QStringLiteral("img"));
        QCOMPARE(value(2, "quoteState").toString(), QStringLiteral("AVAILABLE"));
        QCOMPARE(value(2, "quoteContentPreview").toString(), QStringLiteral("[image]"));
    }
};

// Runs the tests with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestChatStores)
#include "tst_chat_stores.moc"
