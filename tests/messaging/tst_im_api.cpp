// The IM, device and upload calls: paths, queries, bodies and validation, against a scripted
// loopback server; and the identity helpers.
#include "../core/TestHttpServer.h"
#include "core/HttpClient.h"
#include "core/LocalStorage.h"
#include "messaging/DeviceUploadApi.h"
#include "messaging/Identity.h"
#include "messaging/ImApi.h"
#include "shell/Async.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace kelo::messaging;
using kelo::core::HttpClient;
using kelo::core::HttpClientOptions;

namespace {

// Builds the reply envelope the client unwraps: code 0 with "ok" is the success shape, and the
// payload sits under "data". envelopeErrorCarriesTheCode sends a nonzero code to reach the error
// path.
QByteArray envelope(const QJsonValue &data)
{
    return QJsonDocument(QJsonObject {{"code", 0}, {"message", "ok"}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// Builds a minimal message record carrying the fields these tests read. The conversation is fixed
// to "c1" so that fetchMessages("c1") keeps it, and the display text repeats the id.
QJsonObject messageJson(const QString &id, double seq)
{
    return QJsonObject {{"messageId", id}, {"conversationId", "c1"}, {"conversationSeq", seq}, {"messageType", "TEXT"},
        {"displayPayload", QJsonObject {{"text", id}}}};
}

// Parses the captured request body. An empty or non-JSON body becomes an empty object, so a test
// that needs to tell "no body" from "{}" must compare the raw bytes instead, as joinByInviteBody
// does.
QJsonObject bodyOf(const TestHttpServer::Received &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// singleSends expects these three values back as conversationId, senderEndpointId and
// senderParticipantId in the send body.
SenderIdentity testSender()
{
    return SenderIdentity {"conv/1", "ep-1", "p-1"};
}

} // namespace

// Each test scripts the server's next reply with respond() before making the call, then inspects
// the request through m_server.last().
class TestImApi : public QObject {
    Q_OBJECT

    TestHttpServer m_server;
    // Built in initTestCase only after the server is listening. It is shared by every test and
    // outlives each ImApi made from it.
    std::unique_ptr<HttpClient> m_http;

    // Makes a fresh ImApi over the shared client on each call. The ImApi holds a reference to
    // *m_http, so m_http must stay alive while the call's task runs.
    ImApi api() { return ImApi(*m_http); }

private slots:
    void initTestCase()
    {
        // Points QStandardPaths at test locations, so install-id storage cannot touch the real
        // user profile.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_server.isListening());
        HttpClientOptions options;
        // The lambda reads the origin on each request, so the client follows whatever port the
        // loopback server bound.
        options.baseUrl = [this] { return m_server.origin(); };
        options.accessToken = [] { return QStringLiteral("token-1"); };
        // This base query is merged into every request, which is why "channel=desktop" appears in
        // each expected query below.
        options.baseQuery = [] { return kelo::core::QueryParams {{"channel", "desktop"}}; };
        m_http = std::make_unique<HttpClient>(options);
    }

    void fetchMessagesQuery_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("expectedQuery");
        // Only the limit is set, so only it and the base query reach the URL.
        QTest::newRow("only limit") << 0 << "channel=desktop&limit=100";
        // An afterSeq of zero is a set value, not an absent one, so it must still be sent.
        QTest::newRow("afterSeq 0 is sent") << 1 << "afterSeq=0&channel=desktop&limit=100";
        // The space in the endpoint id is percent-encoded, and no limit is sent when none is set.
        QTest::newRow("before and endpoint") << 2 << "beforeSeq=41&channel=desktop&endpointId=ep%201";
    }
    void fetchMessagesQuery()
    {
        QFETCH(int, which);
        QFETCH(QString, expectedQuery);
        m_server.respond(200, envelope(QJsonObject {{"items", QJsonArray {messageJson("m1", 1)}}, {"hasMore", true}}));
        FetchMessagesOptions options;
        if (which == 0) {
            options.limit = 100;
        } else if (which == 1) {
            options.afterSeq = 0;
            options.limit = 100;
        } else {
            options.beforeSeq = 41;
            options.endpointId = QStringLiteral("ep 1");
        }
        // waitFor blocks until the returned task settles and then yields its value, or rethrows
        // its error.
        const auto page = kelo::waitFor(api().fetchMessages(QStringLiteral("c1"), options));
        QCOMPARE(page.items.size(), 1);
        QCOMPARE(page.hasMore, std::optional<bool>(true));
        const QUrl url = m_server.last().url;
        QCOMPARE(url.path(), QStringLiteral("/api/im/conversations/c1/messages"));
        // The order of query items is not fixed, so the items are sorted before comparing.
        // FullyEncoded keeps the %20 from row 3 visible.
        QStringList items = url.query(QUrl::FullyEncoded).split('&');
        items.sort();
        QCOMPARE(items.join('&'), expectedQuery);
    }

    void recordsOfAnotherConversationAreDropped()
    {
        // The record from another conversation also carries a huge sequence number. If it were
        // kept, it would show up in the page and raise the count above 2.
        QJsonObject foreign = messageJson("x9", 1e9);
        foreign.insert("conversationId", "c2");
        m_server.respond(200,
            envelope(QJsonObject {
                {"items", QJsonArray {messageJson("m1", 1), foreign, messageJson("m2", 2)}}, {"hasMore", false}}));
        FetchMessagesOptions options;
        options.afterSeq = 0;
        const auto page = kelo::waitFor(api().fetchMessages(QStringLiteral("c1"), options));
        // Only m1 and m2 survive, in the order they arrived.
        QCOMPARE(page.items.size(), 2);
        QCOMPARE(page.items.at(0).messageId, QStringLiteral("m1"));
        QCOMPARE(page.items.at(1).messageId, QStringLiteral("m2"));
    }

    void pathSegmentsAreEncoded_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("expectedPath");
        // Slash and space inside a segment must be escaped, or the slash would split the path.
        QTest::newRow("conversation with slash and space") << "participants"
                                                           << "/api/im/conversations/a%2Fb%20c/participants";
        QTest::newRow("invite code with slash") << "invite"
                                                << "/api/im/invites/AB%2FC%20D";
        // The characters !*'() stay literal while / and space are percent-encoded.
        QTest::newRow("recall keeps !*'()") << "recall"
                                            << "/api/im/messages/m!*'()/recall";
    }
    void pathSegmentsAreEncoded()
    {
        QFETCH(QString, call);
        QFETCH(QString, expectedPath);
        if (call == "participants") {
            m_server.respond(200, envelope(QJsonObject {{"myParticipantId", "p"}, {"participants", QJsonArray {}}}));
            kelo::waitFor(api().listParticipants("a/b c"));
        } else if (call == "invite") {
            m_server.respond(200, envelope(QJsonObject {{"inviteCode", "AB/C D"}}));
            kelo::waitFor(api().getInvitePreview("AB/C D"));
        } else {
            // The reply is a full message record because the recall result is validated like any
            // message.
            m_server.respond(200, envelope(messageJson("m!*'()", 3)));
            kelo::waitFor(api().recallMessage("m!*'()", "ep-1"));
            QCOMPARE(bodyOf(m_server.last()), (QJsonObject {{"operatorEndpointId", "ep-1"}}));
        }
        // FullyEncoded keeps %2F from being decoded back into a slash in the comparison.
        QCOMPARE(m_server.last().url.path(QUrl::FullyEncoded), expectedPath);
    }

    void joinByInviteBody_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QByteArray>("expectedBody");
        // A nickname that is blank after trimming sends no body at all, not an empty JSON object.
        QTest::newRow("only spaces: no body") << "   " << QByteArray();
        QTest::newRow("empty: no body") << "" << QByteArray();
        // The raw bytes are compared, so key order and the compact form both count. The two
        // surrounding spaces and the trailing space are trimmed away.
        QTest::newRow("trimmed nickname") << "  Mika " << QByteArray(R"({"nickname":"Mika"})");
    }
    void joinByInviteBody()
    {
        QFETCH(QString, nickname);
        QFETCH(QByteArray, expectedBody);
        m_server.respond(200, envelope(QJsonObject {{"accountNo", "a1"}, {"conversationId", "c9"}}));
        const auto result = kelo::waitFor(api().joinByInvite("CODE", nickname));
        QCOMPARE(result.conversationId, QStringLiteral("c9"));
        QCOMPARE(m_server.last().method, QByteArray("POST"));
        QCOMPARE(m_server.last().body, expectedBody);
    }

    void singleSends_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("payloadKey");
        // Each row gives the send call, the messageType and payloadSchema the body must carry, and
        // the single key expected in the payload object.
        QTest::newRow("text") << "text"
                              << "TEXT"
                              << "text.v1"
                              << "text";
        QTest::newRow("image") << "image"
                               << "IMAGE"
                               << "image.v1"
                               << "image";
        // Voice uses its own schema name and puts the media under "audio", not "voice".
        QTest::newRow("voice") << "voice"
                               << "VOICE"
                               << "text.voice.v1"
                               << "audio";
    }
    void singleSends()
    {
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QFETCH(QString, schema);
        QFETCH(QString, payloadKey);
        m_server.respond(200, envelope(messageJson("m1", 7)));
        // The optional fields start empty, and each branch below fills only what its kind needs.
        // The text "hello" is still present for image and voice.
        SendMessageInput input {testSender(), "cid-1", std::nullopt, "hello", std::nullopt, std::nullopt};
        kelo::core::ImMessage result;
        if (kind == "text") {
            result = kelo::waitFor(api().sendTextMessage(input));
        } else if (kind == "image") {
            // width 640 and height 480 must reach payload.image unchanged.
            input.image = UploadedImage {"https://u/i.jpg", "k/i.jpg", 640, 480};
            result = kelo::waitFor(api().sendImageMessage(input));
        } else {
            input.quotedMessageId = "q-1";
            // Only the voice row sets a quote, to check that quotedMessageId is passed through
            // when present.
            input.audio = UploadedVoice {"https://u/v.m4a", "k/v.m4a", 2300};
            result = kelo::waitFor(api().sendVoiceMessage(input));
        }
        QCOMPARE(result.conversationSeq, 7.0);
        QCOMPARE(m_server.last().url.path(), QStringLiteral("/api/im/messages/send"));
        const QJsonObject body = bodyOf(m_server.last());
        QCOMPARE(body.value("conversationId").toString(), QStringLiteral("conv/1"));
        QCOMPARE(body.value("senderEndpointId").toString(), QStringLiteral("ep-1"));
        QCOMPARE(body.value("senderParticipantId").toString(), QStringLiteral("p-1"));
        QCOMPARE(body.value("clientMessageId").toString(), QStringLiteral("cid-1"));
        QCOMPARE(body.value("messageType").toString(), type);
        QCOMPARE(body.value("payloadSchema").toString(), schema);
        const QJsonObject payload = body.value("payload").toObject();
        // The payload has exactly one key. For image and voice this shows the "hello" text is left
        // out.
        QCOMPARE(payload.keys(), QStringList {payloadKey});
        if (kind == "image") {
            QCOMPARE(payload.value("image").toObject().value("width").toInt(), 640);
        }
        if (kind == "voice") {
            QCOMPARE(payload.value("audio").toObject().value("durationMs").toInt(), 2300);
            QCOMPARE(body.value("quotedMessageId").toString(), QStringLiteral("q-1"));
        } else {
            // An unset quote must be omitted entirely, not sent as null or as an empty string.
            QVERIFY(!body.contains("quotedMessageId"));
        }
    }

