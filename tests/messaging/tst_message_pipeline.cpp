// Content accessors, merging, the outbox's timing and ordering, batch assembly and time dividers.
#include "ManualClock.h"
#include "MessageFixtures.h"
#include "core/i18n/I18n.h"
#include "messaging/Composing.h"
#include "messaging/MessageContent.h"
#include "messaging/MessageMerge.h"
#include "messaging/Outbox.h"

#include <QJsonDocument>
#include <QTest>
#include <stdexcept>

using namespace kelo::messaging;
using kelo::core::ImMessage;
using test_support::ManualClock;
using test_support::textMessage;

namespace {

// "A1,B2" -> messages A (seq 1), B (seq 2); a suffix "'" marks a changed record ("B'2" has id B).
MessageList parseList(const QString &compact)
{
    MessageList list;
    for (const QString &part : compact.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString token = part.trimmed();
        // Scans backwards over trailing digits and minus signs, so a negative sequence such as
        // "B-4" parses as -4.
        qsizetype digits = token.size();
        while (digits > 0 && (token.at(digits - 1).isDigit() || token.at(digits - 1) == u'-')) {
            --digits;
        }
        // The name keeps its apostrophe, so "B'2" becomes text "B'" while its id drops the mark to
        // "B". That lets a replacement be told apart from the record it replaces.
        const QString name = token.left(digits);
        const QString id = QString(name).remove(QLatin1Char('\''));
        // The name is stored as the text that describe() reads back through displayTextPreview.
        list.append(textMessage(id, token.mid(digits).toDouble(), name));
    }
    return list;
}

// Turns a list back into the compact form. QString::number prints 2.0 as "2", so the output
// matches the row strings.
QString describe(const MessageList &list)
{
    QStringList parts;
    for (const ImMessage &m : list) {
        parts << m.displayTextPreview.value_or(QString()) + QString::number(m.conversationSeq);
    }
    return parts.join(QLatin1Char(','));
}

// A null payloadJson removes the payload entirely, which is different from passing "{}".
ImMessage withPayload(const char *type, const char *payloadJson, const QString &preview = QStringLiteral("preview"))
{
    ImMessage message = textMessage(QStringLiteral("m"), 1);
    message.messageType = QString::fromLatin1(type);
    message.displayTextPreview = preview;
    if (payloadJson == nullptr) {
        message.displayPayload.reset();
    } else {
        message.displayPayload = QJsonDocument::fromJson(payloadJson).object();
    }
    return message;
}

// A flush function whose calls the test can watch, hold open and fail.
struct FlushRecorder {
    // Must be set before any flush runs, because run() reads the time from it.
    ManualClock *clock = nullptr;
    QList<qint64> at; // when each flush started
    QList<QList<OutboxItem>> batches;
    QStringList log; // "flush:a+b" and task names, in the order they started
    std::shared_ptr<Latch> hold; // when set, flushes wait for it
    // Read once when each flush starts, so changing it later affects only later flushes.
    bool fail = false;

    std::function<QCoro::Task<>(QList<OutboxItem>)> fn()
    {
        // Captures this, so the recorder must outlive every Outbox built from it.
        return [this](QList<OutboxItem> items) { return run(this, std::move(items)); };
    }

