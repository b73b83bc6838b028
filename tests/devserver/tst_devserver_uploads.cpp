// Uploads by signed form: the signature, the storage post exactly as the client sends it (Qt's multipart
// with a quoted boundary), refusals of tampered, expired or oversized uploads, and serving.
#include "TestApi.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelo::devserver;
using namespace kelo::devserver::test;

namespace {
// Undefined value handed to api.call as the body argument of the GET requests in this file.
const QJsonValue none = QJsonValue::Undefined;

// One upload form as the client would send it, filled by signedForm from the signature endpoint
// and then altered by each test before post sends it; fileType becomes the Content-Type of the
// file part.
struct Form {
    QString host;
    QString key;
    QByteArray policy;
    QByteArray signature;
    QByteArray accessKeyId;
    QByteArray file;
    QByteArray fileType = "image/jpeg";
};

// Outcome of one storage post: a reply with no HTTP status attribute converts to 0, and a body
// that is not a JSON object leaves envelope empty.
struct Posted {
    int status = 0;
    QJsonObject envelope;
};

// The form the client posts: key, policy, OSSAccessKeyId, signature, success_action_status, then file.
Posted post(const Form &form)
{
    // Allocated on the heap because the post reads it after this function's statements return
    // control to the event loop; setParent below makes the reply its owner, so freeing the reply
    // frees it too.
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // Each text field is a form-data part carrying only a name, appended in call order, which
    // keeps the field order the client uses with the file part last.
    auto field = [multi](const QByteArray &name, const QByteArray &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + name + "\"");
        part.setBody(value);
        multi->append(part);
    };
    field("key", form.key.toUtf8());
    field("policy", form.policy);
    field("OSSAccessKeyId", form.accessKeyId);
    field("signature", form.signature);
    field("success_action_status", "200");
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"photo.jpg\"");
    file.setHeader(QNetworkRequest::ContentTypeHeader, form.fileType);
    file.setBody(form.file);
    multi->append(file);

    QNetworkAccessManager net;
    QNetworkReply *reply = net.post(QNetworkRequest(QUrl(form.host)), multi);
    multi->setParent(reply);
    // A local event loop turns the asynchronous post into a blocking call that returns once the
    // reply emits finished.
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Status and body are read before deleteLater, while the reply is still alive.
    Posted out {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        QJsonDocument::fromJson(reply->readAll()).object()};
    reply->deleteLater();
    return out;
}

// Asks the signature endpoint for scene message_image and the given file name, copies host,
// objectKey, policy, signature and accessKeyId into a Form, and gives it a small file body.
Form signedForm(TestApi &api, const Session &s, const QString &fileName = QStringLiteral("photo.jpg"))
{
    const QJsonObject sig = api.call("GET", "/api/attachment/oss/signature", none, &s,
                                   QUrlQuery {{"scene", "message_image"}, {"fileName", fileName}})
                                .object();
    Form f;
    f.host = sig.value("host").toString();
    f.key = sig.value("objectKey").toString();
    f.policy = sig.value("policy").toString().toLatin1();
    f.signature = sig.value("signature").toString().toLatin1();
    f.accessKeyId = sig.value("accessKeyId").toString().toLatin1();
    // The length 20 is the four escaped bytes plus the sixteen characters after them, so the whole
    // literal becomes the body.
    f.file = QByteArray("\xFF\xD8\xFF\xE0 fake jpeg bytes", 20);
    return f;
}
} // namespace

class TstDevServerUploads : public QObject {
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at test-only locations, so anything the server writes
    // through standard paths stays out of the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void aSignedFormIsStoredAndServed()
    {
        TestApi api;
        const Session s = api.signIn();
        const Form form = signedForm(api, s, "IMG_1.JPG");
        // The upload host must be the test server on loopback; the key must sit under
        // message_image/<userNo>/ and end in lowercase .jpg although the name given was IMG_1.JPG.
        QVERIFY(form.host.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(api.port())));
        QVERIFY2(
            form.key.startsWith("message_image/" + s.userNo + "/") && form.key.endsWith(".jpg"), qPrintable(form.key));
        QVERIFY(!form.policy.isEmpty() && !form.signature.isEmpty() && !form.accessKeyId.isEmpty());