    void batchOfTwoTextsAndAnImage()
    {
        // One reply record for each batch entry; the result size is checked against it.
        m_server.respond(200, envelope(QJsonArray {messageJson("m1", 1), messageJson("m2", 2), messageJson("m3", 3)}));
        // Three entries: plain text, text quoting q-9, and an image with no text.
        SendBatchInput input {testSender(),
            {BatchItem {"text", "c1", "one", std::nullopt, std::nullopt},
                BatchItem {"text", "c2", "two", std::nullopt, QString("q-9")},
                BatchItem {"image", "c3", {}, UploadedImage {"https://u/i", "k", 1, 2}, std::nullopt}}};
        const auto messages = kelo::waitFor(api().sendBatchMessages(input));
        QCOMPARE(messages.size(), 3);
        QCOMPARE(m_server.last().url.path(), QStringLiteral("/api/im/messages/sendBatch"));
        const QJsonArray entries = bodyOf(m_server.last()).value("messages").toArray();
        QCOMPARE(entries.size(), 3);
        QStringList seen;
        for (const auto &entry : entries) {
            const QJsonObject e = entry.toObject();
            // "-" is the fallback when the key is missing, so an omitted quote shows as "-" in the
            // joined string.
            seen << e.value("clientMessageId").toString() + ':' + e.value("messageType").toString() + ':'
                    + e.value("payloadSchema").toString() + ':' + e.value("quotedMessageId").toString("-");
            QCOMPARE(e.value("senderParticipantId").toString(), QStringLiteral("p-1"));
        }
        // Entries keep their input order, and only c2 carries a quote.
        QCOMPARE(seen, (QStringList {"c1:TEXT:text.v1:-", "c2:TEXT:text.v1:q-9", "c3:IMAGE:image.v1:-"}));
        QCOMPARE(entries.at(1).toObject().value("payload").toObject().value("text").toString(), QStringLiteral("two"));
    }

