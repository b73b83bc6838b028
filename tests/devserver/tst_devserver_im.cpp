// Messaging: sequence order, deduplication, batches, pages, the recall window, quotes, read marks and
// unread counts.
#include "TestApi.h"

#include "devserver/ApiError.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

using namespace kelo::devserver;
using namespace kelo::devserver::test;

namespace {
// Undefined makes call() send no body.
const QJsonValue none = QJsonValue::Undefined;

// The agent is kept quiet (a long delay) so that only the test's own messages are in the conversation.
ServerSettings quietAgent()
{
    // 600000 ms is ten minutes, and none of the tests move the clock that far.
    ServerSettings s = TestApi::defaults();
    s.agentDelayMs = 600000;
    return s;
}

// Ann is the inviter and Ben the joiner, with the group conversation id and island number from
// pair.
struct Pair {
    Session ann;
    Session ben;
    QString group;
    QString spaceNo;
};

Pair makePair(TestApi &api)
{
    // A braced initializer list is evaluated left to right, so Ann signs in before Ben.
    Pair p {api.signIn(), api.signIn(), {}, {}};
    p.group = api.pair(p.ann, p.ben, &p.spaceNo);
    return p;
}

// Keeps the array's order, so comparisons also check the order of the items.
QList<qint64> seqs(const QJsonArray &items)
{
    QList<qint64> out;
    for (const QJsonValue &m : items)
        out << m.toObject().value("conversationSeq").toInteger();
    return out;
}

Answer page(TestApi &api, const Session &s, const QString &conversationId, const QUrlQuery &query)
{
    return api.call("GET", "/api/im/conversations/" + conversationId + "/messages", none, &s, query);
}

// Reads only the first island in the list; each test here has exactly one. It gives -1 when the
// count is missing.
int unreadInList(TestApi &api, const Session &s)
{
    return api.call("GET", "/api/spaces", none, &s)
        .array()[0]
        .toObject()
        .value("group")
        .toObject()
        .value("unreadCount")
        .toInt(-1);
}

// Scans the inbox for the conversation and gives -1 when it is not listed or has no count.
int unreadInInbox(TestApi &api, const Session &s, const QString &conversationId)
{
    for (const QJsonValue &item : api.call("GET", "/api/im/conversations", none, &s).array()) {
        if (item.toObject().value("conversationId").toString() == conversationId)
            return item.toObject().value("unreadCount").toInt(-1);
    }
    return -1;
}
} // namespace

