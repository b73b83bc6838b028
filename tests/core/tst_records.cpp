/*
 * Checks the schema objects in Records, each of which turns a QJsonValue into a typed record with
 * parse and writes it back with toJson. A failed parse throws ValidationError, which carries a
 * path to the bad field (dots for object keys, [n] for list indices, empty for the root) and an
 * issue text. failureOf flattens that error to "path | issue", so data-driven rows can state the
 * expected outcome as a single string, with empty meaning valid. The rows cover timestamp
 * conversion, required and nullable fields, enum sets, trimming and numeric text, and fallbacks
 * and defaults. They also cover records that drop unknown fields versus records that keep them in
 * extra, exact round trips, card actions and the generic response envelope.
 */
#include "core/HttpClient.h"
#include "core/Records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <functional>

using namespace kelo::core;

namespace {

// Parses the literal with the schema library's own JSON parser, the same one that validation() and
// knownActions() use for their byte columns.
QJsonValue json(const char *text)
{
    return kelo::schema::detail::parseJsonText(QByteArrayView(text));
}

// Runs a parse and returns the error's "path | issue", or "" when it succeeded.
QString failureOf(const std::function<void()> &parse)
{
    // Only ValidationError is caught. Any other exception escapes and fails the test, and a parse
    // that returns normally yields the empty string that the rows use for "valid".
    try {
        parse();
    } catch (const ValidationError &error) {
        return error.path() + " | " + error.issue();
    }
    return QString();
}

// Each row names the schema by this table.
const QHash<QString, std::function<void(const QJsonValue &)>> &validators()
{
    // A function-local static table is built once on first use. Its keys must match the "schema"
    // column exactly, and validation() checks for an unknown name before calling.
    static const QHash<QString, std::function<void(const QJsonValue &)>> table = {
        {"imMessageSchema", [](const QJsonValue &v) { imMessageSchema.parse(v); }},
        {"imMessagePageSchema", [](const QJsonValue &v) { imMessagePageSchema.parse(v); }},
        {"imInboxListSchema", [](const QJsonValue &v) { imInboxListSchema.parse(v); }},
        {"reminderItemSchema", [](const QJsonValue &v) { reminderItemSchema.parse(v); }},
        {"imImagePayloadSchema", [](const QJsonValue &v) { imImagePayloadSchema.parse(v); }},
        {"imVoicePayloadSchema", [](const QJsonValue &v) { imVoicePayloadSchema.parse(v); }},
        {"cardMessagePayloadSchema", [](const QJsonValue &v) { cardMessagePayloadSchema.parse(v); }},
        {"cardKnownActionSchema", [](const QJsonValue &v) { cardKnownActionSchema.parse(v); }},
        {"directAiSummarySchema", [](const QJsonValue &v) { directAiSummarySchema.parse(v); }},
        {"spaceCardSchema", [](const QJsonValue &v) { spaceCardSchema.parse(v); }},
        {"uploadSignatureResponseSchema", [](const QJsonValue &v) { uploadSignatureResponseSchema.parse(v); }},
        {"authLoginResponseSchema", [](const QJsonValue &v) { authLoginResponseSchema.parse(v); }},
        {"zizuObjSchema", [](const QJsonValue &v) { zizuObjSchema.parse(v); }},
        {"launchConfigSchema", [](const QJsonValue &v) { launchConfigSchema.parse(v); }},
    };
    return table;
}

// The smallest valid message: the rows below show that messageId is required and that
// conversationSeq must be a number, not text.
const char *kMessage = R"({"messageId":"m1","conversationId":"c1","conversationSeq":3,"messageType":"TEXT"})";

} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void messageTimes_data();
    void messageTimes();
    void validation_data();
    void validation();
    void closedRecordsDropUnknownFields();
    void openRecordsKeepUnknownFields();
    void reminderFallbacks_data();
    void reminderFallbacks();
    void quizDefaults();
    void payloadValues();
    void optionalAcceptsNull();
    void spaceCardRoundTrip();
    void knownActions_data();
    void knownActions();
    void envelopeSchema();
};

