/*
 * Caches, per conversation of the signed-in user, a window of recent messages, optional older
 * pages and the participant list. Every change emits conversationChanged, carrying either the
 * records that changed or an empty list meaning anything may have changed. What a chat shows is
 * the older pages merged with the window, the window's record winning on a shared id. holdShown
 * and releaseShown count the chats showing a conversation. Once the count drops to zero, the
 * conversation is trimmed to CLOSED_CHAT_WINDOW messages, and later merges keep it trimmed. A
 * change of user clears everything.
 */
#include "messaging/chat/MessageCacheStore.h"

#include <QSet>
#include <QStringView>

namespace kelo::messaging {

namespace {

const QString QUOTE_AVAILABLE = QStringLiteral("AVAILABLE");
const QString QUOTE_RECALLED = QStringLiteral("RECALLED");
const QString QUOTE_UNAVAILABLE = QStringLiteral("UNAVAILABLE");

// `old` overlaid with the fields `update` carries; the update's sequence number wins.
core::ImMessage overlay(core::ImMessage old, const core::ImMessage &update)
{
    // An optional field is copied only when the update carries it, so a partial update keeps the
    // cached values; the sequence number is always taken from the update.
    auto take = [](auto &field, const auto &incoming) {
        if (incoming) {
            field = incoming;
        }
    };
    // Empty strings count as absent, like unset optionals.
    if (!update.conversationId.isEmpty()) {
        old.conversationId = update.conversationId;
    }
    old.conversationSeq = update.conversationSeq;
    if (!update.messageType.isEmpty()) {
        old.messageType = update.messageType;
    }
    take(old.senderParticipantId, update.senderParticipantId);
    take(old.senderEndpointId, update.senderEndpointId);
    take(old.currentVersion, update.currentVersion);
    take(old.displayStatus, update.displayStatus);
    take(old.displayPayload, update.displayPayload);
    take(old.displayTextPreview, update.displayTextPreview);
    take(old.serverReceivedAt, update.serverReceivedAt);
    take(old.editedAt, update.editedAt);
    take(old.recalledAt, update.recalledAt);
    take(old.deduplicated, update.deduplicated);
    take(old.quotedMessageId, update.quotedMessageId);
    take(old.quotedMessage, update.quotedMessage);
    return old;
}

struct Overlaid {
    std::optional<core::ImMessage> record; // the record after the overlay; none when the id is absent
    bool moved = false; // its sequence number changed (the list was re-sorted)
};

// Overlays the record of `update`'s id in `list`. The list is re-sorted when a sequence number moved.
Overlaid overlayIn(MessageList &list, const core::ImMessage &update)
{
    Overlaid result;
    // Every entry with the id is overlaid, not just the first; the returned record is the last one
    // matched.
    for (auto &cached : list) {
        if (cached.messageId == update.messageId) {
            result.moved = result.moved || cached.conversationSeq != update.conversationSeq;
            cached = overlay(std::move(cached), update);
            result.record = cached;
        }
    }
    if (result.moved) {
        // Merging with an empty delta re-sorts the list by sequence number.
        list = mergeMessages(std::move(list), {});
    }
    return result;
}

// The views point into the list's strings, so the set is valid only while that list is alive and
// unmodified.
QSet<QStringView> idsOf(const MessageList &list)
{
    QSet<QStringView> ids;
    ids.reserve(list.size());
    for (const auto &message : list) {
        ids.insert(QStringView(message.messageId));
    }
    return ids;
}

// The records of `older` the chat shows: those whose id the window does not hold too.
MessageList notInWindow(const MessageList &older, const MessageList &window)
{
    // Skips building the window's id set when there is nothing to filter.
    if (older.isEmpty()) {
        return {};
    }
    const QSet<QStringView> windowIds = idsOf(window);
    MessageList shown;
    for (const auto &message : older) {
        if (!windowIds.contains(QStringView(message.messageId))) {
            shown.append(message);
        }
    }
    return shown;
}

// Refreshes the quotes of `source` in `list`; appends every record it changed to `changed`.
void requote(MessageList &list, const core::ImMessage &source, const QuoteStatus &status, MessageList &changed)
{
    // Each quote of the source gets the new status. An AVAILABLE quote takes the source's text
    // preview if the source has one and otherwise keeps its own. Any other state clears the
    // preview; for example, a recalled source leaves its quotes RECALLED with no preview.
    for (auto &message : list) {
        if (!message.quotedMessage || message.quotedMessage->messageId != source.messageId) {
            continue;
        }
        core::ImQuotedMessage &quote = *message.quotedMessage;
        quote.sourceDisplayStatus = status.sourceDisplayStatus;
        quote.quoteState = status.quoteState;
        if (status.quoteState == QUOTE_AVAILABLE) {
            if (source.displayTextPreview) {
                quote.contentPreview = source.displayTextPreview;
            }
        } else {
            quote.contentPreview.reset();
        }
        // The record is reported as changed even if its values were already equal.
        changed.append(message);
    }
}

} // namespace

// Maps a source's display status to its quote state. EDITED gives (EDITED, AVAILABLE), DELETED
// gives (DELETED, UNAVAILABLE), and an absent or unrecognised status gives (none, UNAVAILABLE).
QuoteStatus quoteStatusFor(const std::optional<QString> &displayStatus)
{
    static const QSet<QString> known {QStringLiteral("NORMAL"), QStringLiteral("EDITED"), QStringLiteral("RECALLED"),
        QStringLiteral("DELETED"), QStringLiteral("REDACTED")};
    if (!displayStatus || !known.contains(*displayStatus)) {
        return {std::nullopt, QUOTE_UNAVAILABLE};
    }
    if (*displayStatus == QLatin1String("RECALLED")) {
        return {displayStatus, QUOTE_RECALLED};
    }
    if (*displayStatus == QLatin1String("DELETED") || *displayStatus == QLatin1String("REDACTED")) {
        return {displayStatus, QUOTE_UNAVAILABLE};
    }
    return {displayStatus, QUOTE_AVAILABLE};
}

// Without a session the user is never tracked, so the cache is never cleared on account of one.
MessageCacheStore::MessageCacheStore(SessionSource *session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    if (m_session != nullptr) {
        m_userNo = m_session->userNo();
        connect(m_session, &SessionSource::changed, this, &MessageCacheStore::onSessionChanged);
    }
}

void MessageCacheStore::onSessionChanged()
{
    // A change signal for the same user keeps the cache.
    if (m_session->userNo() == m_userNo) {
        return;
    }
    m_userNo = m_session->userNo();
    reset();
}

QStringList MessageCacheStore::cachedConversationIds() const
{
    return m_byConversation.keys();
}

bool MessageCacheStore::hasConversation(const QString &conversationId) const
{
    return m_byConversation.contains(conversationId);
}

MessageList MessageCacheStore::windowMessages(const QString &conversationId) const
{
    const auto it = m_byConversation.constFind(conversationId);
    return it == m_byConversation.cend() ? MessageList() : it->messages;
}

// Merges newer records into the window. A missing conversation is created even from an empty list,
// and its creation is reported as a full change. For an existing conversation, an empty list
// changes nothing.
void MessageCacheStore::mergeDelta(const QString &conversationId, const MessageList &messages)
{
    auto it = m_byConversation.find(conversationId);
    const bool created = it == m_byConversation.end();
    if (created) {
        it = m_byConversation.insert(conversationId, CachedConversation {});
    } else if (messages.isEmpty()) {
        return;
    }
    it->messages = mergeMessages(std::move(it->messages), messages);
    // trimClosed reports the change itself (a full change, since rows were dropped), so returning
    // here avoids a second signal.
    if (m_closed.contains(conversationId) && it->messages.size() > CLOSED_CHAT_WINDOW) {
        trimClosed(conversationId);
        return;
    }
    // The window wins over the older pages, so what the chat shows changed by these records alone.
    emit conversationChanged(conversationId, created ? MessageList() : messages);
}

void MessageCacheStore::mergeMessage(const QString &conversationId, const core::ImMessage &message)
{
    auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end()) {
        return;
    }
    // The record is overlaid in both the window and the older pages; an unknown conversation or id
    // emits nothing.
    const Overlaid inWindow = overlayIn(it->messages, message);
    const Overlaid inOlder = it->olderMessages ? overlayIn(*it->olderMessages, message) : Overlaid {};
    if (!inWindow.record && !inOlder.record) {
        return;
    }
    // A moved sequence number changes row order, so a full change is reported instead of the
    // record.
    if (inWindow.moved || inOlder.moved) {
        emit conversationChanged(conversationId, {});
        return;
    }
    // When both hold the id, the window's record is reported, since that is the one shown.
    emit conversationChanged(conversationId, {inWindow.record ? *inWindow.record : *inOlder.record});
}

