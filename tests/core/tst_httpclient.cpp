/*
 * Tests the HTTP client against a local test server: URL and query building, how a response
 * envelope becomes a value or a named error, headers and body, HTTP methods, network failures,
 * typed decoding and endpoint labels. Each test fills a Harness and builds an HttpClient from its
 * options. The Harness callbacks record auth-error statuses and settle reports. Requests go
 * through run, which awaits the coroutine and turns its value or thrown error into an Outcome. The
 * tests then compare the Outcome, the Harness records and what the server received.
 */
#include "TaskWait.h"
#include "TestHttpServer.h"
#include "core/HttpClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

using namespace kelo::core;

namespace {

// What a request came to: its data, or the error it raised.
struct Outcome {
    // True only when the task returned a value; the error fields then keep their defaults.
    bool ok = false;
    QJsonValue data;
    QString errorName;
    QString message;
    // Filled only from a non-network Error. It stays Undefined for successes and network failures,
    // so tests can compare it with an Undefined column.
    QJsonValue code;
    // Set only from a NetworkError, where it tells a transfer timeout apart from other failures
    // such as a refused connection.
    bool timedOut = false;
};

// Blocks until the task finishes and records either its value or the error it threw. NetworkError
// has its own clause ahead of the Error clause so that its timeout flag is read. Exceptions of any
// other type propagate to the caller.
Outcome run(QCoro::Task<QJsonValue> task)
{
    Outcome outcome;
    try {
        outcome.data = test_support::await(std::move(task));
        outcome.ok = true;
    } catch (const NetworkError &error) {
        outcome.errorName = error.name();
        outcome.message = error.message();
        outcome.timedOut = error.timedOut();
    } catch (const Error &error) {
        outcome.errorName = error.name();
        outcome.message = error.message();
        outcome.code = error.code();
    }
    return outcome;
}

// The callbacks in options() capture this, so a Harness must outlive any client built from them.
// The lambdas read the fields when they are called, so later changes to baseUrl, token or
// baseQuery are still seen.
struct Harness {
    QString baseUrl;
    QString token;
    QueryParams baseQuery;
    // Status passed to each onAuthError call, in call order; envelope checks that every entry is
    // 401.
    QList<int> authCalls;
    // Every RequestReport handed to onRequestSettled; the tests expect exactly one per settled
    // request.
    QList<RequestReport> reports;
    // Copied by value in options(), unlike the fields read through lambdas, so it must be set
    // before options() is called.
    std::chrono::milliseconds timeout {5000};

    HttpClientOptions options()
    {
        HttpClientOptions o;
        o.baseUrl = [this] { return baseUrl; };
        o.accessToken = [this] { return token; };
        o.baseQuery = [this] { return baseQuery; };
        o.onAuthError = [this](int status) { authCalls.append(status); };
        o.onRequestSettled = [this](const RequestReport &report) { reports.append(report); };
        o.transferTimeout = timeout;
        return o;
    }
};

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

private slots:
    void requestUrl_data();
    void requestUrl();
    void queryReachesServer();
    void envelope_data();
    void envelope();
    void headersAndBody_data();
    void headersAndBody();
    void methods();
    void refusedConnection();
    void serverNeverAnswers();
    void typedRequestValidates();
    void endpointLabels_data();
    void endpointLabels();
    void settleHooksCannotChangeOutcome();
    void clientGoneWhileRequestIsOut();
};

