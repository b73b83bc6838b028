// The island requests against a scripted service: which island the pair status describes, islands
// as conversation-list entries, encoded paths, request bodies and answer validation.
#include "FakeService.h"

#include "core/HttpClient.h"
#include "core/spaces/IslandApi.h"
#include "shell/Async.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>
#include <functional>

using namespace kelo::spaces;
using kelo::core::HttpClient;

namespace {

// Parses a JSON fixture into an array or an object, the only top-level kinds QJsonDocument holds.
// A malformed fixture aborts the whole run through qFatal instead of failing one row.
QJsonValue json(const char *text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError) {
        qFatal("bad fixture: %s", text);
    }
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Builds one island card whose invite code, nickname and avatar all carry the spaceNo ("K" + S1 =
// "KS1", "me-S1", "av-S1"), so a test can tell which card a result came from. A group with its
// conversation is added only for a non-empty groupId.
QJsonObject card(const QString &spaceNo, const QString &status, const QString &groupId = QString())
{
    QJsonObject object {{"spaceNo", spaceNo}, {"status", status}, {"inviteCode", "K" + spaceNo},
        {"myPerson", QJsonObject {{"nickname", "me-" + spaceNo}, {"avatarId", "av-" + spaceNo}, {"claimed", true}}},
        {"partners", QJsonArray {}}};
    if (!groupId.isEmpty()) {
        object.insert("group", QJsonObject {{"conversationId", groupId}});
    }
    return object;
}

// A request's task with its result dropped. (The request starts when the function is called.)
template <typename T> QCoro::Task<> discard(QCoro::Task<T> task)
{
    // Awaiting the task runs the request to its end. An exception it throws, such as a validation
    // failure, still reaches the caller's waitFor, which answersAreValidated relies on.
    co_await std::move(task);
}

} // namespace

class TstIslandApi : public QObject {
    Q_OBJECT

