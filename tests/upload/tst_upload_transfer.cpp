// Uploading a file: the signature request, the signed form posted to the storage host, the URL of
// the stored file, the failures and their codes, the chat uploads and their reports. Against a
// scripted loopback server that plays both the service and the storage host.
#include "FixtureServer.h"
#include "core/HttpClient.h"
#include "core/analytics/Analytics.h"
#include "messaging/upload/AttachmentUploader.h"
#include "messaging/upload/ImageUploadError.h"
#include "messaging/upload/SignedFormUpload.h"
#include "shell/Async.h"

#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace kelo::messaging;
using kelo::core::UploadSignatureResponse;

namespace {

// The service path for signature requests, answered by the fixture server.
const QString kSignaturePath = QStringLiteral("/api/attachment/oss/signature");
// The storage path; the default signature's host points here.
const QString kStoragePath = QStringLiteral("/bucket/");
// Put into the signature as its signature and policy, so tests can check that neither value
// reaches a log line.
const QString kSecretSignature = QStringLiteral("c2VwkxB0IQVwE52wqNGdMZ==");
const QString kSecretPolicy = QStringLiteral("eyOmwWPzspV1dD9nCtwex8BhuhI6In2=");

// Log lines of the upload category, captured while a test runs.
QStringList g_logLines;
// The handler active before this test installed its own; restored in cleanupTestCase.
QtMessageHandler g_previousHandler = nullptr;
// Records only messages of the kelo.upload category; the category pointer is checked first because
// it can be null.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("kelo.upload")) {
        g_logLines.append(message);
    }
    // Forwards every message, so normal test output still appears.
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
    }
}

// Returns the upload error that run throws; other exceptions go through toImageUploadError, so
// every test compares codes the same way. If nothing is thrown, the NONE code makes later code
// comparisons fail.
ImageUploadError uploadErrorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const ImageUploadError &error) {
        return error;
    } catch (...) {
        return toImageUploadError(std::current_exception());
    }
    return ImageUploadError(QStringLiteral("NONE"), QStringLiteral("did not fail"));
}

} // namespace

class TestUploadTransfer : public QObject {
    Q_OBJECT

    FixtureServer m_server;
    QTemporaryDir m_files;
    // Sent as the Bearer token on service requests; read through the accessToken lambda.
    QString m_token = QStringLiteral("api-token");
    std::unique_ptr<kelo::core::HttpClient> m_http;
    std::unique_ptr<UploadApi> m_api;
    // Storage posts use this manager rather than the HttpClient, which is why they carry no
    // Authorization header.
    QNetworkAccessManager m_storageNetwork;
    std::shared_ptr<kelo::core::RecordingSink> m_sink;
    std::unique_ptr<kelo::core::Analytics> m_analytics;
    std::unique_ptr<AttachmentUploader> m_uploader;
    // JSON the signature endpoint returns, read at each request, so a test can change it before
    // calling.
    QJsonObject m_signature;
    // Reply of the storage path, also read at each request.
    FixtureServer::Answer m_storageAnswer;