    void markReadOmitsAnUnknownEndpoint()
    {
        // Calls with no result data accept a null "data".
        m_server.respond(200, envelope(QJsonValue::Null));
        // With no endpoint, the key is left out, so the body holds exactly these two keys.
        kelo::waitFor(api().markRead("c1", MarkReadBody {"p-1", std::nullopt, 12}));
        QCOMPARE(bodyOf(m_server.last()), (QJsonObject {{"participantId", "p-1"}, {"readSeq", 12}}));
        kelo::waitFor(api().markRead("c1", MarkReadBody {"p-1", QString("ep-2"), 13}));
        QCOMPARE(bodyOf(m_server.last()).value("endpointId").toString(), QStringLiteral("ep-2"));
    }

    void updateGroupUsesPatch()
    {
        m_server.respond(200, envelope(QJsonObject {{"displayName", "New"}}));
        // The update object is sent as a partial PATCH, and the reply is parsed into the group
        // result.
        const auto result = kelo::waitFor(api().updateGroup("g1", QJsonObject {{"displayName", "New"}}));
        QCOMPARE(result.displayName, QStringLiteral("New"));
        QCOMPARE(m_server.last().method, QByteArray("PATCH"));
        QCOMPARE(m_server.last().url.path(), QStringLiteral("/api/im/groups/g1"));
    }

