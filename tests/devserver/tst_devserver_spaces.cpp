// Islands: pairing create, preview, join, the island limit, leave, profiles and the membership check.
#include "TestApi.h"

#include "devserver/ApiError.h"

#include <QJsonDocument>

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace kelo::devserver;
using namespace kelo::devserver::test;

using namespace Qt::StringLiterals;

namespace {
// Undefined JSON value passed as the body of GET and body-less POST calls here.
const QJsonValue none = QJsonValue::Undefined;

// Creates a pairing as s, naming the creator self and the partner placeholder Ben; the avatar
// defaults to preset:2-1.
Answer create(TestApi &api, const Session &s, const QString &self = QStringLiteral("Ann"),
    const QString &avatar = QStringLiteral("preset:2-1"))
{
    return api.call("POST", "/api/pairings",
        QJsonObject {{"selfNickname", self}, {"partnerNickname", "Ben"}, {"avatarId", avatar}}, &s);
}

// Returns the caller's island card only when exactly one island is listed; otherwise an empty
// object, so every field check on it fails instead of reading some other card.
QJsonObject onlyCard(TestApi &api, const Session &s)
{
    const QJsonArray cards = api.call("GET", "/api/spaces", none, &s).array();
    return cards.size() == 1 ? cards[0].toObject() : QJsonObject {};
}

QJsonArray participants(TestApi &api, const Session &s, const QString &conversationId)
{
    return api.call("GET", QStringLiteral("/api/im/conversations/%1/participants").arg(conversationId), none, &s)
        .object()
        .value("participants")
        .toArray();
}

QJsonArray messages(TestApi &api, const Session &s, const QString &conversationId)
{
    return api.call("GET", QStringLiteral("/api/im/conversations/%1/messages").arg(conversationId), none, &s)
        .object()
        .value("items")
        .toArray();
}
} // namespace

class TstDevServerSpaces : public QObject {
    Q_OBJECT

private slots:
    // Test mode moves QStandardPaths to test-only locations before any server starts.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void createMakesAPendingIslandWithACode()
    {
        TestApi api;
        const Session ann = api.signIn();
        const Answer created = create(api, ann);
        QCOMPARE(created.code(), 0);
        const QString code = created.object().value("inviteCode").toString();
        // The invite code is four characters from upper-case letters and the digits 2 to 9, with
        // I, L and O left out.
        QVERIFY2(QRegularExpression("^[ABCDEFGHJKMNPQRSTUVWXYZ2-9]{4}$").match(code).hasMatch(), qPrintable(code));
        QCOMPARE(created.object().value("status").toString(), QStringLiteral("PENDING"));
        // When the island was set up, as an ISO date-time in UTC.
        const QDateTime established
            = QDateTime::fromString(created.object().value("establishedAt").toString(), Qt::ISODateWithMs);
        // establishedAt must parse as a UTC date-time with milliseconds and equal the test clock's
        // time, so the server stamps it from that clock.
        QVERIFY2(established.isValid() && established.timeSpec() == Qt::UTC,
            qPrintable(created.object().value("establishedAt").toString()));
        QCOMPARE(established.toMSecsSinceEpoch(), api.clock().nowMs());

        const QJsonObject card = onlyCard(api, ann);
        QCOMPARE(card.value("status").toString(), QStringLiteral("PENDING"));
        QCOMPARE(card.value("inviteCode").toString(), code);
        QCOMPARE(card.value("myPerson").toObject().value("avatarId").toString(), QStringLiteral("preset:2-1"));
        // Before anyone joins, the card already lists one partner: an unclaimed placeholder with
        // the partner nickname given at create and avatar preset:2-2.
        const QJsonArray partners = card.value("partners").toArray();
        QCOMPARE(partners.size(), 1);
        // Default true, so a missing claimed field fails the check.
        QCOMPARE(partners[0].toObject().value("claimed").toBool(true), false);
        QCOMPARE(partners[0].toObject().value("avatarId").toString(), QStringLiteral("preset:2-2"));
        QCOMPARE(partners[0].toObject().value("nickname").toString(), QStringLiteral("Ben"));
        const QString group = card.value("group").toObject().value("conversationId").toString();
        QCOMPARE(group, created.object().value("conversationId").toString());
        QStringList types;
        for (const QJsonValue &p : participants(api, ann, group))
            types << p.toObject().value("participantType").toString();
        // Sorted so the check does not depend on order; the new group holds the creator and the
        // agent.
        types.sort();
        QCOMPARE(types, (QStringList {"AI_AGENT", "USER"}));
    }

