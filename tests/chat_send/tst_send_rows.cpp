// The pieces of the sending side that need no service: the pending rows model, the store of unsent
// texts, the missing-identity path (no request leaves), and how recall answers map to outcomes
// (against a scripted loopback server).
#include "SenderRig.h"
#include "tests/core/TestHttpServer.h"

#include "messaging/Identity.h"
#include "messaging/ImApi.h"
#include "shell/Async.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelo::messaging;

namespace {

// Builds a text-kind pending row with only kind, client message id and text set; every other field
// keeps its default.
PendingRow textRow(const QString &id, const QString &text)
{
    PendingRow row;
    row.kind = QLatin1String(PENDING_KIND_TEXT);
    row.clientMessageId = id;
    row.text = text;
    return row;
}

// Collects the client message ids of the model's rows in row order, so a test can compare the
// whole remaining set in one check.
QStringList idsOf(const PendingRowsModel &model)
{
    QStringList out;
    for (const auto &row : model.rows()) {
        out.append(row.clientMessageId);
    }
    return out;
}

// A service message record for conversation c1 at sequence 7 in RECALLED display status, used as
// the data of an accepted recall answer.
QJsonObject recalledJson(const QString &id)
{
    return QJsonObject {{"messageId", id}, {"conversationId", "c1"}, {"conversationSeq", 7}, {"messageType", "TEXT"},
        {"displayStatus", "RECALLED"}, {"displayPayload", QJsonObject {}}, {"displayTextPreview", ""}};
}

} // namespace

class TestSendRows : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counter behind nextPath: each call yields a new file (s1.json, s2.json, ...) in the
    // temporary folder, so no two tests share a storage file.
    int m_files = 0;
    QString nextPath() { return m_dir.filePath(QStringLiteral("s%1.json").arg(++m_files)); }