    void invalidRecordFailsTheCall()
    {
        // The reply still succeeds at the envelope level, so the failure must come from record
        // validation.
        m_server.respond(200, envelope(QJsonObject {{"conversationId", "c1"}})); // no messageId
        SendMessageInput input {testSender(), "cid", std::nullopt, "x", std::nullopt, std::nullopt};
        try {
            kelo::waitFor(api().sendTextMessage(input));
            // This line is reached only if the call did not throw, and it fails the test.
            QFAIL("expected a validation failure");
        } catch (const kelo::core::ValidationError &error) {
            // The validation error names the missing field by its path.
            QCOMPARE(error.path(), QStringLiteral("messageId"));
        }
    }

    void envelopeErrorCarriesTheCode()
    {
        // HTTP 200 with a nonzero envelope code must still fail the call. The code and message are
        // carried over unchanged.
        m_server.respond(200, R"({"code":43001,"message":"too late","data":null})");
        try {
            kelo::waitFor(api().recallMessage("m1", "ep"));
            QFAIL("expected an ApiResponseError");
        } catch (const kelo::core::ApiResponseError &error) {
            QCOMPARE(error.apiCode(), 43001);
            QCOMPARE(error.message(), QStringLiteral("too late"));
        }
    }

    void uploadSignature()
    {
        // The upload API sits on the same client, so it gets the same base URL, token and base
        // query.
        UploadApi uploads(*m_http);
        m_server.respond(200,
            envelope(QJsonObject {
                {"host", "h"}, {"objectKey", "k"}, {"policy", "p"}, {"signature", "s"}, {"accessKeyId", "a"}}));
        // The arguments are the scene, the file name and an optional conversation id, which become
        // query items.
        const auto signature = kelo::waitFor(uploads.requestUploadSignature({"message_image", "a b.jpg", "c1"}));
        QCOMPARE(signature.objectKey, QStringLiteral("k"));
        const QUrlQuery query(m_server.last().url);
        QCOMPARE(query.queryItemValue("scene"), QStringLiteral("message_image"));
        // FullyDecoded is needed to compare the space in the file name.
        QCOMPARE(query.queryItemValue("fileName", QUrl::FullyDecoded), QStringLiteral("a b.jpg"));
        QCOMPARE(query.queryItemValue("conversationId"), QStringLiteral("c1"));

        // A missing conversation id adds no query item at all, not an empty one.
        kelo::waitFor(uploads.requestUploadSignature({"onboarding", "x.jpg", std::nullopt}));
        QVERIFY(!QUrlQuery(m_server.last().url).hasQueryItem("conversationId"));

        // This reply lacks "policy", one of the required fields.
        m_server.respond(
            200, envelope(QJsonObject {{"host", "h"}, {"objectKey", "k"}, {"signature", "s"}, {"accessKeyId", "a"}}));
        try {
            kelo::waitFor(uploads.requestUploadSignature({"message_image", "a.jpg", std::nullopt}));
            QFAIL("expected a failure");
        } catch (const UploadSignatureError &error) {
            // The signature call wraps validation in its own error with a fixed message, keeping
            // the ValidationError as the cause that names the field.
            QCOMPARE(error.message(), QStringLiteral("Upload signature response is missing required fields."));
            QCOMPARE(error.cause().path(), QStringLiteral("policy"));
        }
        // The list of allowed scenes is fixed in this exact order.
        QCOMPARE(ATTACHMENT_SCENES, (QStringList {"message_image", "message_audio", "user_upload", "onboarding"}));
    }

