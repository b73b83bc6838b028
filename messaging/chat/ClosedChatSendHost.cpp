/*
 * Receives the results of sends whose chat has closed. Sender identities come from a copy of the
 * chat's per-conversation identities; accepted messages and recalls are merged into the message
 * cache; agent typing goes to the typing store.
 */
#include "messaging/chat/ClosedChatSendHost.h"

#include "messaging/chat/AgentTypingStore.h"
#include "messaging/chat/MessageCacheStore.h"

namespace kelo::messaging {

ClosedChatSendHost::ClosedChatSendHost(
    MessageCacheStore &cache, AgentTypingStore &typing, QHash<QString, SenderIdentity> identities)
    : m_cache(cache)
    , m_typing(typing)
    , m_identities(std::move(identities))
{
}

SenderIdentity ClosedChatSendHost::senderIdentity(const QString &conversationId) const
{
    // An unknown conversation yields a default identity; the conversation id is set from the
    // argument in either case.
    SenderIdentity identity = m_identities.value(conversationId);
    identity.conversationId = conversationId;
    return identity;
}

void ClosedChatSendHost::startAgentTyping(const QString &conversationId)
{
    // Typing is pinned to the highest sequence number among the shown messages, older pages
    // included.
    m_typing.setTyping(conversationId, maxSeq(m_cache.shownMessages(conversationId)));
}

void ClosedChatSendHost::stopAgentTyping(const QString &conversationId)
{
    m_typing.clearTyping(conversationId);
}

void ClosedChatSendHost::acceptMessages(const QString &conversationId, const MessageList &messages)
{
    mergeAccepted(m_cache, conversationId, messages);
}

void ClosedChatSendHost::applyRecall(const QString &conversationId, const core::ImMessage &message)
{
    applyMessageUpdate(m_cache, conversationId, message);
}

} // namespace kelo::messaging