void MessageCacheStore::recomputeQuotes(const QString &conversationId, const core::ImMessage &source)
{
    auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end()) {
        return;
    }
    const QuoteStatus status = quoteStatusFor(source.displayStatus);
    MessageList changed;
    requote(it->messages, source, status, changed);
    if (it->olderMessages) {
        MessageList changedOlder;
        requote(*it->olderMessages, source, status, changedOlder);
        // Changed older records are reported only where the window does not hold the same id,
        // because the window's copy is the one shown.
        changed += notInWindow(changedOlder, it->messages);
    }
    if (!changed.isEmpty()) {
        emit conversationChanged(conversationId, changed);
    }
}

void MessageCacheStore::seed(const QString &conversationId, const MessageList &messages, bool hasMoreOlder)
{
    // Replaces the whole entry: the older pages are dropped and a full change is reported.
    m_byConversation.insert(conversationId, CachedConversation {mergeMessages({}, messages), hasMoreOlder, {}});
    emit conversationChanged(conversationId, {});
}

void MessageCacheStore::setOlder(const QString &conversationId, const MessageList &messages)
{
    auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end()) {
        return;
    }
    // Empty pages over no older pages leave the older list empty but present, without a signal.
    if (messages.isEmpty() && (!it->olderMessages || it->olderMessages->isEmpty())) {
        it->olderMessages = MessageList();
        return; // nothing shown changes
    }
    it->olderMessages = mergeMessages({}, messages);
    emit conversationChanged(conversationId, {});
}

