// The island's personality reading on the devserver: nothing before a reading, a reading started from
// three screenshots the island uploaded, "GENERATING" until its time has passed on the service clock,
// then the same reading for both members; refusals of too few, foreign or outsiders' screenshots and of
// people outside the island; gameplay events recorded once per client event id.
#include "devserver/ZizuService.h"
#include "tests/devserver/TestApi.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QtTest>

using namespace kelo::devserver;
using namespace kelo::devserver::test;

namespace {

// Undefined value handed to api.call as the body of the GET requests below.
const QJsonValue none = QJsonValue::Undefined;

// Uploads one picture the way the client does (signature, then the signed form) and gives its address.
QString upload(TestApi &api, const Session &s, const QString &name)
{
    // Uses the onboarding scene rather than message_image, and posts the signed fields in the same
    // order as the client.
    const QJsonObject sig = api.call("GET", "/api/attachment/oss/signature", none, &s,
                                   QUrlQuery {{"scene", "onboarding"}, {"fileName", name}})
                                .object();
    // Owned by the reply once setParent runs, so deleting the reply frees it as well.
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto field = [multi](const QByteArray &key, const QByteArray &value) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + key + "\"");
        part.setBody(value);
        multi->append(part);
    };
    field("key", sig.value("objectKey").toString().toUtf8());
    field("policy", sig.value("policy").toString().toLatin1());
    field("OSSAccessKeyId", sig.value("accessKeyId").toString().toLatin1());
    field("signature", sig.value("signature").toString().toLatin1());
    field("success_action_status", "200");
    QHttpPart file;
    file.setHeader(
        QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"" + name.toUtf8() + "\"");
    file.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
    file.setBody("\x89PNG screenshot");
    multi->append(file);
    QNetworkAccessManager net;
    QNetworkReply *reply = net.post(QNetworkRequest(QUrl(sig.value("host").toString())), multi);
    multi->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    // Gives data.url from the upload's envelope; if the post failed or the field is missing,
    // toString yields an empty string.
    return answer.value("data").toObject().value("url").toString();
}

// Body of a POST to the zizu path: the addresses as a JSON array under screenshotUrls.
QJsonObject shots(const QStringList &urls)
{
    return {{"screenshotUrls", QJsonArray::fromStringList(urls)}};
}

} // namespace

