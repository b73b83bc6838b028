#pragma once

#include "core/records/ConversationRecords.h"
#include "messaging/MessageCacheAccess.h"
#include "messaging/SessionSource.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

// Messages and participants per conversation, shared by every open chat and by the realtime
// lifecycle. Held in memory only; it empties itself whenever the signed-in user number changes.
//
// A chat that closes keeps its latest page: its older pages go (the next open starts at the latest
// window anyway) and so does what its window holds beyond the latest CLOSED_CHAT_WINDOW messages,
// then and whenever catch-ups add to it while it stays closed. So the cache holds what the open
// chats show plus one page per closed one, not every message seen since sign-in.
namespace kelo::messaging {

inline constexpr int CLOSED_CHAT_WINDOW = 100; // one page

// One conversation's messages: the latest window and the pages loaded by scrolling back.
struct CachedConversation {
    MessageList messages; // sorted and unique (mergeMessages)
    bool hasMoreOlder = false; // history exists before the window
    std::optional<MessageList> olderMessages; // sorted and unique
};

struct CachedParticipants {
    QList<core::ImParticipantItem> participants;
    QString myParticipantId;
};

// What a quote shows of its source message.
struct QuoteStatus {
    std::optional<QString> sourceDisplayStatus;
    QString quoteState; // "AVAILABLE", "RECALLED" or "UNAVAILABLE"

    friend bool operator==(const QuoteStatus &, const QuoteStatus &) = default;
};

// The quote state rule: a known display status is kept as the source status; "RECALLED" gives
// "RECALLED", "DELETED" and "REDACTED" give "UNAVAILABLE", the others "AVAILABLE". An unknown or
// absent status gives no source status and "UNAVAILABLE".
QuoteStatus quoteStatusFor(const std::optional<QString> &displayStatus);

class MessageCacheStore : public QObject, public MessageCacheAccess {
    Q_OBJECT

public:
    // With a session the store resets itself when the signed-in user number changes; the session
    // must outlive the store.
    explicit MessageCacheStore(SessionSource *session = nullptr, QObject *parent = nullptr);

    // MessageCacheAccess
    QStringList cachedConversationIds() const override;
    bool hasConversation(const QString &conversationId) const override;
    MessageList windowMessages(const QString &conversationId) const override;
    void mergeDelta(const QString &conversationId, const MessageList &messages) override;
    void mergeMessage(const QString &conversationId, const core::ImMessage &message) override;
    void recomputeQuotes(const QString &conversationId, const core::ImMessage &source) override;

    // Replaces the entry by the merged messages and the flag; older pages are dropped.
    void seed(const QString &conversationId, const MessageList &messages, bool hasMoreOlder);
    // Replaces the older pages of an existing entry; no effect without an entry.
    void setOlder(const QString &conversationId, const MessageList &messages);
    // Merges into the older pages of an existing entry; no effect without an entry.
    void appendOlder(const QString &conversationId, const MessageList &messages);
    void seedParticipants(const QString &conversationId, const QList<core::ImParticipantItem> &participants,
        const QString &myParticipantId);
    void reset();

    // A chat shows the conversation (calls pair up; several chats may show one conversation). When
    // the last one lets go, the conversation keeps its latest page only (see above).
    void holdShown(const QString &conversationId);
    void releaseShown(const QString &conversationId);

    const CachedConversation *conversation(const QString &conversationId) const;
    std::optional<CachedParticipants> participants(const QString &conversationId) const;
    bool hasMoreOlder(const QString &conversationId) const;
    // What a chat shows: the window merged with the older pages, ascending by sequence number.
    MessageList shownMessages(const QString &conversationId) const;

    // Bumped by every reset: work started before a reset must not write into the new user's cache.
    quint64 epoch() const { return m_epoch; }

signals:
    // The messages of one conversation changed (window, older pages or flag). `changedRecords`, when
    // not empty, says exactly how its shown list changed: each record replaced the shown record of
    // its id or joined the list, and nothing else moved. Empty: anything may have changed; read
    // shownMessages() again.
    void conversationChanged(const QString &conversationId, const kelo::messaging::MessageList &changedRecords);
    void participantsChanged(const QString &conversationId);
    // Both maps were emptied.
    void cleared();

private:
    void onSessionChanged();
    // A closed chat's entry: older pages dropped, the window cut to its latest page (history then
    // exists before it).
    void trimClosed(const QString &conversationId);

    SessionSource *m_session = nullptr;
    QString m_userNo;
    quint64 m_epoch = 0;
    QHash<QString, CachedConversation> m_byConversation;
    QHash<QString, CachedParticipants> m_participantsByConversation;
    QHash<QString, int> m_shownBy; // conversation id -> chats showing it (absent: none)
    QSet<QString> m_closed; // shown once, shown by none now
};

} // namespace kelo::messaging
