/*
 * Qt Test suite for the analytics layer. It checks how events are built from the common context
 * plus the caller's props, and how long text and error details are cut down. It also covers how
 * failures turn into app_js_error or app_api_request_fail events: sink exceptions, detached tasks,
 * QML script errors and HTTP requests. Most tests give Analytics a RecordingSink and read the
 * result back with propsOf. HTTP tests point an HttpClient at a TestHttpServer and block on
 * test_support::await. The last test keeps the event catalogue consistent.
 */
#include "TaskWait.h"
#include "TestHttpServer.h"
#include "core/AppHttpClient.h"
#include "core/CommonQuery.h"
#include "core/Environment.h"
#include "core/analytics/Analytics.h"
#include "core/analytics/ErrorReporting.h"
#include "core/analytics/Reporters.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QNetworkInformation>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>
#include <cmath>

using namespace kelo::core;
using namespace std::chrono_literals;

namespace {

// Both overrides throw, so any use of this sink shows whether Analytics contains the failure and
// logs a warning instead.
class ThrowingSink final : public AnalyticsSink {
public:
    void record(const QString &, const QJsonObject &) override { throw std::runtime_error("sdk down"); }
    std::optional<QString> deviceId() override { throw std::runtime_error("sdk down"); }
};

// Returns the exception the callable raised, or a null pointer if it returns normally. The "no
// error" row of errorProps relies on that null pointer.
std::exception_ptr errorOf(const std::function<void()> &raise)
{
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// The 5 ms sleep makes the throw happen after runDetached has returned, while the event loop is
// running.
QCoro::Task<> failLater()
{
    co_await QCoro::sleepFor(5ms);
    throw ApiResponseError(500, "server broke");
}

QCoro::Task<> succeedLater()
{
    co_await QCoro::sleepFor(5ms);
}

} // namespace

class TestAnalytics : public QObject {
    Q_OBJECT

private slots:
    void truncation_data();
    void truncation();
    void eventAssembly();
    void sinkFailuresStayInside();
    void contextFollowsEnvironmentAndUser();
    void errorProps_data();
    void errorProps();
    void jsErrors();
    void detachedWorkFailuresAreReported();
    void qmlErrorsAreReported();
    void failedRequestsAreReported();
    void appClientWiring();
    void reporters();
    void networkSnapshot_data();
    void networkSnapshot();
    void catalogue();
};

// The limit is 1000 characters counted as code points, not UTF-16 units, and the octopus takes two
// QChars. So in the splitting row, 999 letters plus two emoji is 1001 code points. The kept text
// is 999 letters and one whole emoji, and text_length reports 1001.
void TestAnalytics::truncation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("truncated");
    const QString octopus = QStringLiteral("🐙");
    QTest::newRow("1500 letters") << QString(1500, 'a') << QString(1000, 'a') << 1500 << true;
    QTest::newRow("exactly 1000") << QString(1000, 'b') << QString(1000, 'b') << 1000 << false;
    // 1001 emoji are 2002 QChars. What is sent is 1000 emoji, 2000 QChars, and the reported length
    // is 1001.
    QTest::newRow("emoji count as one") << octopus.repeated(1001) << octopus.repeated(1000) << 1001 << true;
    QTest::newRow("cut never splits an emoji")
        << QString(999, 'a') + octopus + octopus << QString(999, 'a') + octopus << 1001 << true;
    QTest::newRow("1000 emoji kept whole") << octopus.repeated(1000) << octopus.repeated(1000) << 1000 << false;
    // An empty input gives an empty text, length 0, and is not marked truncated.
    QTest::newRow("empty") << QString() << QString() << 0 << false;
}

void TestAnalytics::truncation()
{
    QFETCH(QString, text);
    QFETCH(QString, sent);
    QFETCH(int, length);
    QFETCH(bool, truncated);
    // truncateAnalyticsText returns all three fields together, so a caller can merge them straight
    // into an event's props.
    const QJsonObject out = truncateAnalyticsText(text);
    QCOMPARE(out.value("text").toString(), sent);
    QCOMPARE(out.value("text_length").toInt(), length);
    QCOMPARE(out.value("text_truncated").toBool(), truncated);
}

