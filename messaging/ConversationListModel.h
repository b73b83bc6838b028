#pragma once

#include "core/records/ConversationRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <QQmlEngine>

// The conversation entries as QML shows them: one row per island, its DM folded into the row.
namespace kelo::messaging {

class ConversationListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ConversationsStore")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        SpaceNoRole = Qt::UserRole + 1, // text or ""
        ConversationIdRole, // the island's group conversation
        DisplayNameRole, // the group's title, may be ""
        UnreadCountRole, // the group's unread count
        LastMessagePreviewRole, // text or null
        LastMessageAtRole, // text or null
        MembersRole, // list of { participantId, participantType, avatar, displayName, personNo, role }
        PendingPartnerAvatarRole, // text or null
        DirectAiRole, // null or { conversationId, unreadCount, lastMessagePreview, lastMessageAt }
        WaitingRole, // the partner has not joined yet
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_entries.size()); }

    // Replaces the rows; rows whose conversation id stays in place are updated, not reset.
    void setEntries(const QList<core::GroupSummary> &entries);
    const QList<core::GroupSummary> &entries() const { return m_entries; }

signals:
    void countChanged();

private:
    QList<core::GroupSummary> m_entries;
};

} // namespace kelo::messaging