// Each row merges baseQuery with callerQuery, then builds the URL from base and path. QJsonObject
// iterates its keys in sorted order, so expected query strings list keys alphabetically, for
// example build before version.
void TestHttpClient::requestUrl_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("baseQuery");
    QTest::addColumn<QJsonObject>("callerQuery");
    QTest::addColumn<QString>("expected");

    const QString origin = QStringLiteral("https://api.example.test");
    // A base ending in a slash plus a path starting with one must join with a single slash.
    QTest::newRow("one slash after a trailing slash")
        << origin + "/"
        << "/api/spaces" << QJsonObject {} << QJsonObject {} << origin + "/api/spaces";
    QTest::newRow("no query at all") << origin << "/api/spaces" << QJsonObject {} << QJsonObject {}
                                     << origin + "/api/spaces";
    // A null value drops the key instead of sending it empty, while 0 and false are kept and
    // written as text.
    QTest::newRow("zero and false are sent, null is not")
        << origin << "/p" << QJsonObject {} << QJsonObject {{"a", 0}, {"b", false}, {"c", QJsonValue::Null}}
        << origin + "/p?a=0&b=false";
    QTest::newRow("only null entries append nothing")
        << origin << "/p" << QJsonObject {{"x", QJsonValue::Null}} << QJsonObject {} << origin + "/p";
    // Merging works per key: the caller's version 9 overrides the base 0.0.1, and the base build
    // 150 survives.
    QTest::newRow("caller key replaces the base key")
        << origin << "/p" << QJsonObject {{"version", "0.0.1"}, {"build", "150"}} << QJsonObject {{"version", "9"}}
        << origin + "/p?build=150&version=9";
    QTest::newRow("caller null removes a base key") << origin << "/p" << QJsonObject {{"deviceId", "d"}}
                                                    << QJsonObject {{"deviceId", QJsonValue::Null}} << origin + "/p";
    // Blank, ampersand, equals, slash and question mark are percent-encoded. The marks ! * ' ( ) ~
    // stay literal, and é becomes its UTF-8 bytes %C3%A9.
    QTest::newRow("keys and values encoded as URI components")
        << origin << "/p" << QJsonObject {} << QJsonObject {{"q k", "a b&c=d/e?f!*'()~é"}}
        << origin + "/p?q%20k=a%20b%26c%3Dd%2Fe%3Ff!*'()~%C3%A9";
    // The merged query is joined with & to a query already present in the path instead of starting
    // a second ?.
    QTest::newRow("appended after & when the path has a query")
        << origin << "/api/spaces/1/gifts?page=0&size=20" << QJsonObject {{"channel", "dev"}} << QJsonObject {}
        << origin + "/api/spaces/1/gifts?page=0&size=20&channel=dev";
    QTest::newRow("numbers written as text")
        << origin << "/p" << QJsonObject {} << QJsonObject {{"i", 150}, {"f", 1.5}, {"n", -3}}
        << origin + "/p?f=1.5&i=150&n=-3";
}

// Calls the pure helpers directly, with no server or client involved.
void TestHttpClient::requestUrl()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QJsonObject, baseQuery);
    QFETCH(QJsonObject, callerQuery);
    QFETCH(QString, expected);
    QCOMPARE(buildRequestUrl(base, path, mergeQuery(baseQuery, callerQuery)), expected);
}

// Checks the merge rules end to end, with a base URL ending in a slash. The caller's version
// replaces the base value, a zero limit is sent, a null skip is left out, and the blank in text
// arrives encoded and decodes back.
void TestHttpClient::queryReachesServer()
{
    TestHttpServer server;
    QVERIFY(server.isListening());
    Harness h;
    h.baseUrl = server.origin() + "/";
    h.baseQuery = {{"channel", "dev"}, {"version", "0.0.1"}, {"build", "150"}};
    HttpClient client(h.options());

    RequestOptions options;
    options.query = {{"version", "2.0"}, {"limit", 0}, {"skip", QJsonValue::Null}, {"text", "a b"}};
    QVERIFY(run(client.get("/api/im/conversations", options)).ok);

    const auto &received = server.last();
    QCOMPARE(received.url.path(), QStringLiteral("/api/im/conversations"));
    const QUrlQuery query(received.url);
    QCOMPARE(query.queryItemValue("version"), QStringLiteral("2.0"));
    QCOMPARE(query.queryItemValue("channel"), QStringLiteral("dev"));
    QCOMPARE(query.queryItemValue("limit"), QStringLiteral("0"));
    QCOMPARE(query.queryItemValue("text", QUrl::FullyDecoded), QStringLiteral("a b"));
    QVERIFY(!query.hasQueryItem("skip"));
}

