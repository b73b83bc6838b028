// The sending side of a chat against a real kelo-devserver: batching by the idle window, quoted and
// composed sends, failures and retries under the first client message id, uploads, recall, and unsent
// texts that survive a restart.
#include "SenderRig.h"
#include "ServiceFixture.h"

#include "messaging/MessageContent.h"

#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelo::messaging;
using test_support::SEND_BATCH_PATH;
using test_support::SEND_PATH;

// Registers QList<int> as a metatype so the data-driven tests can declare QList<int> columns with
// QTest::addColumn and read them back with QFETCH.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Collects each message's text through messageText, keeping list order, so a sequence of accepted
// messages can be compared directly against the texts that were typed.
QStringList textsOf(const MessageList &messages)
{
    QStringList out;
    for (const auto &message : messages) {
        out.append(messageText(message));
    }
    return out;
}

// Collects the client message ids of the pending rows in row order; these are the ids that retry()
// must be given and that the service deduplicates on.
QStringList idsOf(const PendingRowsModel &rows)
{
    QStringList out;
    for (const auto &row : rows.rows()) {
        out.append(row.clientMessageId);
    }
    return out;
}

// Builds the quote the sender is handed for an already sent message: its id and type, an AVAILABLE
// state and its display preview as the content preview.
kelo::core::ImQuotedMessage quoteOf(const kelo::core::ImMessage &message)
{
    kelo::core::ImQuotedMessage quote;
    quote.messageId = message.messageId;
    quote.messageType = message.messageType;
    quote.quoteState = QStringLiteral("AVAILABLE");
    quote.contentPreview = message.displayTextPreview;
    return quote;
}

// The image already carries a filled remote url, key and size, and the test that sends picked
// images expects no uploader call. Each call draws a fresh client message id, so two picked images
// never share one.
ComposerImage pickedImage(const QString &name)
{
    ComposerImage image;
    image.clientMessageId = newClientMessageId();
    image.localUri = QStringLiteral("file:///pictures/%1.jpg").arg(name);
    image.width = 640;
    image.height = 480;
    image.remote = {QStringLiteral("http://127.0.0.1/storage/%1.jpg").arg(name),
        QStringLiteral("message_image/%1.jpg").arg(name), 640, 480};
    image.asset.fileUri = image.localUri;
    image.asset.fileName = name + QStringLiteral(".jpg");
    return image;
}

// Counts the messages whose text equals `text` exactly; the tests use it to show the service holds
// a single copy after retries and replays.
int occurrences(const MessageList &messages, const QString &text)
{
    return int(textsOf(messages).count(text));
}

} // namespace

// One devserver fixture is started once for the whole class and shared by every test, while each
// test gets a fresh rig over a fresh storage file. Messages stay on the service between tests, so
// tests use texts of their own.
class TestChatSender : public QObject {
    Q_OBJECT

    std::unique_ptr<test_support::ServiceFixture> m_service;
    QTemporaryDir m_dir;
    std::unique_ptr<test_support::SenderRig> m_rig;
    // Numbers the storage files so each call to nextStoragePath yields an unused path; reusing one
    // path for a second rig is how a restart is staged.
    int m_storageFiles = 0;

    QString conversation() const { return m_service->conversationId; }
    // The rig sender's pending rows for the fixture's conversation, dereferenced directly as the
    // model tests read and wait on.
    PendingRowsModel &rows() { return *m_rig->sender.pending(conversation()); }
    QString nextStoragePath() { return m_dir.filePath(QStringLiteral("storage-%1.json").arg(++m_storageFiles)); }

    // A rig whose controller shows the fixture's conversation with the full sender identity.
    std::unique_ptr<test_support::SenderRig> makeRig(const QString &storagePath)
    {
        // Without the inserted identity the fake host would hand out a default identity carrying
        // only the conversation id, and sends could not name an endpoint or participant.
        auto rig = std::make_unique<test_support::SenderRig>(*m_service->im, storagePath);
        rig->host.current = conversation();
        rig->host.identities.insert(conversation(), m_service->identity());
        return rig;
    }