void TestRecords::messageTimes_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected"); // "!" + issue for a failure; "-" for no value

    // A number is read as seconds since the epoch and formatted as UTC ISO text with milliseconds
    // and a Z suffix. For example, 1700000000.123 keeps its .123.
    QTest::newRow("epoch zero") << QJsonValue(0) << "1970-01-01T00:00:00.000Z";
    QTest::newRow("seconds with milliseconds") << QJsonValue(1700000000.123) << "2023-11-14T22:13:20.123Z";
    QTest::newRow("before the epoch") << QJsonValue(-1) << "1969-12-31T23:59:59.000Z";
    // Extra precision is cut rather than rounded: 1.0009 s gives .000, not .001.
    QTest::newRow("fraction of a millisecond cut") << QJsonValue(1.0009) << "1970-01-01T00:00:01.000Z";
    QTest::newRow("year zero") << QJsonValue(-62167219200.0) << "0000-01-01T00:00:00.000Z";
    // The accepted range is ±8.64e12 seconds inclusive. Years outside 0–9999 are written with a
    // sign and six digits.
    QTest::newRow("last representable instant") << QJsonValue(8.64e12) << "+275760-09-13T00:00:00.000Z";
    QTest::newRow("first representable instant") << QJsonValue(-8.64e12) << "-271821-04-20T00:00:00.000Z";
    // One second past the bound already fails with the range issue.
    QTest::newRow("past the range") << QJsonValue(8.64e12 + 1) << "!Invalid epoch timestamp";
    QTest::newRow("far past the range") << QJsonValue(1e300) << "!Invalid epoch timestamp";
    // Text isn't checked as a date and is stored unchanged.
    QTest::newRow("text kept as it is") << QJsonValue("yesterday-ish") << "yesterday-ish";
    QTest::newRow("null is no value") << QJsonValue(QJsonValue::Null) << "-";
    QTest::newRow("absent is no value") << QJsonValue(QJsonValue::Undefined) << "-";
    // Any type other than text, number, null or absent fails with the type names in the issue.
    QTest::newRow("boolean fails") << QJsonValue(true) << "!expected text or number, got boolean";
}

void TestRecords::messageTimes()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    QJsonObject message = json(kMessage).toObject();
    // For the "absent" row the key is left out entirely, while the "null" row inserts an explicit
    // null, so both paths are covered and both give no value.
    if (!value.isUndefined()) {
        message.insert("serverReceivedAt", value);
    }
    if (expected.startsWith('!')) {
        // The expected failure is always reported at the field name serverReceivedAt.
        QCOMPARE(failureOf([&] { imMessageSchema.parse(message); }), "serverReceivedAt | " + expected.mid(1));
        return;
    }
    const ImMessage parsed = imMessageSchema.parse(message);
    QCOMPARE(parsed.serverReceivedAt, expected == "-" ? std::nullopt : std::optional<QString>(expected));
}