// The expected object shows the merge rule: every common-context key is present, null where
// unknown, and caller props with the same name override it. Extra props such as count are added.
// Without an environment, app_env defaults to release.
void TestAnalytics::eventAssembly()
{
    auto sink = std::make_shared<RecordingSink>();
    Analytics analytics(sink);
    analytics.setAnalyticsUser(QStringLiteral("u7"), "authed");
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const TrackedEvent event
        = analytics.track("chat_image_pick", {{"auth_status", "override"}, {"count", 2}, {"network_type", "mine"}});

    QCOMPARE(event.name, QStringLiteral("chat_image_pick"));
    // The timestamp is taken in milliseconds since the epoch during track, so it must fall between
    // the two readings.
    QVERIFY(event.timestamp >= before && event.timestamp <= QDateTime::currentMSecsSinceEpoch());
    const QJsonObject expected {{"acting_user_id", "u7"}, {"space_no", QJsonValue::Null}, {"auth_status", "override"},
        {"funnel_role", QJsonValue::Null}, {"app_env", "release"}, {"network_type", "mine"},
        {"network_subtype", QJsonValue::Null}, {"is_internet_reachable", "unknown"}, {"count", 2}};
    QCOMPARE(event.props, expected);
    QCOMPARE(sink->events.size(), 1);
    QCOMPARE(sink->events.first().props, expected);
    // The override was for that event only.
    QCOMPARE(analytics.track("x").props.value("auth_status"), QJsonValue("authed"));

    // With the default sink nothing is sent, and the event is still returned.
    Analytics dropping;
    // A default-constructed Analytics with no user set reports auth_status loading.
    QCOMPARE(dropping.track("app_consent_show").props.value("auth_status"), QJsonValue("loading"));
}

