#include "messaging/chat/MessageCacheStore.h"

#include <QSet>

namespace kelo::messaging {

namespace {

const QString QUOTE_AVAILABLE = QStringLiteral("AVAILABLE");
const QString QUOTE_RECALLED = QStringLiteral("RECALLED");
const QString QUOTE_UNAVAILABLE = QStringLiteral("UNAVAILABLE");

// `old` overlaid with the fields `update` carries; the update's sequence number wins.
core::ImMessage overlay(core::ImMessage old, const core::ImMessage &update)
{
    auto take = [](auto &field, const auto &incoming) {
        if (incoming) {
            field = incoming;
        }
    };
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

// Overlays every record of `update`'s id in `list`; true when one was found. The list is re-sorted
// when a sequence number moved.
bool overlayIn(MessageList &list, const core::ImMessage &update)
{
    bool found = false;
    bool moved = false;
    for (auto &cached : list) {
        if (cached.messageId == update.messageId) {
            moved = moved || cached.conversationSeq != update.conversationSeq;
            cached = overlay(std::move(cached), update);
            found = true;
        }
    }
    if (moved) {
        list = mergeMessages(std::move(list), {});
    }
    return found;
}

bool requote(MessageList &list, const core::ImMessage &source, const QuoteStatus &status)
{
    bool changed = false;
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
        changed = true;
    }
    return changed;
}

} // namespace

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

void MessageCacheStore::mergeDelta(const QString &conversationId, const MessageList &messages)
{
    auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end()) {
        it = m_byConversation.insert(conversationId, CachedConversation {});
    } else if (messages.isEmpty()) {
        return;
    }
    it->messages = mergeMessages(std::move(it->messages), messages);
    emit conversationChanged(conversationId);
}

void MessageCacheStore::mergeMessage(const QString &conversationId, const core::ImMessage &message)
{
    auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end()) {
        return;
    }
    bool changed = overlayIn(it->messages, message);
    if (it->olderMessages) {
        changed = overlayIn(*it->olderMessages, message) || changed;
    }
    if (changed) {
        emit conversationChanged(conversationId);
    }
}

void MessageCacheStore::recomputeQuotes(const QString &conversationId, const core::ImMessage &source)
{
    auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end()) {
        return;
    }
    const QuoteStatus status = quoteStatusFor(source.displayStatus);
    bool changed = requote(it->messages, source, status);
    if (it->olderMessages) {
        changed = requote(*it->olderMessages, source, status) || changed;
    }
    if (changed) {
        emit conversationChanged(conversationId);
    }
}

void MessageCacheStore::seed(const QString &conversationId, const MessageList &messages, bool hasMoreOlder)
{
    m_byConversation.insert(conversationId, CachedConversation {mergeMessages({}, messages), hasMoreOlder, {}});
    emit conversationChanged(conversationId);
}

void MessageCacheStore::setOlder(const QString &conversationId, const MessageList &messages)
{
    auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end()) {
        return;
    }
    if (messages.isEmpty() && (!it->olderMessages || it->olderMessages->isEmpty())) {
        it->olderMessages = MessageList();
        return; // nothing shown changes
    }
    it->olderMessages = mergeMessages({}, messages);
    emit conversationChanged(conversationId);
}

void MessageCacheStore::appendOlder(const QString &conversationId, const MessageList &messages)
{
    auto it = m_byConversation.find(conversationId);
    if (it == m_byConversation.end()) {
        return;
    }
    it->olderMessages = mergeMessages(it->olderMessages.value_or(MessageList()), messages);
    emit conversationChanged(conversationId);
}

void MessageCacheStore::seedParticipants(
    const QString &conversationId, const QList<core::ImParticipantItem> &participants, const QString &myParticipantId)
{
    m_participantsByConversation.insert(conversationId, CachedParticipants {participants, myParticipantId});
    emit participantsChanged(conversationId);
}

void MessageCacheStore::reset()
{
    ++m_epoch;
    m_byConversation.clear();
    m_participantsByConversation.clear();
    emit cleared();
}

const CachedConversation *MessageCacheStore::conversation(const QString &conversationId) const
{
    const auto it = m_byConversation.constFind(conversationId);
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