void TestRecords::validation_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("failure"); // "" when valid

    QTest::newRow("message is valid") << "imMessageSchema" << QByteArray(kMessage) << "";
    QTest::newRow("message without id") << "imMessageSchema"
                                        << QByteArray(R"({"conversationId":"c","conversationSeq":1,"messageType":"T"})")
                                        << "messageId | required";
    QTest::newRow("message seq as text")
        << "imMessageSchema"
        << QByteArray(R"({"messageId":"m","conversationId":"c","conversationSeq":"1","messageType":"T"})")
        << "conversationSeq | expected number, got text";
    // A failure at the root has an empty path, so the flattened string starts with " | ".
    QTest::newRow("message is not an object")
        << "imMessageSchema" << QByteArray("[]") << " | expected object, got list";
    // The path tracks nesting: the second list element is [1], followed by its nested field names.
    QTest::newRow("page item deep in a list")
        << "imMessagePageSchema"
        << QByteArray(R"({"items":[{"messageId":"a","conversationId":"c","conversationSeq":1,"messageType":"T"},)"
                      R"({"messageId":"b","conversationId":"c","conversationSeq":2,"messageType":"T",)"
                      R"("quotedMessage":{"messageId":"q","quoteState":"GONE"}}]})")
        << "items[1].quotedMessage.quoteState | expected one of AVAILABLE, RECALLED, UNAVAILABLE, got \"GONE\"";
    // One bad element fails the whole list instead of being skipped, and a root-level list's path
    // begins directly with the index.
    QTest::newRow("inbox item CHANNEL fails the whole list")
        << "imInboxListSchema"
        << QByteArray(R"([{"conversationId":"a","conversationType":"GROUP"},)"
                      R"({"conversationId":"b","conversationType":"CHANNEL"}])")
        << "[1].conversationType | expected one of DIRECT_AI, DIRECT_USER, GROUP, FEEDBACK, got \"CHANNEL\"";
    // Unlike scheduleType and intensity in reminderFallbacks, status has no fallback: an unknown
    // value fails.
    QTest::newRow("reminder status DELETED")
        << "reminderItemSchema" << QByteArray(R"({"id":1,"title":"t","status":"DELETED","mine":true})")
        << "status | expected one of ACTIVE, PAUSED, COMPLETED, got \"DELETED\"";
    // Text is trimmed before the emptiness check, so spaces alone count as empty.
    QTest::newRow("image url blank") << "imImagePayloadSchema" << QByteArray(R"({"image":{"url":"   "}})")
                                     << "image.url | must not be empty";
    QTest::newRow("image width 0") << "imImagePayloadSchema" << QByteArray(R"({"image":{"url":"u","width":0}})")
                                   << "image.width | must be greater than 0";
    QTest::newRow("image without image") << "imImagePayloadSchema" << QByteArray(R"({"url":"u"})")
                                         << "image | required";
    // durationMs also accepts numeric text. Text that isn't a number gets its own issue, while
    // "-5" parses and then fails the positive check.
    QTest::newRow("voice duration not numeric")
        << "imVoicePayloadSchema" << QByteArray(R"({"audio":{"url":"u","durationMs":"soon"}})")
        << "audio.durationMs | expected a number, got the text \"soon\"";
    QTest::newRow("voice duration negative")
        << "imVoicePayloadSchema" << QByteArray(R"({"audio":{"url":"u","durationMs":"-5"}})")
        << "audio.durationMs | must be greater than 0";
    // The schema field must equal one exact literal, so a later version string fails.
    QTest::newRow("card schema other text")
        << "cardMessagePayloadSchema" << QByteArray(R"({"schema":"kelo.card.message.v2","card":{"type":"x"}})")
        << "schema | expected \"kelo.card.message.v1\"";
    QTest::newRow("card without type") << "cardMessagePayloadSchema"
                                       << QByteArray(R"({"schema":"kelo.card.message.v1","card":{}})")
                                       << "card.type | required";
    // A count must be a non-negative integer. Both -1 and 1.5 give the same issue.
    QTest::newRow("unread count negative")
        << "directAiSummarySchema"
        << QByteArray(
               R"({"conversationId":"c","agentDisplayName":null,"lastMessagePreview":null,"unreadCount":-1,"lastMessageAt":null})")
        << "unreadCount | expected a count (an integer, 0 or more)";
    QTest::newRow("unread count fraction")
        << "directAiSummarySchema"
        << QByteArray(
               R"({"conversationId":"c","agentDisplayName":null,"lastMessagePreview":null,"unreadCount":1.5,"lastMessageAt":null})")
        << "unreadCount | expected a count (an integer, 0 or more)";
    // A nullable field accepts null but must be present; leaving it out fails as required.
    QTest::newRow("nullable field absent")
        << "directAiSummarySchema"
        << QByteArray(R"({"conversationId":"c","lastMessagePreview":null,"unreadCount":0,"lastMessageAt":null})")
        << "agentDisplayName | required";
    QTest::newRow("partner without claimed")
        << "spaceCardSchema"
        << QByteArray(R"({"spaceNo":"s","status":"PENDING","myPerson":{"claimed":true},"partners":[{"nickname":"x"}]})")
        << "partners[0].claimed | required";
    QTest::newRow("upload host blank")
        << "uploadSignatureResponseSchema"
        << QByteArray(R"({"host":" ","objectKey":"k","policy":"p","signature":"s","accessKeyId":"a"})")
        << "host | must not be empty";
    QTest::newRow("login status other") << "authLoginResponseSchema" << QByteArray(R"({"status":"NEED_MORE"})")
                                        << "status | expected one of LOGIN_COMPLETED, got \"NEED_MORE\"";
    QTest::newRow("quiz without type") << "zizuObjSchema" << QByteArray(R"({"reasoning":"r"})")
                                       << "zizu_type | required";
    // Every launch config field is optional, so an empty object is valid.
    QTest::newRow("launch: every field optional") << "launchConfigSchema" << QByteArray("{}") << "";
    QTest::newRow("launch: scenes must be texts")
        << "launchConfigSchema" << QByteArray(R"({"conversationConfig":{"supportScenes":["a",2]}})")
        << "conversationConfig.supportScenes[1] | expected text, got number";
}

