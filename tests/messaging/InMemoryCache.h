/*
 * A message cache for tests, kept as a hash from conversation id to one message list. It also
 * counts what the lifecycle asked of it, so tests can assert on those calls. mergeDelta merges
 * into a window with the shared mergeMessages rule and creates the window if it is missing.
 * mergeMessage only overwrites entries with a matching id in an existing window. recomputeQuotes
 * just records the source id, and seed and drop let a test set windows directly.
 */
#pragma once

#include "messaging/MessageCacheAccess.h"

#include <QHash>
#include <QStringList>

// A message cache for tests: one window per conversation, with the overlay and quote rules kept
// minimal (what the lifecycle's callers can observe).
namespace test_support {

class InMemoryCache final : public kelo::messaging::MessageCacheAccess {
public:
    QStringList cachedConversationIds() const override { return m_windows.keys(); }
    bool hasConversation(const QString &id) const override { return m_windows.contains(id); }
    kelo::messaging::MessageList windowMessages(const QString &id) const override { return m_windows.value(id); }
    void mergeDelta(const QString &id, const kelo::messaging::MessageList &messages) override
    {
        m_windows[id] = kelo::messaging::mergeMessages(m_windows.value(id), messages);
        ++deltas;
    }
    void mergeMessage(const QString &id, const kelo::core::ImMessage &message) override
    {
        auto it = m_windows.find(id);
        if (it == m_windows.end()) {
            return;
        }
        for (auto &cached : *it) {
            if (cached.messageId == message.messageId) {
                cached = message;
            }
        }
        // Recorded even when no entry matched, but not when the conversation has no window.
        mergedMessages << message.messageId;
    }
    void recomputeQuotes(const QString &, const kelo::core::ImMessage &source) override
    {
        recomputedFor << source.messageId;
    }

    void seed(const QString &id, const kelo::messaging::MessageList &messages) { m_windows[id] = messages; }
    void drop(const QString &id) { m_windows.remove(id); }

    int deltas = 0;
    QStringList mergedMessages;
    QStringList recomputedFor;

private:
    QHash<QString, kelo::messaging::MessageList> m_windows;
};

} // namespace test_support
