// How long merging a page of 100 messages into a cached window of 10,000 takes, and how much memory
// 10,000 cached messages hold.
#include "messaging/MessageMerge.h"

#include <QJsonObject>
#include <QTest>
#include <QUuid>
#include <malloc.h>
#include <time.h>

using namespace kelo::messaging;
using kelo::core::ImMessage;

namespace {

ImMessage makeMessage(double seq)
{
    ImMessage m;
    m.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m.conversationId = QStringLiteral("c0a8f1e2-5b6d-4c3e-9f10-23456789abcd");
    m.conversationSeq = seq;
    m.senderParticipantId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m.senderEndpointId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m.messageType = QStringLiteral("TEXT");
    m.currentVersion = 1;
    m.displayStatus = QStringLiteral("NORMAL");
    const QString text = QStringLiteral("A typical chat line number %1, about sixty characters long.").arg(seq);
    m.displayPayload = QJsonObject {{QStringLiteral("text"), text}};
    m.displayTextPreview = text;
    m.serverReceivedAt = QStringLiteral("2026-12-15T08:00:00.000Z");
    return m;
}

MessageList makeWindow(int count, double firstSeq)
{
    MessageList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        list.append(makeMessage(firstSeq + i));
    }
    return list;
}

qint64 threadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Times `rounds` merges in CPU time of this thread (the machine may be shared, so wall time would
// count other processes' turns); the setup of each round (a private copy of the window) is not timed.
template <typename Merge>
void timeMerges(const MessageList &window, const MessageList &page, Merge merge, qsizetype spare = 0)
{
    constexpr int rounds = 200;
    qint64 total = 0;
    for (int i = 0; i < rounds; ++i) {
        MessageList copy;
        copy.reserve(window.size() + spare);
        copy.append(window);
        const qint64 start = threadCpuNs();
        MessageList merged = merge(std::move(copy), page);
        total += threadCpuNs() - start;
        QVERIFY(merged.size() >= window.size());
    }
    QTest::setBenchmarkResult(qreal(total) / rounds, QTest::WalltimeNanoseconds);
}

} // namespace

class BenchMessageMerge : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const size_t before = mallinfo2().uordblks;
        m_window = makeWindow(10000, 1);
        const size_t after = mallinfo2().uordblks;
        qInfo("10,000 cached messages hold %.2f MiB (%.0f bytes each)", double(after - before) / (1024.0 * 1024.0),
            double(after - before) / 10000.0);
        m_newPage = makeWindow(100, 10001); // the catch-up case: newer messages
        m_olderPage = makeWindow(100, -99); // an older page (sorting needed)
        m_updates = m_window.mid(5000, 100); // edits of cached messages
        for (ImMessage &m : m_updates) {
            m.displayStatus = QStringLiteral("EDITED");
        }
    }

    // The store's way: the window is moved in and merged in place. "Spare" windows have room left
    // from earlier merges (the merge grows a list by half when it must grow it).
    void newPageMovedInSpare()
    {
        timeMerges(
            m_window, m_newPage, [](MessageList w, const MessageList &p) { return mergeMessages(std::move(w), p); },
            5000);
    }
    void newPageMovedIn()
    {
        timeMerges(
            m_window, m_newPage, [](MessageList w, const MessageList &p) { return mergeMessages(std::move(w), p); });
    }
    void updatesMovedIn()
    {
        timeMerges(
            m_window, m_updates, [](MessageList w, const MessageList &p) { return mergeMessages(std::move(w), p); });
    }
    void olderPageMovedIn()
    {
        timeMerges(
            m_window, m_olderPage, [](MessageList w, const MessageList &p) { return mergeMessages(std::move(w), p); });
    }

    // The pure call on a shared list: the merge copies the window first.
    void newPageCopied()
    {
        timeMerges(m_window, m_newPage, [this](MessageList, const MessageList &p) {
            const MessageList &shared = m_window;
            return mergeMessages(shared, p);
        });
    }

private:
    MessageList m_window;
    MessageList m_newPage;
    MessageList m_olderPage;
    MessageList m_updates;
};

QTEST_GUILESS_MAIN(BenchMessageMerge)
#include "bench_message_merge.moc"