void TestAnalytics::sinkFailuresStayInside()
{
    Analytics analytics(std::make_shared<ThrowingSink>());
    // Each ignoreMessage has to precede the call that logs. Qt Test also fails the test if an
    // expected warning never appears, so these lines assert that a warning is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[AppLog\\] event .*app_consent_show.* failed"));
    const TrackedEvent event = analytics.track("app_consent_show");
    QCOMPARE(event.name, QStringLiteral("app_consent_show"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[AppLog\\]"));
    // safeTrack still returns a filled optional even though the sink threw.
    QVERIFY(analytics.safeTrack("app_consent_show").has_value());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[AppLog\\] device id failed"));
    QVERIFY(!analytics.getDeviceId().has_value());

    auto sink = std::make_shared<RecordingSink>();
    Analytics withId(sink);
    // The sink reports no device id by default. A value of only blanks is treated as none, and
    // surrounding spaces are trimmed from a real id.
    QVERIFY(!withId.getDeviceId().has_value());
    sink->fixedDeviceId = "  ";
    QVERIFY(!withId.getDeviceId().has_value());
    sink->fixedDeviceId = " dev-1 ";
    QCOMPARE(withId.getDeviceId(), std::optional<QString>("dev-1"));
}

void TestAnalytics::contextFollowsEnvironmentAndUser()
{
    auto sink = std::make_shared<RecordingSink>();
    EnvironmentHolder environment(EnvironmentPersistence {});
    Analytics analytics(sink);
    analytics.initAnalyticsCommonContext(environment);
    analytics.initAnalyticsCommonContext(environment); // once is enough; twice subscribes once
    // The app_env mapping from these checks: the initial environment and prod both give release,
    // and dev gives dev. Each change is visible on the next track.
    QCOMPARE(analytics.track("a").props.value("app_env"), QJsonValue("release"));
    environment.setCurrentEnvironment("dev");
    QCOMPARE(analytics.track("b").props.value("app_env"), QJsonValue("dev"));
    environment.setCurrentEnvironment("prod");
    QCOMPARE(analytics.track("c").props.value("app_env"), QJsonValue("release"));

    analytics.setFunnelRole(QStringLiteral("inviter"));
    // Passing nullopt as the user id sets acting_user_id to JSON null in the context.
    analytics.setAnalyticsUser(std::nullopt, "anon");
    const QJsonObject context = analytics.getCommonContextForTracking();
    QCOMPARE(context.value("funnel_role"), QJsonValue("inviter"));
    QCOMPARE(context.value("acting_user_id"), QJsonValue(QJsonValue::Null));
    QCOMPARE(context.value("auth_status"), QJsonValue("anon"));

    // Each call is forwarded to the sink in order, including nullopt.
    analytics.setAppLogUserId(QStringLiteral("u1"));
    analytics.setAppLogUserId(std::nullopt);
    QCOMPARE(sink->userIds, (QList<std::optional<QString>> {QStringLiteral("u1"), std::nullopt}));
}

// kind selects which throw errorProps runs. Codes come back as strings, so 12345 becomes "12345".
// A message of blanks becomes null, and a std::exception message is trimmed. A ValidationError
// joins its path and reason with ": ". A non-exception throw and no throw at all both give null
// for code and message.
void TestAnalytics::errorProps_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonValue>("code");
    QTest::addColumn<QJsonValue>("message");
    const QJsonValue null(QJsonValue::Null);
    QTest::newRow("business error") << 0 << QJsonValue("12345") << QJsonValue("nope");
    QTest::newRow("message of blanks") << 1 << QJsonValue("42001") << null;
    QTest::newRow("plain exception, trimmed") << 2 << null << QJsonValue("boom");
    QTest::newRow("validation error") << 3 << null << QJsonValue("items[0].messageId: required");
    QTest::newRow("not an error at all") << 4 << null << null;
    QTest::newRow("no error") << 5 << null << null;
}

void TestAnalytics::errorProps()
{
    QFETCH(int, kind);
    QFETCH(QJsonValue, code);
    QFETCH(QJsonValue, message);
    const std::exception_ptr error = errorOf([kind] {
        switch (kind) {
        case 0:
            throw ApiResponseError(12345, "nope");
        case 1:
            throw ApiResponseError(42001, "   ");
        case 2:
            throw std::runtime_error(" boom \n");
        case 3:
            throw ValidationError("items[0].messageId", "required");
        case 4:
            throw 42;
        default:
            break;
        }
    });
    const QJsonObject props = resolveErrorProps(error);
    QCOMPARE(props.value("error_code"), code);
    QCOMPARE(props.value("error_message"), message);
}

void TestAnalytics::jsErrors()
{
    auto sink = std::make_shared<RecordingSink>();
    Analytics analytics(sink);
    // The third field of the context is the component stack, 5000 characters long, which the
    // report cuts to 2000.
    reportJsError(analytics, describeError(errorOf([] { throw std::runtime_error("   "); })),
        {"global_handler", false, QString(5000, 'c')});
    reportJsError(analytics, {"TypeError", " x is undefined ", QString(5000, 's')}, {"error_boundary", true, {}});
    const QList<QJsonObject> events = sink->propsOf("app_js_error");
    QCOMPARE(events.size(), 2);
    // describeError of a runtime_error with a blank message falls back to its text form: the name
    // Error, a colon, and the raw blanks.
    QCOMPARE(events[0].value("error_message"), QJsonValue("Error:    ")); // the text form
    QCOMPARE(events[0].value("error_name"), QJsonValue("Error"));
    QCOMPARE(events[0].value("error_stack"), QJsonValue(QJsonValue::Null));
    QCOMPARE(events[0].value("component_stack").toString().size(), 2000);
    QCOMPARE(events[0].value("is_fatal"), QJsonValue(false));
    QCOMPARE(events[0].value("source"), QJsonValue("global_handler"));
    QCOMPARE(events[1].value("error_message"), QJsonValue("x is undefined"));
    QCOMPARE(events[1].value("error_stack").toString().size(), 2000);
    // An empty component stack is sent as null, not as an empty string.
    QCOMPARE(events[1].value("component_stack"), QJsonValue(QJsonValue::Null));
    QCOMPARE(events[1].value("is_fatal"), QJsonValue(true));
}

void TestAnalytics::detachedWorkFailuresAreReported()
{
    auto sink = std::make_shared<RecordingSink>();
    Analytics analytics(sink);
    ErrorReporter reporter(analytics);
    runDetached(failLater(), &reporter);
    runDetached(succeedLater(), &reporter, "poll");
    // QTRY_COMPARE waits for the failing task's report. The extra 30 ms then gives the succeeding
    // task time to finish, so the second count shows it added no event.
    QTRY_COMPARE(sink->propsOf("app_js_error").size(), 1);
    QTest::qWait(30);
    const QList<QJsonObject> events = sink->propsOf("app_js_error");
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].value("error_message"), QJsonValue("server broke"));
    QCOMPARE(events[0].value("error_name"), QJsonValue("ApiResponseError"));
    QCOMPARE(events[0].value("source"), QJsonValue("detached_task"));

    // A reporter that went away is not touched.
    auto *gone = new ErrorReporter(analytics);
    runDetached(failLater(), gone);
    delete gone;
    QTest::qWait(30);
    QCOMPARE(sink->propsOf("app_js_error").size(), 1);
}

