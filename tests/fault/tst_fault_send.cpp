// Sending through faults: the devserver killed and restarted with a batch in flight and 100 texts
// queued, the client killed with unsent texts on disk, HTTP errors and silence on a send, and an
// access token that expires on a send. Each text arrives exactly once, in order, under its client
// message id; a text that failed shows as failed (with Retry) and stays on disk until accepted.
#include "tests/fault/FaultRig.h"

#include <QFile>

using namespace fault_test;
using Kind = FaultProxy::Kind;

namespace {

bool noneShownTwice(const Engine &e, const QList<Sent> &sent)
{
    const auto counts = e.shownCounts(sent);
    return std::all_of(counts.cbegin(), counts.cend(), [](int n) { return n <= 1; });
}

const QByteArray GATEWAY_PAGE = QByteArrayLiteral("<html><body><h1>Bad Gateway</h1></body></html>");
const QByteArray UNAVAILABLE_PAGE = QByteArrayLiteral("<html><body><h1>Service Unavailable</h1></body></html>");

} // namespace

class TestFaultSend : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void serverKilledAndRestartedMidSend_data()
    {
        QTest::addColumn<bool>("answerLost");
        // The batch never reached the server; or the server stored it and died before answering.
        QTest::newRow("request lost") << false;
        QTest::newRow("answer lost") << true;
    }

    void serverKilledAndRestartedMidSend()
    {
        QFETCH(bool, answerLost);
        World world;
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        Engine e(world);
        QVERIFY(e.open(world.group));
        QVERIFY(e.waitForReady());
        const int socketsBefore = e.socketsOpened();

        // A batch in flight...
        if (answerLost) {
            world.proxy.swallowResponses(Kind::Http, true);
        } else {
            world.proxy.holdRequests(Kind::Http, true);
        }
        const QList<Sent> inFlight = e.sendMany(QStringLiteral("in flight "), 5);
        e.h.clock.advanceBy(OUTBOX_IDLE_WINDOW_MS);
        QTRY_COMPARE_WITH_TIMEOUT(world.proxy.requestsContaining("sendBatch"), 1, 10000);
        if (answerLost) {
            QTRY_COMPARE_WITH_TIMEOUT(world.tally(inFlight).arrived, 5, 10000);
            // The answer never comes and neither does the close (the server dies with the
            // connection half-open): the network layer cannot send the request again by itself,
            // the app's own retry has to bring it home.
            world.proxy.freeze(Kind::Http);
        }
        // ...and 100 more typed behind it.
        const QList<Sent> queued = e.sendMany(QStringLiteral("queued "), 100);
        QCOMPARE(e.chat.pending()->count(), 105);

        QVERIFY2(world.restartServer(), qPrintable(world.server.errorString()));
        world.proxy.holdRequests(Kind::Http, false);
        world.proxy.swallowResponses(Kind::Http, false);
        e.h.clock.advanceBy(OUTBOX_IDLE_WINDOW_MS);

        // The batch in flight failed and shows Retry (or, when its request never reached the old
        // server and the network layer sent it again on a new connection, reached the new one); the
        // queue behind it went to the new server.
        QTRY_VERIFY_WITH_TIMEOUT(
            e.chat.pending()->count() <= 5 && e.chat.pending()->count() == e.failedIds().size(), 60000);
        const QStringList failed = e.failedIds();
        if (answerLost) {
            QCOMPARE(failed, idsOf(inFlight));
        } else {
            QVERIFY(failed.isEmpty() || failed == idsOf(inFlight));
        }
        QCOMPARE(e.h.unsent.texts(world.group).size(), failed.size());

        QVERIFY(e.retryEach(failed));
        QCOMPARE(e.chat.pending()->count(), 0);
        QVERIFY(e.h.unsent.texts(world.group).isEmpty());
        if (answerLost) {
            // Each retry went under its first client id: the service knew it already.
            int deduplicated = 0;
            for (const QJsonObject &result : e.h.events(QStringLiteral("chat_message_send_result"))) {
                deduplicated += failed.contains(result.value(QStringLiteral("client_message_id")).toString())
                        && result.value(QStringLiteral("deduplicated")).toBool()
                    ? 1
                    : 0;
            }
            QCOMPARE(deduplicated, int(failed.size()));
        }

        const QList<Sent> all = inFlight + queued;
        const Tally t = world.tally(all);
        QVERIFY(e.waitForReady());
        const int reconnects = e.socketsOpened() - socketsBefore;
        report(answerLost ? QStringLiteral("server killed, batch stored, answer lost; 100 queued")
                          : QStringLiteral("server killed, batch request lost; 100 queued"),
            t, reconnects);
        QCOMPARE(t.arrived, 105);
        QCOMPARE(t.duplicated, 0);
        QCOMPARE(t.lost, 0);
        // A stored batch keeps its place; a lost one arrives where its retry put it.
        QCOMPARE(t.order, failed.isEmpty() || answerLost ? textsOf(inFlight + queued) : textsOf(queued + inFlight));
        QVERIFY(noneShownTwice(e, all));
        QCOMPARE(messageText(e.chat.workingList().constLast()), t.order.constLast());
        // One socket drop: a reconnect or two on the backoff, not a storm.
        QVERIFY2(reconnects >= 1 && reconnects <= 3, qPrintable(QString::number(reconnects)));
    }

    void clientRestartedWithUnsentTextsOnDisk_data()
    {
        QTest::addColumn<bool>("answerLost");
        // Killed with the texts still queued; or after the server stored the first batch of them but
        // before its answer came back.
        QTest::newRow("queued") << false;
        QTest::newRow("stored, answer lost") << true;
    }

    void clientRestartedWithUnsentTextsOnDisk()
    {
        QFETCH(bool, answerLost);
        World world;
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        const QString crashFile = world.dir.filePath(QStringLiteral("crashed-local-storage.json"));
        QList<Sent> sent;
        {
            Engine before(world);
            QVERIFY(before.open(world.group));
            if (answerLost) {
                world.proxy.swallowResponses(Kind::Http, true);
            }
            sent = before.sendMany(QStringLiteral("before the crash "), 25);
            if (answerLost) {
                before.h.clock.advanceBy(OUTBOX_IDLE_WINDOW_MS);
                QTRY_VERIFY_WITH_TIMEOUT(world.tally(sent).arrived >= 20, 10000);
            }
            // The process dies here: what is on disk is all the next run gets.
            QVERIFY(QFile::copy(before.h.storage.filePath(), crashFile));
        }
        world.proxy.swallowResponses(Kind::Http, false);

        Engine after(world, crashFile);
        QVERIFY(after.open(world.group));
        QCOMPARE(after.failedIds(), idsOf(sent));
        QVERIFY(after.retryEach(idsOf(sent)));
        QVERIFY(after.h.unsent.texts(world.group).isEmpty());

        const Tally t = world.tally(sent);
        report(answerLost ? QStringLiteral("client killed after the server stored a batch")
                          : QStringLiteral("client killed with texts queued"),
            t, 0);
        QCOMPARE(t.arrived, 25);
        QCOMPARE(t.duplicated, 0);
        QCOMPARE(t.lost, 0);
        QCOMPARE(t.order, textsOf(sent));
        QVERIFY(after.showsEachOnce(sent));
    }

    // The chat closes while a send is in flight, with a text and a picture waiting behind it and a
    // text still in the idle window, and opens again before any of them settled: everything goes
    // once, in order, and the reopened chat shows each once with no failed row left behind.
    void chatClosedWithSendsWaitingBehindOneInFlight()
    {
        World world;
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        Engine e(world);
        auto chat = std::make_unique<ChatController>(e.h.deps());
        {
            QSignalSpy settled(chat.get(), &ChatController::openSettled);
            chat->setConversationId(world.group);
            QVERIFY(settled.wait(15000) && settled.first().at(1).toBool());
        }

        world.proxy.holdRequests(Kind::Http, true);
        QList<Sent> sent;
        chat->send(QStringLiteral("in flight when closing"));
        sent << Sent {chat->pending()->rows().constLast().clientMessageId, QStringLiteral("in flight when closing")};
        e.h.clock.advanceBy(OUTBOX_IDLE_WINDOW_MS);
        QTRY_COMPARE_WITH_TIMEOUT(world.proxy.requestsContaining("sendBatch"), 1, 10000);
        chat->send(QStringLiteral("waiting behind it"));
        sent << Sent {chat->pending()->rows().constLast().clientMessageId, QStringLiteral("waiting behind it")};
        ComposerImage picture;
        picture.clientMessageId = newClientMessageId();
        picture.localUri = QStringLiteral("file:///pictures/closing.jpg");
        picture.width = 640;
        picture.height = 480;
        picture.remote = {QStringLiteral("http://127.0.0.1/storage/closing.jpg"),
            QStringLiteral("message_image/closing.jpg"), 640, 480};
        chat->sendComposed(QStringLiteral("a picture when closing"), {picture});
        sent << Sent {chat->pending()->rows().constLast().clientMessageId, QStringLiteral("a picture when closing")};
        chat->send(QStringLiteral("typed last"));
        sent << Sent {chat->pending()->rows().constLast().clientMessageId, QStringLiteral("typed last")};
        chat.reset();

        // Opened again while all of it is still on its way: the kept texts show as sending (the
        // closed chat's sender is still delivering them), none as failed.
        auto again = std::make_unique<ChatController>(e.h.deps());
        QSignalSpy reopened(again.get(), &ChatController::openSettled);
        again->setConversationId(world.group);
        QCOMPARE(again->pending()->count(), sent.size());
        for (const auto &row : again->pending()->rows()) {
            QVERIFY2(!row.failed, qPrintable(row.text));
        }

        world.proxy.holdRequests(Kind::Http, false);
        QTRY_COMPARE_WITH_TIMEOUT(world.tally(sent).arrived, int(sent.size()), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!reopened.isEmpty(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(again->pending()->count(), 0, 10000);
        QVERIFY(e.h.unsent.texts(world.group).isEmpty());

        const Tally t = world.tally(sent);
        const QList<Stored> stored = world.stored(world.group);
        const auto pictures = std::count_if(stored.cbegin(), stored.cend(),
            [&](const Stored &m) { return m.clientMessageId == picture.clientMessageId; });
        report(QStringLiteral("chat closed with a text and a picture behind a send in flight"), t, 0);
        QCOMPARE(t.duplicated, 0);
        QCOMPARE(t.lost, 0);
        QCOMPARE(t.order, textsOf(sent));
        QCOMPARE(pictures, 1);
        // The picture went with the text that was waiting and its caption, between them.
        QStringList ids;
        for (const Stored &m : stored) {
            ids << m.clientMessageId;
        }
        QCOMPARE(ids.indexOf(picture.clientMessageId), ids.indexOf(sent.at(1).clientMessageId) + 1);
        QCOMPARE(ids.indexOf(sent.at(2).clientMessageId), ids.indexOf(picture.clientMessageId) + 1);
        // The reopened chat shows each text once, as a message.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(sent.cbegin(), sent.cend(),
                                     [&](const Sent &s) {
                                         return std::count_if(again->workingList().cbegin(),
                                                    again->workingList().cend(),
                                                    [&](const auto &m) { return messageText(m) == s.text; })
                                             == 1;
                                     }),
            10000);
    }

    void sendMeetsAnHttpFault_data()
    {
        QTest::addColumn<int>("status"); // 0: the request is taken and never answered
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray();
        QTest::newRow("502 page") << 502 << GATEWAY_PAGE;
        QTest::newRow("503 page") << 503 << UNAVAILABLE_PAGE;
        QTest::newRow("never answered") << 0 << QByteArray();
        QTest::newRow("401 token expired") << 401 << QByteArray();
    }

    void sendMeetsAnHttpFault()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        World world;
        QVERIFY2(world.start(), qPrintable(world.server.errorString()));
        Engine e(world);
        QVERIFY(e.open(world.group));
        QVERIFY(e.waitForReady());
        const int socketsBefore = e.socketsOpened();

        world.proxy.answerHttp(status, 1, body, "sendBatch");
        const QList<Sent> sent = e.sendMany(QStringLiteral("through a fault "), 3);
        e.h.clock.advanceBy(OUTBOX_IDLE_WINDOW_MS);
        QVERIFY(e.waitForFailed(3));
        QCOMPARE(e.failedIds(), idsOf(sent));
        QCOMPARE(e.h.unsent.texts(world.group).size(), 3);
        QCOMPARE(world.tally(sent).arrived, 0);
        // An expired token reaches the session's sign-out hook; other faults do not.
        QCOMPARE(*world.mika.authErrors, status == 401 ? 1 : 0);

        QVERIFY(e.retryEach(idsOf(sent)));
        const Tally t = world.tally(sent);
        report(status == 0 ? QStringLiteral("send never answered") : QStringLiteral("send answered %1").arg(status), t,
            e.socketsOpened() - socketsBefore);
        QCOMPARE(t.arrived, 3);
        QCOMPARE(t.duplicated, 0);
        QCOMPARE(t.lost, 0);
        QCOMPARE(t.order, textsOf(sent));
        QVERIFY(e.showsEachOnce(sent));
        QVERIFY(e.h.unsent.texts(world.group).isEmpty());
        QCOMPARE(e.socketsOpened(), socketsBefore); // an HTTP fault leaves the socket alone
    }
};

QTEST_GUILESS_MAIN(TestFaultSend)
#include "tst_fault_send.moc"
