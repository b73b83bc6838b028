#pragma once

#include "messaging/MessageMerge.h"

#include <QString>
#include <QStringList>

// What the realtime lifecycle needs of the message cache (the cache store implements it).
namespace kelo::messaging {

class MessageCacheAccess {
public:
    virtual ~MessageCacheAccess() = default;

    // Conversations held in the cache.
    virtual QStringList cachedConversationIds() const = 0;
    virtual bool hasConversation(const QString &conversationId) const = 0;
    // The conversation's latest window (empty when not cached).
    virtual MessageList windowMessages(const QString &conversationId) const = 0;
    // Merges messages into the window, creating the entry when there is none.
    virtual void mergeDelta(const QString &conversationId, const MessageList &messages) = 0;
    // Overlays a cached message with a newer record of it; never inserts.
    virtual void mergeMessage(const QString &conversationId, const core::ImMessage &message) = 0;
    // Refreshes the quotes of `source` in every cached message that quotes it.
    virtual void recomputeQuotes(const QString &conversationId, const core::ImMessage &source) = 0;
};

// The writes every user of the cache makes alike (an open chat, the sender of a closed one, the
// realtime lifecycle).

// A newer record of a message (edited or recalled): overlaid where the cache holds it (never
// inserted), then every cached quote of it recomputed.
inline void applyMessageUpdate(MessageCacheAccess &cache, const QString &conversationId, const core::ImMessage &message)
{
    cache.mergeMessage(conversationId, message);
    cache.recomputeQuotes(conversationId, message);
}

// Messages the service accepted from this device: merged into the conversation's window.
inline void mergeAccepted(MessageCacheAccess &cache, const QString &conversationId, const MessageList &messages)
{
    if (!messages.isEmpty()) {
        cache.mergeDelta(conversationId, messages);
    }
}

} // namespace kelo::messaging