void TestAnalytics::qmlErrorsAreReported()
{
    auto sink = std::make_shared<RecordingSink>();
    Analytics analytics(sink);
    ErrorReporter reporter(analytics);
    QQmlEngine engine;
    engine.setOutputWarningsToStandardError(false);
    // Installed twice, yet the single script error yields exactly one event, so repeated installs
    // do not add handlers.
    reporter.installGlobalErrorHandler(engine);
    reporter.installGlobalErrorHandler(engine);
    QQmlComponent component(&engine);
    component.setData(
        "import QtQml\nQtObject { Component.onCompleted: noSuchFunction() }\n", QUrl("qrc:/probe/Broken.qml"));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(object);
    const QList<QJsonObject> events = sink->propsOf("app_js_error");
    QCOMPARE(events.size(), 1);
    QVERIFY2(events[0].value("error_message").toString().contains("noSuchFunction"),
        qPrintable(events[0].value("error_message").toString()));
    QCOMPARE(events[0].value("error_name"), QJsonValue("QmlError"));
    QVERIFY(events[0].value("error_stack").toString().startsWith("qrc:/probe/Broken.qml:2"));
    QCOMPARE(events[0].value("source"), QJsonValue("global_handler"));
}

void TestAnalytics::failedRequestsAreReported()
{
    auto sink = std::make_shared<RecordingSink>();
    Analytics analytics(sink);
    TestHttpServer server;
    HttpClientOptions options;
    options.baseUrl = [&server] { return server.origin(); };
    options.onRequestSettled
        = [&analytics](const RequestReport &report) { reportApiRequestSettled(analytics, report); };
    HttpClient client(options);

    // A successful request produces no event at all.
    test_support::await(client.get("/api/spaces")); // success: no event
    QVERIFY(sink->events.isEmpty());

    // A 200 HTTP status with a non-zero code in the body is a business failure. The client throws
    // ApiResponseError, and the report carries http_status 200 with error_kind biz.
    server.respond(200, R"({"code":12345,"message":" nope "})");
    QVERIFY_THROWS_EXCEPTION(ApiResponseError,
        test_support::await(
            client.get("/api/im/conversations/0123456789abcdef0123/messages", {{{"afterSeq", 3}}, {}, {}})));
    const QList<QJsonObject> events = sink->propsOf("app_api_request_fail");
    QCOMPARE(events.size(), 1);
    // duration_ms varies from run to run and the context keys are covered elsewhere, so both are
    // removed before the comparison.
    QJsonObject props = events[0];
    QVERIFY(props.value("duration_ms").toDouble() >= 0);
    props.remove("duration_ms");
    for (const char *context : {"acting_user_id", "space_no", "auth_status", "funnel_role", "app_env", "network_type",
             "network_subtype", "is_internet_reachable"}) {
        props.remove(context);
    }
    // The conversation id segment is replaced by :id in endpoint, and the afterSeq query item is
    // left out. The message from the body is trimmed.
    const QJsonObject expected {{"endpoint", "/api/im/conversations/:id/messages"}, {"method", "GET"},
        {"http_status", 200}, {"error_code", "12345"}, {"error_message", "nope"}, {"error_kind", "biz"},
        {"outcome", "fail"}};
    QCOMPARE(props, expected);
}

