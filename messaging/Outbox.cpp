/*
 * Queues outgoing items, persists the queue on each change, and flushes it after an idle window or
 * on demand. Flushes and other tasks run one at a time through a chain of latches. Each chained
 * task waits on the previous link's latch, runs, then opens its own latch, so a later task starts
 * only after the earlier one settles, whether it succeeded or failed. `m_chain->tail` holds the
 * newest link; enqueue restarts the idle timer and takeQueue stops it.
 */
#include "messaging/Outbox.h"

#include "shell/Async.h"

#include <exception>
#include <stdexcept>

namespace kelo::messaging {

namespace {

// Runs one chained task: after `previous` settles, run the task, then settle `link` (clearing it
// as the tail when it still is) and hand the task's own outcome to the caller.
QCoro::Task<> runLink(std::shared_ptr<Latch> previous, std::shared_ptr<Latch> link, std::weak_ptr<void> chainAlive,
    std::shared_ptr<Latch> *tailSlot, std::function<QCoro::Task<>()> task)
{
    // With no previous link, or one already open, the task starts without suspending.
    if (previous && !previous->isOpen()) {
        co_await Latch::wait(previous);
    }
    std::exception_ptr failure;
    // The failure is caught so the link still opens when the task throws; otherwise every later
    // chained task would wait forever.
    try {
        co_await task();
    } catch (...) {
        failure = std::current_exception();
    }
    // The weak pointer guards tailSlot, which points into the chain's storage; a newer link that
    // already replaced the tail is left alone.
    if (!chainAlive.expired() && *tailSlot == link) {
        tailSlot->reset();
    }
    // Opening resumes the next waiting link right here, before this coroutine rethrows its own
    // failure.
    link->open();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Lets a caller with nothing to flush wait for the tasks already chained, without adding a link.
QCoro::Task<> awaitLatch(std::shared_ptr<Latch> latch)
{
    if (latch && !latch->isOpen()) {
        co_await Latch::wait(latch);
    }
}

} // namespace

Outbox::Outbox(OutboxOptions options)
    : m_options(std::move(options))
{
    if (!m_options.flush || m_options.clock == nullptr) {
        throw std::invalid_argument("Outbox needs a flush function and a clock");
    }
    m_idleTimer = m_options.clock->createTimer(false, [this] { onIdleTimeout(); });
}

Outbox::~Outbox() = default;

QList<OutboxItem> Outbox::takeQueue()
{
    m_idleTimer->stop();
    QList<OutboxItem> taken;
    taken.swap(m_queue);
    // An empty take writes nothing; the persisted queue is cleared only when items were actually
    // taken.
    if (!taken.isEmpty() && m_options.persist) {
        m_options.persist({});
    }
    return taken;
}

QCoro::Task<> Outbox::chain(std::function<QCoro::Task<>()> task)
{
    // The tail is replaced before runLink starts, so calls made back to back run in call order.
    std::shared_ptr<Latch> previous = m_chain->tail;
    auto link = std::make_shared<Latch>();
    m_chain->tail = link;
    return runLink(std::move(previous), std::move(link), std::weak_ptr<void>(m_chain), &m_chain->tail, std::move(task));
}

QCoro::Task<> Outbox::idleFlush()
{
    QList<OutboxItem> taken = takeQueue();
    if (taken.isEmpty()) {
        // With an empty queue, this flush only waits for the current tail to settle.
        return awaitLatch(m_chain->tail);
    }
    auto flush = m_options.flush;
    return chain([flush, taken = std::move(taken)]() { return flush(taken); });
}

void Outbox::onIdleTimeout()
{
    // Nobody awaits an idle flush: its failure was already handled by the flush function.
    kelo::startDetached(idleFlush(), [](std::exception_ptr) {});
}

void Outbox::restartIdleTimer()
{
    m_idleTimer->start(m_options.idleWindowMs);
}

void Outbox::enqueue(OutboxItem item)
{
    m_queue.append(std::move(item));
    if (m_options.persist) {
        m_options.persist(m_queue);
    }
    // Every enqueue pushes the flush back by a full idle window.
    restartIdleTimer();
}

void Outbox::postponeOnTyping()
{
    // Typing postpones only a pending flush; with nothing queued, the timer stays stopped.
    if (!m_queue.isEmpty()) {
        restartIdleTimer();
    }
}

QCoro::Task<> Outbox::flushNow()
{
    return idleFlush();
}

QCoro::Task<> Outbox::runAfterFlush(std::function<QCoro::Task<>()> task)
{
    QList<OutboxItem> taken = takeQueue();
    // The queued items are chained ahead of the task, so they go out first.
    if (!taken.isEmpty()) {
        auto flush = m_options.flush;
        // The flush's failure belongs to its items; the task runs after it either way.
        kelo::startDetached(
            chain([flush, taken = std::move(taken)]() { return flush(taken); }), [](std::exception_ptr) {});
    }
    return chain(std::move(task));
}

void Outbox::clear()
{
    m_idleTimer->stop();
    // Unlike takeQueue, this drops the items without flushing them, and persists an empty list
    // even when the queue was already empty.
    m_queue.clear();
    if (m_options.persist) {
        m_options.persist({});
    }
}

QList<OutboxItem> Outbox::drainItems()
{
    return takeQueue();
}

void Outbox::restore(QList<OutboxItem> items)
{
    // The restored queue is not persisted again.
    m_queue = std::move(items);
    if (!m_queue.isEmpty()) {
        restartIdleTimer();
    }
}

} // namespace kelo::messaging