void TestRecords::validation()
{
    QFETCH(QString, schema);
    QFETCH(QByteArray, input);
    QFETCH(QString, failure);
    // Catches a misspelled schema name in a row before value() would return an empty function.
    QVERIFY(validators().contains(schema));
    const QJsonValue value = kelo::schema::detail::parseJsonText(input);
    QCOMPARE(failureOf([&] { validators().value(schema)(value); }), failure);
}

// Closed records drop unknown fields on parse, at the top level and in nested records such as
// quotedMessage, so toJson can't write them back.
void TestRecords::closedRecordsDropUnknownFields()
{
    QJsonObject input = json(kMessage).toObject();
    input.insert("secretServerField", "x");
    input.insert("quotedMessage", QJsonObject {{"messageId", "q"}, {"quoteState", "AVAILABLE"}, {"extra", 1}});
    const QJsonObject written = imMessageSchema.toJson(imMessageSchema.parse(input)).toObject();
    QVERIFY(!written.contains("secretServerField"));
    QVERIFY(!written.value("quotedMessage").toObject().contains("extra"));
    QCOMPARE(written.value("messageId"), QJsonValue("m1"));
}

void TestRecords::openRecordsKeepUnknownFields()
{
    // Open records collect every undeclared key at each level into their own extra object.
    const QJsonObject input = json(R"({
        "schema": "kelo.card.message.v1", "cardInstanceId": "ci", "renderHint": {"tall": true},
        "card": {"type": "onboarding.choice_list", "theme": "sea",
                 "data": {"title": "Pick", "glow": 2,
                          "items": [{"id": "a", "title": "A", "badgeColor": "red",
                                     "action": {"type": "say", "payload": {"text": "hi"}}}]}}
    })")
                                  .toObject();
    const CardMessagePayload payload = cardMessagePayloadSchema.parse(input);
    // extra holds only the undeclared keys. Declared ones such as schema, cardInstanceId and card
    // aren't duplicated there.
    QCOMPARE(payload.extra, (QJsonObject {{"renderHint", QJsonObject {{"tall", true}}}}));
    QCOMPARE(payload.card.extra, (QJsonObject {{"theme", "sea"}}));
    QVERIFY(payload.card.data.has_value());

    // card.data is kept as raw JSON and parsed here by a separate schema for the choice-list
    // shape.
    const CardChoiceListData data = cardChoiceListDataSchema.parse(*payload.card.data);
    QCOMPARE(data.extra, (QJsonObject {{"glow", 2}}));
    QVERIFY(data.items.has_value());
    QCOMPARE(data.items->size(), 1);
    const CardChoiceItem &item = data.items->first();
    QCOMPARE(item.extra, (QJsonObject {{"badgeColor", "red"}}));
    QVERIFY(item.action.has_value());
    QCOMPARE(item.action->type, QStringLiteral("say"));
    // The item's action keeps its unknown payload field inside its own extra.
    QCOMPARE(item.action->extra.value("payload").toObject().value("text"), QJsonValue("hi"));

    // Written back, an open record is what it was.
    QCOMPARE(cardMessagePayloadSchema.toJson(payload).toObject(), input);
}

