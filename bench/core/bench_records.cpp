/*
 * Builds one compact JSON page of 100 mixed messages and times three steps over it with QtTest's
 * benchmark loop: reading the text into JSON, validating an already-read value into an
 * ImMessagePage, and both together. Comparing the three shows how much of the full path is JSON
 * reading and how much is validation. Each test builds its page before the timed block, so only
 * the parse is measured.
 */
#include "core/records/MessageRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kelo::core;

namespace {

// A page of 100 messages shaped like a busy group chat: texts, images, cards, quotes, epoch times.
QByteArray pageOf100()
{
    QJsonArray items;
    for (int i = 0; i < 100; ++i) {
        // Senders alternate by i % 3: indices 0, 3, ..., 99 give 34 messages from "S1:ai" and 66
        // from "S1:self".
        QJsonObject message {
            {"messageId", QStringLiteral("msg-%1-7f3a9c2e4b").arg(i)},
            {"conversationId", "conv-0123456789abcdef"},
            {"conversationSeq", 1000 + i},
            {"senderParticipantId", i % 3 == 0 ? "S1:ai" : "S1:self"},
            {"senderEndpointId", "ep-desktop-1"},
            {"currentVersion", 1},
            {"displayStatus", "NORMAL"},
            {"displayTextPreview", QStringLiteral("Message number %1 with a little text").arg(i)},
            {"serverReceivedAt", 1765800000.0 + i * 3.25},
            {"deduplicated", false},
            {"unknownServerField", "dropped"},
        };
        // Types cycle by i % 10: i = 4, 14, ..., 94 give 10 images, i = 7, 17, ..., 97 give 10
        // cards, and the other 80 are texts.
        if (i % 10 == 4) {
            message.insert("messageType", "IMAGE");
            message.insert("displayPayload",
                QJsonObject {{"image",
                    QJsonObject {{"url", "https://cdn.example/img/a.jpg"}, {"width", 1280}, {"height", 960}}}});
        } else if (i % 10 == 7) {
            message.insert("messageType", "CARD");
            message.insert("displayPayload",
                QJsonObject {{"schema", "kelo.card.message.v1"},
                    {"card",
                        QJsonObject {{"type", "onboarding.choice_list"}, {"data", QJsonObject {{"title", "Pick"}}}}}});
        } else {
            message.insert("messageType", "TEXT");
            message.insert(
                "displayPayload", QJsonObject {{"text", QStringLiteral("Hello there, this is message %1. 🐙").arg(i)}});
        }
        // Every fifth message (i = 0, 5, ..., 95) quotes an earlier one, 20 in all, whatever its
        // type.
        if (i % 5 == 0) {
            message.insert("quotedMessageId", "msg-q");
            message.insert("quotedMessage",
                QJsonObject {{"messageId", "msg-q"}, {"quoteState", "AVAILABLE"}, {"sourceDisplayStatus", "NORMAL"},
                    {"contentPreview", "earlier words"}});
        }
        items.append(message);
    }
    return QJsonDocument(QJsonObject {{"items", items}, {"hasMore", true}, {"nextCursor", "c-1099"}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

class BenchRecords : public QObject {
    Q_OBJECT

private slots:
    void textToRecords();
    void validateOnly();
    void readJsonOnly();
};

// The whole path: JSON text of one page to 100 validated ImMessage records.
void BenchRecords::textToRecords()
{
    const QByteArray text = pageOf100();
    qint64 count = 0;
    QBENCHMARK
    {
        const ImMessagePage page = imMessagePageSchema.parseText(text);
        count += page.items.size();
    }
    // count sums every pass QBENCHMARK makes, so this holds once the passes together yielded 100
    // items, not only when each did.
    QVERIFY(count >= 100);
}

// Validation alone, from an already-read JSON value.
void BenchRecords::validateOnly()
{
    // The text is read into a QJsonValue once, outside the timed block, so only parse() is
    // measured.
    const QJsonValue value = QJsonDocument::fromJson(pageOf100()).object();
    qint64 count = 0;
    QBENCHMARK
    {
        count += imMessagePageSchema.parse(value).items.size();
    }
    QVERIFY(count >= 100);
}

// Reading the JSON text alone, for comparison.
void BenchRecords::readJsonOnly()
{
    const QByteArray text = pageOf100();
    qint64 count = 0;
    QBENCHMARK
    {
        count += QJsonDocument::fromJson(text).object().value("items").toArray().size();
    }
    QVERIFY(count >= 100);
}

QTEST_GUILESS_MAIN(BenchRecords)
#include "bench_records.moc"