    void previewShowsTheInviter()
    {
        TestApi api;
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const QString code = create(api, ann).object().value("inviteCode").toString();
        // The code is looked up both as given and in lower case; both find the inviter.
        for (const QString &asked : {code, code.toLower()}) {
            const Answer preview = api.call("GET", "/api/pairings/preview/" + asked, none, &ben);
            QCOMPARE(preview.code(), 0);
            QCOMPARE(preview.object().value("inviterDisplayName").toString(), QStringLiteral("Ann"));
            QCOMPARE(preview.object().value("inviterAvatarId").toString(), QStringLiteral("preset:2-1"));
        }
        // An unknown code answers HTTP 404 with InviteCodeUnknown.
        const Answer unknown = api.call("GET", "/api/pairings/preview/ZZZZ", none, &ben);
        QCOMPARE(unknown.status, 404);
        QCOMPARE(unknown.code(), codes::InviteCodeUnknown);
    }

    void joinMatchesTheIsland()
    {
        TestApi api;
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const QString code = create(api, ann).object().value("inviteCode").toString();
        // nickname is sent as JSON null; the joiner then takes the placeholder's name Ben and
        // avatar preset:2-2 set at create.
        const Answer joined = api.call(
            "POST", "/api/pairings/join", QJsonObject {{"inviteCode", code}, {"nickname", QJsonValue::Null}}, &ben);
        QCOMPARE(joined.code(), 0);
        QCOMPARE(joined.object().value("avatarId").toString(), QStringLiteral("preset:2-2"));
        QCOMPARE(joined.object().value("displayName").toString(), QStringLiteral("Ben"));
        const QString group = joined.object().value("conversationId").toString();

        // Both members now see the island MATCHED, with no invite code left on the card and one
        // claimed partner.
        for (const Session *s : {&ann, &ben}) {
            const QJsonObject card = onlyCard(api, *s);
            QCOMPARE(card.value("status").toString(), QStringLiteral("MATCHED"));
            QVERIFY(!card.contains("inviteCode"));
            QCOMPARE(card.value("partners").toArray().size(), 1);
            QCOMPARE(card.value("partners").toArray()[0].toObject().value("claimed").toBool(), true);
            QCOMPARE(card.value("group").toObject().value("conversationId").toString(), group);
        }
        // Three participants: the two members and the agent.
        QCOMPARE(participants(api, ben, group).size(), 3);

        // The agent greets the pair with the first-meet card.
        QTRY_VERIFY(!messages(api, ben, group).isEmpty());
        const QJsonObject card = messages(api, ben, group).first().toObject();
        QCOMPARE(card.value("messageType").toString(), QStringLiteral("CARD"));
        const QJsonObject payload = card.value("displayPayload").toObject();
        QCOMPARE(payload.value("schema").toString(), QStringLiteral("kelo.card.message.v1"));
        QCOMPARE(payload.value("card").toObject().value("type").toString(), QStringLiteral("onboarding.choice_list"));
        // The card's ticket lists both members.
        QCOMPARE(payload.value("card")
                     .toObject()
                     .value("data")
                     .toObject()
                     .value("ticket")
                     .toObject()
                     .value("members")
                     .toArray()
                     .size(),
            2);

        // The code is spent.
        const Session cal = api.signIn();
        // Once used, the code is unknown to a third person.
        const Answer again = api.call("POST", "/api/pairings/join", QJsonObject {{"inviteCode", code}}, &cal);
        QCOMPARE(again.code(), codes::InviteCodeUnknown);
    }

    void joiningOnesOwnIslandIsRefused()
    {
        TestApi api;
        const Session ann = api.signIn();
        const QString code = create(api, ann).object().value("inviteCode").toString();
        // The creator using her own code is refused with OwnIsland, and the island stays PENDING.
        const Answer a = api.call("POST", "/api/pairings/join", QJsonObject {{"inviteCode", code}}, &ann);
        QCOMPARE(a.code(), codes::OwnIsland);
        QCOMPARE(onlyCard(api, ann).value("status").toString(), QStringLiteral("PENDING"));
    }

