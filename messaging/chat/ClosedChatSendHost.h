#pragma once

#include "messaging/ChatSendHost.h"

#include <QHash>

namespace kelo::messaging {

class AgentTypingStore;
class MessageCacheStore;

// Stands in for a chat that closed while its sends were still on their way: accepted messages and
// recalls go to the message cache (and from there to any chat showing the conversation), Rova's
// typing to the typing store, and each conversation's sender identity is the one the chat had
// learnt. It shows no conversation. The stores must outlive it.
class ClosedChatSendHost final : public ChatSendHost {
public:
    ClosedChatSendHost(MessageCacheStore &cache, AgentTypingStore &typing, QHash<QString, SenderIdentity> identities);

    SenderIdentity senderIdentity(const QString &conversationId) const override;
    void startAgentTyping(const QString &conversationId) override;
    void stopAgentTyping(const QString &conversationId) override;
    void acceptMessages(const QString &conversationId, const MessageList &messages) override;
    void applyRecall(const QString &conversationId, const core::ImMessage &message) override;
    QString currentConversationId() const override { return {}; }

private:
    MessageCacheStore &m_cache;
    AgentTypingStore &m_typing;
    QHash<QString, SenderIdentity> m_identities;
};

} // namespace kelo::messaging