void TestRecords::reminderFallbacks_data()
{
    QTest::addColumn<QJsonValue>("scheduleType");
    QTest::addColumn<QJsonValue>("intensity");
    QTest::addColumn<QString>("expectedSchedule");
    QTest::addColumn<QString>("expectedIntensity");
    const QJsonValue absent(QJsonValue::Undefined);
    QTest::newRow("known values") << QJsonValue("WEEKLY") << QJsonValue("HIGH") << "WEEKLY"
                                  << "HIGH";
    // Unknown values don't fail: scheduleType falls back to "UNKNOWN" and intensity to "LOW".
    QTest::newRow("MONTHLY and EXTREME") << QJsonValue("MONTHLY") << QJsonValue("EXTREME") << "UNKNOWN"
                                         << "LOW";
    QTest::newRow("missing") << absent << absent << "UNKNOWN"
                             << "LOW";
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null) << "UNKNOWN"
                          << "LOW";
    // Wrong JSON types take the same fallbacks instead of raising a type error.
    QTest::newRow("wrong types") << QJsonValue(3) << QJsonValue(true) << "UNKNOWN"
                                 << "LOW";
    // Matching is case-sensitive, so lowercase names fall back too.
    QTest::newRow("case matters") << QJsonValue("daily") << QJsonValue("medium") << "UNKNOWN"
                                  << "LOW";
}

void TestRecords::reminderFallbacks()
{
    QFETCH(QJsonValue, scheduleType);
    QFETCH(QJsonValue, intensity);
    QFETCH(QString, expectedSchedule);
    QFETCH(QString, expectedIntensity);
    QJsonObject input {{"id", 7}, {"title", "water"}, {"status", "ACTIVE"}, {"mine", false}};
    if (!scheduleType.isUndefined()) {
        input.insert("scheduleType", scheduleType);
    }
    if (!intensity.isUndefined()) {
        input.insert("intensity", intensity);
    }
    const ReminderItem item = reminderItemSchema.parse(input);
    QCOMPARE(item.scheduleType, expectedSchedule);
    QCOMPARE(item.intensity, expectedIntensity);
    // The numeric id is held as a double, so 7 compares as 7.0.
    QCOMPARE(item.id, 7.0);
}

void TestRecords::quizDefaults()
{
    // A missing reasoning or octopus_declaration becomes empty text, and a missing image_url stays
    // absent. The default "" is then written back by toJson.
    const ZizuObj bare = zizuObjSchema.parse(json(R"({"zizu_type":"INKY"})"));
    QCOMPARE(bare.reasoning, QString(""));
    QCOMPARE(bare.octopus_declaration, QString(""));
    QVERIFY(!bare.image_url.has_value());
    QCOMPARE(zizuObjSchema.toJson(bare).toObject().value("reasoning"), QJsonValue(""));

    const ZizuObj full = zizuObjSchema.parse(json(R"({"zizu_type":"INKY","reasoning":"r","image_url":"u"})"));
    QCOMPARE(full.reasoning, QStringLiteral("r"));
    QCOMPARE(full.image_url, std::optional<QString>("u"));
    // A default only covers a missing field; a value of the wrong type still fails.
    QCOMPARE(failureOf([] { zizuObjSchema.parse(json(R"({"zizu_type":"A","reasoning":5})")); }),
        QStringLiteral("reasoning | expected text, got number"));
}