    // Join refusals are shown to the person as received, so they come in the language the client's
    // system asks for; other languages get English.
    void joinRefusalsSpeakTheClientsLanguage_data()
    {
        // Rows: the api_lang query value and the two expected refusal messages. zh-Hant-TW gets
        // the same Chinese text as zh-CN; en-US and no value at all get English.
        QTest::addColumn<QString>("apiLang");
        QTest::addColumn<QString>("unknownCode");
        QTest::addColumn<QString>("ownIsland");
        QTest::newRow("zh-CN") << "zh-CN" << u"邀请码无效或已使用"_s << u"这是你自己的小岛，把邀请码发给 TA 吧"_s;
        QTest::newRow("zh-Hant-TW") << "zh-Hant-TW" << u"邀请码无效或已使用"_s
                                    << u"这是你自己的小岛，把邀请码发给 TA 吧"_s;
        QTest::newRow("en-US") << "en-US" << u"No island is waiting for this code"_s
                               << u"This is your own island; send the code to your partner"_s;
        QTest::newRow("none") << "" << u"No island is waiting for this code"_s
                              << u"This is your own island; send the code to your partner"_s;
    }

    void joinRefusalsSpeakTheClientsLanguage()
    {
        QFETCH(QString, apiLang);
        QFETCH(QString, unknownCode);
        QFETCH(QString, ownIsland);
        TestApi api;
        const Session ann = api.signIn();
        const QString code = create(api, ann).object().value("inviteCode").toString();
        QUrlQuery query;
        // An empty apiLang sends no api_lang parameter at all, for the none row.
        if (!apiLang.isEmpty())
            query.addQueryItem(QStringLiteral("api_lang"), apiLang);
        // ZZZZ serves as a code no island waits for; the same query goes with both refusals.
        const Answer unknown
            = api.call("POST", "/api/pairings/join", QJsonObject {{"inviteCode", "ZZZZ"}}, &ann, query);
        QCOMPARE(unknown.code(), codes::InviteCodeUnknown);
        QCOMPARE(unknown.message(), unknownCode);
        const Answer own = api.call("POST", "/api/pairings/join", QJsonObject {{"inviteCode", code}}, &ann, query);
        QCOMPARE(own.code(), codes::OwnIsland);
        QCOMPARE(own.message(), ownIsland);
    }

    void atMostThreeIslands()
    {
        TestApi api;
        const Session ann = api.signIn();
        // Three creates succeed; the fourth answers HTTP 409 with IslandLimit, its message
        // mentions 3, and no fourth island appears.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(create(api, ann).code(), 0);
        const Answer fourth = create(api, ann);
        QCOMPARE(fourth.status, 409);
        QCOMPARE(fourth.code(), codes::IslandLimit);
        QVERIFY(fourth.message().contains('3'));
        QCOMPARE(api.call("GET", "/api/spaces", none, &ann).array().size(), 3);

        // Joining counts too.
        const Session ben = api.signIn();
        const QString code = create(api, ben).object().value("inviteCode").toString();
        // ann already holds three pending islands, so joining ben's is refused as well and ben's
        // island stays PENDING: pending islands count toward the limit.
        const Answer join = api.call("POST", "/api/pairings/join", QJsonObject {{"inviteCode", code}}, &ann);
        QCOMPARE(join.code(), codes::IslandLimit);
        QCOMPARE(onlyCard(api, ben).value("status").toString(), QStringLiteral("PENDING"));
    }

    void leavingAPendingIslandVoidsItsCode()
    {
        TestApi api;
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const QJsonObject created = create(api, ann).object();
        // Leaving a pending island removes it from the list, and its code stops working for
        // preview (404) and for join.
        QCOMPARE(
            api.call("POST", "/api/spaces/" + created.value("spaceNo").toString() + "/leave", none, &ann).code(), 0);
        QCOMPARE(api.call("GET", "/api/spaces", none, &ann).array().size(), 0);
        QCOMPARE(
            api.call("GET", "/api/pairings/preview/" + created.value("inviteCode").toString(), none, &ben).status, 404);
        QCOMPARE(api.call("POST", "/api/pairings/join", QJsonObject {{"inviteCode", created.value("inviteCode")}}, &ben)
                     .code(),
            codes::InviteCodeUnknown);
        QCOMPARE(create(api, ann).code(), 0); // the place is free again
    }

