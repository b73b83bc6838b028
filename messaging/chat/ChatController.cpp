/*
 * Backs the QML chat view of one conversation. Dependencies arrive either through the constructor
 * or, for a QML instance, from the ChatSessionContext singleton in componentComplete; init then
 * connects the realtime, cache, typing and draft signals and builds the ChatSender. open() shows
 * the cached state at once and starts runOpen as a detached coroutine. Each piece of async work is
 * started with an OpenGuard of conversation id, generation and cache epoch, and the guard checks
 * let late results be dropped after a switch, a reopen or a cache clear. Catch-ups asked for
 * before the chat is ready are held until setPhase reaches ready.
 */
#include "messaging/chat/ChatController.h"

#include "core/analytics/Reporters.h"
#include "messaging/Clock.h"
#include "messaging/MessageContent.h"
#include "messaging/MessageMerge.h"
#include "messaging/RealtimeManager.h"
#include "messaging/chat/AgentTypingStore.h"
#include "messaging/chat/ChatDraftStore.h"
#include "messaging/chat/ClosedChatSendHost.h"
#include "messaging/chat/MessageCacheStore.h"
#include "shell/Async.h"
#include "shell/QmlSingleton.h"

#include <algorithm>
#include <stdexcept>

namespace kelo::messaging {

namespace {

// Participants of this type count as the agent whose replies end the typing indicator.
const QString AI_AGENT = QStringLiteral("AI_AGENT");

QSet<QString> agentIdsOf(const QList<core::ImParticipantItem> &participants)
{
    QSet<QString> ids;
    for (const auto &p : participants) {
        if (p.participantType == AI_AGENT) {
            ids.insert(p.participantId);
        }
    }
    return ids;
}

// Passed to every detached task here: their failures are dropped rather than rethrown.
void ignoreFailure(std::exception_ptr)
{
}

} // namespace

// This constructor leaves no dependencies; componentComplete fetches them from the QML engine and
// only then opens a conversation.
ChatController::ChatController(QObject *parent)
    : QObject(parent)
{
}

// With dependencies given, there is no QML completion to wait for, so the controller counts as
// complete. A later setConversationId then opens at once.
ChatController::ChatController(const ChatSessionDeps &deps, QObject *parent)
    : QObject(parent)
    , m_deps(deps)
    , m_complete(true)
{
    init();
}

// Passing an empty id releases the cache hold on the conversation shown last.
ChatController::~ChatController()
{
    // What the user sent still goes after the chat closes: queued texts leave now, and sends in
    // flight or waiting behind one settle into the cache.
    if (m_sender && m_deps) {
        ChatSender::retire(
            std::move(m_sender), std::make_unique<ClosedChatSendHost>(m_deps->cache, m_deps->typing, m_identities));
    }
    showInCache({});
}

// holdShown and releaseShown stay paired: each switch releases the previous id before holding the
// new one, and an empty id means nothing is held.
void ChatController::showInCache(const QString &conversationId)
{
    if (conversationId == m_shownInCache || !m_deps) {
        return;
    }
    if (!m_shownInCache.isEmpty()) {
        m_deps->cache.releaseShown(m_shownInCache);
    }
    m_shownInCache = conversationId;
    if (!conversationId.isEmpty()) {
        m_deps->cache.holdShown(conversationId);
    }
}

// m_deps is built only once, so a second completion skips init and just reopens the current
// conversation.
void ChatController::componentComplete()
{
    m_complete = true;
    if (!m_deps) {
        QQmlEngine *engine = qmlEngine(this);
        if (engine == nullptr) {
            qWarning("ChatController: created outside a QML engine without dependencies");
            return;
        }
        m_deps.emplace(kelo::qmlSingletonFrom<ChatSessionContext>(engine)->deps());
        init();
    }
    if (!m_conversationId.isEmpty()) {
        open();
    }
}

void ChatController::init()
{
    const ChatSessionDeps &d = *m_deps;
    // Checked before any timer or connection is made, so a missing source leaves nothing half
    // wired.
    if (!d.installId) {
        throw std::invalid_argument("ChatController needs an install id source");
    }
    // The repeating poll only catches up; updatePolling decides when it runs.
    m_poll = d.clock.createTimer(true, [this] { startCatchUp(QStringLiteral("poll")); });
    // A controller made in QML gets here once its bindings have read the empty status: announce
    // the connection's current one, or a chat opened on a connection that is already up would show
    // it as limited until the next reconnect.
    onWsStatus(d.realtime.getStatus());

    connect(&d.realtime, &RealtimeManager::outboxEvent, this, &ChatController::onOutboxEvent);
    connect(&d.realtime, &RealtimeManager::statusChanged, this, &ChatController::onWsStatus);
    connect(&d.realtime, &RealtimeManager::resyncRequested, this, [this] { startCatchUp(QStringLiteral("resync")); });
    // Changes to other conversations are ignored; the cache outlives this controller and reports
    // for all of them.
    connect(&d.cache, &MessageCacheStore::conversationChanged, this,
        [this](const QString &conversationId, const MessageList &changedRecords) {
            if (conversationId != m_conversationId) {
                return;
            }
            // A new message, a recall or a page touches its own rows; the whole list is read
            // again only when the cache cannot say what changed.
            m_messages.applyChange(
                changedRecords, [this, &conversationId] { return m_deps->cache.shownMessages(conversationId); });
        });
    // Bumping the generation makes isCurrentOpen fail for every open, catch-up or participant
    // fetch still in flight, so their results are dropped.
    connect(&d.cache, &MessageCacheStore::cleared, this, [this] {
        // Another user signed in: nothing of the previous one stays on screen or in flight.
        ++m_generation;
        m_identities.clear();
        m_participants.clear();
        m_myParticipantId.clear();
        m_agentIds.clear();
        m_messages.setViewer({}, {});
        syncFromCache();
        emit participantsChanged();
    });
    connect(&d.typing, &AgentTypingStore::typingChanged, this, [this](const QString &conversationId) {
        if (conversationId == m_conversationId) {
            updateAgentTyping();
        }
    });
    connect(&d.drafts, &ChatDraftStore::draftChanged, this, [this](const QString &conversationId) {
        if (conversationId == m_conversationId) {
            emit draftChanged();
        }
    });

    // Without both an uploader and an unsent store there is no sender, and every send, retry,
    // recall and typing call below does nothing.
    UnsentMessageStore *unsent = d.unsentStore ? d.unsentStore() : nullptr;
    if (d.uploader != nullptr && unsent != nullptr) {
        m_sender = std::make_unique<ChatSender>(*this, d.imApi, *d.uploader, d.analytics, d.clock, *unsent);
        connect(m_sender.get(), &ChatSender::localFilesChanged, this, &ChatController::localFilesChanged);
    }
}

// The flush runs detached and its failure is dropped, so switching away never waits on it.
void ChatController::flushSender(const QString &conversationId)
{
    if (m_sender && !conversationId.isEmpty()) {
        kelo::startDetached(m_sender->flushConversation(conversationId), ignoreFailure);
    }
}

void ChatController::setConversationId(const QString &conversationId)
{
    if (conversationId == m_conversationId) {
        return;
    }
    // The outgoing conversation is flushed before the id changes, while m_conversationId still
    // names it.
    flushSender(m_conversationId);
    m_conversationId = conversationId;
    emit conversationIdChanged();
    emit draftChanged();
    emit pendingChanged();
    // Before completion the id is only stored; componentComplete opens it later.
    if (m_deps && m_complete) {
        open();
    }
}

ChatController::OpenGuard ChatController::guard() const
{
    // Without dependencies the epoch is 0, and cacheUnchanged then fails for any guard anyway.
    return {m_conversationId, m_generation, m_deps ? m_deps->cache.epoch() : 0};
}

// The three checks narrow in turn. A result for a conversation still shown but reopened since
// passes showsConversation and fails isCurrentOpen.
bool ChatController::cacheUnchanged(const OpenGuard &guard) const
{
    return m_deps && m_deps->cache.epoch() == guard.cacheEpoch;
}

bool ChatController::showsConversation(const OpenGuard &guard) const
{
    return cacheUnchanged(guard) && m_conversationId == guard.conversationId;
}

bool ChatController::isCurrentOpen(const OpenGuard &guard) const
{
    return showsConversation(guard) && m_generation == guard.generation;
}

void ChatController::setAttended(bool attended)
{
    if (attended == m_attended) {
        return;
    }
    m_attended = attended;
    emit attendedChanged();
    // Reading is marked only when the view becomes attended, something is left unmarked and the
    // chat is ready.
    if (!attended || m_unmarkedSeq <= 0 || !m_deps || m_phase != QLatin1String(CHAT_PHASE_READY)) {
        return;
    }
    // For example, with 40 left unmarked and 42 as the highest shown sequence, 42 is marked and
    // the pending value drops to 0.
    const double seq = std::max(m_unmarkedSeq, maxSeq(workingList()));
    m_unmarkedSeq = 0;
    kelo::startDetached(runMarkRead(QPointer<ChatController>(this), guard(), seq), ignoreFailure);
}

void ChatController::reload()
{
    if (m_deps && m_complete) {
        open();
    }
}

void ChatController::open()
{
    const ChatSessionDeps &d = *m_deps;
    // A new generation invalidates the guards of any earlier open's work, and a catch-up held for
    // the previous chat is dropped.
    ++m_generation;
    m_catchUpPending = false;
    m_unmarkedSeq = 0;
    const QString id = m_conversationId;
    showInCache(id);
    // An empty id resets the view to no conversation in a loading phase and starts no fetch.
    if (id.isEmpty()) {
        m_participants.clear();
        m_myParticipantId.clear();
        m_agentIds.clear();
        m_messages.setViewer({}, {});
        syncFromCache();
        emit participantsChanged();
        setOlderState(false, false);
        setPhase(QString::fromLatin1(CHAT_PHASE_LOADING), std::nullopt);
        updateAgentTyping();
        return;
    }
    const qint64 startedAt = d.clock.nowMs();

    // Every open starts at the latest window, without a known endpoint.
    SenderIdentity &identity = m_identities[id];
    identity.conversationId = id;
    // Only the endpoint is cleared; a participant id kept from an earlier open of the same
    // conversation stays.
    identity.senderEndpointId.clear();
    showCachedParticipants();
    // The cached participant list can supply the sender id before the server's list arrives.
    if (identity.senderParticipantId.isEmpty()) {
        identity.senderParticipantId = m_myParticipantId;
    }
    // Clearing the older pages leaves only the latest window to show.
    d.cache.setOlder(id, {});
    syncFromCache();
    updateAgentTyping();

    // A cached window makes the open ready at once and reports it as warm. Otherwise the chat
    // stays loading until runOpen lands its first page.
    const bool warm = !d.cache.windowMessages(id).isEmpty();
    if (warm) {
        setOlderState(d.cache.hasMoreOlder(id), false);
        setPhase(QString::fromLatin1(CHAT_PHASE_READY), std::nullopt);
        core::reportChatConversationOpen(
            d.analytics, {id, true, qint64(workingList().size()), d.clock.nowMs() - startedAt});
    } else {
        setOlderState(false, false);
        setPhase(QString::fromLatin1(CHAT_PHASE_LOADING), std::nullopt);
    }
    kelo::startDetached(runOpen(QPointer<ChatController>(this), guard(), warm, startedAt), ignoreFailure);
}

void ChatController::setPhase(const QString &phase, const std::optional<QString> &errorText)
{
    // The signal is emitted only on a real change, but polling and any held catch-up are checked
    // on every call.
    if (phase != m_phase || errorText != m_errorText) {
        m_phase = phase;
        m_errorText = errorText;
        emit phaseChanged();
    }
    updatePolling();
    // The flag is cleared before the call, so a held catch-up runs only once.
    if (m_phase == QLatin1String(CHAT_PHASE_READY) && m_catchUpPending) {
        m_catchUpPending = false;
        startCatchUp(m_pendingTrigger);
    }
}

void ChatController::setOlderState(bool hasMoreOlder, bool loadingOlder)
{
    if (hasMoreOlder == m_hasMoreOlder && loadingOlder == m_loadingOlder) {
        return;
    }
    m_hasMoreOlder = hasMoreOlder;
    m_loadingOlder = loadingOlder;
    emit olderStateChanged();
}

void ChatController::showCachedParticipants()
{
    // With no cached entry, the participants, own id and agent set are all emptied rather than
    // left from the previous conversation.
    const auto cached = m_deps->cache.participants(m_conversationId);
    m_participants = cached ? cached->participants : QList<core::ImParticipantItem>();
    m_myParticipantId = cached ? cached->myParticipantId : QString();
    m_agentIds = agentIdsOf(m_participants);
    m_messages.setViewer(m_myParticipantId, m_agentIds);
    emit participantsChanged();
}

void ChatController::applyParticipants(const QString &conversationId, const core::ImParticipantList &list)
{
    // The cache is seeded even when the list belongs to a conversation no longer shown; only the
    // view update is skipped.
    m_deps->cache.seedParticipants(conversationId, list.participants, list.myParticipantId);
    if (conversationId != m_conversationId) {
        return;
    }
    SenderIdentity &identity = m_identities[conversationId];
    identity.conversationId = conversationId;
    identity.senderParticipantId = list.myParticipantId;
    m_participants = list.participants;
    m_myParticipantId = list.myParticipantId;
    m_agentIds = agentIdsOf(m_participants);
    m_messages.setViewer(m_myParticipantId, m_agentIds);
    emit participantsChanged();
    // The check runs after the agent ids are refreshed, so a reply from a newly known agent can
    // end the indicator.
    aiReplyCheck(conversationId);
}

void ChatController::syncFromCache()
{
    m_messages.sync(
        m_deps && !m_conversationId.isEmpty() ? m_deps->cache.shownMessages(m_conversationId) : MessageList());
}

void ChatController::updatePolling()
{
    if (!m_poll) {
        return;
    }
    // This polling mirrors the lifecycle's but is scoped to the open chat: a shown, ready
    // conversation while the socket is not ready.
    const bool poll = !m_conversationId.isEmpty() && m_phase == QLatin1String(CHAT_PHASE_READY)
        && m_wsStatus != QLatin1String(WS_STATUS_READY);
    if (poll && !m_poll->isActive()) {
        m_poll->start(CHAT_POLL_INTERVAL_MS);
    } else if (!poll) {
        m_poll->stop();
    }
}

void ChatController::onWsStatus(const QString &status)
{
    if (status == m_wsStatus) {
        return;
    }
    m_wsStatus = status;
    emit wsStatusChanged();
    updatePolling();
}

void ChatController::onOutboxEvent(const core::ImOutboxEvent &event)
{
    // Events without a conversation id never match, since value_or turns them into an empty
    // string.
    if (m_conversationId.isEmpty() || event.conversationId.value_or(QString()) != m_conversationId) {
        return;
    }
    // Every message event just triggers a page catch-up, instead of being applied directly.
    if (event.eventType.startsWith(QLatin1String("MESSAGE_"))) {
        startCatchUp(QStringLiteral("ws"));
    } else if (event.eventType == QLatin1String("ASSISTANT_REPLY_SKIPPED")) {
        m_deps->typing.clearTyping(m_conversationId);
    } else if (event.eventType == QLatin1String("PARTICIPANT_ADDED")
        || event.eventType == QLatin1String("PARTICIPANT_LEFT")) {
        kelo::startDetached(runRefreshParticipants(QPointer<ChatController>(this), guard()), ignoreFailure);
    }
}

void ChatController::startCatchUp(const QString &trigger)
{
    // Without dependencies, completion or a conversation there is nothing to catch up into, and
    // the request is dropped rather than held.
    if (!m_deps || !m_complete || m_conversationId.isEmpty()) {
        return;
    }
    if (m_phase != QLatin1String(CHAT_PHASE_READY)) {
        // The open's own fetch has not landed yet: catching up from an empty list would page
        // through the whole history. Run once the chat is ready.
        m_catchUpPending = true;
        // Only the latest trigger is kept; several early requests collapse into one catch-up.
        m_pendingTrigger = trigger;
        return;
    }
    kelo::startDetached(runCatchUp(QPointer<ChatController>(this), guard(), trigger), ignoreFailure);
}

// Ends the typing indicator once an agent message newer than the send that started it is found,
// and reports how long the reply took.
void ChatController::aiReplyCheck(const QString &conversationId)
{
    const ChatSessionDeps &d = *m_deps;
    const auto entry = d.typing.entry(conversationId);
    if (!entry) {
        return;
    }
    const bool shown = conversationId == m_conversationId;
    const MessageList list = shown ? workingList() : d.cache.shownMessages(conversationId);
    // For the shown chat the live agent set is used, otherwise the one derived from the cached
    // participants.
    QSet<QString> agents = m_agentIds;
    if (!shown) {
        const auto cached = d.cache.participants(conversationId);
        agents = agentIdsOf(cached ? cached->participants : QList<core::ImParticipantItem>());
    }
    // The list is ascending: only the messages after the typing started are looked at.
    const auto after = std::upper_bound(list.cbegin(), list.cend(), entry->sinceSeq,
        [](double seq, const core::ImMessage &message) { return seq < message.conversationSeq; });
    for (auto it = after; it != list.cend(); ++it) {
        const core::ImMessage &message = *it;
        // The first agent message found ends the search; for example, with sinceSeq 10 and
        // sequences 8, 10, 11, 12, the scan starts at 11.
        if (message.senderParticipantId && agents.contains(*message.senderParticipantId)) {
            core::reportChatAiReply(d.analytics,
                {conversationId, message.messageId, message.conversationSeq, messageText(message),
                    d.clock.nowMs() - entry->startedAt});
            d.typing.clearTyping(conversationId);
            return;
        }
    }
}

bool ChatController::agentTyping() const
{
    return m_agentTyping;
}

void ChatController::updateAgentTyping()
{
    // The store re-checks the deadline with the clock, so a lapsed entry turns this off even
    // before its timer fires.
    const bool typing = m_deps && !m_conversationId.isEmpty() && m_deps->typing.isTyping(m_conversationId);
    if (typing != m_agentTyping) {
        m_agentTyping = typing;
        emit agentTypingChanged();
    }
}

QString ChatController::draft() const
{
    return m_deps && !m_conversationId.isEmpty() ? m_deps->drafts.getChatDraft(m_conversationId) : QString();
}

void ChatController::setDraft(const QString &text)
{
    if (m_deps && !m_conversationId.isEmpty()) {
        m_deps->drafts.setDraft(m_conversationId, text);
    }
}

void ChatController::loadOlder()
{
    if (!m_deps || !m_complete) {
        return;
    }
    // The lambda takes the controller and the task as parameters, so both are copied into the
    // coroutine frame. The QPointer then turns null if the controller is destroyed before the load
    // ends.
    kelo::startDetached(
        [](QPointer<ChatController> self, QCoro::Task<bool> load) -> QCoro::Task<> {
            const bool ok = co_await std::move(load);
            if (!ok && self) {
                emit self->olderLoadFailed();
            }
        }(QPointer<ChatController>(this), loadOlderAsync()),
        ignoreFailure);
}

QCoro::Task<bool> ChatController::loadOlderAsync()
{
    if (!m_deps || m_conversationId.isEmpty()) {
        // With nothing to load, the result is success, so no olderLoadFailed is emitted.
        return []() -> QCoro::Task<bool> { co_return true; }();
    }
    return runLoadOlder(QPointer<ChatController>(this), guard());
}

PendingRowsModel *ChatController::pending()
{
    // Returns null while there is no sender or no conversation.
    return m_sender && !m_conversationId.isEmpty() ? m_sender->pending(m_conversationId) : nullptr;
}

QVariantMap ChatController::localImageUriByMessageId() const
{
    QVariantMap map;
    if (m_sender) {
        const auto &uris = m_sender->localImageUriByMessageId();
        for (auto it = uris.cbegin(); it != uris.cend(); ++it) {
            map.insert(it.key(), it.value());
        }
    }
    return map;
}

QVariantMap ChatController::localVoiceUriByMessageId() const
{
    QVariantMap map;
    if (m_sender) {
        const auto &uris = m_sender->localVoiceUriByMessageId();
        for (auto it = uris.cbegin(); it != uris.cend(); ++it) {
            map.insert(it.key(), it.value());
        }
    }
    return map;
}

// Builds the quote from the working list. When several participants match the sender, the last
// match supplies the display name. The text preview is copied only when the quote state is
// AVAILABLE.
std::optional<core::ImQuotedMessage> ChatController::quoteOf(const QString &messageId) const
{
    if (messageId.isEmpty()) {
        return std::nullopt;
    }
    for (const auto &message : workingList()) {
        if (message.messageId != messageId) {
            continue;
        }
        core::ImQuotedMessage quote;
        quote.messageId = message.messageId;
        quote.senderParticipantId = message.senderParticipantId;
        quote.messageType = message.messageType;
        for (const auto &p : m_participants) {
            if (message.senderParticipantId == p.participantId) {
                quote.senderDisplayName = p.displayName;
            }
        }
        const QuoteStatus status = quoteStatusFor(message.displayStatus);
        quote.sourceDisplayStatus = status.sourceDisplayStatus;
        quote.quoteState = status.quoteState;
        if (status.quoteState == QLatin1String("AVAILABLE")) {
            quote.contentPreview = message.displayTextPreview;
        }
        return quote;
    }
    return std::nullopt;
}

// An empty quoted id yields no quote, so a plain send passes std::nullopt.
void ChatController::send(const QString &text, const QString &quotedMessageId)
{
    if (m_sender) {
        m_sender->send(text, quoteOf(quotedMessageId));
    }
}

void ChatController::sendComposed(
    const QString &text, const QList<ComposerImage> &images, const QString &quotedMessageId)
{
    if (m_sender) {
        m_sender->sendComposed(text, images, quoteOf(quotedMessageId));
    }
}

void ChatController::sendVoice(const QString &fileUri, qint64 durationMs, const QString &quotedMessageId)
{
    if (m_sender) {
        m_sender->sendVoice(VoiceRecording {fileUri, durationMs}, quoteOf(quotedMessageId));
    }
}

void ChatController::retry(const QString &clientMessageId)
{
    if (m_sender) {
        m_sender->retry(clientMessageId);
    }
}

void ChatController::notifyTyping()
{
    if (m_sender) {
        m_sender->notifyTyping();
    }
}

// Without a sender, the recall resolves to the rejected outcome instead of failing.
QCoro::Task<QString> ChatController::recallAsync(const QString &messageId)
{
    if (!m_sender) {
        return []() -> QCoro::Task<QString> { co_return QString::fromLatin1(RECALL_REJECTED); }();
    }
    return m_sender->recall(messageId);
}

// The id is passed in with the task, so recallFinished still names the message after the awaited
// call.
void ChatController::recall(const QString &messageId)
{
    kelo::startDetached(
        [](QPointer<ChatController> self, QString id, QCoro::Task<QString> recalling) -> QCoro::Task<> {
            const QString outcome = co_await std::move(recalling);
            if (self) {
                emit self->recallFinished(id, outcome);
            }
        }(QPointer<ChatController>(this), messageId, recallAsync(messageId)),
        ignoreFailure);
}

// value() returns a default identity for an unknown conversation, and the id is filled in so the
// result always names its conversation.
SenderIdentity ChatController::senderIdentity(const QString &conversationId) const
{
    SenderIdentity identity = m_identities.value(conversationId);
    identity.conversationId = conversationId;
    return identity;
}

// The typing window starts from the highest sequence already held, so only later messages can
// count as the reply.
void ChatController::startAgentTyping(const QString &conversationId)
{
    const MessageList list
        = conversationId == m_conversationId ? workingList() : m_deps->cache.shownMessages(conversationId);
    m_deps->typing.setTyping(conversationId, maxSeq(list));
}

void ChatController::expectAgentAnswer()
{
    if (m_deps && !m_conversationId.isEmpty()) {
        startAgentTyping(m_conversationId);
    }
}

void ChatController::stopAgentTyping(const QString &conversationId)
{
    m_deps->typing.clearTyping(conversationId);
}

// The check runs after the merge, so an agent reply inside the accepted batch clears the indicator
// at once.
void ChatController::acceptMessages(const QString &conversationId, const MessageList &messages)
{
    mergeAccepted(m_deps->cache, conversationId, messages);
    aiReplyCheck(conversationId);
}

void ChatController::applyRecall(const QString &conversationId, const core::ImMessage &message)
{
    applyMessageUpdate(m_deps->cache, conversationId, message);
}

// No error maps to an undefined value for QML rather than an empty string.
QVariant ChatController::errorTextForQml() const
{
    return m_errorText ? QVariant(*m_errorText) : QVariant();
}

QVariant ChatController::myParticipantIdForQml() const
{
    return m_myParticipantId.isEmpty() ? QVariant() : QVariant(m_myParticipantId);
}

// Each missing optional field becomes an undefined QVariant, so QML can tell it apart from an
// empty string.
QVariantList ChatController::participantsForQml() const
{
    QVariantList list;
    list.reserve(m_participants.size());
    auto optional = [](const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); };
    for (const auto &p : m_participants) {
        list.append(QVariantMap {{QStringLiteral("participantId"), p.participantId},
            {QStringLiteral("participantType"), p.participantType}, {QStringLiteral("role"), optional(p.role)},
            {QStringLiteral("displayName"), optional(p.displayName)},
            {QStringLiteral("personNo"), optional(p.personNo)}, {QStringLiteral("avatar"), optional(p.avatar)}});
    }
    return list;
}

} // namespace kelo::messaging
