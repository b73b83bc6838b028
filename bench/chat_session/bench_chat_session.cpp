// What one update of a 5,000-message chat costs: the cache merge, the shown list (window merged with
// older pages) and the model applying it as row inserts.
#include "messaging/chat/ChatMessageModel.h"
#include "messaging/chat/MessageCacheStore.h"

#include <QJsonObject>
#include <QTest>

using namespace kelo::messaging;

namespace {

kelo::core::ImMessage message(int seq)
{
    kelo::core::ImMessage m;
    m.messageId = QStringLiteral("9b1c2a4e-5d6f-4a1b-8c3d-%1").arg(seq, 12, 10, QLatin1Char('0'));
    m.conversationId = QStringLiteral("c1");
    m.conversationSeq = seq;
    m.messageType = QStringLiteral("TEXT");
    m.senderParticipantId = seq % 3 == 0 ? QStringLiteral("p-rova") : QStringLiteral("p-me");
    m.displayStatus = QStringLiteral("NORMAL");
    m.displayPayload = QJsonObject {{QStringLiteral("text"), QStringLiteral("message number %1").arg(seq)}};
    m.displayTextPreview = QStringLiteral("message number %1").arg(seq);
    return m;
}

MessageList messages(int from, int to)
{
    MessageList list;
    list.reserve(to - from + 1);
    for (int seq = from; seq <= to; ++seq) {
        list.append(message(seq));
    }
    return list;
}

// A cache holding a window of the latest 100 and 4,900 older messages, and a model showing them.
struct BigChat {
    BigChat()
    {
        cache.seed(QStringLiteral("c1"), messages(4901, 5000), true);
        cache.appendOlder(QStringLiteral("c1"), messages(1, 4900));
        model.sync(cache.shownMessages(QStringLiteral("c1")));
    }
    MessageCacheStore cache;
    ChatMessageModel model;
};

} // namespace

class BenchChatSession : public QObject {
    Q_OBJECT

private slots:
    // A new message arrives: merged into the window, the shown list rebuilt, one row inserted.
    void newMessageInto5000()
    {
        BigChat chat;
        int seq = 5000;
        QBENCHMARK
        {
            chat.cache.mergeDelta(QStringLiteral("c1"), {message(++seq)});
            chat.model.sync(chat.cache.shownMessages(QStringLiteral("c1")));
        }
        QVERIFY(chat.model.count() > 5000);
    }

    // One message record changes (a recall): one dataChanged after comparing the rows.
    void recallIn5000()
    {
        BigChat chat;
        auto recalled = message(2500);
        bool flip = false;
        QBENCHMARK
        {
            flip = !flip;
            recalled.displayStatus = flip ? QStringLiteral("RECALLED") : QStringLiteral("NORMAL");
            chat.cache.mergeMessage(QStringLiteral("c1"), recalled);
            chat.model.sync(chat.cache.shownMessages(QStringLiteral("c1")));
        }
        QCOMPARE(chat.model.count(), 5000);
    }

    // Only the model's part: 100 rows dropped from the top, then prepended again as one page.
    void prependPageOf100()
    {
        const MessageList shown = messages(101, 5000);
        const MessageList withPage = messages(1, 5000);
        ChatMessageModel model;
        QBENCHMARK
        {
            model.sync(shown);
            model.sync(withPage);
        }
        QCOMPARE(model.count(), 5000);
    }
};

QTEST_GUILESS_MAIN(BenchChatSession)
#include "bench_chat_session.moc"