    void leavingAMatchedIslandRemovesTheLeaver()
    {
        TestApi api;
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        QString spaceNo;
        const QString group = api.pair(ann, ben, &spaceNo);
        // ben opens a direct conversation with the agent before leaving, so the test can show that
        // it closes to him as well.
        const QString direct = api.call("POST", "/api/spaces/" + spaceNo + "/direct-ai", none, &ben)
                                   .object()
                                   .value("conversationId")
                                   .toString();
        QVERIFY(!direct.isEmpty());
        QCOMPARE(api.call("POST", "/api/spaces/" + spaceNo + "/leave", none, &ben).code(), 0);

        QCOMPARE(api.call("GET", "/api/spaces", none, &ben).array().size(), 0);
        // After leaving, both the group and ben's direct conversation answer 404 to him.
        QCOMPARE(api.call("GET", "/api/im/conversations/" + group + "/messages", none, &ben).status, 404);
        QCOMPARE(api.call("GET", "/api/im/conversations/" + direct + "/messages", none, &ben).status, 404);
        // ann keeps the island, now listing no partners.
        const QJsonObject card = onlyCard(api, ann);
        QCOMPARE(card.value("partners").toArray().size(), 0);
        QCOMPARE(participants(api, ann, group).size(), 2); // Ann and the agent
    }

    void directAiIsCreatedOnce()
    {
        TestApi api;
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        QString spaceNo;
        api.pair(ann, ben, &spaceNo);
        const QString first = api.call("POST", "/api/spaces/" + spaceNo + "/direct-ai", none, &ann)
                                  .object()
                                  .value("conversationId")
                                  .toString();
        // A second request returns the first conversation instead of making another.
        const QString second = api.call("POST", "/api/spaces/" + spaceNo + "/direct-ai", none, &ann)
                                   .object()
                                   .value("conversationId")
                                   .toString();
        QCOMPARE(second, first);
        // The direct conversation appears on the caller's card only; the partner's card has none
        // and the partner gets 404 for it.
        QCOMPARE(onlyCard(api, ann).value("directAi").toObject().value("conversationId").toString(), first);
        QVERIFY(!onlyCard(api, ben).contains("directAi"));
        QCOMPARE(api.call("GET", "/api/im/conversations/" + first + "/participants", none, &ben).status, 404);
    }

    void profilesReachTheConversations()
    {
        TestApi api;
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        QString spaceNo;
        const QString group = api.pair(ann, ben, &spaceNo);
        // A null avatar with a new nickname changes the name only: the partner still sees avatar
        // preset:2-1.
        QCOMPARE(api.call("PUT", "/api/spaces/" + spaceNo + "/me",
                        QJsonObject {{"nickname", "Annie"}, {"avatar", QJsonValue::Null}}, &ann)
                     .code(),
            0);
        // Renaming the agent and setting its avatar is done by one member and shown to the other.
        QCOMPARE(api.call("PUT", "/api/spaces/" + spaceNo + "/agent",
                        QJsonObject {{"name", "Octo"}, {"avatar", "octopus-pink"}}, &ann)
                     .code(),
            0);
        const QJsonObject card = onlyCard(api, ben);
        QCOMPARE(card.value("partners").toArray()[0].toObject().value("nickname").toString(), QStringLiteral("Annie"));
        QCOMPARE(
            card.value("partners").toArray()[0].toObject().value("avatarId").toString(), QStringLiteral("preset:2-1"));
        QCOMPARE(card.value("agent").toObject().value("name").toString(), QStringLiteral("Octo"));
        QCOMPARE(card.value("agent").toObject().value("avatar").toString(), QStringLiteral("octopus-pink"));
        QStringList names;
        // The new names also reach the group's participant list.
        for (const QJsonValue &p : participants(api, ben, group))
            names << p.toObject().value("displayName").toString();
        QVERIFY2(names.contains("Annie") && names.contains("Octo"), qPrintable(names.join(',')));

        // A 21-character nickname is refused with code 400 and the earlier nickname stays.
        const Answer tooLong
            = api.call("PUT", "/api/spaces/" + spaceNo + "/me", QJsonObject {{"nickname", QString(21, 'x')}}, &ann);
        QCOMPARE(tooLong.code(), 400);
        QCOMPARE(onlyCard(api, ann).value("myPerson").toObject().value("nickname").toString(), QStringLiteral("Annie"));
    }

