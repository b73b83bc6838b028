// What one update of a 5,000-message chat costs: the cache merge and the list model applying the
// change the cache describes (a row inserted or changed), next to the whole-list sync it replaced.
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

// A cache holding a window of the latest 100 and 4,900 older messages, and a model following it the
// way an open chat's controller does (the changes the cache describes, the whole list otherwise).
struct BigChat {
    BigChat()
    {
        QObject::connect(&cache, &MessageCacheStore::conversationChanged, &model,
            [this](const QString &id, const MessageList &changed) {
                model.applyChange(changed, [this, &id] { return cache.shownMessages(id); });
            });
        cache.seed(QStringLiteral("c1"), messages(4901, 5000), true);
        cache.appendOlder(QStringLiteral("c1"), messages(1, 4900));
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
        }
        QCOMPARE(chat.model.count(), seq);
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
        }
        QCOMPARE(chat.model.count(), 5000);
        QCOMPARE(chat.model.messages().at(2499).displayStatus, recalled.displayStatus);
    }

    // An older page of 100 arrives at the top of 5,000 shown messages: merged into the older pages,
    // 100 rows inserted at the top. Each round prepends the next page, so the chat grows by 100 rows
    // a round (a prepend does not depend on the rows below it).
    void olderPageOf100Into5000()
    {
        BigChat chat;
        // Pages below seq 1 keep the ids unique; the sequence numbers only need to be lower. Built
        // ahead (more on demand) so the rounds measure the merge and the model, not the records.
        auto pageBelow = [](int lowest) {
            MessageList page;
            page.reserve(100);
            for (int seq = lowest - 100; seq < lowest; ++seq) {
                page.append(message(seq));
            }
            return page;
        };
        QList<MessageList> pages;
        for (int lowest = 1; pages.size() < 256; lowest -= 100) {
            pages.append(pageBelow(lowest));
        }
        int rounds = 0;
        QBENCHMARK
        {
            if (rounds == pages.size()) {
                pages.append(pageBelow(1 - 100 * rounds));
            }
            chat.cache.appendOlder(QStringLiteral("c1"), pages.at(rounds));
            ++rounds;
        }
        QCOMPARE(chat.model.count(), 5000 + 100 * rounds);
        QCOMPARE(chat.model.messages().first().conversationSeq, double(1 - 100 * rounds));
    }

    // Opening the chat: the model filled from the cache's shown list (window and older pages).
    void openChatOf5000()
    {
        BigChat chat;
        QBENCHMARK
        {
            ChatMessageModel model;
            model.sync(chat.cache.shownMessages(QStringLiteral("c1")));
            QCOMPARE(model.count(), 5000);
        }
    }

    // For comparison: the same updates as a whole-list sync, which compares every row.
    void syncWholeListAfterNewMessage()
    {
        BigChat chat;
        int seq = 5000;
        QBENCHMARK
        {
            chat.cache.mergeDelta(QStringLiteral("c1"), {message(++seq)});
            chat.model.sync(chat.cache.shownMessages(QStringLiteral("c1")));
        }
        QCOMPARE(chat.model.count(), seq);
    }

    // Only the model's whole-list sync: 100 rows dropped from the top, then prepended again.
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
