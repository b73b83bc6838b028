#pragma once

#include "messaging/ConversationsStore.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kelo::chat {

// The island a chat belongs to, from the conversation list: the entry whose group conversation or
// whose private chat with Rova is this conversation. Follows the store as it changes.
class ChatIslandInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kelo::messaging::ConversationsStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString conversationId READ conversationId WRITE setConversationId NOTIFY conversationIdChanged)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed) // trimmed
    Q_PROPERTY(QString spaceNo READ spaceNo NOTIFY changed) // "" when unknown
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
    Q_PROPERTY(QString agentAvatar READ agentAvatar NOTIFY changed) // the island's agent avatar or ""

public:
    using QObject::QObject;

    messaging::ConversationsStore *store() const { return m_store; }
    void setStore(messaging::ConversationsStore *store);
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString &conversationId);

    bool found() const { return m_found; }
    QString displayName() const { return m_displayName; }
    QString spaceNo() const { return m_spaceNo; }
    QVariantList members() const { return m_members; }
    QString agentAvatar() const { return m_agentAvatar; }

signals:
    void storeChanged();
    void conversationIdChanged();
    void changed();

private:
    void refresh();

    QPointer<messaging::ConversationsStore> m_store;
    QString m_conversationId;
    bool m_found = false;
    QString m_displayName;
    QString m_spaceNo;
    QVariantList m_members;
    QString m_agentAvatar;
};

} // namespace kelo::chat