    // A static coroutine that takes self as a parameter: parameters are copied into the coroutine
    // frame, while a lambda's captures would die with the lambda object.
    static QCoro::Task<> run(FlushRecorder *self, QList<OutboxItem> items)
    {
        // The start time is recorded before any wait, so a held flush still appears in at, log and
        // batches at once.
        self->at.append(self->clock->nowMs());
        QStringList texts;
        for (const auto &item : items) {
            texts << item.text;
        }
        self->log << QStringLiteral("flush:") + texts.join(QLatin1Char('+'));
        self->batches.append(items);
        const bool failThis = self->fail;
        // An already open latch skips the wait, so the flush completes synchronously.
        if (self->hold && !self->hold->isOpen()) {
            co_await Latch::wait(self->hold);
        }
        if (failThis) {
            throw std::runtime_error("send failed");
        }
    }
};

OutboxItem item(const QString &text)
{
    // The id is "id-" plus the text, which gives each test item a distinct, predictable
    // clientMessageId.
    return OutboxItem {QStringLiteral("id-") + text, text, 0};
}

// Starts a task and records its outcome when it settles ("ok", the error text, or "" while pending).
struct Outcome {
    QString value;
};
// Turns a task's outcome into a string, so a test can compare a failure's message instead of
// catching it.
QCoro::Task<> watch(QCoro::Task<> task, std::shared_ptr<Outcome> out)
{
    try {
        co_await std::move(task);
        out->value = QStringLiteral("ok");
    } catch (const std::exception &error) {
        out->value = QString::fromUtf8(error.what());
    }
}
// The Outcome is shared with the watcher coroutine and outlives it. When nothing suspends, the
// value is already set by the time start returns, so tests compare it directly.
std::shared_ptr<Outcome> start(QCoro::Task<> task)
{
    auto out = std::make_shared<Outcome>();
    watch(std::move(task), out);
    return out;
}

} // namespace