class TstDevServerIm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Ann and Ben take turns (i % 2) over six messages. The default page must then return the same
    // sequence numbers in the same order.
    void sequenceNumbersRiseStrictlyAcrossSenders()
    {
        TestApi api(quietAgent());
        const Pair p = makePair(api);
        QList<qint64> seen;
        for (int i = 0; i < 6; ++i) {
            const Answer a = api.sendText(i % 2 ? p.ben : p.ann, p.group, QStringLiteral("m%1").arg(i));
            QCOMPARE(a.code(), 0);
            seen << a.object().value("conversationSeq").toInteger();
            // Defaulting toBool to true makes a missing "deduplicated" field fail the check as
            // well.
            QCOMPARE(a.object().value("deduplicated").toBool(true), false);
            QCOMPARE(a.object().value("displayStatus").toString(), QStringLiteral("NORMAL"));
            QVERIFY(a.object().value("serverReceivedAt").toString().endsWith('Z'));
        }
        for (int i = 1; i < seen.size(); ++i)
            QVERIFY(seen[i] > seen[i - 1]);
        QCOMPARE(seqs(page(api, p.ann, p.group, {}).object().value("items").toArray()), seen);
    }

    void aRepeatedClientMessageIdIsAcceptedOnce()
    {
        TestApi api(quietAgent());
        const Pair p = makePair(api);
        // The retry reuses client-1 with different text. The test expects the first message's id
        // and sequence number and the original "hello", with only one message stored.
        const Answer first = api.sendText(p.ann, p.group, "hello", "client-1");
        const Answer again = api.sendText(p.ann, p.group, "hello (retried)", "client-1");
        QCOMPARE(again.code(), 0);
        QCOMPARE(again.object().value("messageId"), first.object().value("messageId"));
        QCOMPARE(again.object().value("conversationSeq"), first.object().value("conversationSeq"));
        QCOMPARE(again.object().value("deduplicated").toBool(), true);
        QCOMPARE(again.object().value("displayPayload").toObject().value("text").toString(), QStringLiteral("hello"));
        QCOMPARE(page(api, p.ann, p.group, {}).object().value("items").toArray().size(), 1);
        // Another sender may use the same client id.
        QCOMPARE(api.sendText(p.ben, p.group, "hi", "client-1").object().value("deduplicated").toBool(true), false);
    }

    void batchAnswersInEntryOrder()
    {
        TestApi api(quietAgent());
        const Pair p = makePair(api);
        // Starts from a text entry so the sender fields are filled, then swaps in the image type,
        // schema and payload.
        QJsonObject image = api.textEntry(p.ann, p.group, "x");
        image["messageType"] = "IMAGE";
        image["payloadSchema"] = "image.v1";
        image["payload"] = QJsonObject {{"image",
            QJsonObject {
                {"url", "http://127.0.0.1/storage/a.jpg"}, {"objectKey", "a.jpg"}, {"width", 800}, {"height", 600}}}};
        const QJsonArray entries {
            api.textEntry(p.ann, p.group, "one", "b-1"), image, api.textEntry(p.ann, p.group, "three", "b-3")};
        const Answer a = api.call("POST", "/api/im/messages/sendBatch", QJsonObject {{"messages", entries}}, &p.ann);
        QCOMPARE(a.code(), 0);
        const QJsonArray out = a.array();
        QCOMPARE(out.size(), 3);
        QCOMPARE(out[0].toObject().value("displayPayload").toObject().value("text").toString(), QStringLiteral("one"));
        QCOMPARE(out[1].toObject().value("messageType").toString(), QStringLiteral("IMAGE"));
        QCOMPARE(out[1].toObject().value("displayTextPreview").toString(), QStringLiteral("[image]"));
        QCOMPARE(
            out[2].toObject().value("displayPayload").toObject().value("text").toString(), QStringLiteral("three"));
        // In a fresh conversation with the agent quiet, the three entries get sequence numbers 1,
        // 2 and 3 in entry order.
        QCOMPARE(seqs(out), (QList<qint64> {1, 2, 3}));

        // A batch repeated after a lost answer is deduplicated entry by entry, in the same order.
        const QJsonArray repeated
            = api.call("POST", "/api/im/messages/sendBatch", QJsonObject {{"messages", entries}}, &p.ann).array();
        // Sending the same entries again is expected to give the same numbers, with the last
        // entry, which carries client id b-3, marked deduplicated.
        QCOMPARE(seqs(repeated), (QList<qint64> {1, 2, 3}));
        QCOMPARE(repeated[2].toObject().value("deduplicated").toBool(), true);
    }

    void aBatchWithOneBadEntryWritesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("blank text") << "blank";
        QTest::newRow("someone else's participant id") << "participant";
        QTest::newRow("quote from another conversation") << "quote";
        QTest::newRow("unknown message type") << "type";
    }
    // The bad entry follows a valid one. Afterwards the conversation must still be empty, so the
    // valid entry is not kept either.
    void aBatchWithOneBadEntryWritesNothing()
    {
        QFETCH(QString, fault);
        TestApi api(quietAgent());
        const Pair p = makePair(api);
        QJsonObject bad = api.textEntry(p.ann, p.group, "bad");
        if (fault == "blank")
            bad["payload"] = QJsonObject {{"text", "   "}};
        else if (fault == "participant")
            bad["senderParticipantId"] = api.participantId(p.ben, p.group);
        else if (fault == "quote")
            bad["quotedMessageId"] = "m000000000000000000000000";
        else if (fault == "type")
            bad["messageType"] = "CARD";
        const QJsonArray entries {api.textEntry(p.ann, p.group, "fine"), bad};
        const Answer a = api.call("POST", "/api/im/messages/sendBatch", QJsonObject {{"messages", entries}}, &p.ann);
        // Some faults are expected to be refused with 400 and others with 403, so either is
        // accepted.
        QVERIFY(a.status == 400 || a.status == 403);
        QVERIFY(a.isEnvelope());
        QCOMPARE(page(api, p.ann, p.group, {}).object().value("items").toArray().size(), 0);
    }

    // Without a cursor the page holds the latest messages. afterSeq counts up from the cursor and
    // beforeSeq gives the messages just below it. hasMore tells whether more lie beyond the page
    // in that direction. For example beforeSeq=5&limit=2 gives 3 and 4, with 1 and 2 still left.
    void pages_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<bool>("hasMore");
        // Ten messages, sequence numbers 1..10.
        QTest::newRow("latest") << "limit=3" << QList<qint64> {8, 9, 10} << true;
        QTest::newRow("all") << "limit=100" << QList<qint64> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << false;
        QTest::newRow("after 0") << "afterSeq=0&limit=4" << QList<qint64> {1, 2, 3, 4} << true;
        QTest::newRow("after 7") << "afterSeq=7&limit=100" << QList<qint64> {8, 9, 10} << false;
        QTest::newRow("after the end") << "afterSeq=10&limit=5" << QList<qint64> {} << false;
        QTest::newRow("before 5") << "beforeSeq=5&limit=2" << QList<qint64> {3, 4} << true;
        QTest::newRow("before 3") << "beforeSeq=3&limit=100" << QList<qint64> {1, 2} << false;
        QTest::newRow("between") << "afterSeq=2&beforeSeq=6&limit=100" << QList<qint64> {3, 4, 5} << false;
        QTest::newRow("default limit") << "afterSeq=0" << QList<qint64> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << false;
    }
    void pages()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, expected);
        QFETCH(bool, hasMore);
        TestApi api(quietAgent());
        const Pair p = makePair(api);
        // With the agent quiet, the ten messages get sequence numbers 1 to 10.
        for (int i = 1; i <= 10; ++i)
            api.sendText(p.ann, p.group, QString::number(i));
        // Reads as Ben, so paging does not depend on who sent the messages.
        const Answer a = page(api, p.ben, p.group, QUrlQuery(query));
        QCOMPARE(a.code(), 0);
        QCOMPARE(seqs(a.object().value("items").toArray()), expected);
        QCOMPARE(a.object().value("hasMore").toBool(), hasMore);
    }

    void aPageHoldsAtMost100()
    {
        TestApi api(quietAgent());
        const Pair p = makePair(api);
        // Six batches of 20 give 120 messages. limit=500 is cut to 100 with hasMore set, and the
        // page after 100 starts at 101 and holds the last 20.
        for (int b = 0; b < 6; ++b) {
            QJsonArray entries;
            for (int i = 0; i < 20; ++i)
                entries.append(api.textEntry(p.ann, p.group, QStringLiteral("%1-%2").arg(b).arg(i)));
            QCOMPARE(
                api.call("POST", "/api/im/messages/sendBatch", QJsonObject {{"messages", entries}}, &p.ann).code(), 0);
        }
        const Answer a = page(api, p.ann, p.group, QUrlQuery("afterSeq=0&limit=500"));
        QCOMPARE(a.object().value("items").toArray().size(), 100);
        QCOMPARE(a.object().value("hasMore").toBool(), true);
        const Answer rest = page(api, p.ann, p.group, QUrlQuery("afterSeq=100&limit=100"));
        QCOMPARE(seqs(rest.object().value("items").toArray()).first(), 101);
        QCOMPARE(rest.object().value("items").toArray().size(), 20);
    }

    // 120000 ms is exactly two minutes and still allowed; one millisecond more is refused.
    void recallWindow_data()
    {
        QTest::addColumn<qint64>("afterMs");
        QTest::addColumn<int>("code");
        QTest::newRow("at once") << qint64(0) << 0;
        QTest::newRow("just inside two minutes") << qint64(120000) << 0;
        QTest::newRow("just past two minutes") << qint64(120001) << codes::RecallWindowPassed;
        QTest::newRow("an hour later") << qint64(3600000) << codes::RecallWindowPassed;
    }
    void recallWindow()
    {
        QFETCH(qint64, afterMs);
        QFETCH(int, code);
        TestApi api(quietAgent());
        const Pair p = makePair(api);
        const QString id = api.sendText(p.ann, p.group, "oops").object().value("messageId").toString();
        api.clock().advance(afterMs);
        const Answer a = api.call("POST", "/api/im/messages/" + id + "/recall",
            QJsonObject {{"operatorEndpointId", p.ann.endpointId}}, &p.ann);
        QCOMPARE(a.code(), code);
        // Ben's view of the only message shows whether the recall was stored or not.
        const QJsonObject stored = page(api, p.ben, p.group, {}).object().value("items").toArray()[0].toObject();
        if (code == 0) {
            QCOMPARE(a.object().value("displayStatus").toString(), QStringLiteral("RECALLED"));
            QCOMPARE(stored.value("displayStatus").toString(), QStringLiteral("RECALLED"));
            // A recalled message keeps no text and gains a recall time.
            QVERIFY(!stored.value("displayPayload").toObject().contains("text"));
            QVERIFY(stored.contains("recalledAt"));
        } else {
            QCOMPARE(stored.value("displayStatus").toString(), QStringLiteral("NORMAL"));
            QCOMPARE(stored.value("displayPayload").toObject().value("text").toString(), QStringLiteral("oops"));
        }
    }

    void onlyTheSenderRecalls()
    {
        TestApi api(quietAgent());
        const Pair p = makePair(api);
        const QString id = api.sendText(p.ann, p.group, "mine").object().value("messageId").toString();
        const Answer a = api.call("POST", "/api/im/messages/" + id + "/recall", QJsonObject {}, &p.ben);
        // Ben is not the sender, so recall is refused with NotSender; an unknown message id is
        // expected to get 404.
        QCOMPARE(a.code(), codes::NotSender);
        QCOMPARE(api.call("POST", "/api/im/messages/nope/recall", QJsonObject {}, &p.ben).status, 404);
    }

    void quotesCarryTheQuotedMessagesCurrentState()
    {
        TestApi api(quietAgent());
        const Pair p = makePair(api);
        const QString original = api.sendText(p.ann, p.group, "original").object().value("messageId").toString();
        QJsonObject reply = api.textEntry(p.ben, p.group, "reply");
        reply["quotedMessageId"] = original;
        const Answer sent = api.call("POST", "/api/im/messages/send", reply, &p.ben);
        QCOMPARE(sent.code(), 0);
        QJsonObject quoted = sent.object().value("quotedMessage").toObject();
        QCOMPARE(quoted.value("quoteState").toString(), QStringLiteral("AVAILABLE"));
        QCOMPARE(quoted.value("contentPreview").toString(), QStringLiteral("original"));
        // The quote is expected to carry the quoted sender's display name as well as a preview of
        // the text.
        QCOMPARE(quoted.value("senderDisplayName").toString(), QStringLiteral("Ann"));

        // No clock advance, so the recall falls inside the two-minute window.
        api.call("POST", "/api/im/messages/" + original + "/recall", QJsonObject {}, &p.ann);
        const QJsonArray items = page(api, p.ann, p.group, {}).object().value("items").toArray();
        // Index 1 is the reply. Listing it again is expected to show the quoted message as
        // recalled, with no preview.
        quoted = items[1].toObject().value("quotedMessage").toObject();
        QCOMPARE(quoted.value("quoteState").toString(), QStringLiteral("RECALLED"));
        QVERIFY(!quoted.contains("contentPreview"));
    }

    void readMarksDriveUnreadCounts()
    {
        TestApi api(quietAgent());
        const Pair p = makePair(api);
        QList<qint64> sent;
        for (int i = 0; i < 3; ++i)
            sent << api.sendText(p.ann, p.group, QStringLiteral("n%1").arg(i))
                        .object()
                        .value("conversationSeq")
                        .toInteger();
        // Ben's own message does not count for him. He has the three from Ann unread, and Ann has
        // one from Ben.
        api.sendText(p.ben, p.group, "my own message does not count");
        QCOMPARE(unreadInList(api, p.ben), 3);
        QCOMPARE(unreadInInbox(api, p.ben, p.group), 3);
        QCOMPARE(unreadInList(api, p.ann), 1);

        const QString benId = api.participantId(p.ben, p.group);
        // Each call marks as Ben, with his session and endpoint, but for whichever participant id
        // is passed.
        auto mark = [&](qint64 seq, const QString &participant) {
            return api.call("POST", "/api/im/conversations/" + p.group + "/read",
                QJsonObject {{"participantId", participant}, {"endpointId", p.ben.endpointId}, {"readSeq", seq}},
                &p.ben);
        };
        // Marking up to the second of Ann's messages leaves only the third unread.
        QCOMPARE(mark(sent[1], benId).code(), 0);
        QCOMPARE(unreadInList(api, p.ben), 1);
        QCOMPARE(unreadInInbox(api, p.ben, p.group), 1);
        QCOMPARE(mark(sent[0], benId).code(), 0); // a read mark never moves back
        QCOMPARE(unreadInList(api, p.ben), 1);
        // A mark of 1000 lies past the last message: everything is read, and a message sent later
        // is counted again.
        QCOMPARE(mark(1000, benId).code(), 0); // beyond the end reads everything, no further
        QCOMPARE(unreadInList(api, p.ben), 0);
        api.sendText(p.ann, p.group, "one more");
        QCOMPARE(unreadInInbox(api, p.ben, p.group), 1);

        // Ben marking for Ann's participant id is refused with 403, and Ann's count stays at 1.
        const Answer foreign = mark(sent[2], api.participantId(p.ann, p.group));
        QCOMPARE(foreign.status, 403);
        QCOMPARE(unreadInList(api, p.ann), 1);
    }

    void participantsNameMe()
    {
        TestApi api(quietAgent());
        const Pair p = makePair(api);
        const QJsonObject list
            = api.call("GET", "/api/im/conversations/" + p.group + "/participants", none, &p.ben).object();
        // myParticipantId must match a listed participant whose personNo is Ben's and whose type
        // is USER.
        const QString me = list.value("myParticipantId").toString();
        QVERIFY(!me.isEmpty());
        bool found = false;
        for (const QJsonValue &v : list.value("participants").toArray()) {
            const QJsonObject o = v.toObject();
            if (o.value("participantId").toString() == me) {
                found = true;
                QCOMPARE(o.value("personNo").toString(), p.ben.userNo);
                QCOMPARE(o.value("participantType").toString(), QStringLiteral("USER"));
            }
        }
        QVERIFY(found);
    }

    void groupRenameAndMyDisplayName()
    {
        TestApi api(quietAgent());
        const Pair p = makePair(api);
        const Answer renamed
            = api.call("PATCH", "/api/im/groups/" + p.group, QJsonObject {{"displayName", "Our Island"}}, &p.ben);
        QCOMPARE(renamed.object().value("displayName").toString(), QStringLiteral("Our Island"));
        QCOMPARE(api.call("GET", "/api/spaces", none, &p.ann)
                     .array()[0]
                     .toObject()
                     .value("group")
                     .toObject()
                     .value("title")
                     .toString(),
            QStringLiteral("Our Island"));
        // 21 characters are refused and exactly 20 accepted, so the name length limit is 20
        // inclusive.
        const Answer tooLong
            = api.call("PATCH", "/api/im/groups/" + p.group, QJsonObject {{"displayName", QString(21, 'a')}}, &p.ben);
        QCOMPARE(tooLong.code(), 400);
        const Answer exactly20
            = api.call("PATCH", "/api/im/groups/" + p.group, QJsonObject {{"displayName", QString(20, 'a')}}, &p.ben);
        QCOMPARE(exactly20.code(), 0);

        const Answer me = api.call(
            "POST", "/api/im/groups/" + p.group + "/my-display-name", QJsonObject {{"nickname", "Benny"}}, &p.ben);
        QCOMPARE(me.object().value("displayName").toString(), QStringLiteral("Benny"));
        // Ann's participant list must carry Ben's new name somewhere in its JSON.
        QVERIFY(
            QJsonDocument(api.call("GET", "/api/im/conversations/" + p.group + "/participants", none, &p.ann).object())
                .toJson()
                .contains("Benny"));
    }

    // Covers an island whose partner has not joined yet. The invite link reuses the pairing's
    // code, and the pending link holds the partner nickname given at creation. Ben then claims the
    // code and joins the same conversation, which sets the island to MATCHED and clears the
    // pending links.
    void invitesAndLinksOfAPendingIsland()
    {
        TestApi api(quietAgent());
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const QJsonObject created
            = api.call("POST", "/api/pairings", QJsonObject {{"selfNickname", "Ann"}, {"partnerNickname", "Ben"}}, &ann)
                  .object();
        const QString group = created.value("conversationId").toString();
        const Answer link = api.call("POST", "/api/im/groups/" + group + "/invite-link", none, &ann);
        QCOMPARE(link.object().value("inviteCode"), created.value("inviteCode"));
        QVERIFY(link.object().value("inviteUrl").toString().endsWith(created.value("inviteCode").toString()));
        const QJsonArray pending = api.call("GET", "/api/im/groups/" + group + "/pending-links", none, &ann)
                                       .object()
                                       .value("items")
                                       .toArray();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].toObject().value("nickname").toString(), QStringLiteral("Ben"));

        const QString code = created.value("inviteCode").toString();
        const Answer preview = api.call("GET", "/api/im/links/" + code, none, &ben);
        QCOMPARE(preview.object().value("aiName").toString(), QStringLiteral("Rova"));
        // Only Ann is in the island before the claim, so the preview shows one member.
        QCOMPARE(preview.object().value("memberCount").toInt(), 1);
        const Answer claimed
            = api.call("POST", "/api/im/links/" + code + "/claim", QJsonObject {{"nickname", "B"}}, &ben);
        QCOMPARE(claimed.code(), 0);
        QCOMPARE(claimed.object().value("conversationId").toString(), group);
        // A default of true makes a missing "alreadyMember" field fail the check.
        QCOMPARE(claimed.object().value("alreadyMember").toBool(true), false);
        QCOMPARE(api.call("GET", "/api/spaces", none, &ann).array()[0].toObject().value("status").toString(),
            QStringLiteral("MATCHED"));
        QCOMPARE(api.call("GET", "/api/im/groups/" + group + "/pending-links", none, &ann)
                     .object()
                     .value("items")
                     .toArray()
                     .size(),
            0);
    }
};

// A GUI-less main is enough, since only core and network classes are used.
QTEST_GUILESS_MAIN(TstDevServerIm)
#include "tst_devserver_im.moc"