// Maps a server status and body to the expected outcome of a POST. Success needs an object body
// with a numeric code of 0, whatever the HTTP status, as in the 500 row that yields data fine. A
// message of * accepts any non-empty text. kind is the report's errorKind, and authCalls is how
// many times onAuthError fires.
void TestHttpClient::envelope_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QString>("errorName");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QJsonValue>("code");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("authCalls");

    // Undefined fills columns that do not apply: data on failures, and code where no envelope code
    // was read.
    const QJsonValue none(QJsonValue::Undefined);
    const QString malformed = QStringLiteral("Malformed BaseResponse: missing numeric `code`");
    QTest::newRow("200 code 0") << 200 << QByteArray(R"({"code":0,"message":"","data":{"x":1}})") << true
                                << QJsonValue(QJsonObject {{"x", 1}}) << ""
                                << "" << none << "" << 0;
    QTest::newRow("500 with code 0 resolves")
        << 500 << QByteArray(R"({"code":0,"data":"fine"})") << true << QJsonValue("fine") << ""
        << "" << none << "" << 0;
    QTest::newRow("absent data reads as null")
        << 200 << QByteArray(R"({"code":0})") << true << QJsonValue(QJsonValue::Null) << ""
        << "" << none << "" << 0;
    // A non-zero code under a 2xx status gives kind biz and carries the envelope's code and
    // message.
    QTest::newRow("200 code 12345 is biz")
        << 200 << QByteArray(R"({"code":12345,"message":"nope","data":null})") << false << none << "ApiResponseError"
        << "nope" << QJsonValue(12345) << "biz" << 0;
    // Without a message in the envelope, the error text falls back to request failed.
    QTest::newRow("envelope without message")
        << 200 << QByteArray(R"({"code":42001})") << false << none << "ApiResponseError"
        << "request failed" << QJsonValue(42001) << "biz" << 0;
    // A body that is not JSON gives a SyntaxError. Its kind is http when the status is an error
    // status, as with 502, and malformed under 200, including an empty body.
    QTest::newRow("HTML 502 is http") << 502 << QByteArray("<html><body>Bad gateway</body></html>") << false << none
                                      << "SyntaxError"
                                      << "*" << none << "http" << 0;
    QTest::newRow("HTML 200 is malformed") << 200 << QByteArray("<html></html>") << false << none << "SyntaxError"
                                           << "*" << none << "malformed" << 0;
    QTest::newRow("empty body is malformed") << 200 << QByteArray() << false << none << "SyntaxError"
                                             << "*" << none << "malformed" << 0;
    // JSON without a numeric code gives MalformedResponseError with no code. This covers a string
    // "0" and a top-level array.
    QTest::newRow("no code") << 200 << QByteArray(R"({"data":1})") << false << none << "MalformedResponseError"
                             << malformed << none << "malformed" << 0;
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"0","data":1})") << false << none
                                  << "MalformedResponseError" << malformed << none << "malformed" << 0;
    QTest::newRow("body is a list") << 200 << QByteArray(R"([1,2])") << false << none << "MalformedResponseError"
                                    << malformed << none << "malformed" << 0;
    // An error status with a readable envelope keeps that envelope's code and message but reports
    // kind http.
    QTest::newRow("404 envelope is http")
        << 404 << QByteArray(R"({"code":404,"message":"missing"})") << false << none << "ApiResponseError"
        << "missing" << QJsonValue(404) << "http" << 0;
    // onAuthError fires once with 401 when either the HTTP status or the envelope code is 401,
    // even for an HTML body. A 401 status whose envelope code is 0 counts as success and fires
    // nothing, and 403 never fires it.
    QTest::newRow("401 status signs out")
        << 401 << QByteArray(R"({"code":401,"message":"expired"})") << false << none << "ApiResponseError"
        << "expired" << QJsonValue(401) << "http" << 1;
    QTest::newRow("401 status with HTML signs out") << 401 << QByteArray("<html/>") << false << none << "SyntaxError"
                                                    << "*" << none << "http" << 1;
    QTest::newRow("envelope 401 under 200 signs out")
        << 200 << QByteArray(R"({"code":401,"message":"token"})") << false << none << "ApiResponseError"
        << "token" << QJsonValue(401) << "biz" << 1;
    QTest::newRow("401 status with a successful envelope is no failure")
        << 401 << QByteArray(R"({"code":0,"data":7})") << true << QJsonValue(7) << ""
        << "" << none << "" << 0;
    QTest::newRow("403 does not sign out")
        << 403 << QByteArray(R"({"code":403,"message":"no"})") << false << none << "ApiResponseError"
        << "no" << QJsonValue(403) << "http" << 0;
}

