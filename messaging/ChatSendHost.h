#pragma once

#include "core/records/MessageRecords.h"
#include "messaging/MessageInputs.h"
#include "messaging/MessageMerge.h"

#include <QString>

// What the sending side of a chat needs of the chat controller that hosts it. Every call names its
// conversation: a flush may settle after the user has switched to another one.
namespace kelo::messaging {

class ChatSendHost {
public:
    virtual ~ChatSendHost() = default;

    // The conversation's sender identity; either id is empty while the open has not learnt it.
    virtual SenderIdentity senderIdentity(const QString &conversationId) const = 0;

    // Starts Rova's typing indicator from the conversation's highest sequence number (a new send
    // restarts its window).
    virtual void startAgentTyping(const QString &conversationId) = 0;
    virtual void stopAgentTyping(const QString &conversationId) = 0;

    // Accepted messages: merged into the cache and, while the chat shows the conversation, into
    // its working list; then the AI reply check runs.
    virtual void acceptMessages(const QString &conversationId, const MessageList &messages) = 0;

    // A recalled message: overlaid in the cache with every quote of it refreshed, and in the
    // working list.
    virtual void applyRecall(const QString &conversationId, const core::ImMessage &message) = 0;

    // The conversation the chat shows now (empty when none).
    virtual QString currentConversationId() const = 0;
};

} // namespace kelo::messaging