    // A message of the user's sent straight to the service (something to quote or recall).
    kelo::core::ImMessage sentDirectly(const QString &text, const QString &clientMessageId = newClientMessageId())
    {
        // Goes to the service through ImApi directly, bypassing the sender, so it creates no
        // pending row and records no analytics. Passing a known client message id replays that id,
        // as the retry and restart tests do.
        SendMessageInput input {m_service->identity(), clientMessageId, std::nullopt, text, std::nullopt, std::nullopt};
        return kelo::waitFor(m_service->im->sendTextMessage(input));
    }

private slots:
    void initTestCase()
    {
        // Test mode points QStandardPaths at test locations so the run does not touch the user's
        // real directories.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_service = std::make_unique<test_support::ServiceFixture>();
        QString error;
        // Every test needs a signed-in service, so a failure to start stops the run with the
        // fixture's reason.
        QVERIFY2(m_service->start(error), qPrintable(error));
    }

    void init()
    {
        // Each test starts online and with an empty request log, so request counts refer only to
        // that test's own traffic.
        m_service->offline = false;
        m_service->requests.clear();
        m_rig = makeRig(nextStoragePath());
    }

    // Destroying the rig ends its sender before the next test builds a new one over a new storage
    // file.
    void cleanup() { m_rig.reset(); }

