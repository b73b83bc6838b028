// Against a real kelo-devserver: a demo user uploads a picture and a voice recording through the
// signed form, and both come back byte for byte from the returned address.
#include "core/HttpClient.h"
#include "core/analytics/Analytics.h"
#include "core/session/AuthApi.h"
#include "core/session/AuthSession.h"
#include "messaging/Identity.h"
#include "messaging/ImApi.h"
#include "messaging/upload/AttachmentUploader.h"
#include "messaging/upload/ImageUploadError.h"
#include "shell/Async.h"
#include "tests/support/DevServerProcess.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelo::messaging;

namespace {

// Signs in the way a user would: an anonymous client asks for a one-time code, the code the dev
// server reports is verified, and the access token from the answer is added to the same options to
// build the returned client. The lambdas capture `origin` and `token` by value, so the returned
// client does not depend on this function's locals.
std::unique_ptr<kelo::core::HttpClient> signIn(const kelo::testing::DevServerProcess &server, const QString &phone)
{
    kelo::core::HttpClientOptions options;
    const QString origin = server.baseUrl().toString();
    options.baseUrl = [origin] { return origin; };
    kelo::core::HttpClient anonymous(options);
    kelo::session::AuthApi auth(anonymous);
    kelo::waitFor(auth.sendOtp(phone, kelo::testing::DevServerProcess::areaCode()));
    // The area code passed here has to match the one used by `sendOtp` above, and `server.otp()`
    // must be read after the send.
    const auto answer = kelo::waitFor(auth.verifyOtp(phone, server.otp(), kelo::testing::DevServerProcess::areaCode()));
    const QString token = kelo::session::toAuthSession(answer).accessToken;
    options.accessToken = [token] { return token; };
    return std::make_unique<kelo::core::HttpClient>(options);
}

// Blocks until the GET finishes and returns the body. Through `status` it reports the HTTP status,
// which is 0 when the reply carries none (an invalid QVariant converts to 0).
QByteArray fetch(QNetworkAccessManager &network, const QString &url, int *status)
{
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
    // The coroutine only awaits completion, and `waitFor` drives it. Reading the status and body
    // afterwards is what makes them complete.
    kelo::waitFor([](QNetworkReply *r) -> QCoro::Task<> { co_await qCoro(r).waitForFinished(); }(reply));
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// Returns an empty array when the file cannot be opened, so a comparison against it fails instead
// of crashing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestUploadDevserver : public QObject {
    Q_OBJECT

private slots:
    // Redirects QStandardPaths to test locations, so the uploader's working files do not touch the
    // real user folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void imageAndVoiceRoundTrip()
    {
        kelo::testing::DevServerProcess server({.seedDemo = true});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        auto http = signIn(server, server.demoPhoneNumbers().at(0));
        ImApi im(*http);
        const auto conversations = kelo::waitFor(im.listConversations());
        QVERIFY(!conversations.isEmpty());
        const QString conversationId = conversations.first().conversationId;

        UploadApi api(*http);
        QNetworkAccessManager storage;
        auto sink = std::make_shared<kelo::core::RecordingSink>();
        kelo::core::Analytics analytics(sink);
        // The uploader gets the signed-form API, a separate network manager for storage traffic,
        // and analytics backed by a recording sink, so the test can read back the events it emits.
        AttachmentUploader uploader({&api, &storage, &analytics, {}, std::chrono::seconds(20)});

        QTemporaryDir files;
        QVERIFY(files.isValid());
        // A small picture goes up as it is, so the stored bytes are the file's.
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        const QString picturePath = files.filePath(QStringLiteral("sunset.jpg"));
        QVERIFY(picture.save(picturePath, "JPEG", 90));
        const QString clientMessageId = newClientMessageId();
        const UploadedImage image = kelo::waitFor(
            uploader.uploadMessageImage({QUrl::fromLocalFile(picturePath).toString(), QStringLiteral("sunset.jpg"),
                                            QStringLiteral("image/jpeg"), 320, 240, QFileInfo(picturePath).size()},
                {conversationId, clientMessageId}));
        QCOMPARE(image.width, 320);
        QCOMPARE(image.height, 240);
        QVERIFY(image.objectKey.startsWith(QStringLiteral("message_image/")));
        // The public address must end with the object key, so the key alone identifies the stored
        // object.
        QVERIFY(image.url.endsWith(image.objectKey));
        int status = 0;
        QCOMPARE(fetch(storage, image.url, &status), readAll(picturePath));
        QCOMPARE(status, 200);
        // Exactly one `chat_image_upload` event is expected per image, and its outcome is
        // "success".
        QCOMPARE(sink->propsOf(QStringLiteral("chat_image_upload")).size(), 1);
        QCOMPARE(sink->propsOf(QStringLiteral("chat_image_upload")).first()["outcome"].toString(),
            QStringLiteral("success"));

        // A large photo is prepared first: what is stored is the prepared picture, within budget.
        const QString bigPath = files.filePath(QStringLiteral("IMG_2.HEIC"));
        QImage big(2400, 1800, QImage::Format_RGB32);
        big.fill(QColor(30, 90, 160));
        QVERIFY(big.save(bigPath, "JPEG", 95));
        // The file is named .HEIC and described as image/heic, but it holds JPEG data, and no size
        // is given. The key must still end in .jpg, so the stored name follows the prepared
        // output, not the given name.
        const UploadedImage prepared = kelo::waitFor(
            uploader.uploadMessageImage({QUrl::fromLocalFile(bigPath).toString(), QStringLiteral("IMG_2.HEIC"),
                                            QStringLiteral("image/heic"), 2400, 1800, std::nullopt},
                {conversationId, newClientMessageId()}));
        // The 4:3 shape is kept: 1154 × 1800 / 2400 = 865.5, which is truncated to 865.
        QCOMPARE(prepared.width, 1154);
        QCOMPARE(prepared.height, 865);
        QVERIFY2(prepared.objectKey.endsWith(QStringLiteral(".jpg")), qPrintable(prepared.objectKey));
        QImage stored;
        QVERIFY(stored.loadFromData(fetch(storage, prepared.url, &status), "JPEG"));
        QCOMPARE(stored.size(), QSize(1154, 865));
        // After a prepared upload, the uploader's working folder must hold no files.
        QVERIFY(QDir(uploader.workDir()).entryList(QDir::Files).isEmpty()); // the prepared file is removed

        // A voice recording goes up untouched under the message's id.
        QByteArray voiceBytes(48 * 1024, '\0');
        // Fills the buffer with a repeating byte pattern, (i × 31 + 7) mod 256; for example, i = 0
        // gives 7 and i = 9 gives 30. Because 31 is odd, every byte value appears once in each
        // 256-byte run, so a shifted or truncated copy would not compare equal.
        for (int i = 0; i < voiceBytes.size(); ++i) {
            voiceBytes[i] = char((i * 31 + 7) & 0xff);
        }
        const QString voicePath = files.filePath(QStringLiteral("rec.m4a"));
        QFile voiceFile(voicePath);
        QVERIFY(voiceFile.open(QIODevice::WriteOnly));
        voiceFile.write(voiceBytes);
        voiceFile.close();
        const QString voiceId = newClientMessageId();
        const UploadedVoice voice = kelo::waitFor(
            uploader.uploadMessageVoice({QUrl::fromLocalFile(voicePath).toString(), 4200}, {conversationId, voiceId}));
        QCOMPARE(voice.durationMs, qint64(4200));
        QVERIFY(voice.objectKey.startsWith(QStringLiteral("message_audio/")));
        QVERIFY(voice.objectKey.endsWith(QStringLiteral(".m4a")));
        QCOMPARE(fetch(storage, voice.url, &status), voiceBytes);
        QCOMPARE(status, 200);
        // The voice event records the client message id passed in, which ties analytics to the
        // message.
        QCOMPARE(sink->propsOf(QStringLiteral("chat_voice_upload")).first()["client_message_id"].toString(), voiceId);
    }

    // The service refuses a conversation the user is not in: the upload fails before any file moves.
    void foreignConversationRefused()
    {
        kelo::testing::DevServerProcess server({.seedDemo = true});
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        auto http = signIn(server, server.demoPhoneNumbers().at(0));
        UploadApi api(*http);
        QNetworkAccessManager storage;
        // Analytics is null here, so this uploader emits no events.
        AttachmentUploader uploader({&api, &storage, nullptr, {}, std::chrono::seconds(20)});
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("a.m4a"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abc");
        file.close();
        try {
            kelo::waitFor(uploader.uploadMessageVoice(
                {QUrl::fromLocalFile(path).toString(), 900}, {"no-such-conversation", "c"}));
            QFAIL("the upload should be refused");
        } catch (const ImageUploadError &error) {
            // A refused request surfaces as an ImageUploadError with code "UNKNOWN". Its cause
            // keeps the original ApiResponseError from the service.
            QCOMPARE(error.uploadCode(), QStringLiteral("UNKNOWN"));
            QVERIFY_THROWS_EXCEPTION(kelo::core::ApiResponseError, std::rethrow_exception(error.cause()));
        }
    }
};

QTEST_GUILESS_MAIN(TestUploadDevserver)
#include "tst_upload_devserver.moc"