void MessageCacheStore::appendOlder(const QString &conversationId, const MessageList &messages)
{
    auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end()) {
        return;
    }
    // Moved in, not copied: the pages are merged in place and only the new page is appended.
    MessageList older = it->olderMessages ? std::move(*it->olderMessages) : MessageList();
    it->olderMessages = mergeMessages(std::move(older), messages);
    // Where the window holds an id too, the chat keeps showing the window's record.
    emit conversationChanged(conversationId, notInWindow(messages, it->messages));
}

void MessageCacheStore::seedParticipants(
    const QString &conversationId, const QList<core::ImParticipantItem> &participants, const QString &myParticipantId)
{
    m_participantsByConversation.insert(conversationId, CachedParticipants {participants, myParticipantId});
    emit participantsChanged(conversationId);
}

void MessageCacheStore::reset()
{
    // The counter rises on every reset, so a holder of an earlier value can tell the cache was
    // cleared since; the hold counts are kept so later releases still balance their holds.
    ++m_epoch;
    m_byConversation.clear();
    m_participantsByConversation.clear();
    m_closed.clear();
    emit cleared();
}

// Holds are counted, so several chats can show one conversation; a hold ends trimming on merges.
void MessageCacheStore::holdShown(const QString &conversationId)
{
    ++m_shownBy[conversationId];
    m_closed.remove(conversationId);
}

void MessageCacheStore::releaseShown(const QString &conversationId)
{
    // A release without a matching hold is ignored; only the last release marks the conversation
    // closed and trims it.
    const auto it = m_shownBy.find(conversationId);
    if (it == m_shownBy.end()) {
        return;
    }
    if (--*it > 0) {
        return;
    }
    m_shownBy.erase(it);
    m_closed.insert(conversationId);
    trimClosed(conversationId);
}

// Drops the older pages and keeps only the newest CLOSED_CHAT_WINDOW window records. For example,
// five records over the limit removes the five oldest and sets hasMoreOlder, so paging can fetch
// them again. It signals only when something was dropped.
void MessageCacheStore::trimClosed(const QString &conversationId)
{
    auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end()) {
        return;
    }
    const bool hadOlder = it->olderMessages && !it->olderMessages->isEmpty();
    it->olderMessages.reset();
    const qsizetype surplus = it->messages.size() - CLOSED_CHAT_WINDOW;
    if (surplus > 0) {
        it->messages.remove(0, surplus); // ascending: the oldest go
        it->hasMoreOlder = true;
    }
    if (hadOlder || surplus > 0) {
        emit conversationChanged(conversationId, {});
    }
}

const CachedConversation *MessageCacheStore::conversation(const QString &conversationId) const
{
    const auto it = m_byConversation.constFind(conversationId);
    // The pointer refers into the hash and is invalidated by later inserts or removals.
    return it == m_byConversation.cend() ? nullptr : &*it;
}

std::optional<CachedParticipants> MessageCacheStore::participants(const QString &conversationId) const
{
    const auto it = m_participantsByConversation.constFind(conversationId);
    if (it == m_participantsByConversation.cend()) {
        return std::nullopt;
    }
    return *it;
}

bool MessageCacheStore::hasMoreOlder(const QString &conversationId) const
{
    const CachedConversation *entry = conversation(conversationId);
    return entry != nullptr && entry->hasMoreOlder;
}

// Without older pages the window is returned as is; otherwise the window is merged last, so its
// records win on shared ids.
MessageList MessageCacheStore::shownMessages(const QString &conversationId) const
{
    const CachedConversation *entry = conversation(conversationId);
    if (entry == nullptr) {
        return {};
    }
    if (!entry->olderMessages || entry->olderMessages->isEmpty()) {
        return entry->messages;
    }
    return mergeMessages(*entry->olderMessages, entry->messages);
}

} // namespace kelo::messaging