void TestAnalytics::appClientWiring()
{
    auto sink = std::make_shared<RecordingSink>();
    Analytics analytics(sink);
    EnvironmentHolder environment(EnvironmentPersistence {});
    CommonQuery commonQuery(QJsonObject {{"channel", "dev"}, {"version", "0.0.1"}, {"build", "150"}});
    AuthErrorHandler authErrors;
    QString token = "t0k";
    HttpClientOptions options
        = appHttpClientOptions(environment, commonQuery, analytics, authErrors, [&token] { return token; });
    // The default base URL comes from the environment; it is replaced below only to reach the
    // local server.
    QCOMPARE(options.baseUrl(), environment.resolveApiBaseUrl());

    TestHttpServer server;
    options.baseUrl = [&server] { return server.origin(); }; // tests point the client at their own server
    HttpClient client(options);

    server.respond(401, R"({"code":401,"message":"expired"})");
    // Before the session store fills the slot, a 401 changes nothing.
    QVERIFY_THROWS_EXCEPTION(ApiResponseError, test_support::await(client.get("/api/spaces")));
    int signOuts = 0;
    authErrors.onUnauthorized = [&signOuts] { ++signOuts; };
    QVERIFY_THROWS_EXCEPTION(ApiResponseError, test_support::await(client.get("/api/spaces")));
    // After the callback is set, each 401 calls it once. Both failed requests are reported, with
    // http_status 401.
    QCOMPARE(signOuts, 1);
    QCOMPARE(sink->propsOf("app_api_request_fail").size(), 2);
    QCOMPARE(sink->propsOf("app_api_request_fail").last().value("http_status"), QJsonValue(401));

    // The common query goes with every request; the device identifier once it is known.
    sink->fixedDeviceId = "dev-7";
    // The device id is fetched asynchronously from Analytics and added to the common query only
    // after this task completes.
    test_support::await(commonQuery.initDeviceIdQueryParam(
        [&analytics]() -> QCoro::Task<std::optional<QString>> { co_return analytics.getDeviceId(); }));
    server.respond(200, R"({"code":0,"data":null})");
    test_support::await(client.get("/api/spaces"));
    const QUrlQuery query(server.last().url);
    QCOMPARE(query.queryItemValue("deviceId"), QStringLiteral("dev-7"));
    QCOMPARE(query.queryItemValue("build"), QStringLiteral("150"));
    // The token callback is read at request time, so the Authorization header follows the current
    // value of token.
    QCOMPARE(server.last().header("Authorization"), QByteArray("Bearer t0k"));
    QCOMPARE(sink->propsOf("app_api_request_fail").size(), 2); // successes are not reported
}

void TestAnalytics::reporters()
{
    auto sink = std::make_shared<RecordingSink>();
    Analytics analytics(sink);

    // ChatSendResultReport fields that are not set are left out of the event rather than sent as
    // null. This covers client_message_id, error_code and message_id once it is reset.
    ChatSendResultReport sent;
    sent.conversationId = "c1";
    sent.outcome = "success";
    sent.batchSize = 2;
    sent.durationMs = 40;
    sent.messageId = QStringLiteral("m9");
    reportChatSendResult(analytics, sent);
    ChatSendResultReport failed = sent;
    failed.outcome = "fail";
    failed.messageId.reset();
    failed.error = errorOf([] { throw ApiResponseError(43001, "too late"); });
    reportChatSendResult(analytics, failed);
    const QList<QJsonObject> results = sink->propsOf("chat_message_send_result");
    QCOMPARE(results.size(), 2);
    // message_type defaults to TEXT when the report does not set it.
    QCOMPARE(results[0].value("message_type"), QJsonValue("TEXT"));
    QCOMPARE(results[0].value("message_id"), QJsonValue("m9"));
    QVERIFY(!results[0].contains("client_message_id"));
    QVERIFY(!results[0].contains("error_code"));
    QCOMPARE(results[1].value("error_code"), QJsonValue("43001"));
    QCOMPARE(results[1].value("error_message"), QJsonValue("too late"));
    QVERIFY(!results[1].contains("message_id"));

    reportChatAiReply(analytics, {"c1", "m10", 12, QString(1200, 'r'), 900});
    const QJsonObject reply = sink->propsOf("chat_ai_reply_arrived").value(0);
    // The AI reply text follows the same 1000-character cut, with text_length keeping the original
    // 1200.
    QCOMPARE(reply.value("text").toString().size(), 1000);
    QCOMPARE(reply.value("text_length"), QJsonValue(1200));
    QCOMPARE(reply.value("text_truncated"), QJsonValue(true));
    QCOMPARE(reply.value("is_ai_generated"), QJsonValue(true));
    QCOMPARE(reply.value("sender_role"), QJsonValue("ai"));

    reportLoginSendOtp(analytics, {"success", true, std::nan(""), {}});
    reportLoginSendOtp(analytics, {"fail", false, 320.0, errorOf([] { throw NetworkError("offline"); })});
    const QList<QJsonObject> otp = sink->propsOf("login_otp_send_result");
    QCOMPARE(otp.size(), 2);
    // A NaN duration drops duration_ms from the event. The 320.0 duration is sent as the number
    // 320.
    QVERIFY(!otp[0].contains("duration_ms"));
    QCOMPARE(otp[0].value("is_resend"), QJsonValue(true));
    QCOMPARE(otp[1].value("duration_ms"), QJsonValue(320));
    QCOMPARE(otp[1].value("error_message"), QJsonValue("offline"));

    // The sync failure's sequence number appears as after_seq, and the NetworkError text as
    // error_message.
    reportChatSyncFail(analytics, {"c2", 41, "realtime", errorOf([] { throw NetworkError("reset"); })});
    const QJsonObject sync = sink->propsOf("chat_message_sync_fail").value(0);
    QCOMPARE(sync.value("after_seq"), QJsonValue(41));
    QCOMPARE(sync.value("error_message"), QJsonValue("reset"));

    // Every event these reporters emitted must be listed in KNOWN_ANALYTICS_EVENTS.
    for (const auto &event : std::as_const(sink->events)) {
        QVERIFY2(KNOWN_ANALYTICS_EVENTS.contains(event.name), qPrintable(event.name));
    }
}