    // Someone outside an island gets an error for every island or conversation request, and no data.
    void outsidersAreRefused_data()
    {
        // Each row: HTTP method, path and JSON body. {group}, {space}, {participant} and {message}
        // are filled in at run time; the send body is reused inside the batch row.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        const QJsonObject text {{"conversationId", "{group}"}, {"senderParticipantId", "{participant}"},
            {"clientMessageId", "c1"}, {"messageType", "TEXT"}, {"payloadSchema", "text.v1"},
            {"payload", QJsonObject {{"text", "hi"}}}};
        QTest::newRow("messages") << QByteArray("GET") << "/api/im/conversations/{group}/messages" << QJsonObject {};
        QTest::newRow("participants") << QByteArray("GET") << "/api/im/conversations/{group}/participants"
                                      << QJsonObject {};
        QTest::newRow("read mark") << QByteArray("POST") << "/api/im/conversations/{group}/read"
                                   << QJsonObject {{"participantId", "{participant}"}, {"readSeq", 1}};
        QTest::newRow("send") << QByteArray("POST") << "/api/im/messages/send" << text;
        QTest::newRow("batch") << QByteArray("POST") << "/api/im/messages/sendBatch"
                               << QJsonObject {{"messages", QJsonArray {text}}};
        QTest::newRow("recall") << QByteArray("POST") << "/api/im/messages/{message}/recall" << QJsonObject {};
        QTest::newRow("leave") << QByteArray("POST") << "/api/spaces/{space}/leave" << QJsonObject {};
        QTest::newRow("direct ai") << QByteArray("POST") << "/api/spaces/{space}/direct-ai" << QJsonObject {};
        QTest::newRow("my profile") << QByteArray("PUT") << "/api/spaces/{space}/me"
                                    << QJsonObject {{"nickname", "Eve"}};
        QTest::newRow("agent profile") << QByteArray("PUT") << "/api/spaces/{space}/agent"
                                       << QJsonObject {{"name", "Eve"}};
        QTest::newRow("rename group") << QByteArray("PATCH") << "/api/im/groups/{group}"
                                      << QJsonObject {{"displayName", "Eve's"}};
        QTest::newRow("pending links") << QByteArray("GET") << "/api/im/groups/{group}/pending-links" << QJsonObject {};
        QTest::newRow("upload signature") << QByteArray("GET")
                                          << "/api/attachment/oss/signature?scene=message_image&fileName=a.jpg&"
                                             "conversationId={group}"
                                          << QJsonObject {};
    }
    void outsidersAreRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        TestApi api;
        const Session ann = api.signIn();
        const Session ben = api.signIn();
        const Session eve = api.signIn();
        QString spaceNo;
        const QString group = api.pair(ann, ben, &spaceNo);
        // Real ids from the members' island: ann's participant id in the group and the id of her
        // secret message, so each request aims at existing data.
        const QString participant = api.participantId(ann, group);
        const QString message = api.sendText(ann, group, "secret").object().value("messageId").toString();
        QVERIFY(!message.isEmpty());

        // Replaces every placeholder in a string; taken by value, so the row's data is not
        // touched.
        auto fill = [&](QString s) {
            return s.replace("{group}", group)
                .replace("{space}", spaceNo)
                .replace("{participant}", participant)
                .replace("{message}", message);
        };
        // The body is serialised first and the placeholders replaced in its JSON text, so they
        // work inside nested objects and the batch array.
        QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
        bytes = fill(QString::fromUtf8(bytes)).toUtf8();
        const QString filled = fill(path);
        // A path with a query is split at '?'; a path without one gives an empty query.
        const QUrl url = api.url(filled.section('?', 0, 0), QUrlQuery(filled.section('?', 1)));
        // eve's token is sent by hand through rawCall; GET requests carry no body.
        const Answer a = api.rawCall(method, url, method == "GET" ? QByteArray() : bytes,
            {{"Authorization", "Bearer " + eve.accessToken.toLatin1()}, {"Content-Type", "application/json"}});
        // Either 404 or 403 counts as a refusal, but the envelope must carry a nonzero code and no
        // data, and the body must never include the member's message text.
        QVERIFY2(a.status == 404 || a.status == 403, qPrintable(QString::number(a.status) + " " + a.message()));
        QVERIFY(a.code() != 0);
        QVERIFY(a.data().isNull());
        QVERIFY(!a.body.contains("secret"));
        // Nothing changed for the members.
        QCOMPARE(onlyCard(api, ann).value("status").toString(), QStringLiteral("MATCHED"));
        QCOMPARE(participants(api, ann, group).size(), 3);
        // eve still has no islands, so none of the requests made her a member.
        QCOMPARE(api.call("GET", "/api/spaces", none, &eve).array().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDevServerSpaces)
#include "tst_devserver_spaces.moc"
