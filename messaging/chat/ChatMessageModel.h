#pragma once

#include "messaging/MessageMerge.h"

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QSet>
#include <QString>

// The messages one chat shows, ascending by sequence number, one row per message. A new list is
// applied as the changes it makes (rows removed, inserted, changed), so a list view keeps its
// position when newer messages arrive or older pages are prepended.
namespace kelo::messaging {

class ChatMessageModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        ConversationSeqRole,
        SenderParticipantIdRole,
        MessageTypeRole,
        TextRole, // messageText
        DisplayStatusRole,
        DisplayPayloadRole, // the whole payload (cards read it)
        ServerReceivedAtRole,
        EditedAtRole,
        ImageUrlRole,
        ImageWidthRole,
        ImageHeightRole,
        VoiceUrlRole,
        VoiceDurationMsRole,
        QuotedMessageIdRole,
        QuoteStateRole,
        QuoteSourceDisplayStatusRole,
        QuoteSenderDisplayNameRole,
        QuoteContentPreviewRole,
        QuoteMessageTypeRole,
        IsMineRole, // sent by the user's participant
        IsAgentRole, // sent by an AI agent
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const MessageList &messages() const { return m_rows; }

    // Makes the rows equal to `next` (sorted and unique by id).
    void sync(const MessageList &next);
    // Who the viewer is, for the IsMine and IsAgent roles.
    void setViewer(const QString &myParticipantId, const QSet<QString> &agentParticipantIds);

signals:
    void countChanged();

private:
    MessageList m_rows;
    QString m_myParticipantId;
    QSet<QString> m_agentIds;
};

// Field-by-field equality of two message records.
bool sameMessage(const core::ImMessage &a, const core::ImMessage &b);

} // namespace kelo::messaging