void TestRecords::payloadValues()
{
    // The numeric text "1500" becomes the number 1500, and the url " u " is trimmed to "u".
    const ImVoicePayload voice = imVoicePayloadSchema.parse(json(R"({"audio":{"url":" u ","durationMs":"1500"}})"));
    QCOMPARE(voice.audio.durationMs, std::optional<double>(1500));
    QCOMPARE(voice.audio.url, QStringLiteral("u"));
    QCOMPARE(imVoicePayloadSchema.parse(json(R"({"audio":{"url":"u","durationMs":820}})")).audio.durationMs,
        std::optional<double>(820));
    QVERIFY(!imVoicePayloadSchema.parse(json(R"({"audio":{"url":"u"}})")).audio.durationMs.has_value());

    const ImImagePayload image
        = imImagePayloadSchema.parse(json(R"({"image":{"url":"  https://x/y.jpg\n","width":640,"height":480.5}})"));
    QCOMPARE(image.image.url, QStringLiteral("https://x/y.jpg"));
    QCOMPARE(image.image.height, std::optional<double>(480.5));
}

void TestRecords::optionalAcceptsNull()
{
    QJsonObject input = json(kMessage).toObject();
    // For optional fields, null is read the same as a missing field.
    input.insert("senderParticipantId", QJsonValue::Null);
    input.insert("displayPayload", QJsonValue::Null);
    const ImMessage message = imMessageSchema.parse(input);
    QVERIFY(!message.senderParticipantId.has_value());
    QVERIFY(!message.displayPayload.has_value());
    // Written back, absent optional fields are left out.
    QVERIFY(!imMessageSchema.toJson(message).toObject().contains("senderParticipantId"));
}

void TestRecords::spaceCardRoundTrip()
{
    // Round-trip data: directAi is missing from the input and must stay missing from the output,
    // and partner claimed false must survive as false.
    const QJsonObject card = json(R"({
        "spaceNo": "S1", "status": "MATCHED", "inviteCode": "AB12",
        "myPerson": {"personNo": "p1", "nickname": "Me", "avatarId": "a1", "claimed": true},
        "partners": [{"nickname": "You", "claimed": false}],
        "group": {"conversationId": "g1", "title": "Isle", "unreadCount": 2},
        "agent": {"name": "Rova"}
    })")
                                 .toObject();
    const SpaceCard parsed = spaceCardSchema.parse(card);
    QCOMPARE(parsed.partners.size(), 1);
    QVERIFY(!parsed.partners.first().claimed);
    QVERIFY(!parsed.directAi.has_value());
    // Exact equality requires toJson to omit absent optionals and to keep every field that was
    // present.
    QCOMPARE(spaceCardSchema.toJson(parsed).toObject(), card);
}

void TestRecords::knownActions_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("target"); // "!" + failure
    // target comes from a payload field chosen by type: link for newPage, imageUrl for showImage
    // and text for say. It is trimmed, as the first row shows.
    QTest::newRow("newPage") << QByteArray(R"({"type":"newPage","payload":{"link":" /reminders ","from":"card"}})")
                             << "/reminders";
    QTest::newRow("showImage") << QByteArray(R"({"type":"showImage","payload":{"imageUrl":"https://i"}})")
                               << "https://i";
    QTest::newRow("say") << QByteArray(R"({"type":"say","payload":{"text":"hello"}})") << "hello";
    QTest::newRow("say blank") << QByteArray(R"({"type":"say","payload":{"text":"  "}})")
                               << "!payload.text | must not be empty";
    // say requires text even when the payload has other fields.
    QTest::newRow("say with a link only")
        << QByteArray(R"({"type":"say","payload":{"link":"x"}})") << "!payload.text | required";
    QTest::newRow("unknown type") << QByteArray(R"({"type":"dance","payload":{}})")
                                  << "!type | expected one of newPage, showImage, say, got \"dance\"";
    QTest::newRow("no payload") << QByteArray(R"({"type":"say"})") << "!payload | required";
}

void TestRecords::knownActions()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, target);
    const QJsonValue value = kelo::schema::detail::parseJsonText(input);
    if (target.startsWith('!')) {
        QCOMPARE(failureOf([&] { cardKnownActionSchema.parse(value); }), target.mid(1));
        return;
    }
    const CardKnownAction action = cardKnownActionSchema.parse(value);
    QCOMPARE(action.target, target);
    QCOMPARE(action.type, value.toObject().value("type").toString());
    // The open payload keeps its other fields.
    for (const QString &key : value.toObject().value("payload").toObject().keys()) {
        QVERIFY(action.payload.contains(key));
    }
}

void TestRecords::envelopeSchema()
{
    // baseResponseSchema wraps a data schema in a code/message/data envelope. A null data gives no
    // value, and errors inside data get a "data." path prefix.
    const auto schema = baseResponseSchema(walletBalanceSchema);
    const auto empty = schema.parse(json(R"({"code":0,"message":"ok","data":null})"));
    QVERIFY(!empty.data.has_value());
    QCOMPARE(schema.parse(json(R"({"code":0,"data":{"balance":5}})")).data->balance, 5.0);
    QCOMPARE(failureOf([&] { schema.parse(json(R"({"code":0,"data":{"balance":"5"}})")); }),
        QStringLiteral("data.balance | expected number, got text"));
    // code is required. message may be left out, as the second parse shows.
    QCOMPARE(failureOf([&] { schema.parse(json(R"({"message":"x"})")); }), QStringLiteral("code | required"));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