class TstDevServerZizu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void aReadingFromThreeScreenshots()
    {
        TestApi api;
        const Session mika = api.signIn();
        const Session jun = api.signIn();
        QString spaceNo;
        // Pairs the two sessions into one island, returning the group conversation id used by
        // gameplay events and writing the space number through the pointer.
        const QString group = api.pair(mika, jun, &spaceNo);
        QVERIFY(!spaceNo.isEmpty());
        const QString path = "/api/spaces/" + spaceNo + "/zizu";

        Answer before = api.call("GET", path, none, &mika, QUrlQuery {{"viewV", "2"}});
        QCOMPARE(before.code(), 0);
        QCOMPARE(before.object().value("status").toString(), QStringLiteral("NONE"));
        QVERIFY(before.object().value("zizu").isNull());

        // Three uploads by both members in mixed order, each of which must be an address under
        // this server's /storage/.
        const QStringList urls {upload(api, mika, "a.png"), upload(api, jun, "b.png"), upload(api, mika, "c.png")};
        for (const QString &url : urls) {
            QVERIFY2(url.startsWith(QStringLiteral("http://127.0.0.1:%1/storage/").arg(api.port())), qPrintable(url));
        }
        Answer started = api.call("POST", path, shots(urls), &mika);
        QCOMPARE(started.code(), 0);
        QCOMPARE(started.object().value("status").toString(), QStringLiteral("GENERATING"));

        // One millisecond before GenerationMs the reading is still GENERATING; the next
        // millisecond turns it to SUCCESS, so the switch happens exactly GenerationMs after the
        // start on the service clock.
        api.clock().advance(ZizuService::GenerationMs - 1);
        QCOMPARE(api.call("GET", path, none, &jun).object().value("status").toString(), QStringLiteral("GENERATING"));
        api.clock().advance(1);
        const QJsonObject forMika = api.call("GET", path, none, &mika).object();
        const QJsonObject forJun = api.call("GET", path, none, &jun).object();
        QCOMPARE(forMika.value("status").toString(), QStringLiteral("SUCCESS"));
        QVERIFY(!forMika.value("zizu").toObject().value("zizu_type").toString().isEmpty());
        // Both members must receive the identical object.
        QCOMPARE(forMika, forJun);
        // The reading depends only on the space number and the addresses in order, joined as
        // spaceNo|url1|url2|url3.
        QCOMPARE(forMika.value("zizu").toObject(), ZizuService::readingFor(spaceNo + "|" + urls.join("|")));

        // A completed reading reported by the client, twice with the same event id.
        const QJsonObject event {{"conversationId", group}, {"gameplayType", "zizu"}, {"action", "completed"},
            {"result", forMika.value("zizu")}, {"clientEventId", "cid-1"}};
        QCOMPARE(api.call("POST", "/api/spaces/" + spaceNo + "/gameplay-events", event, &mika).code(), 0);
        // The repeat with the same clientEventId is still answered with code 0 rather than
        // refused.
        QCOMPARE(api.call("POST", "/api/spaces/" + spaceNo + "/gameplay-events", event, &mika).code(), 0);
    }

    // Malformed or foreign input is refused with 400; anyone outside the island gets 404.
    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("status");
        QTest::newRow("two screenshots") << "two" << 400;
        QTest::newRow("a picture from elsewhere") << "foreign" << 400;
        QTest::newRow("a picture of someone outside the island") << "outsider-picture" << 400;
        QTest::newRow("not an address") << "number" << 400;
        QTest::newRow("someone outside the island reads") << "outsider-read" << 404;
        QTest::newRow("someone outside the island starts") << "outsider-start" << 404;
        QTest::newRow("an event without its id") << "event-no-id" << 400;
        QTest::newRow("an event from outside the island") << "outsider-event" << 404;
    }

    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(int, status);
        TestApi api;
        const Session mika = api.signIn();
        const Session jun = api.signIn();
        // Signed in but never paired, so this session is outside the island.
        const Session stranger = api.signIn();
        QString spaceNo;
        const QString group = api.pair(mika, jun, &spaceNo);
        const QString path = "/api/spaces/" + spaceNo + "/zizu";
        // Uploads happen before the branch, so every row runs with three valid addresses from
        // members of the island.
        const QString a = upload(api, mika, "a.png");
        const QString b = upload(api, jun, "b.png");
        const QString c = upload(api, mika, "c.png");
        // This event has no result field; only the event rows use it.
        const QJsonObject event {
            {"conversationId", group}, {"gameplayType", "zizu"}, {"action", "completed"}, {"clientEventId", "e1"}};

        Answer answer;
        if (what == "two") {
            answer = api.call("POST", path, shots({a, b}), &mika);
        } else if (what == "foreign") {
            answer = api.call("POST", path, shots({a, b, "https://pictures.example/c.png"}), &mika);
        } else if (what == "outsider-picture") {
            // The stranger's upload is an address on this same server, yet it is refused with 400
            // because its uploader is outside the island.
            answer = api.call("POST", path, shots({a, b, upload(api, stranger, "x.png")}), &mika);
        } else if (what == "number") {
            // The third element is the number 3 instead of an address string.
            answer = api.call("POST", path, QJsonObject {{"screenshotUrls", QJsonArray {a, b, 3}}}, &mika);
        } else if (what == "outsider-read") {
            answer = api.call("GET", path, none, &stranger);
        } else if (what == "outsider-start") {
            answer = api.call("POST", path, shots({a, b, c}), &stranger);
        } else if (what == "event-no-id") {
            QJsonObject noId = event;
            noId.remove("clientEventId");
            answer = api.call("POST", "/api/spaces/" + spaceNo + "/gameplay-events", noId, &mika);
        } else if (what == "outsider-event") {
            answer = api.call("POST", "/api/spaces/" + spaceNo + "/gameplay-events", event, &stranger);
        }
        // Compares the HTTP status of the reply, not the code inside the envelope.
        QCOMPARE(answer.status, status);
        // Nothing was started by a refused request.
        QCOMPARE(api.call("GET", path, none, &mika).object().value("status").toString(), QStringLiteral("NONE"));
    }
};

QTEST_GUILESS_MAIN(TstDevServerZizu)
#include "tst_devserver_zizu.moc"