class TestMessagePipeline : public QObject {
    Q_OBJECT

private slots:
    void mergeMessages_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QString>("expected");
        // Rows use parseList syntax. Results are ordered by sequence number; a record with a known
        // id replaces the old one whole and takes the new record's position.
        QTest::newRow("incoming record replaces base whole") << "A1,B2"
                                                             << "B'2,C3"
                                                             << "A1,B'2,C3";
        // A's sequence rose from 1 to 5, so it moves behind C3 instead of staying first.
        QTest::newRow("changed sequence moves the message") << "A1,B2,C3"
                                                            << "A'5"
                                                            << "B2,C3,A'5";
        QTest::newRow("older page goes in front") << "C3,D4"
                                                  << "A1,B2"
                                                  << "A1,B2,C3,D4";
        // On a tie, base records come first, then new ids in the order they arrived (D before C).
        QTest::newRow("equal seq: base first, then new ids in order") << "A2,B2"
                                                                      << "D2,C2"
                                                                      << "A2,B2,D2,C2";
        // A replacement with an unchanged sequence keeps its place among equal sequences, ahead of
        // B.
        QTest::newRow("equal seq replacement keeps its place") << "A2,B2"
                                                               << "A'2"
                                                               << "A'2,B2";
        // When an incoming id repeats, the last record wins but keeps the position of the first
        // occurrence.
        QTest::newRow("duplicate incoming id: last record, first place") << ""
                                                                         << "A1,B2,A'1"
                                                                         << "A'1,B2";
        QTest::newRow("empty incoming") << "A1,B2"
                                        << ""
                                        << "A1,B2";
        QTest::newRow("empty base sorts incoming") << ""
                                                   << "C3,A1,B2"
                                                   << "A1,B2,C3";
        QTest::newRow("interleaved") << "A1,C3,E5"
                                     << "D4,B2,F6"
                                     << "A1,B2,C3,D4,E5,F6";
        // C2 ties with B2 and goes after it because B is from the base; D3 sorts last.
        QTest::newRow("newer records with an equal sequence number go after the base") << "A1,B2"
                                                                                       << "D3,C2"
                                                                                       << "A1,B2,C2,D3";
        // B3 ties with the base's C3, so it goes after C3, not before it.
        QTest::newRow("an older page touching the oldest sequence number") << "C3,D4"
                                                                           << "B3,A1"
                                                                           << "A1,C3,B3,D4";
        QTest::newRow("an older page with a replacement") << "C3,D4"
                                                          << "A1,B2,C'3"
                                                          << "A1,B2,C'3,D4";
        // The base is not assumed sorted; all records are ordered together, and C0 comes first.
        QTest::newRow("an unsorted base is sorted with the new records") << "B2,A1"
                                                                         << "C0,D5"
                                                                         << "C0,A1,B2,D5";
    }
    void mergeMessages()
    {
        QFETCH(QString, base);
        QFETCH(QString, incoming);
        QFETCH(QString, expected);
        const MessageList baseList = parseList(base);
        const MessageList incomingList = parseList(incoming);
        const QString baseBefore = describe(baseList);
        const MessageList merged = kelo::messaging::mergeMessages(baseList, incomingList);
        QCOMPARE(describe(merged), expected);
        // The const-reference overload must leave its inputs untouched.
        QCOMPARE(describe(baseList), baseBefore); // inputs unchanged
        // A base the caller gives up is merged in place, to the same result.
        MessageList owned = parseList(base);
        // The rvalue overload may reuse the base's storage, but it must give the same result as
        // the copying one.
        QCOMPARE(describe(kelo::messaging::mergeMessages(std::move(owned), incomingList)), expected);
    }

    void mergeReplacesEveryField()
    {
        ImMessage old = textMessage(QStringLiteral("A"), 1, QStringLiteral("old"));
        old.quotedMessageId = QStringLiteral("q");
        ImMessage fresh = textMessage(QStringLiteral("A"), 1, QStringLiteral("new"));
        const MessageList merged = kelo::messaging::mergeMessages({old}, {fresh});
        QCOMPARE(merged.size(), 1);
        QCOMPARE(kelo::messaging::messageText(merged.first()), QStringLiteral("new"));
        // The old quotedMessageId is gone because the whole record is replaced, with no
        // field-by-field overlay.
        QVERIFY(!merged.first().quotedMessageId.has_value()); // replaced whole, not overlaid
    }

    void maxSeq_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<double>("expected");
        // An empty list yields 0.
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("unsorted") << "A3,B9,C2" << 9.0;
        // The result never goes below 0, even when every sequence is 0 or negative.
        QTest::newRow("all zero or less") << "A0,B-4" << 0.0;
    }
    void maxSeq()
    {
        QFETCH(QString, list);
        QFETCH(double, expected);
        QCOMPARE(kelo::messaging::maxSeq(parseList(list)), expected);
    }

    void messageText_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("expected");
        // Text comes from payload.text. An empty or non-string value, or a missing payload, falls
        // back to the display preview.
        QTest::newRow("text payload") << QByteArray("TEXT") << QByteArray(R"({"text":"hi"})") << "hi";
        QTest::newRow("empty text falls back to preview")
            << QByteArray("TEXT") << QByteArray(R"({"text":""})") << "preview";
        QTest::newRow("non-text value falls back") << QByteArray("TEXT") << QByteArray(R"({"text":5})") << "preview";
        QTest::newRow("no payload") << QByteArray("TEXT") << QByteArray() << "preview";
        // CARD reads fallbackText and ignores text; an empty fallback goes to the preview.
        QTest::newRow("card fallback text")
            << QByteArray("CARD") << QByteArray(R"({"fallbackText":"card!","text":"no"})") << "card!";
        QTest::newRow("card with empty fallback shows preview")
            << QByteArray("CARD") << QByteArray(R"({"fallbackText":""})") << "preview";
        // Unknown message types still read payload.text.
        QTest::newRow("unknown kind reads its text") << QByteArray("STICKER") << QByteArray(R"({"text":"s"})") << "s";
    }
    void messageText()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, payload);
        QFETCH(QString, expected);
        // An empty payload column stands for no payload at all.
        const ImMessage message = withPayload(type.constData(), payload.isEmpty() ? nullptr : payload.constData());
        QCOMPARE(kelo::messaging::messageText(message), expected);
    }

    void messageTextWithoutPreviewIsEmpty()
    {
        ImMessage message = withPayload("TEXT", "{}");
        // With no usable text and no preview, the result is an empty string.
        message.displayTextPreview.reset();
        QCOMPARE(kelo::messaging::messageText(message), QString());
    }

    void imageAndVoiceAccessors()
    {
        const auto image
            = messageImage(withPayload("IMAGE", R"({"image":{"url":"  x.test/a.jpg ","width":640,"height":480}})"));
        QVERIFY(image.has_value());
        QCOMPARE(image->url, QStringLiteral("x.test/a.jpg"));
        QCOMPARE(image->width, 640.0);
        QVERIFY(!image->objectKey.has_value());

        // A blank URL, a zero width or a non-IMAGE message type each yield no image.
        QVERIFY(!messageImage(withPayload("IMAGE", R"({"image":{"url":"   "}})")).has_value());
        QVERIFY(!messageImage(withPayload("IMAGE", R"({"image":{"url":"u","width":0}})")).has_value());
        QVERIFY(!messageImage(withPayload("TEXT", R"({"image":{"url":"u"}})")).has_value());

        // durationMs given as the string "1500" is still read as 1500.
        const auto voice = messageVoice(withPayload("VOICE", R"({"audio":{"url":"u","durationMs":"1500"}})"));
        QVERIFY(voice.has_value());
        QCOMPARE(voice->durationMs, 1500.0);
        // A zero duration yields no voice, and so does a message that is not VOICE.
        QVERIFY(!messageVoice(withPayload("VOICE", R"({"audio":{"url":"u","durationMs":0}})")).has_value());
        QVERIFY(!messageVoice(withPayload("IMAGE", R"({"audio":{"url":"u"}})")).has_value());
    }

    void cardAccessors()
    {
        const char *card
            = R"({"schema":"kelo.card.message.v1","fallbackText":"f","extraTop":1,"card":{"type":"onboarding.choice_list","data":{"title":"Pick","items":[{"id":"a","title":"A"}]}}})";
        const auto payload = parseCardMessagePayload(withPayload("CARD", card));
        QVERIFY(payload.has_value());
        QCOMPARE(payload->extra.value(QStringLiteral("extraTop")).toInt(), 1);
        const auto list = parseChoiceListCard(*payload);
        QVERIFY(list.has_value());
        QCOMPARE(list->items->size(), 1);

        // A wrong schema, a non-CARD type or a missing payload each yield nothing.
        QVERIFY(!parseCardMessagePayload(withPayload("CARD", R"({"schema":"other","card":{"type":"x"}})")));
        QVERIFY(!parseCardMessagePayload(withPayload("TEXT", card)));
        QVERIFY(!parseCardMessagePayload(withPayload("CARD", nullptr)));

        auto other = *payload;
        other.card.type = QStringLiteral("something.else");
        // Only the onboarding.choice_list card type parses as a choice list.
        QVERIFY(!parseChoiceListCard(other));
        auto noData = *payload;
        noData.card.data.reset();
        QVERIFY(parseChoiceListCard(noData).has_value()); // absent data reads as {}

        // A known action type with a usable payload resolves. The text " hi " is not blank, so it
        // passes.
        QVERIFY(resolveCardAction(QJsonObject {{QStringLiteral("type"), QStringLiteral("say")},
            {QStringLiteral("payload"), QJsonObject {{QStringLiteral("text"), QStringLiteral(" hi ")}}}}));
        // An unknown action type does not resolve, and neither does newPage with a blank link.
        QVERIFY(!resolveCardAction(QJsonObject {
            {QStringLiteral("type"), QStringLiteral("dance")}, {QStringLiteral("payload"), QJsonObject {}}}));
        QVERIFY(!resolveCardAction(QJsonObject {{QStringLiteral("type"), QStringLiteral("newPage")},
            {QStringLiteral("payload"), QJsonObject {{QStringLiteral("link"), QStringLiteral("  ")}}}}));
    }

    // Each row: events at times (ms from start) "e:<text>" enqueue, "k" keystroke; then the flushes
    // expected as "<time>:<texts>".
    void outboxTimings_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("expected");
        // A flush starts 1500 ms after the last enqueue: b at 1000 gives 2500, and a and b go
        // together.
        QTest::newRow("two texts a second apart go together")
            << QStringList {"0 e:a", "1000 e:b"} << QStringList {"2500:a+b"};
        // The keystroke at 2000 restarts the wait, so 2000 + 1500 = 3500.
        QTest::newRow("a keystroke postpones the flush")
            << QStringList {"0 e:a", "1000 e:b", "2000 k"} << QStringList {"3500:a+b"};
        // Typing only postpones a pending flush; with nothing queued, no flush happens.
        QTest::newRow("a keystroke on an empty queue arms nothing") << QStringList {"0 k"} << QStringList {};
        // a flushes alone at 1500, before b arrives at 1600; b then flushes at 1600 + 1500 = 3100.
        QTest::newRow("texts further apart go separately")
            << QStringList {"0 e:a", "1600 e:b"} << QStringList {"1500:a", "3100:b"};
    }
    void outboxTimings()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, expected);
        ManualClock clock;
        const qint64 start = clock.nowMs();
        FlushRecorder recorder {&clock};
        QList<QList<OutboxItem>> persisted;
        // The arguments are the flush function, the persist callback, the idle delay in ms and the
        // clock the timers run on.
        Outbox outbox({recorder.fn(), [&](const QList<OutboxItem> &q) { persisted.append(q); }, 1500, &clock});
        for (const QString &event : events) {
            const auto parts = event.split(QLatin1Char(' '));
            // Advancing the manual clock fires any timer that falls due, so flushes begin at their
            // exact times.
            clock.advanceTo(start + parts.at(0).toLongLong());
            if (parts.at(1) == u"k") {
                outbox.postponeOnTyping();
            } else {
                outbox.enqueue(item(parts.at(1).mid(2)));
            }
        }
        // Runs well past every possible deadline, so any flush still pending must have started.
        clock.advanceBy(10000);
        QStringList seen;
        for (qsizetype i = 0; i < recorder.at.size(); ++i) {
            // mid(6) drops the "flush:" prefix, leaving the joined texts.
            seen << QString::number(recorder.at.at(i) - start) + QLatin1Char(':') + recorder.log.at(i).mid(6);
        }
        QCOMPARE(seen, expected);
        // Every queued item was taken by a flush.
        QCOMPARE(outbox.pendingCount(), 0);
        if (!expected.isEmpty()) {
            QVERIFY(persisted.last().isEmpty()); // taking the queue persists the empty list
        }
    }

    void enqueuePersistsTheQueue()
    {
        ManualClock clock;
        FlushRecorder recorder {&clock};
        QList<QList<OutboxItem>> persisted;
        Outbox outbox({recorder.fn(), [&](const QList<OutboxItem> &q) { persisted.append(q); }, 1500, &clock});
        outbox.enqueue(item(QStringLiteral("a")));
        outbox.enqueue(item(QStringLiteral("b")));
        // Each enqueue persists the whole queue, so the second snapshot holds both items.
        QCOMPARE(persisted.size(), 2);
        QCOMPARE(persisted.at(1), (QList<OutboxItem> {item(QStringLiteral("a")), item(QStringLiteral("b"))}));
        outbox.clear();
        // clear() persists once more, this time an empty queue.
        QCOMPARE(persisted.size(), 3);
        QVERIFY(persisted.last().isEmpty());
        clock.advanceBy(5000);
        // clear() also cancelled the idle flush, so nothing is sent later.
        QVERIFY(recorder.batches.isEmpty()); // clear cancelled the idle flush
    }

    void runAfterFlush_data()
    {
        QTest::addColumn<bool>("flushFails");
        QTest::newRow("flush succeeds") << false;
        QTest::newRow("flush fails, the task still runs") << true;
    }
    void runAfterFlush()
    {
        QFETCH(bool, flushFails);
        ManualClock clock;
        FlushRecorder recorder {&clock};
        recorder.fail = flushFails;
        // The open-latch check makes the flush suspend until the latch is opened.
        recorder.hold = std::make_shared<Latch>();
        Outbox outbox({recorder.fn(), {}, 1500, &clock});
        outbox.enqueue(item(QStringLiteral("a")));
        outbox.enqueue(item(QStringLiteral("b")));

        QStringList *log = &recorder.log;
        auto result = std::make_shared<std::optional<int>>();
        // Outbox, log and result arrive as parameters rather than captures, so they live in the
        // coroutine frame for as long as it is suspended.
        auto run = [](Outbox &box, QStringList *log, std::shared_ptr<std::optional<int>> out) -> QCoro::Task<> {
            *out = co_await box.runAfterFlush<int>(std::function<QCoro::Task<int>()>([log]() -> QCoro::Task<int> {
                // A capture-free coroutine lambda, called at once with log as its argument, so
                // nothing depends on the temporary outer lambda surviving.
                return [](QStringList *l) -> QCoro::Task<int> {
                    l->append(QStringLiteral("task"));
                    co_return 42;
                }(log);
            }));
        };
        auto outcome = start(run(outbox, log, result));
        // runAfterFlush takes the queued items for its flush at once, leaving nothing pending.
        QCOMPARE(outbox.pendingCount(), 0);
        QCOMPARE(recorder.log, QStringList {"flush:a+b"}); // the task waits for the flush
        QVERIFY(outcome->value.isEmpty());
        // Opening the latch resumes the held flush, then the task, before open() returns. The next
        // lines rely on that order.
        recorder.hold->open();
        QCOMPARE(recorder.log, (QStringList {"flush:a+b", "task"}));
        QCOMPARE(outcome->value, QStringLiteral("ok"));
        // The task's own return value reaches the caller through runAfterFlush.
        QCOMPARE(result->value_or(-1), 42);
        clock.advanceBy(5000);
        // Only the one flush ever ran, because the queue was already empty when the idle timer
        // could fire.
        QCOMPARE(recorder.batches.size(), 1); // nothing left for the idle timer
    }

    void chainedFailureReachesItsCallerOnly()
    {
        ManualClock clock;
        FlushRecorder recorder {&clock};
        Outbox outbox({recorder.fn(), {}, 1500, &clock});
        auto gate = std::make_shared<Latch>();
        // The first task holds on gate and then throws, so the second call must queue behind it.
        auto first = start(outbox.runAfterFlush([gate]() -> QCoro::Task<> {
            return [](std::shared_ptr<Latch> g) -> QCoro::Task<> {
                co_await Latch::wait(g);
                throw std::runtime_error("first failed");
            }(gate);
        }));
        auto second
            = start(outbox.runAfterFlush([]() -> QCoro::Task<> { return []() -> QCoro::Task<> { co_return; }(); }));
        QVERIFY(first->value.isEmpty());
        QVERIFY(second->value.isEmpty()); // waits for the first
        gate->open();
        // The first error reaches only its own caller; the second task still runs and succeeds.
        QCOMPARE(first->value, QStringLiteral("first failed"));
        QCOMPARE(second->value, QStringLiteral("ok"));
    }

    void flushNowOnEmptyQueueWaitsForTheFlushInFlight()
    {
        ManualClock clock;
        FlushRecorder recorder {&clock};
        recorder.hold = std::make_shared<Latch>();
        Outbox outbox({recorder.fn(), {}, 1500, &clock});
        outbox.enqueue(item(QStringLiteral("a")));
        // Exactly 1500 ms reaches the idle deadline, so the flush starts and blocks on hold.
        clock.advanceBy(1500); // the idle flush starts and is held
        QCOMPARE(recorder.batches.size(), 1);
        // With an empty queue, flushNow still waits for the flush in flight, so it stays pending
        // until hold opens.
        auto waiting = start(outbox.flushNow());
        QVERIFY(waiting->value.isEmpty());
        recorder.hold->open();
        QCOMPARE(waiting->value, QStringLiteral("ok"));
        // With nothing queued or in flight it settles at once.
        QCOMPARE(start(outbox.flushNow())->value, QStringLiteral("ok"));
    }

    void flushNowReportsItsFailure()
    {
        ManualClock clock;
        FlushRecorder recorder {&clock};
        recorder.fail = true;
        Outbox outbox({recorder.fn(), {}, 1500, &clock});
        outbox.enqueue(item(QStringLiteral("a")));
        // The flush error reaches flushNow's caller, and the failed items are not queued again.
        QCOMPARE(start(outbox.flushNow())->value, QStringLiteral("send failed"));
        QCOMPARE(outbox.pendingCount(), 0); // not re-queued
        outbox.enqueue(item(QStringLiteral("b")));
        recorder.fail = false;
        // One failed flush does not block later ones.
        QCOMPARE(start(outbox.flushNow())->value, QStringLiteral("ok")); // the chain goes on
    }

    void drainAndRestore()
    {
        ManualClock clock;
        FlushRecorder recorder {&clock};
        int persists = 0;
        Outbox outbox({recorder.fn(), [&](const QList<OutboxItem> &) { ++persists; }, 1500, &clock});
        outbox.enqueue(item(QStringLiteral("a")));
        // drainItems hands back the queue and cancels its idle flush.
        const QList<OutboxItem> drained = outbox.drainItems();
        QCOMPARE(drained.size(), 1);
        QCOMPARE(outbox.pendingCount(), 0);
        clock.advanceBy(5000);
        QVERIFY(recorder.batches.isEmpty()); // drained items are not flushed

        persists = 0;
        // restore() does not call persist but does arm the idle timer: nothing happens at 1499 ms,
        // and the flush starts at 1500.
        outbox.restore({item(QStringLiteral("x")), item(QStringLiteral("y"))});
        QCOMPARE(persists, 0);
        QCOMPARE(outbox.pendingCount(), 2);
        clock.advanceBy(1499);
        QVERIFY(recorder.batches.isEmpty());
        clock.advanceBy(1);
        QCOMPARE(recorder.log, QStringList {"flush:x+y"});
    }

    void buildComposedBatchItems_data()
    {
        QTest::addColumn<QString>("finalText");
        QTest::addColumn<QString>("finalId");
        QTest::addColumn<QStringList>("expected");
        // Queued texts come first, then composed images, then the final text when it is set.
        QTest::newRow("texts, image, final text")
            << "last"
            << "id-last" << QStringList {"text:id-a:a", "text:id-b:b", "image:img-1:u1", "text:id-last:last"};
        // The final text is added only when both its text and its id are non-empty, as rows 2 and
        // 3 show.
        QTest::newRow("empty final text") << ""
                                          << "id-last" << QStringList {"text:id-a:a", "text:id-b:b", "image:img-1:u1"};
        QTest::newRow("empty final id") << "last"
                                        << "" << QStringList {"text:id-a:a", "text:id-b:b", "image:img-1:u1"};
    }
    void buildComposedBatchItems()
    {
        QFETCH(QString, finalText);
        QFETCH(QString, finalId);
        QFETCH(QStringList, expected);
        const QList<BatchItem> items
            = kelo::messaging::buildComposedBatchItems({item(QStringLiteral("a")), item(QStringLiteral("b"))},
                {ComposedImage {
                    QStringLiteral("img-1"), UploadedImage {QStringLiteral("u1"), QStringLiteral("k1"), 10, 20}}},
                finalText, finalId);
        QStringList seen;
        for (const BatchItem &b : items) {
            // Image entries are identified by URL and text entries by text, which matches the
            // expected strings.
            seen << b.kind + QLatin1Char(':') + b.clientMessageId + QLatin1Char(':')
                    + (b.image ? b.image->url : b.text);
            // Composed items never carry a quote.
            QVERIFY(!b.quotedMessageId.has_value());
        }
        QCOMPARE(seen, expected);
    }

    void shouldShowTimeDivider_data()
    {
        QTest::addColumn<qint64>("previous"); // -1: no previous message
        QTest::addColumn<qint64>("current");
        QTest::addColumn<bool>("expected");
        // With no previous message, a divider is always shown.
        QTest::newRow("no previous message") << qint64(-1) << qint64(0) << true;
        // The default gap is five minutes (300000 ms). The gap must be strictly exceeded: 301000 −
        // 1000 = 300000 shows no divider, while 300001 shows one.
        QTest::newRow("exactly five minutes") << qint64(1000) << qint64(301000) << false;
        QTest::newRow("one millisecond more") << qint64(1000) << qint64(301001) << true;
        QTest::newRow("close together") << qint64(1000) << qint64(2000) << false;
    }
    void shouldShowTimeDivider()
    {
        QFETCH(qint64, previous);
        QFETCH(qint64, current);
        QFETCH(bool, expected);
        const std::optional<qint64> previousMs = previous < 0 ? std::nullopt : std::optional<qint64>(previous);
        QCOMPARE(kelo::messaging::shouldShowTimeDivider(previousMs, current), expected);
    }

    void customGapIsHonoured()
    {
        // The third argument replaces the default gap, with the same strict rule: 61 − 0 > 60
        // shows a divider, while 60 does not.
        QVERIFY(kelo::messaging::shouldShowTimeDivider(0, 61, 60));
        QVERIFY(!kelo::messaging::shouldShowTimeDivider(0, 60, 60));
    }

    // Both interface languages; "now" is Wednesday 15 May 2024, 10:00 local time.
    void formatMessageTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("expected");
        const auto at = [](int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); };
        const struct {
            const char *name;
            QDateTime date;
            const char *zh;
            const char *en;
        } rows[] = {
            {"today", at(2024, 5, 15, 9, 5), "09:05", "09:05"},
            {"later today", at(2024, 5, 15, 23, 0), "23:00", "23:00"},
            {"yesterday late", at(2024, 5, 14, 23, 59), "昨天 23:59", "Yesterday 23:59"},
            {"three days ago, a Sunday", at(2024, 5, 12, 8, 0), "星期日 08:00", "Sunday 08:00"},
            {"six days ago, a Thursday", at(2024, 5, 9, 0, 0), "星期四 00:00", "Thursday 00:00"},
            {"seven days ago", at(2024, 5, 8, 12, 30), "5月8日 12:30", "May 8 12:30"},
            {"3 March this year", at(2024, 3, 3, 7, 7), "3月3日 07:07", "Mar 3 07:07"},
            {"another year", at(2023, 3, 3, 7, 7), "2023年3月3日 07:07", "Mar 3, 2023 07:07"},
            {"tomorrow", at(2024, 5, 16, 9, 0), "5月16日 09:00", "May 16 09:00"},
        };
        // Each case is added once for each language, with its own expected text.
        for (const auto &row : rows) {
            QTest::addRow("zh-CN: %s", row.name) << "zh-CN" << row.date << QString::fromUtf8(row.zh);
            QTest::addRow("en-US: %s", row.name) << "en-US" << row.date << QString::fromUtf8(row.en);
        }
    }
    void formatMessageTime()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, date);
        QFETCH(QString, expected);
        // The interface language is chosen by locale code from the built-in resources.
        const kelo::i18n::I18n i18n {locale, kelo::i18n::RESOURCES()};
        // "now" is fixed so that results do not depend on when the test runs.
        const QDateTime now(QDate(2024, 5, 15), QTime(10, 0));
        QCOMPARE(kelo::messaging::formatMessageTime(date, now, i18n), expected);
    }
};

// Runs under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestMessagePipeline)
#include "tst_message_pipeline.moc"
