#pragma once

#include "messaging/MessageMerge.h"

#include <QAbstractListModel>
#include <QHash>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <functional>

// The messages one chat shows, ascending by sequence number, one row per message. Changes arrive as
// row inserts, removals and changed rows (never a reset in the usual cases), so a list view keeps
// its position when newer messages arrive or older pages are prepended.
//
// Two ways in: applyRecords() takes the few records that changed (a new message, a recall, a page)
// and touches only their rows; sync() takes a whole list and works out the changes by comparing
// every row, for the rare changes nobody described (an open, a seed, a record that moved).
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
    // Merges `records` into the rows as mergeMessages() would: a record replaces the row of its id
    // (one dataChanged when it differs), a new id is inserted at its place by sequence number, after
    // rows of an equal number. For duplicates within `records` the last record wins. Returns false,
    // having changed nothing, when a known id comes with another sequence number (the row would
    // move): the caller then syncs the whole list.
    bool applyRecords(const MessageList &records);
    // A described change when it can be applied, else the whole list `shown` gives: `changed` are
    // the records that changed, or empty for "anything may have changed".
    void applyChange(const MessageList &changed, const std::function<MessageList()> &shown);
    // Who the viewer is, for the IsMine and IsAgent roles.
    void setViewer(const QString &myParticipantId, const QSet<QString> &agentParticipantIds);

signals:
    void countChanged();

private:
    // The row holding `id`, whose sequence number is `seq`; -1 when none does.
    qsizetype rowOf(const QString &id, double seq) const;
    void ensureIndex();

    MessageList m_rows;
    // Every row's id with its sequence number, rebuilt lazily after a sync.
    QHash<QString, double> m_seqById;
    bool m_indexValid = false;
    QString m_myParticipantId;
    QSet<QString> m_agentIds;
};

// Field-by-field equality of two message records.
bool sameMessage(const core::ImMessage &a, const core::ImMessage &b);

} // namespace kelo::messaging
