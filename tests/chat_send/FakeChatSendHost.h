#pragma once

#include "messaging/ChatSendHost.h"

#include <QHash>
#include <QList>
#include <QStringList>

// The chat controller as the sending side sees it: a sender identity per conversation that the test
// sets, and a record of every call.
namespace test_support {

class FakeChatSendHost final : public kelo::messaging::ChatSendHost {
public:
    kelo::messaging::SenderIdentity senderIdentity(const QString &conversationId) const override
    {
        auto identity = identities.value(conversationId);
        identity.conversationId = conversationId;
        return identity;
    }
    void startAgentTyping(const QString &conversationId) override { typingStarted.append(conversationId); }
    void stopAgentTyping(const QString &conversationId) override { typingStopped.append(conversationId); }
    void acceptMessages(const QString &conversationId, const kelo::messaging::MessageList &messages) override
    {
        accepted.append({conversationId, messages});
    }
    void applyRecall(const QString &conversationId, const kelo::core::ImMessage &message) override
    {
        recalled.append({conversationId, message});
    }
    QString currentConversationId() const override { return current; }

    // Every message accepted into a conversation, in the order they were handed over.
    kelo::messaging::MessageList acceptedIn(const QString &conversationId) const
    {
        kelo::messaging::MessageList out;
        for (const auto &batch : accepted) {
            if (batch.conversationId == conversationId) {
                out.append(batch.messages);
            }
        }
        return out;
    }

    struct Accepted {
        QString conversationId;
        kelo::messaging::MessageList messages;
    };
    struct Recalled {
        QString conversationId;
        kelo::core::ImMessage message;
    };

    QString current;
    QHash<QString, kelo::messaging::SenderIdentity> identities;
    QStringList typingStarted;
    QStringList typingStopped;
    QList<Accepted> accepted;
    QList<Recalled> recalled;
};

} // namespace test_support