    // Each row lists keystroke times and the moment the batch should leave, both in ms after the
    // last send; the expected flush is always 1500 ms after the last activity. For example, a
    // keystroke at 1000 moves the flush to 2500, and a further one at 2400 moves it to 3900.
    void textsTypedCloseTogetherLeaveAsOneBatch_data()
    {
        QTest::addColumn<QList<int>>("keystrokesAfterLastMs");
        QTest::addColumn<int>("flushAfterLastMs");
        QTest::newRow("three texts 500 ms apart") << QList<int> {} << 1500;
        QTest::newRow("a keystroke postpones") << QList<int> {1000} << 2500;
        QTest::newRow("keystrokes keep postponing") << QList<int> {1000, 2400} << 3900;
    }
    void textsTypedCloseTogetherLeaveAsOneBatch()
    {
        QFETCH(QList<int>, keystrokesAfterLastMs);
        QFETCH(int, flushAfterLastMs);
        const QStringList texts {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
        for (int i = 0; i < texts.size(); ++i) {
            if (i > 0) {
                m_rig->clock.advanceBy(500);
            }
            // Each text is padded with spaces and a newline; the first row's text is then compared
            // unpadded to show that sends are trimmed.
            m_rig->sender.send(QStringLiteral("  %1 \n").arg(texts.at(i)));
        }
        QCOMPARE(rows().count(), 3);
        QCOMPARE(rows().rows().at(0).text, texts.at(0)); // trimmed
        const qint64 lastSentAt = m_rig->clock.nowMs();
        for (int at : keystrokesAfterLastMs) {
            m_rig->clock.advanceTo(lastSentAt + at);
            m_rig->sender.notifyTyping();
        }

        // One ms before the window closes nothing may have started; the short wait lets queued
        // events run, so a timer that fired too early would show up here.
        m_rig->clock.advanceTo(lastSentAt + flushAfterLastMs - 1);
        QTest::qWait(50);
        QVERIFY(m_rig->host.typingStarted.isEmpty()); // no attempt yet
        QCOMPARE(m_service->requestsTo(SEND_BATCH_PATH), 0);

        // The final ms closes the window, and typing has already started when advanceBy returns,
        // before the batch request settles.
        m_rig->clock.advanceBy(1);
        QCOMPARE(m_rig->host.typingStarted, QStringList {conversation()});
        QTRY_COMPARE_WITH_TIMEOUT(rows().count(), 0, 10000);
        QCOMPARE(m_service->requestsTo(SEND_BATCH_PATH), 1);
        QCOMPARE(m_service->requestsTo(SEND_PATH), 0);
        QCOMPARE(m_rig->host.accepted.size(), 1);
        const MessageList accepted = m_rig->host.acceptedIn(conversation());
        QCOMPARE(textsOf(accepted), texts);
        // Rising conversation sequence numbers show the service stored the batch in the order the
        // texts were typed.
        QVERIFY(accepted.at(0).conversationSeq < accepted.at(1).conversationSeq);
        QVERIFY(accepted.at(1).conversationSeq < accepted.at(2).conversationSeq);

        const auto results = m_rig->events("chat_message_send_result");
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).value("outcome").toString(), QStringLiteral("success"));
        QCOMPARE(results.at(0).value("batch_size").toInt(), 3);
        // The single batch result reports the id of the batch's last accepted message and no
        // client message id.
        QCOMPARE(results.at(0).value("message_id").toString(), accepted.at(2).messageId);
        QCOMPARE(results.at(0).value("is_first_message").toBool(), true);
        QVERIFY(!results.at(0).contains("client_message_id"));
        // A click event is recorded for every send call, while the result event comes once per
        // batch.
        QCOMPARE(m_rig->events("chat_message_send_click").size(), 3);
        // Once accepted, the texts are removed from the unsent store.
        QVERIFY(m_rig->unsent.texts(conversation()).isEmpty());
    }

    // No clock advance happens between sends, so all 45 texts fall into one idle window and must
    // be split into batches of at most 20: 20, 20 and 5, which makes three sendBatch requests.
    void aLongRunOfQuickTextsLeavesInBatchesTheServiceTakes()
    {
        // The service refuses a batch of more than 20 entries whole.
        QStringList texts;
        for (int i = 0; i < 45; ++i) {
            texts << QStringLiteral("quick %1").arg(i);
            m_rig->sender.send(texts.constLast());
        }
        m_rig->clock.advanceBy(OUTBOX_IDLE_WINDOW_MS);
        QTRY_COMPARE_WITH_TIMEOUT(rows().count(), 0, 15000);
        QCOMPARE(m_service->requestsTo(SEND_BATCH_PATH), 3);
        QCOMPARE(textsOf(m_rig->host.acceptedIn(conversation())), texts);
        const auto results = m_rig->events("chat_message_send_result");
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.at(0).value("batch_size").toInt(), 20);
        QCOMPARE(results.at(2).value("batch_size").toInt(), 5);
        QVERIFY(m_rig->unsent.texts(conversation()).isEmpty());
    }

    void quotedTextGoesAloneAfterTheQueuedBatch()
    {
        const auto target = sentDirectly(QStringLiteral("quote me"));
        // The direct send made a request of its own; clearing the log keeps it out of the request
        // order checked below.
        m_service->requests.clear();
        m_rig->sender.send(QStringLiteral("one"));
        m_rig->sender.send(QStringLiteral("two"));
        // A quoted text does not join the queued batch: the two plain texts go first in one
        // sendBatch, then the quoted one alone through send.
        m_rig->sender.send(QStringLiteral("about that"), quoteOf(target));
        QCOMPARE(rows().rows().at(2).quotedMessageId.value_or(QString()), target.messageId);

        QTRY_COMPARE_WITH_TIMEOUT(rows().count(), 0, 10000);
        QCOMPARE(m_service->requests.size(), 2);
        QCOMPARE(m_service->requests.at(0).path, SEND_BATCH_PATH);
        QCOMPARE(m_service->requests.at(1).path, SEND_PATH);
        QCOMPARE(m_rig->host.accepted.size(), 2);
        QCOMPARE(textsOf(m_rig->host.accepted.at(0).messages), (QStringList {"one", "two"}));
        const auto quoted = m_rig->host.accepted.at(1).messages.value(0);
        QCOMPARE(messageText(quoted), QStringLiteral("about that"));
        QCOMPARE(quoted.quotedMessageId.value_or(QString()), target.messageId);
        QVERIFY(quoted.quotedMessage.has_value());
        QCOMPARE(quoted.quotedMessage->messageId, target.messageId);
        // The quoted text lands after the batch in the conversation's order, not merely in request
        // order.
        QVERIFY(quoted.conversationSeq > m_rig->host.accepted.at(0).messages.at(1).conversationSeq);

        const auto results = m_rig->events("chat_message_send_result");
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.at(0).value("batch_size").toInt(), 2);
        QCOMPARE(results.at(0).value("is_first_message").toBool(), true);
        QCOMPARE(results.at(1).value("batch_size").toInt(), 1);
        QCOMPARE(results.at(1).value("is_first_message").toBool(), false);
        // This is the first use of the quoted text's client id, so the service reports it as not
        // deduplicated, and the single-message result carries the client id.
        QCOMPARE(results.at(1).value("deduplicated").toBool(), false);
        QVERIFY(!results.at(1).value("client_message_id").toString().isEmpty());
    }

    // Without a quote, the queued text, both images and the caption leave in one batch of 4; with
    // a quote, the queued text leaves alone first and the images and caption follow as a batch of
    // 3.
    void imagesWithCaptionTakeTheQueuedText_data()
    {
        QTest::addColumn<bool>("quoting");
        QTest::addColumn<QList<int>>("batchSizes");
        QTest::newRow("without a quote: one batch") << false << QList<int> {4};
        QTest::newRow("with a quote: the queued text goes first") << true << QList<int> {1, 3};
    }
    void imagesWithCaptionTakeTheQueuedText()
    {
        QFETCH(bool, quoting);
        QFETCH(QList<int>, batchSizes);
        const auto target = sentDirectly(QStringLiteral("look at this"));
        m_service->requests.clear();
        m_rig->sender.send(QStringLiteral("queued"));
        const QList<ComposerImage> images {pickedImage(QStringLiteral("a")), pickedImage(QStringLiteral("b"))};
        std::optional<kelo::core::ImQuotedMessage> quote;
        if (quoting) {
            quote = quoteOf(target);
        }
        // The caption is padded with spaces and is later expected trimmed; it becomes the last
        // message, after the images.
        m_rig->sender.sendComposed(QStringLiteral(" caption "), images, quote);
        QCOMPARE(rows().count(), 4);
        // Image rows enter the pending list in the "sending" upload state.
        QCOMPARE(rows().rows().at(1).uploadState, QStringLiteral("sending"));

        QTRY_COMPARE_WITH_TIMEOUT(rows().count(), 0, 10000);
        QCOMPARE(m_service->requestsTo(SEND_BATCH_PATH), batchSizes.size());
        QCOMPARE(m_service->requestsTo(SEND_PATH), 0);
        QList<int> sizes;
        for (const auto &batch : m_rig->host.accepted) {
            sizes.append(int(batch.messages.size()));
        }
        QCOMPARE(sizes, batchSizes);
        const MessageList accepted = m_rig->host.acceptedIn(conversation());
        QStringList types;
        for (const auto &message : accepted) {
            types.append(message.messageType);
        }
        QCOMPARE(types, (QStringList {"TEXT", "IMAGE", "IMAGE", "TEXT"}));
        QCOMPARE(messageText(accepted.at(0)), QStringLiteral("queued"));
        QCOMPARE(messageText(accepted.at(3)), QStringLiteral("caption"));
        QCOMPARE(messageImage(accepted.at(1))->url, images.at(0).remote.url);
        // The sender maps each accepted image message id back to the local uri it was picked from,
        // so the chat can show the local file.
        QCOMPARE(m_rig->sender.localImageUriByMessageId().value(accepted.at(1).messageId), images.at(0).localUri);
        QCOMPARE(m_rig->sender.localImageUriByMessageId().value(accepted.at(2).messageId), images.at(1).localUri);
        // The quote rides on the caption only.
        QCOMPARE(accepted.at(3).quotedMessageId.value_or(QString()), quoting ? target.messageId : QString());
        QVERIFY(!accepted.at(2).quotedMessageId.has_value());
        QVERIFY(!accepted.at(0).quotedMessageId.has_value());

        const auto results = m_rig->events("chat_message_send_result");
        QCOMPARE(results.constLast().value("message_type").toString(), QStringLiteral("IMAGE"));
        QCOMPARE(results.constLast().value("batch_size").toInt(), batchSizes.constLast());
        QVERIFY(m_rig->uploader.imageCalls.isEmpty()); // picked images are already uploaded
    }

    // While offline, both texts go out in one sendBatch that fails. The rows stay pending as
    // failed, and both texts stay in the unsent store.
    void failedBatchIsRetriedOneMessageAtATimeUnderItsFirstId()
    {
        m_service->offline = true;
        m_rig->sender.send(QStringLiteral("lost a"));
        m_rig->sender.send(QStringLiteral("lost b"));
        const QStringList ids = idsOf(rows());
        m_rig->clock.advanceBy(OUTBOX_IDLE_WINDOW_MS);
        QTRY_VERIFY_WITH_TIMEOUT(
            rows().count() == 2 && rows().rows().at(0).failed && rows().rows().at(1).failed, 10000);
        // After the failed attempt, agent typing is stopped once for the conversation.
        QCOMPARE(m_rig->host.typingStopped, QStringList {conversation()});
        const auto failure = m_rig->events("chat_message_send_result").value(0);
        QCOMPARE(failure.value("outcome").toString(), QStringLiteral("fail"));
        QCOMPARE(failure.value("batch_size").toInt(), 2);
        QVERIFY(!failure.value("error_message").toString().isEmpty());
        QCOMPARE(m_rig->unsent.texts(conversation()).size(), 2);

        m_service->offline = false;
        // Retrying only the first row clears its failed flag at once and sends it alone through
        // send, under its original client id. The second row stays failed until it is retried
        // itself.
        m_rig->sender.retry(ids.at(0));
        QCOMPARE(rows().rows().at(0).failed, false);
        QTRY_COMPARE_WITH_TIMEOUT(rows().count(), 1, 10000);
        QCOMPARE(idsOf(rows()), QStringList {ids.at(1)});
        QVERIFY(rows().rows().at(0).failed); // the other row waits for its own retry
        QCOMPARE(m_service->requestsTo(SEND_PATH), 1);
        // The only sendBatch request is the failed one from earlier; a retry never joins a batch.
        QCOMPARE(m_service->requestsTo(SEND_BATCH_PATH), 1); // the failed one only
        const auto accepted = m_rig->host.acceptedIn(conversation());
        QCOMPARE(textsOf(accepted), QStringList {"lost a"});
        const auto retries = m_rig->events("chat_message_send_retry");
        QCOMPARE(retries.size(), 1);
        // The text length of "lost a" is 6.
        QCOMPARE(retries.at(0).value("text_length").toInt(), 6);
        QCOMPARE(
            m_rig->events("chat_message_send_result").constLast().value("client_message_id").toString(), ids.at(0));

        // The retry went under the first id: the service recognises it.
        const auto again = sentDirectly(QStringLiteral("lost a"), ids.at(0));
        QCOMPARE(again.deduplicated.value_or(false), true);
        QCOMPARE(again.messageId, accepted.at(0).messageId);
        QCOMPARE(occurrences(m_service->serviceMessages(), QStringLiteral("lost a")), 1);
        QCOMPARE(m_rig->unsent.texts(conversation()).size(), 1);
        QCOMPARE(m_rig->unsent.texts(conversation()).at(0).clientMessageId, ids.at(1));

        // A row that is not failed is not retried.
        m_rig->sender.retry(QStringLiteral("no-such-row"));
        QCOMPARE(m_rig->events("chat_message_send_retry").size(), 1);
    }

    // An image with a remote already attached fails to send while offline but keeps its remote
    // image. Its retry sends one message through send and uploads nothing, and its retry event
    // reports a text length of 0 because there is no caption.
    void imageRowIsRetriedWithoutANewUpload()
    {
        m_service->offline = true;
        const ComposerImage image = pickedImage(QStringLiteral("retry"));
        m_rig->sender.sendComposed(QString(), {image});
        QTRY_COMPARE_WITH_TIMEOUT(rows().rows().value(0).uploadState, QStringLiteral("failed"), 10000);
        QVERIFY(rows().rows().at(0).remoteImage.has_value());

        m_service->offline = false;
        m_rig->sender.retry(image.clientMessageId);
        QCOMPARE(rows().rows().at(0).uploadState, QStringLiteral("sending"));
        QTRY_COMPARE_WITH_TIMEOUT(rows().count(), 0, 10000);
        QVERIFY(m_rig->uploader.imageCalls.isEmpty());
        QCOMPARE(m_service->requestsTo(SEND_PATH), 1);
        const auto accepted = m_rig->host.acceptedIn(conversation());
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(accepted.at(0).messageType, QStringLiteral("IMAGE"));
        QCOMPARE(messageImage(accepted.at(0))->url, image.remote.url);
        QCOMPARE(m_rig->sender.localImageUriByMessageId().value(accepted.at(0).messageId), image.localUri);
        QCOMPARE(m_rig->events("chat_message_send_retry").value(0).value("text_length").toInt(), 0);
        QCOMPARE(m_rig->events("chat_message_send_result").constLast().value("message_type").toString(),
            QStringLiteral("IMAGE"));
    }

    void voiceWhoseUploadFailedIsUploadedAgain()
    {
        // The first upload throws, so the voice row fails before any send request is made and
        // before typing starts.
        m_rig->uploader.failNext = 1;
        m_rig->sender.sendVoice({QStringLiteral("file:///recordings/v1.m4a"), 2300});
        QTRY_COMPARE_WITH_TIMEOUT(rows().rows().value(0).uploadState, QStringLiteral("failed"), 10000);
        QCOMPARE(m_rig->uploader.voiceCalls.size(), 1);
        QCOMPARE(m_service->requestsTo(SEND_PATH), 0);
        QVERIFY(m_rig->host.typingStarted.isEmpty());

        // A voice row whose upload failed is uploaded again from the same file on retry. The
        // accepted message keeps the 2300 ms duration, and its id maps back to the local
        // recording.
        m_rig->sender.retry(rows().rows().at(0).clientMessageId);
        QTRY_COMPARE_WITH_TIMEOUT(rows().count(), 0, 10000);
        QCOMPARE(m_rig->uploader.voiceCalls.size(), 2);
        QCOMPARE(m_rig->uploader.voiceCalls.at(1).fileUri, QStringLiteral("file:///recordings/v1.m4a"));
        const auto accepted = m_rig->host.acceptedIn(conversation());
        QCOMPARE(accepted.size(), 1);
        QCOMPARE(accepted.at(0).messageType, QStringLiteral("VOICE"));
        QCOMPARE(messageVoice(accepted.at(0))->durationMs.value_or(0), 2300.0);
        QCOMPARE(m_rig->sender.localVoiceUriByMessageId().value(accepted.at(0).messageId),
            QStringLiteral("file:///recordings/v1.m4a"));
    }

    void twoRecallsOfOneMessageMakeOneRequest()
    {
        const auto message = sentDirectly(QStringLiteral("take it back"));
        m_service->requests.clear();
        // Both recalls are started before either is awaited. The second, made while the first is
        // still open, answers "rejected" without a request; the first answers "ok". Only one
        // request to a path ending in /recall is made, and one recall reaches the host.
        QCoro::Task<QString> first = m_rig->sender.recall(message.messageId);
        QCoro::Task<QString> second = m_rig->sender.recall(message.messageId);
        QCOMPARE(kelo::waitFor(std::move(second)), QStringLiteral("rejected"));
        QCOMPARE(kelo::waitFor(std::move(first)), QStringLiteral("ok"));
        // Suffix matching counts any request path ending in "/recall", whatever comes before it.
        QCOMPARE(m_service->requestsTo(QStringLiteral("/recall"), true), 1);
        QCOMPARE(m_rig->host.recalled.size(), 1);
        QCOMPARE(m_rig->host.recalled.at(0).message.messageId, message.messageId);
        QCOMPARE(m_rig->host.recalled.at(0).message.displayStatus.value_or(QString()), QStringLiteral("RECALLED"));

        // Once settled, the message may be asked about again.
        kelo::waitFor(m_rig->sender.recall(message.messageId));
        QCOMPARE(m_service->requestsTo(QStringLiteral("/recall"), true), 2);
    }

    void retiredSenderSendsWhatItWasGivenThenGoes_data()
    {
        QTest::addColumn<QStringList>("texts");
        // The empty row checks that a sender given nothing is still let go, with the store left
        // empty.
        QTest::newRow("nothing sent") << QStringList {};
        QTest::newRow("one in flight, one queued behind it")
            << QStringList {QStringLiteral("retired in flight"), QStringLiteral("retired queued")};
    }
    void retiredSenderSendsWhatItWasGivenThenGoes()
    {
        QFETCH(QStringList, texts);
        // A second sender shares the rig's host, uploader, analytics, clock and unsent store, so
        // its texts are kept in the same store the rig's sender reads.
        auto sender = std::make_unique<ChatSender>(
            m_rig->host, *m_service->im, m_rig->uploader, m_rig->analytics, m_rig->clock, m_rig->unsent);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            sender->send(texts.at(i));
            if (i == 0) {
                // Advancing the clock after the first text lets its batch leave; the second text
                // is queued behind it, still inside a new window.
                m_rig->clock.advanceBy(OUTBOX_IDLE_WINDOW_MS); // the first batch leaves; the next waits
            }
        }
        QCOMPARE(m_rig->unsent.texts(conversation()).size(), texts.size());
        // The QPointer turns null once the retired sender has been deleted, which the test waits
        // for after its texts are delivered.
        const QPointer<ChatSender> watched = sender.get();
        auto successor = std::make_unique<test_support::FakeChatSendHost>();
        successor->identities.insert(conversation(), m_service->identity());
        // retire takes ownership of the sender and hands it a successor host, so later results go
        // to that host rather than to the rig's.
        ChatSender::retire(std::move(sender), std::move(successor));

        QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 10000);
        QVERIFY(m_rig->unsent.texts(conversation()).isEmpty());
        const MessageList onService = m_service->serviceMessages();
        for (const QString &text : texts) {
            QCOMPARE(occurrences(onService, text), 1);
        }
        // Nothing accepted after retiring reaches the rig's host; it went to the successor.
        QCOMPARE(m_rig->host.accepted.size(), 0); // the closed chat hears nothing more
    }

    // A chat opened again while the closed chat's sender still delivers its texts (one in flight, one
    // queued behind it) shows them as sending; each then shows what became of it: gone once
    // accepted, failed with Retry when the send failed.
    void reopenedChatShowsTheClosedChatsSendsAsSending_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("accepted") << true;
        QTest::newRow("failed") << false;
    }
    void reopenedChatShowsTheClosedChatsSendsAsSending()
    {
        QFETCH(bool, reachable);
        m_service->offline = !reachable;
        auto closing = std::make_unique<ChatSender>(
            m_rig->host, *m_service->im, m_rig->uploader, m_rig->analytics, m_rig->clock, m_rig->unsent);
        // The data tag makes the texts differ between rows, since the service keeps both rows'
        // messages and each text must be found exactly once.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QStringList texts {
            QStringLiteral("in flight when closing, ") + tag, QStringLiteral("queued when closing, ") + tag};
        closing->send(texts.at(0));
        m_rig->clock.advanceBy(OUTBOX_IDLE_WINDOW_MS);
        closing->send(texts.at(1));
        const QStringList ids = idsOf(*closing->pending(conversation()));
        const QPointer<ChatSender> watched = closing.get();
        auto successor = std::make_unique<test_support::FakeChatSendHost>();
        successor->identities.insert(conversation(), m_service->identity());
        ChatSender::retire(std::move(closing), std::move(successor));

        // The reopened chat's sender (the rig's) reads the kept texts now, before either settled.
        PendingRowsModel &reopened = rows();
        // The rig's sender, standing for the reopened chat, reads the shared unsent store and
        // lists the closing sender's rows with the same ids, in the same order and not failed.
        QCOMPARE(idsOf(reopened), ids);
        for (const auto &row : reopened.rows()) {
            QVERIFY2(!row.failed, qPrintable(row.text));
        }

        if (reachable) {
            QTRY_COMPARE_WITH_TIMEOUT(reopened.count(), 0, 10000);
        } else {
            // When the service is unreachable, both rows turn failed in the reopened chat's list,
            // and the rig's own sender retries them once the service is back.
            QTRY_VERIFY_WITH_TIMEOUT(std::all_of(reopened.rows().cbegin(), reopened.rows().cend(),
                                         [](const PendingRow &row) { return row.failed; }),
                10000);
            QCOMPARE(reopened.count(), 2);
            m_service->offline = false;
            for (const QString &id : ids) {
                m_rig->sender.retry(id);
            }
            QTRY_COMPARE_WITH_TIMEOUT(reopened.count(), 0, 10000);
        }
        // The closing sender goes away in both cases, after its sends have settled.
        QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 10000);
        QVERIFY(m_rig->unsent.texts(conversation()).isEmpty());
        const MessageList onService = m_service->serviceMessages();
        for (const QString &text : texts) {
            QCOMPARE(occurrences(onService, text), 1);
        }
    }

    void unsentTextsSurviveARestart()
    {
        const QString storagePath = nextStoragePath();
        QStringList ids;
        {
            auto before = makeRig(storagePath);
            PendingRowsModel &pending = *before->sender.pending(conversation());
            m_service->offline = true;
            before->sender.send(QStringLiteral("failed before quitting"));
            // flushConversation sends the queued text at once, without waiting for the idle
            // window.
            kelo::waitFor(before->sender.flushConversation(conversation()));
            QTRY_VERIFY_WITH_TIMEOUT(pending.rows().value(0).failed, 10000);
            m_service->offline = false;
            before->sender.send(QStringLiteral("queued when quitting"));
            before->sender.send(QStringLiteral("reached the service"));
            ids = idsOf(pending);
            // The last one reached the service, but the app went away before it heard the answer.
            sentDirectly(QStringLiteral("reached the service"), ids.at(2));
            QCOMPARE(pending.count(), 3);
        }
        m_service->requests.clear();

        auto after = makeRig(storagePath);
        PendingRowsModel &pending = *after->sender.pending(conversation());
        // After the restart every kept row comes back with its id and order, all marked failed,
        // even the ones that were only queued. No request is made until the user retries.
        QCOMPARE(idsOf(pending), ids);
        QStringList texts;
        for (const auto &row : pending.rows()) {
            QVERIFY(row.failed);
            texts.append(row.text);
        }
        QCOMPARE(texts, (QStringList {"failed before quitting", "queued when quitting", "reached the service"}));
        QCOMPARE(m_service->requests.size(), 0); // nothing is resent by itself

        for (const QString &id : ids) {
            after->sender.retry(id);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pending.count(), 0, 10000);
        // Each retry goes alone through send, so three rows make three requests, and the service
        // ends up with one copy of each text.
        QCOMPARE(m_service->requestsTo(SEND_PATH), 3);
        const MessageList onService = m_service->serviceMessages();
        for (const QString &text : texts) {
            QCOMPARE(occurrences(onService, text), 1);
        }
        // Retries without a quote leave at once, side by side: match the results by client id.
        QHash<QString, bool> deduplicated;
        for (const auto &result : after->events("chat_message_send_result")) {
            deduplicated.insert(result.value("client_message_id").toString(), result.value("deduplicated").toBool());
        }
        QCOMPARE(deduplicated.size(), 3);
        QCOMPARE(deduplicated.value(ids.at(0), true), false);
        QCOMPARE(deduplicated.value(ids.at(1), true), false);
        // Only the text that had already reached the service is reported as deduplicated.
        QCOMPARE(deduplicated.value(ids.at(2), false), true);

        // Accepted texts are forgotten: a third start shows nothing.
        after.reset();
        auto third = makeRig(storagePath);
        QCOMPARE(third->sender.pending(conversation())->count(), 0);
    }
};

// A GUI-less main still runs a Qt event loop, which the QTRY waits and the sender's timers and
// coroutines depend on.
QTEST_GUILESS_MAIN(TestChatSender)
#include "tst_chat_sender.moc"