    // Returns the file's URL, or an empty string if writing fails; that is the same value the
    // no-file row passes.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            return {};
        }
        return QUrl::fromLocalFile(file.fileName()).toString();
    }

    // Parses the last storage post's multipart body with the boundary from its Content-Type; gives
    // an empty list if nothing was posted.
    QList<FormField> storedForm() const
    {
        const auto posts = m_server.receivedAt(kStoragePath);
        return posts.isEmpty() ? QList<FormField>() : parseForm(posts.last().header("Content-Type"), posts.last().body);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_server.isListening());
        QVERIFY(m_files.isValid());
        kelo::core::HttpClientOptions options;
        const QString origin = m_server.origin();
        // The base URL and token are produced by lambdas, so each request uses the current values.
        options.baseUrl = [origin] { return origin; };
        options.accessToken = [this] { return m_token; };
        m_http = std::make_unique<kelo::core::HttpClient>(options);
        m_api = std::make_unique<UploadApi>(*m_http);
        // The handler wraps the current m_signature in the service's envelope.
        m_server.on(kSignaturePath, [this](const FixtureServer::Received &) {
            return FixtureServer::Answer {200, FixtureServer::envelope(m_signature)};
        });
        m_server.on(kStoragePath, [this](const FixtureServer::Received &) { return m_storageAnswer; });
        // Keeps the previous handler so captureLog can forward to it and cleanup can restore it.
        g_previousHandler = qInstallMessageHandler(captureLog);
    }

    void init()
    {
        // Default signature for each test: the host is the fixture's /bucket/, the key starts with
        // a slash, and signUrl is blank, so the URL is built from host and key.
        m_signature = QJsonObject {{"host", m_server.origin() + kStoragePath}, {"objectKey", "/chat/u1/a.jpg"},
            {"policy", kSecretPolicy}, {"signature", kSecretSignature}, {"accessKeyId", "AK-1"}, {"signUrl", "   "}};
        // Storage answers 200 with an empty body unless a test changes this.
        m_storageAnswer = {200, QByteArray(), "text/plain"};
        // A fresh sink, analytics and uploader per test, so event counts start at zero.
        m_sink = std::make_shared<kelo::core::RecordingSink>();
        m_analytics = std::make_unique<kelo::core::Analytics>(m_sink);
        m_uploader = std::make_unique<AttachmentUploader>(AttachmentUploaderOptions {
            m_api.get(), &m_storageNetwork, m_analytics.get(), {}, std::chrono::seconds(10)});
        // Log lines captured by earlier tests are dropped.
        g_logLines.clear();
    }

    void urlRule_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("objectKey");
        QTest::addColumn<QVariant>("signUrl");
        QTest::addColumn<QString>("expected");
        // A non-blank signUrl is returned as it is; host and key are ignored.
        QTest::newRow("signUrl wins") << "https://h/"
                                      << "k" << QVariant("https://cdn/x?sig=1") << "https://cdn/x?sig=1";
        // A blank signUrl counts as none.
        QTest::newRow("blank signUrl") << "https://h"
                                       << "k/a.jpg" << QVariant("   ") << "https://h/k/a.jpg";
        QTest::newRow("no signUrl") << "https://h"
                                    << "k/a.jpg" << QVariant() << "https://h/k/a.jpg";
        // A trailing slash on the host and a leading slash on the key become one slash.
        QTest::newRow("one slash between") << "https://h/"
                                           << "/k/a.jpg" << QVariant() << "https://h/k/a.jpg";
        // Runs of slashes on both sides also collapse to one; an empty signUrl counts as none.
        QTest::newRow("many slashes between") << "https://h///"
                                              << "///k" << QVariant("") << "https://h/k";
        // Only the join is touched; doubled slashes inside the host path and the key stay.
        QTest::newRow("inner slashes kept") << "https://h/b//"
                                            << "k//a" << QVariant() << "https://h/b/k//a";
    }
    void urlRule()
    {
        QFETCH(QString, host);
        QFETCH(QString, objectKey);
        QFETCH(QVariant, signUrl);
        QFETCH(QString, expected);
        UploadSignatureResponse signature {
            host, objectKey, "p", "s", "a", signUrl.isValid() ? std::optional(signUrl.toString()) : std::nullopt};
        QCOMPARE(uploadedFileUrl(signature), expected);
    }

    // The form goes to the signature's host without the API's credentials, fields in order and the
    // file's bytes under its name; the URL is built from host and key with one slash.
    void uploadsSignedForm()
    {
        // 31 bytes holding CRLF, a line that looks like a boundary, a NUL and 0xff. The explicit
        // length keeps the NUL and the byte after it, so the form must carry the file byte for
        // byte.
        const QByteArray bytes = QByteArray("voice-bytes\r\n--not-a-boundary\0\xff", 31);
        const QString uri = writeFile(QStringLiteral("clip.m4a"), bytes);
        // The display name contains quotes and a space, and the conversation id contains a slash.
        const UploadedFile file = kelo::waitFor(m_uploader->uploadFileToTos({QStringLiteral("message_audio"), uri,
            QStringLiteral("clip \"1\".m4a"), QStringLiteral("audio/mp4"), QStringLiteral("conv/1")}));
        // origin + "/bucket/" + "chat/u1/a.jpg": the key's leading slash and the host's trailing
        // slash become one.
        QCOMPARE(file.url, m_server.origin() + QStringLiteral("/bucket/chat/u1/a.jpg"));
        QCOMPARE(file.host, m_server.origin() + kStoragePath);
        QCOMPARE(file.objectKey, QStringLiteral("/chat/u1/a.jpg"));

        const auto signatureRequest = m_server.receivedAt(kSignaturePath).last();
        const QUrlQuery query(signatureRequest.url);
        QCOMPARE(query.queryItemValue("scene"), QStringLiteral("message_audio"));
        // FullyDecoded so the name can be compared with its quotes and space intact.
        QCOMPARE(query.queryItemValue("fileName", QUrl::FullyDecoded), QStringLiteral("clip \"1\".m4a"));
        QCOMPARE(query.queryItemValue("conversationId", QUrl::FullyDecoded), QStringLiteral("conv/1"));
        // The signature request carries the service token.
        QCOMPARE(signatureRequest.header("Authorization"), QByteArray("Bearer api-token"));

        const auto post = m_server.receivedAt(kStoragePath).last();
        QCOMPARE(post.method, QByteArray("POST"));
        // The storage post carries no Authorization header.
        QVERIFY(post.header("Authorization").isEmpty());
        const QList<FormField> form = storedForm();
        QStringList names;
        for (const FormField &f : form) {
            names.append(QString::fromLatin1(f.name));
        }
        QCOMPARE(
            names, (QStringList {"key", "policy", "OSSAccessKeyId", "signature", "success_action_status", "file"}));
        QCOMPARE(form[0].data, QByteArray("/chat/u1/a.jpg"));
        QCOMPARE(form[1].data, kSecretPolicy.toLatin1());
        QCOMPARE(form[2].data, QByteArray("AK-1"));
        QCOMPARE(form[3].data, kSecretSignature.toLatin1());
        QCOMPARE(form[4].data, QByteArray("200"));
        QCOMPARE(form[5].data, bytes);
        // Quotes in the name become underscores in the form's filename, while the query kept them.
        QCOMPARE(form[5].fileName, QByteArray("clip _1_.m4a"));
        QCOMPARE(form[5].contentType, QByteArray("audio/mp4"));
        // A successful upload logs nothing in the upload category.
        QVERIFY(g_logLines.isEmpty());
    }

    // A 403 from storage: the signed-form message with status, status text and body; UPLOAD_FAILED
    // from uploadImageFile; one "[upload]" line that carries neither the signature nor the policy.
    void refusedUploadMapsToUploadFailed()
    {
        // A 403 whose body contains the policy value, to test that it is kept out of the log line.
        m_storageAnswer = {403, "AccessDenied: policy " + kSecretPolicy.toLatin1(), "text/plain"};
        const QString uri = writeFile(QStringLiteral("small.png"), QByteArray(64, 'p'));
        const ImageUploadError error = uploadErrorOf([&] {
            kelo::waitFor(m_uploader->uploadImageFile(
                {QStringLiteral("message_image"), uri, QStringLiteral("small.png"), QStringLiteral("image/png")}));
        });
        QCOMPARE(error.uploadCode(), QStringLiteral("UPLOAD_FAILED"));
        // The message holds the status code, the reason phrase, " - " and the start of the body.
        QVERIFY2(error.message().startsWith(QStringLiteral("Signed form upload failed: 403 Forbidden - AccessDenied")),
            qPrintable(error.message()));
        QVERIFY(error.cause());
        // The cause is the SignedFormUploadError from the storage step.
        QVERIFY_THROWS_EXCEPTION(SignedFormUploadError, std::rethrow_exception(error.cause()));
        // Exactly one log line, and it holds neither secret even though the storage body contained
        // the policy.
        QCOMPARE(g_logLines.size(), 1);
        QVERIFY(g_logLines.first().startsWith(QStringLiteral("[upload]")));
        QVERIFY(g_logLines.first().contains(QStringLiteral("403")));
        QVERIFY(!g_logLines.first().contains(kSecretSignature));
        QVERIFY(!g_logLines.first().contains(kSecretPolicy));
    }

    void failuresAndTheirCodes_data()
    {
        QTest::addColumn<QJsonObject>("signature");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("messageStart");
        QTest::addColumn<int>("storagePosts");
        // Host at port 1 on the loopback address; the "storage unreachable" row expects the post
        // there to fail with a network error.
        const QJsonObject ok {{"host", "http://127.0.0.1:1/"}, {"objectKey", "k"}, {"policy", "p"}, {"signature", "s"},
            {"accessKeyId", "a"}};
        QJsonObject noPolicy = ok;
        noPolicy.remove("policy");
        QJsonObject ftpHost = ok;
        ftpHost["host"] = "ftp://files.example.com/";
        QJsonObject blankKey = ok;
        blankKey["objectKey"] = "  ";
        // A scene of one space counts as missing.
        QTest::newRow("blank scene") << ok << " "
                                     << "a.jpg" << true << "INVALID_INPUT"
                                     << "scene is required." << 0;
        QTest::newRow("blank name") << ok << "message_image"
                                    << "" << true << "INVALID_INPUT"
                                    << "fileName is required." << 0;
        // withFile false leaves the URI empty.
        QTest::newRow("no file address") << ok << "message_image"
                                         << "a.jpg" << false << "INVALID_INPUT"
                                         << "fileUri is required." << 0;
        QTest::newRow("signature lacks policy") << noPolicy << "message_image"
                                                << "a.jpg" << true << "SIGNATURE_FAILED"
                                                << "Upload signature response is missing required fields." << 0;
        // A blank objectKey fails the signature check too; only the message prefix is compared.
        QTest::newRow("signature with blank key") << blankKey << "message_image"
                                                  << "a.jpg" << true << "SIGNATURE_FAILED"
                                                  << "Upload signature response" << 0;
        // A non-http storage host is refused before anything is posted.
        QTest::newRow("storage host not http") << ftpHost << "message_image"
                                               << "a.jpg" << true << "UPLOAD_FAILED"
                                               << "Signed form upload failed: the storage host" << 0;
        // A network failure matches no known message, so the code is UNKNOWN.
        QTest::newRow("storage unreachable") << ok << "message_image"
                                             << "a.jpg" << true << "UNKNOWN"
                                             << "Network request failed" << 0;
    }
    void failuresAndTheirCodes()
    {
        QFETCH(QJsonObject, signature);
        QFETCH(QString, scene);
        QFETCH(QString, fileName);
        QFETCH(bool, withFile);
        QFETCH(QString, code);
        QFETCH(QString, messageStart);
        QFETCH(int, storagePosts);
        m_signature = signature;
        // Posts from earlier tests are counted first, so only this row's posts are compared.
        const qsizetype postsBefore = m_server.receivedAt(kStoragePath).size();
        const QString uri = withFile ? writeFile(QStringLiteral("f.bin"), "bytes") : QString();
        const ImageUploadError error = uploadErrorOf([&] {
            kelo::waitFor(m_uploader->uploadImageFile({scene, uri, fileName, QStringLiteral("image/jpeg")}));
        });
        QCOMPARE(error.uploadCode(), code);
        QVERIFY2(error.message().startsWith(messageStart), qPrintable(error.message()));
        // Every row expects zero posts at the fixture's storage path.
        QCOMPARE(m_server.receivedAt(kStoragePath).size() - postsBefore, storagePosts);
    }

    void toImageUploadErrorRows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expectedMessage");
        QTest::newRow("missing scene") << "error"
                                       << "scene is required."
                                       << "INVALID_INPUT"
                                       << "scene is required.";
        // The phrase still maps when it appears inside the text of a std::runtime_error, and the
        // message is kept whole.
        QTest::newRow("missing uri inside a text") << "std"
                                                   << "x: fileUri is required. y"
                                                   << "INVALID_INPUT"
                                                   << "x: fileUri is required. y";
        QTest::newRow("signature") << "error"
                                   << "Upload signature response is missing required fields."
                                   << "SIGNATURE_FAILED"
                                   << "Upload signature response is missing required fields.";
        QTest::newRow("storage") << "error"
                                 << "Signed form upload failed: 500 Internal Server Error - x"
                                 << "UPLOAD_FAILED"
                                 << "Signed form upload failed: 500 Internal Server Error - x";
        // Matching is case-sensitive, so a lowercase text gets UNKNOWN.
        QTest::newRow("case matters") << "error"
                                      << "upload signature missing"
                                      << "UNKNOWN"
                                      << "upload signature missing";
        // An ApiResponseError whose text matches nothing gets UNKNOWN.
        QTest::newRow("anything else") << "api"
                                       << "Unknown upload scene x"
                                       << "UNKNOWN"
                                       << "Unknown upload scene x";
        // An empty message is replaced by "Unknown upload error.".
        QTest::newRow("empty message") << "error"
                                       << ""
                                       << "UNKNOWN"
                                       << "Unknown upload error.";
        // A thrown int is not an exception class at all and gets the same fallback text.
        QTest::newRow("not an exception") << "int"
                                          << ""
                                          << "UNKNOWN"
                                          << "Unknown upload error.";
        // An existing ImageUploadError keeps its own code even though its message alone would map
        // to INVALID_INPUT.
        QTest::newRow("passes unchanged") << "upload"
                                          << "scene is required."
                                          << "SIGNATURE_FAILED"
                                          << "scene is required.";
    }
    void toImageUploadErrorRows()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(QString, expectedMessage);
        std::exception_ptr failure;
        if (kind == "error") {
            failure = std::make_exception_ptr(kelo::core::Error(message));
        } else if (kind == "std") {
            failure = std::make_exception_ptr(std::runtime_error(message.toStdString()));
        } else if (kind == "api") {
            failure = std::make_exception_ptr(kelo::core::ApiResponseError(40001, message));
        } else if (kind == "upload") {
            failure = std::make_exception_ptr(ImageUploadError(QStringLiteral("SIGNATURE_FAILED"), message));
        } else {
            failure = std::make_exception_ptr(42);
        }
        const ImageUploadError converted = toImageUploadError(failure);
        QCOMPARE(converted.uploadCode(), code);
        // code() as a variant must match uploadCode().
        QCOMPARE(converted.code().toString(), code);
        QCOMPARE(converted.message(), expectedMessage);
        if (kind == "upload") {
            QVERIFY(!converted.cause()); // the same error, not a wrapper
        } else {
            // A converted error keeps the original exception_ptr as its cause.
            QVERIFY(converted.cause() == failure);
        }
    }

    // The record's size is the picked size fitted into the budget; the report names the message.
    void chatImageUploadReports()
    {
        // 100 'j' bytes are not a decodable picture, yet the upload succeeds.
        const QString uri = writeFile(QStringLiteral("shot.jpg"), QByteArray(100, 'j'));
        const UploadedImage image = kelo::waitFor(m_uploader->uploadMessageImage(
            {uri, QStringLiteral("shot.jpg"), QStringLiteral("image/jpeg"), 4000, 3000, 100}, {"conv-9", "cm-1"}));
        QCOMPARE(image.url, m_server.origin() + QStringLiteral("/bucket/chat/u1/a.jpg"));
        QCOMPARE(image.objectKey, QStringLiteral("/chat/u1/a.jpg"));
        // 1154 x 865, as in the landscape row of pixelBudget.
        QCOMPARE(image.width, 1154);
        QCOMPARE(image.height, 865);
        const QUrlQuery query(m_server.receivedAt(kSignaturePath).last().url);
        QCOMPARE(query.queryItemValue("scene"), QStringLiteral("message_image"));
        // The conversation id reaches the signature request.
        QCOMPARE(query.queryItemValue("conversationId"), QStringLiteral("conv-9"));
        const auto events = m_sink->propsOf(QStringLiteral("chat_image_upload"));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]["outcome"].toString(), QStringLiteral("success"));
        QCOMPARE(events[0]["client_message_id"].toString(), QStringLiteral("cm-1"));
        QCOMPARE(events[0]["conversation_id"].toString(), QStringLiteral("conv-9"));
        // A duration is reported; its value is not checked.
        QVERIFY(events[0].contains("duration_ms"));
        QVERIFY(!events[0].contains("error_code"));

        // Storage fails with 500 for the second upload.
        m_storageAnswer = {500, "broken", "text/plain"};
        const ImageUploadError error = uploadErrorOf([&] {
            kelo::waitFor(m_uploader->uploadMessageImage(
                {uri, QStringLiteral("shot.jpg"), QStringLiteral("image/jpeg"), 10, 10, 100}, {"conv-9", "cm-2"}));
        });
        QCOMPARE(error.uploadCode(), QStringLiteral("UPLOAD_FAILED"));
        const auto after = m_sink->propsOf(QStringLiteral("chat_image_upload"));
        // The failure is reported as well, as a second event.
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[1]["outcome"].toString(), QStringLiteral("fail"));
        QCOMPARE(after[1]["client_message_id"].toString(), QStringLiteral("cm-2"));
        QCOMPARE(after[1]["error_code"].toString(), QStringLiteral("UPLOAD_FAILED"));
        // The error message in the report includes the status code.
        QVERIFY(after[1]["error_message"].toString().contains(QStringLiteral("500")));
    }

    // Sizes the picker did not report are read from the file.
    void chatImageSizeReadWhenUnknown()
    {
        // 300 x 200 is well under the budget, so the sizes read from the file come back unchanged.
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        const QString path = m_files.filePath(QStringLiteral("unsized.png"));
        QVERIFY(picture.save(path, "PNG"));
        const UploadedImage image = kelo::waitFor(
            m_uploader->uploadMessageImage({QUrl::fromLocalFile(path).toString(), QStringLiteral("unsized.png"),
                                               QStringLiteral("image/png"), std::nullopt, std::nullopt, std::nullopt},
                {"conv-9", "cm-3"}));
        QCOMPARE(image.width, 300);
        QCOMPARE(image.height, 200);
    }

    void chatVoiceUploadNamedAfterMessage()
    {
        // The name on disk differs from the name the upload uses.
        const QString uri = writeFile(QStringLiteral("recording-1.m4a"), QByteArray(2048, 'a'));
        const UploadedVoice voice = kelo::waitFor(m_uploader->uploadMessageVoice({uri, 2300}, {"conv-3", "cm-v1"}));
        // The duration is passed through unchanged.
        QCOMPARE(voice.durationMs, qint64(2300));
        // The fixture signature's key is used whatever kind of file is sent.
        QCOMPARE(voice.objectKey, QStringLiteral("/chat/u1/a.jpg"));
        const QUrlQuery query(m_server.receivedAt(kSignaturePath).last().url);
        QCOMPARE(query.queryItemValue("scene"), QStringLiteral("message_audio"));
        // The upload name is the client message id plus .m4a, not the name on disk.
        QCOMPARE(query.queryItemValue("fileName"), QStringLiteral("cm-v1.m4a"));
        const QList<FormField> form = storedForm();
        QCOMPARE(form.size(), 6);
        QCOMPARE(form[5].fileName, QByteArray("cm-v1.m4a"));
        // The voice upload sets audio/mp4 itself.
        QCOMPARE(form[5].contentType, QByteArray("audio/mp4"));
        QCOMPARE(form[5].data, QByteArray(2048, 'a'));
        const auto events = m_sink->propsOf(QStringLiteral("chat_voice_upload"));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]["outcome"].toString(), QStringLiteral("success"));
        QCOMPARE(events[0]["client_message_id"].toString(), QStringLiteral("cm-v1"));

        // Without the signature field the signature check fails, giving SIGNATURE_FAILED.
        m_signature.remove("signature");
        const ImageUploadError error = uploadErrorOf([&] {
            kelo::waitFor(m_uploader->uploadMessageVoice({uri, 900}, {"conv-3", "cm-v2"}));
        });
        QCOMPARE(error.uploadCode(), QStringLiteral("SIGNATURE_FAILED"));
        const auto after = m_sink->propsOf(QStringLiteral("chat_voice_upload"));
        QCOMPARE(after.size(), 2);
        QCOMPARE(after[1]["outcome"].toString(), QStringLiteral("fail"));
        QCOMPARE(after[1]["error_code"].toString(), QStringLiteral("SIGNATURE_FAILED"));
    }

    // Restores the previous handler so messages after this test case are no longer captured.
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }
};

QTEST_GUILESS_MAIN(TestUploadTransfer)
#include "tst_upload_transfer.moc"