    void deviceReportSendsBodyAndQuery()
    {
        DeviceApi devices(*m_http);
        m_server.respond(200, envelope(QJsonValue::Null));
        // The device object becomes the JSON body, and the second argument becomes extra query
        // items.
        kelo::waitFor(devices.reportDevice(QJsonObject {{"deviceToken", "t"}}, {{"source", "x"}}));
        QCOMPARE(m_server.last().url.path(), QStringLiteral("/api/device/report"));
        QCOMPARE(QUrlQuery(m_server.last().url).queryItemValue("source"), QStringLiteral("x"));
        QCOMPARE(bodyOf(m_server.last()).value("deviceToken").toString(), QStringLiteral("t"));
    }

    void uuidRule()
    {
        // All-ones bytes: version nibble 4, variant bits 10.
        const QString fixed = randomUuid([](int n) { return QByteArray(n, char(0xff)); });
        // With every byte at 0xff, the version nibble is forced to 4. The variant bits 10 turn the
        // next f (1111) into b (1011).
        QCOMPARE(fixed, QStringLiteral("ffffffff-ffff-4fff-bfff-ffffffffffff"));
        const QString zero = randomUuid([](int n) { return QByteArray(n, char(0)); });
        // With zero bytes, only the forced bits remain: 4 for the version, and 8 (1000) for the
        // variant.
        QCOMPARE(zero, QStringLiteral("00000000-0000-4000-8000-000000000000"));
        // The variant digit may be 8, 9, a or b, which are the values whose top two bits are 10.
        const QRegularExpression shape("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString id = newClientMessageId();
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // All 50 generated ids are distinct.
        QCOMPARE(seen.size(), 50);
    }

    void installIdIsCreatedOnceAndKept()
    {
        // The temporary directory and the store file are removed when this test returns.
        QTemporaryDir dir;
        kelo::core::LocalStorage storage(dir.filePath("store.json"));
        const QString first = getOrCreateInstallId(storage);
        QVERIFY(first.startsWith("app-"));
        // The id is a four-character "app-" prefix followed by a 36-character UUID.
        QCOMPARE(first.size(), 4 + 36);
        QCOMPARE(getOrCreateInstallId(storage), first);
        // A second storage object on the same file must read the same id, which proves it was
        // written to disk and not only held in memory.
        kelo::core::LocalStorage reopened(dir.filePath("store.json"));
        QCOMPARE(getOrCreateInstallId(reopened), first);

        // The device info reports the given install id, with fixed clientType and fingerprint
        // values.
        const auto info = endpointDeviceInfo(first);
        QCOMPARE(info.toJson(),
            (QJsonObject {{"clientType", "WEB"}, {"installId", first}, {"deviceFingerprint", "web-0.0.0"}}));
    }

    void installIdStorageFailurePropagates()
    {
        // No directory can be created under /proc, so storing a new id fails, and the error must
        // reach the caller as InstallIdStorageError.
        kelo::core::LocalStorage storage("/proc/kelo-no-such-dir/store.json");
        QVERIFY_THROWS_EXCEPTION(InstallIdStorageError, getOrCreateInstallId(storage));
    }
};

// This runs the tests under a QCoreApplication with no GUI, which gives the client and server an
// event loop.
QTEST_GUILESS_MAIN(TestImApi)
#include "tst_im_api.moc"
