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

} // namespace kelo::messaging