void TestHttpClient::envelope()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QJsonValue, data);
    QFETCH(QString, errorName);
    QFETCH(QString, message);
    QFETCH(QJsonValue, code);
    QFETCH(QString, kind);
    QFETCH(int, authCalls);

    TestHttpServer server;
    // Bodies starting with < are served with an HTML content type; all others are served as JSON.
    server.respond(status, body, body.startsWith('<') ? "text/html" : "application/json");
    Harness h;
    h.baseUrl = server.origin();
    HttpClient client(h.options());

    const Outcome outcome = run(client.post("/api/gift/send"));
    QCOMPARE(outcome.ok, ok);
    // Every request, success or failure, must produce exactly one report; its fields are checked
    // below.
    QCOMPARE(h.reports.size(), 1);
    const RequestReport &report = h.reports.first();
    QCOMPARE(report.method, QStringLiteral("POST"));
    QCOMPARE(report.path, QStringLiteral("/api/gift/send"));
    QCOMPARE(report.httpStatus, std::optional<int>(status));
    QVERIFY(report.durationMs >= 0);
    if (ok) {
        QCOMPARE(outcome.data, data);
        QCOMPARE(report.outcome, QStringLiteral("success"));
        QVERIFY(!report.errorKind.has_value());
        QVERIFY(!report.errorCode.has_value());
    } else {
        QCOMPARE(outcome.errorName, errorName);
        if (message != "*") {
            QCOMPARE(outcome.message, message);
        }
        QVERIFY(!outcome.message.isEmpty());
        QCOMPARE(outcome.code, code);
        QCOMPARE(report.outcome, QStringLiteral("fail"));
        QCOMPARE(report.errorKind, std::optional<QString>(kind));
        QCOMPARE(report.errorMessage, std::optional<QString>(outcome.message));
        // The report carries an errorCode only when the outcome had a numeric envelope code.
        if (code.isDouble()) {
            QCOMPARE(report.errorCode, std::optional<int>(code.toInt()));
        } else {
            QVERIFY(!report.errorCode.has_value());
        }
    }
    QCOMPARE(h.authCalls.size(), authCalls);
    for (int call : h.authCalls) {
        QCOMPARE(call, 401);
    }
}

// An Undefined body column means the request is sent with no body at all.
void TestHttpClient::headersAndBody_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QJsonObject>("callerHeaders");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QByteArray>("authorization"); // empty: no header expected
    QTest::addColumn<QByteArray>("contentType"); // empty: no header expected
    QTest::addColumn<QByteArray>("sentBody");

    const QJsonValue noBody(QJsonValue::Undefined);
    QTest::newRow("bearer, no body") << "tok.en" << QJsonObject {} << noBody << QByteArray("Bearer tok.en")
                                     << QByteArray() << QByteArray();
    QTest::newRow("no token, no header") << "" << QJsonObject {} << noBody << QByteArray() << QByteArray()
                                         << QByteArray();
    // A caller-supplied Authorization header wins over the bearer header built from the token.
    QTest::newRow("caller header over the bearer") << "tok" << QJsonObject {{"Authorization", "Custom x"}} << noBody
                                                   << QByteArray("Custom x") << QByteArray() << QByteArray();
    // With a body, Content-Type is application/json even though the caller asked for text/plain.
    // Without a body, no Content-Type is sent.
    QTest::newRow("object body is JSON, content type forced")
        << "" << QJsonObject {{"Content-Type", "text/plain"}} << QJsonValue(QJsonObject {{"refreshToken", "r"}})
        << QByteArray() << QByteArray("application/json") << QByteArray(R"({"refreshToken":"r"})");
    // Only Undefined means no body; a JSON null is serialised and sent as the four bytes null.
    QTest::newRow("null body is still a body") << "" << QJsonObject {} << QJsonValue(QJsonValue::Null) << QByteArray()
                                               << QByteArray("application/json") << QByteArray("null");
    QTest::newRow("list body") << "" << QJsonObject {} << QJsonValue(QJsonArray {1, "a"}) << QByteArray()
                               << QByteArray("application/json") << QByteArray(R"([1,"a"])");
}