void TestAnalytics::networkSnapshot_data()
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    // Reachability and medium are passed as ints and converted by networkSnapshotFrom.
    // Disconnected gives none whatever the medium, and Local is not internet-reachable. Only
    // cellular gets a subtype, unknown; every other case leaves it null.
    QTest::addColumn<int>("reachability");
    QTest::addColumn<int>("medium");
    QTest::addColumn<QJsonObject>("props");
    const QJsonValue null(QJsonValue::Null);
    QTest::newRow("wifi online") << int(R::Online) << int(M::WiFi)
                                 << QJsonObject {{"network_type", "wifi"}, {"network_subtype", null},
                                        {"is_internet_reachable", "true"}};
    QTest::newRow("cellular") << int(R::Online) << int(M::Cellular)
                              << QJsonObject {{"network_type", "cellular"}, {"network_subtype", "unknown"},
                                     {"is_internet_reachable", "true"}};
    QTest::newRow("ethernet, local only")
        << int(R::Local) << int(M::Ethernet)
        << QJsonObject {{"network_type", "ethernet"}, {"network_subtype", null}, {"is_internet_reachable", "false"}};
    QTest::newRow("disconnected") << int(R::Disconnected) << int(M::WiFi)
                                  << QJsonObject {{"network_type", "none"}, {"network_subtype", null},
                                         {"is_internet_reachable", "false"}};
    QTest::newRow("nothing known") << int(R::Unknown) << int(M::Unknown)
                                   << QJsonObject {{"network_type", "unknown"}, {"network_subtype", null},
                                          {"is_internet_reachable", "unknown"}};
}

void TestAnalytics::networkSnapshot()
{
    QFETCH(int, reachability);
    QFETCH(int, medium);
    QFETCH(QJsonObject, props);
    QCOMPARE(networkSnapshotFrom(reachability, medium).toProps(), props);

    Analytics analytics;
    const QJsonObject unknown {
        {"network_type", "unknown"}, {"network_subtype", QJsonValue::Null}, {"is_internet_reachable", "unknown"}};
    QCOMPARE(analytics.getNetworkStatusForTracking(), unknown); // before tracking starts
    // Once a snapshot is set, it feeds the network fields of each tracked event.
    analytics.setNetworkSnapshot(networkSnapshotFrom(reachability, medium));
    QCOMPARE(analytics.track("x").props.value("network_type"), props.value("network_type"));
    analytics.stopNetworkStatusTracking();
    QCOMPARE(analytics.getNetworkStatusForTracking(), unknown); // and after it stops
}

void TestAnalytics::catalogue()
{
    // The catalogue holds exactly 70 names. Each is lowercase letters in at least two
    // underscore-separated words, with no digits.
    QCOMPARE(KNOWN_ANALYTICS_EVENTS.size(), 70);
    static const QRegularExpression snake("^[a-z]+(_[a-z]+)+$");
    for (const QString &name : KNOWN_ANALYTICS_EVENTS) {
        QVERIFY2(snake.match(name).hasMatch(), qPrintable(name));
    }
    for (const char *name : {"app_page_show", "app_page_leave", "app_push_banner_show", "app_push_banner_click",
             "app_push_banner_close", "app_alarm_synced", "app_alarm_auth_result", "login_account_select_show",
             "login_account_select_pick", "onboarding_switch_account_result", "chat_ws_reconnect_scheduled",
             "me_desktop_entry_click", "app_api_request_fail", "me_desktop_link_copy"}) {
        QVERIFY2(KNOWN_ANALYTICS_EVENTS.contains(name), name);
    }
    // The debug ping event must stay out of the catalogue.
    QVERIFY(!KNOWN_ANALYTICS_EVENTS.contains(DEBUG_PING_EVENT));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which still supplies the event loop
// that timers, sockets and the QML engine use.
QTEST_GUILESS_MAIN(TestAnalytics)
#include "tst_analytics.moc"
