#pragma once

#include "messaging/Clock.h"
#include "messaging/Latch.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The per-conversation outbox: texts typed in quick succession are queued and sent together once
// the author pauses, and every send of the conversation runs one after another, in order.
namespace kelo::messaging {

inline constexpr qint64 OUTBOX_IDLE_WINDOW_MS = 1500;

// A queued text.
struct OutboxItem {
    QString clientMessageId;
    QString text;
    qint64 createdAt = 0; // ms since the epoch

    friend bool operator==(const OutboxItem &, const OutboxItem &) = default;
};

struct OutboxOptions {
    // Sends a list of queued items. Required.
    std::function<QCoro::Task<>(QList<OutboxItem> items)> flush;
    // Called with the current queue whenever it changes. Optional.
    std::function<void(const QList<OutboxItem> &items)> persist;
    qint64 idleWindowMs = OUTBOX_IDLE_WINDOW_MS;
    // Arms the idle timer. Required; must outlive the outbox.
    Clock *clock = nullptr;
};

// A queue of texts, one idle timer and a serial chain of tasks. A chained task starts when the one
// before it has settled, whatever its outcome; a failed task never blocks the next, and its caller
// still receives the failure.
//
// Flushes that no caller awaits (the idle timer's) report their failure nowhere: the flush function
// itself marks its items failed. The queue's items are never re-queued after a failed flush.
class Outbox {
public:
    explicit Outbox(OutboxOptions options);
    ~Outbox();
    Outbox(const Outbox &) = delete;
    Outbox &operator=(const Outbox &) = delete;

    // Appends the item, persists the queue and restarts the idle window.
    void enqueue(OutboxItem item);
    // Restarts the idle window when something is queued (called on every keystroke).
    void postponeOnTyping();
    // Flushes the queue now; with nothing queued, waits for the task in flight (if any).
    QCoro::Task<> flushNow();
    // Flushes what is queued, then runs `task` after it in the chain; returns the task's outcome.
    QCoro::Task<> runAfterFlush(std::function<QCoro::Task<>()> task);
    template <typename T> QCoro::Task<T> runAfterFlush(std::function<QCoro::Task<T>()> task);
    // Drops the queue (persisting the empty list) and cancels the idle window.
    void clear();
    // Takes the queue without flushing it.
    QList<OutboxItem> drainItems();
    // Replaces the queue by `items` and, when not empty, arms the idle window (no persist call).
    void restore(QList<OutboxItem> items);
    qsizetype pendingCount() const { return m_queue.size(); }

private:
    struct Chain {
        std::shared_ptr<Latch> tail; // settles when the last chained task has settled
    };

    QList<OutboxItem> takeQueue();
    QCoro::Task<> chain(std::function<QCoro::Task<>()> task);
    QCoro::Task<> idleFlush();
    void onIdleTimeout();
    void restartIdleTimer();

    OutboxOptions m_options;
    QList<OutboxItem> m_queue;
    std::unique_ptr<Timer> m_idleTimer;
    std::shared_ptr<Chain> m_chain = std::make_shared<Chain>();
};

namespace detail {
template <typename T>
QCoro::Task<> storeResult(std::shared_ptr<std::optional<T>> out, std::function<QCoro::Task<T>()> task)
{
    out->emplace(co_await task());
}
template <typename T> QCoro::Task<T> awaitStored(QCoro::Task<> chained, std::shared_ptr<std::optional<T>> out)
{
    co_await std::move(chained);
    co_return std::move(**out);
}
} // namespace detail

template <typename T> QCoro::Task<T> Outbox::runAfterFlush(std::function<QCoro::Task<T>()> task)
{
    auto out = std::make_shared<std::optional<T>>();
    QCoro::Task<> chained = runAfterFlush(
        std::function<QCoro::Task<>()>([out, task = std::move(task)]() { return detail::storeResult<T>(out, task); }));
    return detail::awaitStored<T>(std::move(chained), std::move(out));
}

} // namespace kelo::messaging