    FakeService m_service;
    // The client is created in initTestCase, once the fake service is known to be listening, and
    // is shared by every test function.
    std::unique_ptr<HttpClient> m_client;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_service.isListening());
        kelo::core::HttpClientOptions options;
        // The origin is read on each request through the lambda rather than copied once.
        options.baseUrl = [this] { return m_service.origin(); };
        // Every request carries channel=desktop after its own query parameters, which is why each
        // expected rawQuery ends with it.
        options.baseQuery = [] { return kelo::core::QueryParams {{"channel", "desktop"}}; };
        m_client = std::make_unique<HttpClient>(std::move(options));
    }
    // init runs before every test function and every data row, so received() and the registered
    // answers only ever hold the current row's traffic.
    void init() { m_service.reset(); }

    void pairStatusChoice_data()
    {
        QTest::addColumn<QJsonValue>("cards");
        QTest::addColumn<QString>("spaceNo"); // selector, empty for none
        QTest::addColumn<QString>("conversationId"); // selector, empty for none
        QTest::addColumn<QString>("chosen"); // empty: no pair status
        QTest::addColumn<QString>("status");

        // S1 is MATCHED with group g1, S2 is PENDING with group g2. Having the pending card second
        // shows that order alone does not decide the choice.
        const QJsonArray matchedThenPending {card("S1", "MATCHED", "g1"), card("S2", "PENDING", "g2")};
        // With no selector, the PENDING card S2 is chosen over the earlier MATCHED one.
        QTest::newRow("pending first") << QJsonValue(matchedThenPending) << ""
                                       << ""
                                       << "S2"
                                       << "PENDING";
        // With nothing pending, the first card is taken, and its MATCHED status is reported as
        // COMPLETED.
        QTest::newRow("no pending: the first, MATCHED read as COMPLETED")
            << QJsonValue(QJsonArray {card("S1", "MATCHED", "g1"), card("S2", "MATCHED", "g2")}) << ""
            << ""
            << "S1"
            << "COMPLETED";
        QTest::newRow("by spaceNo") << QJsonValue(matchedThenPending) << "S1"
                                    << ""
                                    << "S1"
                                    << "COMPLETED";
        // When both selectors are set, spaceNo decides: S1 is chosen even though g2 belongs to S2.
        QTest::newRow("spaceNo wins over conversationId") << QJsonValue(matchedThenPending) << "S1"
                                                          << "g2"
                                                          << "S1"
                                                          << "COMPLETED";
        QTest::newRow("by group conversation") << QJsonValue(matchedThenPending) << ""
                                               << "g1"
                                               << "S1"
                                               << "COMPLETED";
        // A selector that matches no card gives no pair status at all instead of falling back to
        // the pending or first card.
        QTest::newRow("unknown spaceNo") << QJsonValue(matchedThenPending) << "S9"
                                         << ""
                                         << ""
                                         << "";
        QTest::newRow("unknown conversation") << QJsonValue(matchedThenPending) << ""
                                              << "g9"
                                              << ""
                                              << "";
        // A status other than MATCHED is returned unchanged.
        QTest::newRow("other status passes through") << QJsonValue(QJsonArray {card("S3", "CLOSED")}) << ""
                                                     << ""
                                                     << "S3"
                                                     << "CLOSED";
        QTest::newRow("no islands") << QJsonValue(QJsonArray {}) << ""
                                    << ""
                                    << ""
                                    << "";
        // A null answer body is read as "no islands" rather than failing validation.
        QTest::newRow("null data") << QJsonValue(QJsonValue::Null) << ""
                                   << ""
                                   << ""
                                   << "";
    }
    void pairStatusChoice()
    {
        QFETCH(QJsonValue, cards);
        QFETCH(QString, spaceNo);
        QFETCH(QString, conversationId);
        QFETCH(QString, chosen);
        QFETCH(QString, status);
        // Each selector field is set only for a non-empty column, so an empty string in the table
        // means the optional stays unset.
        m_service.answer("/api/spaces", cards);
        PairStatusSelector selector;
        if (!spaceNo.isEmpty()) {
            selector.spaceNo = spaceNo;
        }
        if (!conversationId.isEmpty()) {
            selector.conversationId = conversationId;
        }
        const std::optional<PairStatus> result = kelo::waitFor(callKeloPairStatus(*m_client, selector));
        QCOMPARE(m_service.last().method, QByteArray("GET"));
        if (chosen.isEmpty()) {
            QVERIFY(!result);
            return;
        }
        QVERIFY(result);
        QCOMPARE(result->spaceNo, chosen);
        QCOMPARE(result->status, status);
        // These fields come from the fixture's per-card values, so matching "K" + chosen confirms
        // that every field was taken from the chosen card and not a neighbour.
        QCOMPARE(result->inviteCode.value_or(QString()), "K" + chosen);
        QCOMPARE(result->myNickname.value_or(QString()), "me-" + chosen);
        QCOMPARE(result->myAvatarId.value_or(QString()), "av-" + chosen);
    }

    // A card without a group object leaves conversationId unset rather than empty.
    void pairStatusWithoutGroupHasNoConversation()
    {
        m_service.answer("/api/spaces", QJsonArray {card("S1", "PENDING")});
        const std::optional<PairStatus> result = kelo::waitFor(callKeloPairStatus(*m_client));
        QVERIFY(result);
        QVERIFY(!result->conversationId);
    }

    void spacesAsGroups()
    {
        // S1 has every part, S2 only a direct AI chat, and S3 only a bare group. S1's partners mix
        // two unclaimed entries (p-x, and Later with no personNo) with one claimed partner, Jun.
        m_service.answer("/api/spaces", json(R"([
          {"spaceNo":"S1","status":"MATCHED",
           "myPerson":{"personNo":"p-me","nickname":"Mika","avatarId":"preset:3:1","claimed":true},
           "partners":[{"personNo":"p-x","nickname":"Ghost","avatarId":"preset:3:2","claimed":false},
                       {"personNo":"p-jun","nickname":"Jun","avatarId":"a-jun","claimed":true},
                       {"nickname":"Later","avatarId":"a-later","claimed":false}],
           "group":{"conversationId":"g1","title":"Mika & Jun","unreadCount":3,
                    "lastMessagePreview":"hi","lastMessageAt":"2026-01-01T00:00:00Z"},
           "directAi":{"conversationId":"d1","unreadCount":2},
           "agent":{"name":"Rova","avatar":"costume:1"}},
          {"spaceNo":"S2","status":"PENDING","myPerson":{"claimed":true},"partners":[],
           "directAi":{"conversationId":"d2"}},
          {"spaceNo":"S3","status":"PENDING","myPerson":{"claimed":true},"partners":[],
           "group":{"conversationId":"g3"}}
        ])"));
        const QList<kelo::core::GroupSummary> groups = kelo::waitFor(callKeloSpacesAsGroups(*m_client));
        // Only cards with a group become entries, so S1 and S3 remain, in answer order.
        QCOMPARE(groups.size(), 2); // S2 has no group, whatever its direct chat

        const kelo::core::GroupSummary &first = groups.at(0);
        QCOMPARE(first.spaceNo.value_or(QString()), QStringLiteral("S1"));
        QCOMPARE(first.conversationId, QStringLiteral("g1"));
        QCOMPARE(first.displayName, QStringLiteral("Mika & Jun"));
        QCOMPARE(first.unreadCount, 3);
        QCOMPARE(first.lastMessagePreview.value_or(QString()), QStringLiteral("hi"));
        // The pending partner avatar comes from the first unclaimed partner, p-x (preset:3:2), not
        // from the later unclaimed "Later" card.
        QCOMPARE(first.pendingPartnerAvatar.value_or(QString()), QStringLiteral("preset:3:2"));
        QVERIFY(first.members);
        QStringList ids, types, names, avatars, personNos;
        for (const kelo::core::ImParticipantItem &member : *first.members) {
            ids << member.participantId;
            types << member.participantType;
            names << member.displayName.value_or("<null>");
            avatars << member.avatar.value_or("<null>");
            personNos << member.personNo.value_or("<null>");
            // No member gets a role.
            QVERIFY(!member.role);
        }
        // Unclaimed partners are left out of the members, and partner indices count only the
        // claimed ones. Jun is third in the partners array but becomes partner-0. The agent always
        // comes last as "<spaceNo>:ai".
        QCOMPARE(ids, (QStringList {"S1:self", "S1:partner-0", "S1:ai"}));
        QCOMPARE(types, (QStringList {"USER", "USER", "AI_AGENT"}));
        QCOMPARE(names, (QStringList {"Mika", "Jun", "Rova"}));
        QCOMPARE(avatars, (QStringList {"preset:3:1", "a-jun", "costume:1"}));
        // The agent has no personNo, so the placeholder shows it is unset.
        QCOMPARE(personNos, (QStringList {"p-me", "p-jun", "<null>"}));
        QVERIFY(first.directAi);
        QCOMPARE(first.directAi->conversationId, QStringLiteral("d1"));
        QCOMPARE(first.directAi->unreadCount.value_or(-1), 2);

        const kelo::core::GroupSummary &bare = groups.at(1);
        QCOMPARE(bare.conversationId, QStringLiteral("g3"));
        // A group without a title gets an empty display name, not a null one, and a missing unread
        // count reads as 0.
        QCOMPARE(bare.displayName, QString(""));
        QCOMPARE(bare.unreadCount, 0);
        QVERIFY(!bare.lastMessagePreview && !bare.lastMessageAt && !bare.pendingPartnerAvatar && !bare.directAi);
        // The self and agent members are built even without an agent object. The agent then has no
        // display name.
        QCOMPARE(bare.members->size(), 2); // self and the agent
        QCOMPARE(bare.members->at(1).participantId, QStringLiteral("S3:ai"));
        QVERIFY(!bare.members->at(1).displayName);

        // The entries are valid conversation-list entries.
        for (const kelo::core::GroupSummary &group : groups) {
            // Each entry is written out with the conversation-list schema and parsed back. A parse
            // failure throws and fails the test.
            const QJsonValue written = kelo::core::groupSummarySchema.toJson(group);
            kelo::core::groupSummarySchema.parse(written);
        }
    }

    // For the list call, a null answer gives an empty list rather than a validation error.
    void spacesAsGroupsNullIsEmpty()
    {
        m_service.answer("/api/spaces", QJsonValue::Null);
        QVERIFY(kelo::waitFor(callKeloSpacesAsGroups(*m_client)).isEmpty());
    }

    // The path each request is sent to, segments encoded as URI components.
    void encodedPaths_data()
    {
        // Each row holds a lambda that starts one request through the given client and drops its
        // result, so requests with different result types share one column.
        QTest::addColumn<std::function<QCoro::Task<>(HttpClient &)>>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("rawPath");

        using Call = std::function<QCoro::Task<>(HttpClient &)>;
        QTest::newRow("preview, slash") << Call([](HttpClient &c) {
            // A slash inside a segment is encoded as %2F, keeping it from splitting the path.
            return discard(callKeloPairPreview(c, QStringLiteral("AB/C")));
        }) << QByteArray("GET") << "/api/pairings/preview/AB%2FC";
        QTest::newRow("preview, blank") << Call([](HttpClient &c) {
            return discard(callKeloPairPreview(c, QStringLiteral("AB C")));
        }) << QByteArray("GET") << "/api/pairings/preview/AB%20C";
        // ?, = and # are encoded so they cannot start a query or a fragment.
        QTest::newRow("preview, query and fragment characters")
            << Call([](HttpClient &c) { return discard(callKeloPairPreview(c, QStringLiteral("A?b=1#x"))); })
            << QByteArray("GET") << "/api/pairings/preview/A%3Fb%3D1%23x";
        QTest::newRow("direct ai") << Call([](HttpClient &c) {
            return discard(callKeloCreateDirectAi(c, QStringLiteral("S/1")));
        }) << QByteArray("POST") << "/api/spaces/S%2F1/direct-ai";
        QTest::newRow("my profile") << Call([](HttpClient &c) {
            // An empty profile update still goes out as a PUT to the encoded path.
            return discard(callKeloUpdateMyProfile(c, QStringLiteral("S 1"), {}));
        }) << QByteArray("PUT") << "/api/spaces/S%201/me";
        QTest::newRow("agent profile") << Call([](HttpClient &c) {
            return discard(callKeloUpdateAgentProfile(c, QStringLiteral("S1"), {}));
        }) << QByteArray("PUT") << "/api/spaces/S1/agent";
        // A literal percent sign is itself encoded (S%1 becomes S%251), so the segment is never
        // taken as already encoded.
        QTest::newRow("leave") << Call(
            [](HttpClient &c) { return discard(callKeloPairCancel(c, QStringLiteral("S%1"))); })
                               << QByteArray("POST") << "/api/spaces/S%251/leave";
        QTest::newRow("gameplay") << Call([](HttpClient &c) {
            return discard(reportSpaceGameplayEvent(c, QStringLiteral("S/1"), {}));
        }) << QByteArray("POST") << "/api/spaces/S%2F1/gameplay-events";
    }
    void encodedPaths()
    {
        QFETCH(std::function<QCoro::Task<>(HttpClient &)>, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, rawPath);
        // Answers are registered under decoded paths. The service matches on those, while rawPath
        // keeps the encoding as it went over the wire.
        m_service.answer("/api/spaces/S/1/direct-ai", QJsonObject {{"conversationId", "d"}});
        m_service.answer("/api/pairings/preview/AB/C", QJsonObject {});
        m_service.answer("/api/pairings/preview/AB C", QJsonObject {});
        m_service.answer("/api/pairings/preview/A?b=1#x", QJsonObject {});
        kelo::waitFor(call(*m_client));
        // Exactly one request per call, so last() is the request under test.
        QCOMPARE(m_service.received().size(), 1);
        QCOMPARE(m_service.last().method, method);
        QCOMPARE(m_service.last().rawPath, rawPath);
        // Path-only requests add nothing to the query beyond the base channel parameter.
        QCOMPARE(m_service.last().rawQuery, QStringLiteral("channel=desktop"));
    }

    // The JSON each request sends: "or null" fields are always there, "only when given" ones are not.
    void bodies_data()
    {
        QTest::addColumn<std::function<QCoro::Task<>(HttpClient &)>>("call");
        QTest::addColumn<QJsonValue>("body");

        using Call = std::function<QCoro::Task<>(HttpClient &)>;
        // An empty client event id and a null result are both left out, producing the same body as
        // the row below with nothing optional.
        QTest::newRow("gameplay, empty client event id and null result") << Call([](HttpClient &c) {
            return discard(reportSpaceGameplayEvent(c, QStringLiteral("S1"),
                {QStringLiteral("g1"), QStringLiteral("dice"), QStringLiteral("roll"), QJsonValue(QJsonValue::Null),
                    QString()}));
        }) << json(R"({"conversationId":"g1","gameplayType":"dice","action":"roll"})");
        QTest::newRow("gameplay, nothing optional") << Call([](HttpClient &c) {
            return discard(reportSpaceGameplayEvent(c, QStringLiteral("S1"),
                {QStringLiteral("g1"), QStringLiteral("dice"), QStringLiteral("roll"), {}, {}}));
        }) << json(R"({"conversationId":"g1","gameplayType":"dice","action":"roll"})");
        QTest::newRow("gameplay, result and client event id") << Call([](HttpClient &c) {
            return discard(reportSpaceGameplayEvent(c, QStringLiteral("S1"),
                {QStringLiteral("g1"), QStringLiteral("dice"), QStringLiteral("roll"),
                    QJsonValue(QJsonObject {{"face", 6}}), QStringLiteral("e-1")}));
        }) << json(R"({"conversationId":"g1","gameplayType":"dice","action":"roll","result":{"face":6},
                       "clientEventId":"e-1"})");
        // Unlike null, a false result counts as given and is sent.
        QTest::newRow("gameplay, false result is given") << Call([](HttpClient &c) {
            return discard(reportSpaceGameplayEvent(c, QStringLiteral("S1"),
                {QStringLiteral("g1"), QStringLiteral("dice"), QStringLiteral("roll"), QJsonValue(false), {}}));
        }) << json(R"({"conversationId":"g1","gameplayType":"dice","action":"roll","result":false})");
        // Optional pair-create fields are always present, as null when not given.
        QTest::newRow("pair create, partner and avatar null") << Call([](HttpClient &c) {
            return discard(callKeloPairCreate(c, {QStringLiteral("Mika"), {}, {}}));
        }) << json(R"({"selfNickname":"Mika","partnerNickname":null,"avatarId":null})");
        QTest::newRow("pair create, all given") << Call([](HttpClient &c) {
            return discard(
                callKeloPairCreate(c, {QStringLiteral("Mika"), QStringLiteral("Jun"), QStringLiteral("preset:2:1")}));
        }) << json(R"({"selfNickname":"Mika","partnerNickname":"Jun","avatarId":"preset:2:1"})");
        QTest::newRow("join without nickname")
            << Call([](HttpClient &c) { return discard(callKeloJoin(c, QStringLiteral("AB12"), std::nullopt)); })
            << json(R"({"inviteCode":"AB12","nickname":null})");
        QTest::newRow("my profile, avatar only") << Call([](HttpClient &c) {
            return discard(
                callKeloUpdateMyProfile(c, QStringLiteral("S1"), {std::nullopt, QStringLiteral("preset:1:1")}));
        }) << json(R"({"nickname":null,"avatar":"preset:1:1"})");
        QTest::newRow("agent profile, name only") << Call([](HttpClient &c) {
            return discard(callKeloUpdateAgentProfile(c, QStringLiteral("S1"), {QStringLiteral("Rova"), std::nullopt}));
        }) << json(R"({"name":"Rova","avatar":null})");
        QTest::newRow("feedback without category") << Call([](HttpClient &c) {
            return discard(callFeedbackSubmit(c, {QStringLiteral("it works"), std::nullopt}));
        }) << json(R"({"content":"it works","category":null})");
        QTest::newRow("zizu screenshots") << Call([](HttpClient &c) {
            return discard(triggerSpaceZizu(c, QStringLiteral("S1"), {QStringList {"shot-1.png", "shot-2.png"}}));
        }) << json(R"({"screenshotUrls":["shot-1.png","shot-2.png"]})");
        QTest::newRow("send gift") << Call([](HttpClient &c) {
            // The spaceNo goes into the path (/api/spaces/S1/gifts), not into the body.
            return discard(
                callKeloSendGift(c, {QStringLiteral("S1"), QStringLiteral("req-1"), QStringLiteral("shrimp")}));
        }) << json(R"({"requestId":"req-1","skuCode":"shrimp"})");
        QTest::newRow("transfer") << Call([](HttpClient &c) {
            // The transfer, by contrast, carries spaceNo and a numeric amount in the body.
            return discard(callKeloTransferToAgent(c, {QStringLiteral("req-2"), QStringLiteral("S1"), 30}));
        }) << json(R"({"requestId":"req-2","spaceNo":"S1","amount":30})");
    }
    void bodies()
    {
        QFETCH(std::function<QCoro::Task<>(HttpClient &)>, call);
        QFETCH(QJsonValue, body);
        // Answers for the posting routes are registered so that each call gets an answer its
        // result record accepts.
        m_service.answer(
            "/api/pairings", QJsonObject {{"spaceNo", "S1"}, {"inviteCode", "AB12"}, {"status", "PENDING"}});
        m_service.answer("/api/pairings/join", QJsonObject {});
        m_service.answer("/api/spaces/S1/zizu", QJsonObject {{"status", "PENDING"}});
        m_service.answer("/api/spaces/S1/gifts", QJsonObject {{"recordId", 1}, {"balance", 10}});
        m_service.answer(
            "/api/wallet/transfer-to-agent", QJsonObject {{"journalId", "j"}, {"myBalance", 1}, {"agentBalance", 2}});
        kelo::waitFor(call(*m_client));
        QCOMPARE(m_service.received().size(), 1);
        // The whole body is compared as JSON, so any extra or missing key fails the row.
        QCOMPARE(QJsonValue(m_service.last().json()), body);
    }

    void launchQuery_data()
    {
        QTest::addColumn<std::optional<QString>>("appVersion");
        QTest::addColumn<QString>("rawQuery");
        QTest::newRow("without app version") << std::optional<QString>() << "channel=desktop";
        // The request's own parameter comes before the base channel parameter.
        QTest::newRow("with app version") << std::optional<QString>("0.3.6") << "appVersion=0.3.6&channel=desktop";
    }
    void launchQuery()
    {
        QFETCH(std::optional<QString>, appVersion);
        QFETCH(QString, rawQuery);
        // "future" is not a known launch field. The check below expects it to be kept in the
        // config's extra map.
        m_service.answer("/api/launch", QJsonObject {{"settings", QJsonObject {{"a", 1}}}, {"future", true}});
        const kelo::core::LaunchConfig config = kelo::waitFor(callLaunch(*m_client, {appVersion}));
        QCOMPARE(m_service.last().rawPath, QStringLiteral("/api/launch"));
        QCOMPARE(m_service.last().rawQuery, rawQuery);
        QVERIFY(config.settings);
        QVERIFY(config.extra.contains("future")); // an open record keeps what it does not know
    }

    void zizuAsksForViewTwo()
    {
        m_service.answer(
            "/api/spaces/S1/zizu", QJsonObject {{"status", "DONE"}, {"zizu", QJsonObject {{"zizu_type", "INFJ"}}}});
        const kelo::core::OnboardingInsightResult result = kelo::waitFor(getSpaceZizu(*m_client, QStringLiteral("S1")));
        // The zizu read adds viewV=2 ahead of the base query.
        QCOMPARE(m_service.last().rawQuery, QStringLiteral("channel=desktop&viewV=2"));
        QCOMPARE(result.zizu->zizu_type, QStringLiteral("INFJ"));
        // An absent image_url in the answer leaves the field unset.
        QVERIFY(!result.zizu->image_url);
    }

    void giftRecordsPageInThePath()
    {
        // The answer is keyed by the decoded path with its space, while the request goes out as
        // S%201.
        m_service.answer("/api/spaces/S 1/gifts", QJsonObject {{"records", QJsonArray {}}, {"total", 0}});
        kelo::waitFor(callKeloListGiftRecords(*m_client, {QStringLiteral("S 1"), 2, 50}));
        QCOMPARE(m_service.last().rawPath, QStringLiteral("/api/spaces/S%201/gifts"));
        // Page and size travel in the query. Without them the request sends page=0 and size=20.
        QCOMPARE(m_service.last().rawQuery, QStringLiteral("page=2&size=50&channel=desktop"));
        kelo::waitFor(callKeloListGiftRecords(*m_client, {QStringLiteral("S 1")}));
        QCOMPARE(m_service.last().rawQuery, QStringLiteral("page=0&size=20&channel=desktop"));
    }

    // An answer that does not match its record fails the call: nothing partial comes back.
    void answersAreValidated_data()
    {
        QTest::addColumn<std::function<QCoro::Task<>(HttpClient &)>>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("data");
        // errorPath is the location of the offending field as reported by the validation error:
        // "[0].partners" addresses an array element's field, and an empty path means the root
        // value itself.
        QTest::addColumn<QString>("errorPath");

        using Call = std::function<QCoro::Task<>(HttpClient &)>;
        QTest::newRow("pair create without invite code") << Call([](HttpClient &c) {
            return discard(callKeloPairCreate(c, {QStringLiteral("Mika"), {}, {}}));
        }) << "/api/pairings" << json(R"({"spaceNo":"S1","status":"PENDING"})")
                                                         << "inviteCode";
        QTest::newRow("direct ai without conversation")
            << Call([](HttpClient &c) { return discard(callKeloCreateDirectAi(c, QStringLiteral("S1"))); })
            << "/api/spaces/S1/direct-ai" << json(R"({"id":"d1"})") << "conversationId";
        QTest::newRow("island card without partners")
            << Call([](HttpClient &c) { return discard(callKeloSpacesAsGroups(c)); }) << "/api/spaces"
            << json(R"([{"spaceNo":"S1","status":"MATCHED","myPerson":{"claimed":true}}])") << "[0].partners";
        // A number sent as text is rejected rather than converted.
        QTest::newRow("wallet balance as text") << Call([](HttpClient &c) { return discard(callKeloGetMyWallet(c)); })
                                                << "/api/wallet/me" << json(R"({"balance":"12"})") << "balance";
        // Unlike the island list, a null missions answer is rejected at the root.
        QTest::newRow("missions null") << Call([](HttpClient &c) { return discard(callKeloListMissions(c)); })
                                       << "/api/missions/me" << QJsonValue(QJsonValue::Null) << "";
    }
    void answersAreValidated()
    {
        QFETCH(std::function<QCoro::Task<>(HttpClient &)>, call);
        QFETCH(QString, path);
        QFETCH(QJsonValue, data);
        QFETCH(QString, errorPath);
        m_service.answer(path, data);
        try {
            kelo::waitFor(call(*m_client));
            // Reached only if the call returned without throwing.
            QFAIL("the answer was accepted");
        } catch (const kelo::core::ValidationError &error) {
            // Only ValidationError is caught, so any other exception escapes this row and fails it
            // differently.
            QCOMPARE(error.path(), errorPath);
        }
    }
};

QTEST_GUILESS_MAIN(TstIslandApi)
#include "tst_island_api.moc"
