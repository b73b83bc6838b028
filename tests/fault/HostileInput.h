#pragma once

// Input a faulty or hostile service might send: realtime frames and pages of records that a client
// must drop without harm. (Kept out of the test's source: the meta-object compiler reads that.)
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace fault_test {

inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QJsonObject outboxFrame(const QJsonValue &data, const QString &msgId = QStringLiteral("inj-1"))
{
    return {{QStringLiteral("type"), QStringLiteral("event")}, {QStringLiteral("msgId"), msgId},
        {QStringLiteral("payload"),
            QJsonObject {{QStringLiteral("event"), QStringLiteral("im.outbox")}, {QStringLiteral("data"), data}}}};
}

inline bool isOutboxEvent(const QByteArray &text)
{
    return text.contains("\"im.outbox\"");
}

// Frames that are not what a server should send; a client must drop each and carry on.
inline QList<QByteArray> hostileFrames(const QString &conversationId, const QString &kind)
{
    const QJsonObject accepted {{QStringLiteral("eventType"), QStringLiteral("MESSAGE_ACCEPTED")},
        {QStringLiteral("conversationId"), conversationId}};
    if (kind == QLatin1String("malformed")) {
        return {"{not json", "[]", "42", "{}", R"({"type":7})", R"({"type":"event","payload":"im.outbox"})",
            R"({"type":"event","payload":{"event":"im.outbox","data":{"eventType":42}}})",
            R"({"type":"ready","payload":{"data":{"heartbeatIntervalMs":-5}}})",
            R"({"type":"ready","payload":{"data":{"heartbeatIntervalMs":1e308}}})",
            R"({"type":"ready","payload":{"data":"soon"}})",
            json(outboxFrame(QJsonObject {{QStringLiteral("eventType"), QStringLiteral("MESSAGE_ACCEPTED")},
                {QStringLiteral("conversationId"), conversationId},
                {QStringLiteral("payload"),
                    QJsonObject {{QStringLiteral("message"),
                        QJsonObject {{QStringLiteral("messageId"), 5},
                            {QStringLiteral("conversationSeq"), QStringLiteral("x")}}}}}}))};
    }
    if (kind == QLatin1String("invalid utf-8")) {
        return {QByteArray("{\"type\":\"ev\xff\xfent\"}")};
    }
    if (kind == QLatin1String("truncated")) {
        const QByteArray whole = json(outboxFrame(accepted));
        return {whole.left(whole.size() / 2), whole.left(1), whole.chopped(1)};
    }
    if (kind == QLatin1String("oversized")) {
        QJsonObject big = accepted;
        big.insert(QStringLiteral("padding"), QString(3 * 1024 * 1024, QLatin1Char('x')));
        return {json(outboxFrame(big))};
    }
    if (kind == QLatin1String("forged record")) {
        // A message record the service never stored: an event alone must not insert it.
        QJsonObject forged = accepted;
        forged.insert(QStringLiteral("payload"),
            QJsonObject {{QStringLiteral("message"),
                QJsonObject {{QStringLiteral("messageId"), QStringLiteral("forged-1")},
                    {QStringLiteral("conversationId"), conversationId}, {QStringLiteral("conversationSeq"), 999999},
                    {QStringLiteral("messageType"), QStringLiteral("TEXT")},
                    {QStringLiteral("displayPayload"),
                        QJsonObject {{QStringLiteral("text"), QStringLiteral("forged")}}}}}});
        return {json(outboxFrame(forged))};
    }
    return {};
}

inline const QByteArray OK_ENVELOPE = R"({"code":0,"message":"ok","data":)";

// A page cut off in the middle of a record.
inline QByteArray truncatedPage()
{
    return OK_ENVELOPE + R"({"items":[{"messageId":"m1","conv)";
}

// A page whose one record has no id and a sequence number that is not a number.
inline QByteArray invalidRecordPage()
{
    return OK_ENVELOPE + R"({"items":[{"messageId":null,"conversationSeq":"late"}],"hasMore":false}})";
}

// A page that holds a record of another conversation, far ahead in sequence.
inline QByteArray otherChatPage()
{
    return OK_ENVELOPE
        + R"({"items":[{"messageId":"elsewhere","conversationId":"not-this-one","conversationSeq":1e9,)"
          R"("messageType":"TEXT"}],"hasMore":true,"nextCursor":"1000000000"}})";
}

} // namespace fault_test