void TestHttpClient::headersAndBody()
{
    QFETCH(QString, token);
    QFETCH(QJsonObject, callerHeaders);
    QFETCH(QJsonValue, body);
    QFETCH(QByteArray, authorization);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, sentBody);

    TestHttpServer server;
    Harness h;
    h.baseUrl = server.origin();
    h.token = token;
    HttpClient client(h.options());
    RequestOptions options;
    for (auto it = callerHeaders.begin(); it != callerHeaders.end(); ++it) {
        options.headers.append({it.key(), it.value().toString()});
    }
    // Leaving options.body unset for Undefined is what separates the no-body rows from the
    // null-body row.
    if (!body.isUndefined()) {
        options.body = body;
    }
    QVERIFY(run(client.post("/api/x", options)).ok);

    const auto &received = server.last();
    // Checking hasHeader as well as the value tells an absent header apart from one sent empty.
    QCOMPARE(received.hasHeader("Authorization"), !authorization.isEmpty());
    QCOMPARE(received.header("Authorization"), authorization);
    QCOMPARE(received.hasHeader("Content-Type"), !contentType.isEmpty());
    QCOMPARE(received.header("Content-Type"), contentType);
    QCOMPARE(received.body, sentBody);
}

// Each call is awaited before the next one, so the server's received list is in call order. del
// issues DELETE.
void TestHttpClient::methods()
{
    TestHttpServer server;
    Harness h;
    h.baseUrl = server.origin();
    HttpClient client(h.options());
    QVERIFY(run(client.get("/a")).ok);
    QVERIFY(run(client.post("/a")).ok);
    QVERIFY(run(client.put("/a")).ok);
    QVERIFY(run(client.patch("/a")).ok);
    QVERIFY(run(client.del("/a")).ok);
    QStringList seen;
    for (const auto &received : server.received()) {
        seen.append(QString::fromLatin1(received.method));
    }
    QCOMPARE(seen, (QStringList {"GET", "POST", "PUT", "PATCH", "DELETE"}));
}

void TestHttpClient::refusedConnection()
{
    Harness h;
    h.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(refusedPort());
    HttpClient client(h.options());
    const Outcome outcome = run(client.get("/api/spaces"));
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.errorName, QStringLiteral("NetworkError"));
    QVERIFY(!outcome.timedOut);
    QCOMPARE(h.reports.size(), 1);
    QCOMPARE(h.reports.first().errorKind, std::optional<QString>(QStringLiteral("network")));
    QVERIFY(!h.reports.first().httpStatus.has_value());
    QVERIFY(h.authCalls.isEmpty());
}

// With a 300 ms transfer timeout and no reply from the server, the request must fail as a
// timed-out NetworkError, reported as kind network.
void TestHttpClient::serverNeverAnswers()
{
    SilentServer server;
    QVERIFY(server.isListening());
    Harness h;
    h.baseUrl = server.origin();
    h.timeout = std::chrono::milliseconds(300);
    HttpClient client(h.options());
    const Outcome outcome = run(client.get("/api/spaces"));
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.errorName, QStringLiteral("NetworkError"));
    QVERIFY(outcome.timedOut);
    QCOMPARE(h.reports.size(), 1);
    QCOMPARE(h.reports.first().errorKind, std::optional<QString>(QStringLiteral("network")));
    QVERIFY(!h.reports.first().httpStatus.has_value());
    // The lower bound of 250 ms rather than 300 leaves room for timer slack while still showing
    // the wait reached the timeout. The printed duration appears when the check fails.
    QVERIFY2(h.reports.first().durationMs >= 250, qPrintable(QString::number(h.reports.first().durationMs)));
}

namespace {
// Target type for the typed get overload; balanceSchema requires a numeric balance field and
// decodes the envelope data into it.
struct Balance {
    double balance = 0;
};
const auto balanceSchema
    = kelo::schema::record<Balance>(kelo::schema::required("balance", &Balance::balance, kelo::schema::number()));
} // namespace