private slots:
    void initTestCase()
    {
        // Test mode points QStandardPaths lookups at test locations rather than the user's real
        // folders.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    void modelChangesRowByRowWithoutResets()
    {
        PendingRowsModel model;
        // The tester checks the model's consistency on every change and reports failures through
        // QtTest; the spies below count which change signals fire.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        model.append(textRow("a", "one"));
        PendingRow image;
        image.kind = QLatin1String(PENDING_KIND_IMAGE);
        image.clientMessageId = "b";
        image.localUri = "file:///b.jpg";
        image.width = 320;
        image.height = 200;
        image.uploadState = QLatin1String(UPLOAD_STATE_SENDING);
        kelo::core::ImQuotedMessage quote;
        quote.messageId = "m9";
        quote.quoteState = "AVAILABLE";
        quote.contentPreview = "earlier";
        image.quotedMessageId = "m9";
        image.quotedMessage = quote;
        model.append(image);
        model.append(textRow("c", "three"));
        // Each append signals its own insertion: three appends give three rowsInserted.
        QCOMPARE(inserted.size(), 3);
        QCOMPARE(model.count(), 3);

        const QModelIndex second = model.index(1);
        QCOMPARE(model.data(second, PendingRowsModel::KindRole).toString(), QStringLiteral("image"));
        QCOMPARE(model.data(second, PendingRowsModel::WidthRole).toInt(), 320);
        // The image row starts in the sending upload state, so it reads as not failed.
        QCOMPARE(model.data(second, PendingRowsModel::FailedRole).toBool(), false);
        QCOMPARE(model.data(second, PendingRowsModel::QuotedMessageIdRole).toString(), QStringLiteral("m9"));
        const QVariantMap quoted = model.data(second, PendingRowsModel::QuotedMessageRole).toMap();
        QCOMPARE(quoted.value("contentPreview").toString(), QStringLiteral("earlier"));
        // Row 0 has no quote, so its quoted-message role gives an invalid variant rather than an
        // empty map.
        QVERIFY(!model.data(model.index(0), PendingRowsModel::QuotedMessageRole).isValid());

        // update finds the row by client id and runs the lambda on it. Setting only the upload
        // state to failed is enough to make FailedRole true, and the change is signalled as
        // dataChanged for row 1 alone.
        QVERIFY(model.update("b", [](PendingRow &row) { row.uploadState = QLatin1String(UPLOAD_STATE_FAILED); }));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(second, PendingRowsModel::FailedRole).toBool(), true);
        // An id with no row makes update return false.
        QVERIFY(!model.update("missing", [](PendingRow &row) { row.failed = true; }));

        // remove accepts ids with no row and passes over "missing"; the two rows it finds each get
        // their own rowsRemoved, never a reset, which leaves only "b".
        model.remove({"c", "missing", "a"});
        QCOMPARE(removed.size(), 2);
        QCOMPARE(idsOf(model), QStringList {"b"});
        QCOMPARE(resets.size(), 0);
        // Role names are the names views bind to; the client id role is exposed as
        // "clientMessageId".
        QCOMPARE(model.roleNames().value(PendingRowsModel::ClientMessageIdRole), QByteArray("clientMessageId"));
    }

    void storeKeepsEachUsersTextsApart()
    {
        const QString path = nextPath();
        kelo::core::ImQuotedMessage quote;
        quote.messageId = "m1";
        quote.quoteState = "AVAILABLE";
        {
            // The inner scope destroys this LocalStorage before the same file is reopened below,
            // so the later reads come from what was saved to the file.
            kelo::core::LocalStorage storage(path);
            UnsentMessageStore mika(storage, "1001");
            UnsentMessageStore jun(storage, "1002");
            // Entry fields in order: client message id, text, quoted message id, quoted message,
            // creation time.
            QVERIFY(mika.add("c1", {"id-1", "hello", std::nullopt, std::nullopt, 10}));
            QVERIFY(mika.add("c1", {"id-2", "quoted", QString("m1"), quote, 20}));
            QVERIFY(mika.add("c2", {"id-3", "elsewhere", std::nullopt, std::nullopt, 30}));
            QVERIFY(jun.add("c1", {"id-4", "jun's", std::nullopt, std::nullopt, 40}));
            // Removing id-3 empties c2 for user 1001, which the reopened store then shows as no
            // texts.
            QVERIFY(mika.remove("c2", {"id-3"}));
            // Signed out: nothing is kept, nothing shows.
            UnsentMessageStore anon(storage, QString());
            QVERIFY(!anon.add("c1", {"id-5", "anon", std::nullopt, std::nullopt, 50}));
            QVERIFY(anon.texts("c1").isEmpty());
        }
        kelo::core::LocalStorage reopened(path);
        UnsentMessageStore mika(reopened, "1001");
        // Texts come back in the order they were added (id-1, then id-2); user 1002's text in the
        // same conversation is not mixed in.
        const QList<UnsentText> texts = mika.texts("c1");
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.at(0).clientMessageId, QStringLiteral("id-1"));
        QCOMPARE(texts.at(0).text, QStringLiteral("hello"));
        QCOMPARE(texts.at(0).createdAt, 10);
        // An unquoted entry comes back with both optional quote fields empty, not holding empty
        // values.
        QVERIFY(!texts.at(0).quotedMessageId && !texts.at(0).quotedMessage);
        QCOMPARE(texts.at(1).quotedMessageId.value_or(QString()), QStringLiteral("m1"));
        QCOMPARE(texts.at(1).quotedMessage->messageId, QStringLiteral("m1"));
        QVERIFY(mika.texts("c2").isEmpty());
        UnsentMessageStore jun(reopened, "1002");
        QCOMPARE(jun.texts("c1").size(), 1);
        QCOMPARE(jun.texts("c1").at(0).text, QStringLiteral("jun's"));

        // Forgetting the last text of every conversation leaves no key behind.
        QVERIFY(mika.remove("c1", {"id-1", "id-2"}));
        // Texts live under one key per user, "@kelo/unsent_texts_v1:" plus the user number;
        // emptying every conversation of 1001 deletes its key, while 1002's key stays.
        QVERIFY(!reopened.get(QStringLiteral("@kelo/unsent_texts_v1:1001")).has_value());
        QVERIFY(reopened.get(QStringLiteral("@kelo/unsent_texts_v1:1002")).has_value());
    }

    // Each row is the raw text stored under user 1001's key and the ids that must be read back
    // from c1.
    void storeSkipsWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("readIds");
        QTest::newRow("not JSON") << "{{{" << QStringList {};
        QTest::newRow("not an object") << "[1,2]" << QStringList {};
        // Readable and unreadable entries mixed: "a" and "c" come back, while the entry without an
        // id, the bare number 7 and the blank-text "b" are dropped; "c" is read although its quote
        // state is a number.
        QTest::newRow("bad entries between good ones")
            << R"({"c1":[{"clientMessageId":"a","text":"ok"},{"text":"no id"},7,{"clientMessageId":"b","text":"  "},)"
               R"({"clientMessageId":"c","text":"bad quote","quotedMessage":{"quoteState":5}}]})"
            << QStringList {"a", "c"};
    }
    void storeSkipsWhatItCannotRead()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, readIds);
        kelo::core::LocalStorage storage(nextPath());
        // The raw string is written straight under the store's key, bypassing UnsentMessageStore,
        // so the store meets it as previously saved data.
        QVERIFY(storage.set(QStringLiteral("@kelo/unsent_texts_v1:1001"), stored));
        UnsentMessageStore store(storage, "1001");
        QStringList ids;
        for (const auto &text : store.texts("c1")) {
            ids.append(text.clientMessageId);
        }
        QCOMPARE(ids, readIds);
        // A new text is still kept.
        QVERIFY(store.add("c1", {"new", "still works", std::nullopt, std::nullopt, 1}));
        // The new text lands after whatever was readable, so adding still works on top of damaged
        // data.
        QCOMPARE(store.texts("c1").constLast().clientMessageId, QStringLiteral("new"));
    }

    // Each row gives which identity part is empty, how the text is sent and how many
    // missing-endpoint reports must follow.
    void sendingWithoutIdentityFailsAtOnceWithoutARequest_data()
    {
        QTest::addColumn<QString>("endpointId");
        QTest::addColumn<QString>("participantId");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("expectedReports");
        const QString endpoint = "ep-1";
        const QString me = "p-1";
        // "queued" sends plain text and lets the outbox idle window pass; "quoted" sends with a
        // quote; "composed" queues a text, then sends a captioned image batch with a quote.
        QTest::newRow("no endpoint, queued text") << QString() << me << "queued" << 1;
        QTest::newRow("no participant, queued text") << endpoint << QString() << "queued" << 1;
        QTest::newRow("neither, quoted text") << QString() << QString() << "quoted" << 1;
        // The composed batch fails at once; its quote makes the queued text flush (and fail) too.
        QTest::newRow("no endpoint, quoted images") << QString() << me << "composed" << 2;
    }
    void sendingWithoutIdentityFailsAtOnceWithoutARequest()
    {
        QFETCH(QString, endpointId);
        QFETCH(QString, participantId);
        QFETCH(QString, how);
        QFETCH(int, expectedReports);
        // The loopback server is here only to prove that no request reaches it.
        TestHttpServer server;
        QVERIFY(server.isListening());
        kelo::core::HttpClientOptions options;
        // baseUrl is a callable, so the client gets the server's origin through it rather than
        // holding a fixed string.
        options.baseUrl = [&server] { return server.origin(); };
        kelo::core::HttpClient http(options);
        ImApi im(http);
        test_support::SenderRig rig(im, nextPath());
        rig.host.current = "c1";
        // The host's identity for c1 is (conversation, endpoint id, participant id); the rows
        // leave one or both ids empty.
        rig.host.identities.insert("c1", {"c1", endpointId, participantId});
        kelo::core::ImQuotedMessage quote;
        quote.messageId = "m1";
        quote.quoteState = "AVAILABLE";

        if (how == "queued") {
            rig.sender.send("hello");
            // Advancing the manual clock by the whole idle window lets the queued outbox flush
            // without a real wait.
            rig.clock.advanceBy(OUTBOX_IDLE_WINDOW_MS);
        } else if (how == "quoted") {
            rig.sender.send("hello", quote);
        } else {
            rig.sender.send("queued first");
            ComposerImage image;
            image.clientMessageId = "img-1";
            image.localUri = "file:///x.jpg";
            // The image already carries its remote part, so the send can be attempted without an
            // upload.
            image.remote = {"http://127.0.0.1/x.jpg", "k", 10, 10};
            rig.sender.sendComposed("caption", {image}, quote);
        }
        // A short real wait lets the queued asynchronous work settle before the checks.
        QTest::qWait(20);
        PendingRowsModel &rows = *rig.sender.pending("c1");
        QVERIFY(rows.count() > 0);
        for (const auto &row : rows.rows()) {
            QVERIFY2(row.isFailed(), qPrintable(row.clientMessageId));
        }
        const auto reports = rig.events("chat_send_endpoint_missing");
        QCOMPARE(reports.size(), expectedReports);
        // The first report flags which identity parts were present; its dropped_count is 2 in the
        // composed case and 1 otherwise.
        QCOMPARE(reports.at(0).value("has_endpoint").toBool(), !endpointId.isEmpty());
        QCOMPARE(reports.at(0).value("has_me").toBool(), !participantId.isEmpty());
        QCOMPARE(reports.at(0).value("dropped_count").toInt(), how == "composed" ? 2 : 1);
        // Nothing went out: no request reached the server, typing was never started and no send
        // result was reported.
        QVERIFY(server.received().isEmpty());
        QVERIFY(rig.host.typingStarted.isEmpty());
        QVERIFY(rig.events("chat_message_send_result").isEmpty());
        // The texts are kept for a retry once the chat knows who is sending.
        QCOMPARE(rig.unsent.texts("c1").size(), how == "composed" ? 2 : 1);
    }

    // Each row is the message the service accepts, and the quoted id and preview the host must end
    // up with.
    void acceptedMessageWithoutItsQuoteGetsTheLocalOne_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("expectedQuotedId");
        QTest::addColumn<QString>("expectedPreview");
        // The bare answer has neither quotedMessageId nor quotedMessage.
        QJsonObject bare {{"messageId", "m2"}, {"conversationId", "c1"}, {"conversationSeq", 8},
            {"messageType", "TEXT"}, {"displayPayload", QJsonObject {{"text", "reply"}}}};
        QTest::newRow("neither quote nor id: both attached") << bare << "m1"
                                                             << "earlier words";
        QJsonObject withId = bare;
        withId.insert("quotedMessageId", "m1-service");
        QTest::newRow("id only: the service's id stays") << withId << "m1-service"
                                                         << "earlier words";
        QJsonObject withQuote = withId;
        withQuote.insert("quotedMessage",
            QJsonObject {{"messageId", "m1-service"}, {"quoteState", "RECALLED"}, {"sourceDisplayStatus", "RECALLED"}});
        // A quote sent by the service is kept as it is, so no local preview is attached and the
        // expected preview is empty.
        QTest::newRow("service quote: kept as it is") << withQuote << "m1-service" << QString();
    }
    void acceptedMessageWithoutItsQuoteGetsTheLocalOne()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, expectedQuotedId);
        QFETCH(QString, expectedPreview);
        TestHttpServer server;
        // Every request is answered with the envelope {code 0, message, data} around the row's
        // message.
        server.respondJson(200, QJsonObject {{"code", 0}, {"message", "ok"}, {"data", answer}});
        kelo::core::HttpClientOptions options;
        options.baseUrl = [&server] { return server.origin(); };
        kelo::core::HttpClient http(options);
        ImApi im(http);
        test_support::SenderRig rig(im, nextPath());
        rig.host.current = "c1";
        rig.host.identities.insert("c1", {"c1", "ep-1", "p-1"});
        kelo::core::ImQuotedMessage quote;
        quote.messageId = "m1";
        quote.quoteState = "AVAILABLE";
        quote.contentPreview = "earlier words";

        rig.sender.send("reply", quote);
        // QTRY_COMPARE polls until the host has one acceptance; exactly one request was made, and
        // its body carries the local quote's id m1.
        QTRY_COMPARE(rig.host.accepted.size(), 1);
        QCOMPARE(server.received().size(), 1);
        QCOMPARE(QJsonDocument::fromJson(server.last().body).object().value("quotedMessageId").toString(),
            QStringLiteral("m1"));
        // The first message of the first acceptance the host received.
        const kelo::core::ImMessage accepted = rig.host.accepted.at(0).messages.value(0);
        QCOMPARE(accepted.quotedMessageId.value_or(QString()), expectedQuotedId);
        QVERIFY(accepted.quotedMessage.has_value());
        QCOMPARE(accepted.quotedMessage->contentPreview.value_or(QString()), expectedPreview);
        // After acceptance the pending row is gone from c1's model.
        QCOMPARE(rig.sender.pending("c1")->count(), 0);
    }

    void recallOutcomes_data()
    {
        // Each row gives the HTTP status and body served, whether the connection is refused
        // instead, and the outcome recall must resolve to.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("outcome");
        // Builds a compact JSON body {code, message, data}; the message is "refused" for any
        // non-zero code and "ok" for 0.
        const auto envelope = [](int code, const QJsonValue &data) {
            return QJsonDocument(QJsonObject {{"code", code}, {"message", code ? "refused" : "ok"}, {"data", data}})
                .toJson(QJsonDocument::Compact);
        };
        QTest::newRow("accepted") << 200 << envelope(0, recalledJson("m1")) << false << "ok";
        // Inside an HTTP 200 answer the envelope's code decides: 43001 resolves to expired and
        // 43002 to rejected.
        QTest::newRow("43001 window passed") << 200 << envelope(43001, QJsonValue()) << false << "expired";
        QTest::newRow("43002 not the sender") << 200 << envelope(43002, QJsonValue()) << false << "rejected";
        // An HTTP 404 carrying a JSON envelope also resolves to rejected.
        QTest::newRow("404 service error") << 404 << envelope(404, QJsonValue()) << false << "rejected";
        // Code 0 with data that fails validation as a message (a numeric messageId) resolves to
        // network, like the HTML error page and the refused connection.
        QTest::newRow("record fails validation")
            << 200 << envelope(0, QJsonObject {{"messageId", 5}}) << false << "network";
        QTest::newRow("proxy error page") << 502 << QByteArray("<html>bad gateway</html>") << false << "network";
        QTest::newRow("connection refused") << 200 << QByteArray() << true << "network";
    }
    void recallOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, refused);
        QFETCH(QString, outcome);
        TestHttpServer server;
        // The 502 row is served as HTML so that its body is not JSON.
        server.respond(status, body, status == 502 ? "text/html" : "application/json");
        // For the refused row the client is pointed at refusedPort() instead of the server, so the
        // connection fails and the row's status and body are never served.
        const QString origin = refused ? QStringLiteral("http://127.0.0.1:%1").arg(refusedPort()) : server.origin();
        kelo::core::HttpClientOptions options;
        options.baseUrl = [origin] { return origin; };
        kelo::core::HttpClient http(options);
        ImApi im(http);
        test_support::SenderRig rig(im, nextPath());
        rig.host.current = "c1";
        rig.host.identities.insert("c1", {"c1", "ep-1", "p-1"});

        // waitFor runs the recall to its end and returns the outcome string.
        QCOMPARE(kelo::waitFor(rig.sender.recall("m1")), outcome);
        if (!refused) {
            QCOMPARE(server.received().size(), 1);
            // The recall goes to /api/im/messages/<id>/recall, and its body names the
            // conversation's endpoint as operatorEndpointId.
            QCOMPARE(server.last().url.path(), QStringLiteral("/api/im/messages/m1/recall"));
            QCOMPARE(QJsonDocument::fromJson(server.last().body).object().value("operatorEndpointId").toString(),
                QStringLiteral("ep-1"));
        }
        // Only a successful recall is passed on to the host.
        QCOMPARE(rig.host.recalled.size(), outcome == "ok" ? 1 : 0);
        // Settled either way: a second recall asks again.
        kelo::waitFor(rig.sender.recall("m1"));
        // The second request is counted only when a server was reachable.
        if (!refused) {
            QCOMPARE(server.received().size(), 2);
        }
    }

    void recallBeforeTheEndpointIsKnownIsRejectedWithoutARequest()
    {
        TestHttpServer server;
        kelo::core::HttpClientOptions options;
        options.baseUrl = [&server] { return server.origin(); };
        kelo::core::HttpClient http(options);
        ImApi im(http);
        test_support::SenderRig rig(im, nextPath());
        rig.host.current = "c1";
        // The participant id is known but the endpoint id is empty, so the recall resolves to
        // rejected and the server receives nothing.
        rig.host.identities.insert("c1", {"c1", QString(), "p-1"});
        QCOMPARE(kelo::waitFor(rig.sender.recall("m1")), QStringLiteral("rejected"));
        QVERIFY(server.received().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSendRows)
#include "tst_send_rows.moc"