        const Posted posted = post(form);
        QCOMPARE(posted.status, 200);
        // The default -1 makes a missing code fail the check instead of reading as 0 and passing.
        QCOMPARE(posted.envelope.value("code").toInt(-1), 0);

        // Serving uses the same address the client would build, host plus "/" plus key, and must
        // return the exact bytes posted with an image/jpeg type.
        const Answer served = api.rawCall("GET", QUrl(form.host + "/" + form.key), {});
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body, form.file);
        QCOMPARE(served.contentType, QByteArray("image/jpeg"));
    }

    void theSignatureRequestIsChecked_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("unknown scene") << "scene=avatar&fileName=a.jpg";
        QTest::newRow("no file name") << "scene=message_image";
        QTest::newRow("foreign conversation") << "scene=message_image&fileName=a.jpg&conversationId=abc";
    }
    void theSignatureRequestIsChecked()
    {
        QFETCH(QString, query);
        TestApi api;
        const Session s = api.signIn();
        const Answer a = api.call("GET", "/api/attachment/oss/signature", none, &s, QUrlQuery(query));
        // Every row accepts either 400 or 404, without tying a row to one of them, and none may
        // return data.
        QVERIFY(a.code() == 400 || a.code() == 404);
        QVERIFY(a.data().isNull());
    }

    void badFormsAreRefused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        QTest::newRow("tampered signature") << "signature" << 403;
        QTest::newRow("policy for another key") << "policy" << 403;
        QTest::newRow("key other than the policy's") << "key" << 403;
        QTest::newRow("expired policy") << "expired" << 403;
        QTest::newRow("wrong access key id") << "accessKey" << 403;
        QTest::newRow("file over the size limit") << "size" << 413;
        QTest::newRow("empty file") << "empty" << 413;
    }
    void badFormsAreRefused()
    {
        QFETCH(QString, fault);
        QFETCH(int, status);
        // The limit is lowered to 1024 so the size row needs only 1025 bytes, one over it.
        ServerSettings settings = TestApi::defaults();
        settings.maxUploadBytes = 1024;
        TestApi api(settings);
        const Session s = api.signIn();
        Form form = signedForm(api, s);
        if (fault == "signature") {
            // Flips the fourth character to 'B' if it was 'A' and to 'A' otherwise, so it always
            // differs from what the server signed.
            form.signature[3] = form.signature[3] == 'A' ? 'B' : 'A';
        } else if (fault == "policy") {
            // Decodes the base64 policy, swaps its conditions for another user's key and a 1..1024
            // length range, and re-encodes it while keeping the old signature, so the signature no
            // longer matches; the posted key is changed to agree with the new policy.
            QJsonObject p = QJsonDocument::fromJson(QByteArray::fromBase64(form.policy)).object();
            p["conditions"] = QJsonArray {
                QJsonObject {{"key", "message_image/other/evil.jpg"}}, QJsonArray {"content-length-range", 1, 1024}};
            form.policy = QJsonDocument(p).toJson(QJsonDocument::Compact).toBase64();
            form.key = "message_image/other/evil.jpg";
        } else if (fault == "key") {
            // Policy and signature stay intact; only the posted key differs from the one the
            // policy names, though it stays under the same user.
            form.key = "message_image/" + s.userNo + "/someone-elses.jpg";
        } else if (fault == "expired") {
            // Moves the test clock one second past the policy's lifetime, so the otherwise valid
            // form is posted after it has expired.
            api.clock().advance(api.settings().uploadPolicyTtlMs + 1000);
        } else if (fault == "accessKey") {
            form.accessKeyId = "someone";
        } else if (fault == "size") {
            form.file = QByteArray(1025, 'x');
        } else if (fault == "empty") {
            // An empty body is refused with the same 413 as an oversized one.
            form.file.clear();
        }
        const Posted posted = post(form);
        QCOMPARE(posted.status, status);
        QCOMPARE(posted.envelope.value("code").toInt(), status);
        // After each refusal the key must not be served, which shows nothing was stored under it.
        QCOMPARE(api.rawCall("GET", QUrl(form.host + "/" + form.key), {}).status, 404);
    }

    void pathTricksNeverLeaveStorage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("dot-dot") << "/storage/../../etc/passwd";
        QTest::newRow("encoded dot-dot") << "/storage/%2e%2e/%2e%2e/etc/passwd";
        QTest::newRow("encoded slash") << "/storage/..%2F..%2Fetc%2Fpasswd";
        QTest::newRow("hidden file") << "/storage/.env";
        QTest::newRow("backslash") << "/storage/a%5C..%5C..%5Cx";
        QTest::newRow("absolute inside") << "/storage//etc/passwd";
    }
    void pathTricksNeverLeaveStorage()
    {
        QFETCH(QString, path);
        TestApi api;
        // Paths go out over a raw socket so dot segments and percent escapes reach the server
        // exactly as written, with no normalising by a URL class.
        const QByteArray answer = api.rawSocket("GET " + path.toLatin1() + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY2(answer.startsWith("HTTP/1.1 4"), answer.constData());
        // Any 4xx is accepted, but the body must still be a JSON envelope with a code starting
        // with 4 and must not carry the "root:" text of the file being reached for.
        QVERIFY(answer.contains("\"code\":4"));
        QVERIFY(!answer.contains("root:"));
        // The server must still answer a normal API call with code 0 after each request.
        QCOMPARE(api.call("GET", "/api/launch").code(), 0);
    }

    void aSignedKeyWithPathTricksIsNeverWritten_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("parent") << "../escape.jpg";
        QTest::newRow("nested parent") << "message_image/../../escape.jpg";
        QTest::newRow("absolute") << "/tmp/escape.jpg";
        QTest::newRow("hidden") << "message_image/.hidden";
    }
    void aSignedKeyWithPathTricksIsNeverWritten()
    {
        QFETCH(QString, key);
        // With a known signing key the test can sign any policy: even a valid signature cannot place a file
        // outside the storage folder.
        QTemporaryDir root;
        // Storage is a subfolder of a temporary root, so a file that escaped one level up would
        // land in root, where the checks below look.
        QVERIFY(QDir(root.path()).mkpath("storage"));
        ServerSettings settings = TestApi::defaults();
        settings.signingKey = "known-test-key";
        settings.storageDir = root.filePath("storage");
        TestApi api(settings);
        const Session s = api.signIn();
        Form form = signedForm(api, s);
        // The expiration lies far ahead and the length range admits the 20-byte body, so only the
        // key can cause the refusal.
        const QJsonObject policy {{"expiration", "2999-01-01T00:00:00.000Z"},
            {"conditions", QJsonArray {QJsonObject {{"key", key}}, QJsonArray {"content-length-range", 1, 1000}}}};
        form.policy = QJsonDocument(policy).toJson(QJsonDocument::Compact).toBase64();
        // The signature is the base64 HMAC-SHA256 of the base64 policy under the known key, so the
        // form carries a valid signature and the 400 must come from the key alone.
        form.signature
            = QMessageAuthenticationCode::hash(form.policy, settings.signingKey, QCryptographicHash::Sha256).toBase64();
        form.key = key;
        const Posted posted = post(form);
        QCOMPARE(posted.status, 400);
        QCOMPARE(posted.envelope.value("code").toInt(), 400);
        QVERIFY(!QFile::exists(root.filePath("escape.jpg")));
        QVERIFY(!QFile::exists("/tmp/escape.jpg"));
        // Root must hold no files at all, hidden ones included; the storage folder itself is a
        // directory and is not counted.
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDevServerUploads)
#include "tst_devserver_uploads.moc"