void TestHttpClient::typedRequestValidates()
{
    TestHttpServer server;
    Harness h;
    h.baseUrl = server.origin();
    HttpClient client(h.options());

    server.respond(200, R"({"code":0,"data":{"balance":12}})");
    // The typed overload returns a decoded Balance rather than a QJsonValue, so await is called
    // directly instead of through run.
    QCOMPARE(test_support::await(client.get("/api/wallet/me", balanceSchema)).balance, 12.0);

    // The same endpoint with balance as the string "12" must throw ValidationError naming the
    // field path and the type mismatch, not convert the text.
    server.respond(200, R"({"code":0,"data":{"balance":"12"}})");
    try {
        test_support::await(client.get("/api/wallet/me", balanceSchema));
        QFAIL("a text balance was accepted");
    } catch (const ValidationError &error) {
        QCOMPARE(error.path(), QStringLiteral("balance"));
        QCOMPARE(error.issue(), QStringLiteral("expected number, got text"));
    }
}

// Labels replace identifier-like segments with :id and drop the query string. Per the rows, 16 or
// 20 hex digits in either case, a UUID and a decimal number are replaced. A 15-character hex
// segment and a mixed word such as AB2C stay.
void TestHttpClient::endpointLabels_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("label");
    QTest::newRow("20 hex digits with a query") << "/api/im/conversations/0123456789abcdef0123/messages?afterSeq=3"
                                                << "/api/im/conversations/:id/messages";
    QTest::newRow("15 hex letters and digits kept") << "/api/spaces/abc123def456789/zizu"
                                                    << "/api/spaces/abc123def456789/zizu";
    QTest::newRow("16 hex digits, upper case") << "/api/x/ABCDEF0123456789"
                                               << "/api/x/:id";
    QTest::newRow("UUID") << "/api/spaces/123e4567-E89B-12d3-a456-426614174000/gifts"
                          << "/api/spaces/:id/gifts";
    QTest::newRow("decimal digits") << "/api/spaces/42/agent/wallet"
                                    << "/api/spaces/:id/agent/wallet";
    QTest::newRow("mixed word kept") << "/api/pairings/preview/AB2C"
                                     << "/api/pairings/preview/AB2C";
    QTest::newRow("no identifiers") << "/api/spaces"
                                    << "/api/spaces";
}

void TestHttpClient::endpointLabels()
{
    QFETCH(QString, path);
    QFETCH(QString, label);
    QCOMPARE(endpointLabel(path), label);
}

// Both hooks throw, yet the request still fails with the server's own ApiResponseError and
// message. A later request on the same client still succeeds, so neither exception escapes or
// breaks the client.
void TestHttpClient::settleHooksCannotChangeOutcome()
{
    TestHttpServer server;
    server.respond(401, R"({"code":401,"message":"expired"})");
    HttpClientOptions options;
    options.baseUrl = [&server] { return server.origin(); };
    options.onAuthError = [](int) { throw std::runtime_error("sign-out failed"); };
    options.onRequestSettled = [](const RequestReport &) { throw std::runtime_error("report failed"); };
    HttpClient client(options);
    const Outcome outcome = run(client.get("/api/spaces"));
    QCOMPARE(outcome.errorName, QStringLiteral("ApiResponseError"));
    QCOMPARE(outcome.message, QStringLiteral("expired"));

    server.respond(200, R"({"code":0,"data":1})");
    QCOMPARE(run(client.get("/api/spaces")).data, QJsonValue(1));
}

// The client is deleted while its request waits on a silent server. The pending task must still
// finish, with a NetworkError whose message mentions shut down, and no settle report may arrive.
void TestHttpClient::clientGoneWhileRequestIsOut()
{
    SilentServer server;
    QNetworkAccessManager network; // shared, so the request outlives the client
    Harness h;
    h.baseUrl = server.origin();
    h.timeout = std::chrono::milliseconds(200);
    HttpClientOptions options = h.options();
    options.network = &network;
    // Allocated on the heap so it can be destroyed before the task is awaited.
    auto *client = new HttpClient(options);
    QCoro::Task<QJsonValue> pending = client->get("/api/spaces");
    delete client;
    const Outcome outcome = run(std::move(pending));
    QCOMPARE(outcome.errorName, QStringLiteral("NetworkError"));
    QVERIFY(outcome.message.contains("shut down"));
    QVERIFY(h.reports.isEmpty()); // nobody left to report to
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
