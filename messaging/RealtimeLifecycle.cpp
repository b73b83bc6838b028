/*
 * Keeps the realtime manager's connection in line with the session and the window, and turns
 * realtime traffic into data refreshes. The constructor checks the required dependencies, builds a
 * one-shot debounce timer that ends in syncLatest and a fallback poll timer that calls
 * requestRefresh, subscribes to the session and manager signals, and then applies the current
 * session at once. An outbox event first patches the cache with the message it carries; a listed
 * event type, like a resync, then also restarts the debounce and starts one catch-up fetch per
 * cached conversation. The shared m_alive flag lets those detached fetches see that the lifecycle
 * is gone before they touch the cache.
 */
#include "messaging/RealtimeLifecycle.h"

#include "messaging/MessageMerge.h"
#include "messaging/RealtimeLog.h"
#include "shell/Async.h"

#include <stdexcept>

namespace kelo::messaging {

// Looked up in onOutboxEvent; an event type outside this set still gets its embedded message
// applied, but triggers no refresh or catch-up.
const QSet<QString> REFRESH_EVENT_TYPES {QStringLiteral("MESSAGE_ACCEPTED"), QStringLiteral("MESSAGE_EDITED"),
    QStringLiteral("MESSAGE_RECALLED"), QStringLiteral("CONVERSATION_CREATED"), QStringLiteral("PARTICIPANT_ADDED"),
    QStringLiteral("PARTICIPANT_LEFT")};

namespace {

// Requests a single page of at most CATCH_UP_PAGE_SIZE messages after afterSeq and merges it into
// the cache. If more than that arrived, the rest is not fetched here. The weak pointer is a copy
// of m_alive, so it expires once the lifecycle is destroyed, even while the fetch is in flight.
QCoro::Task<> catchUpOne(std::weak_ptr<bool> alive, MessageCacheAccess *cache,
    std::function<QCoro::Task<core::ImMessagePage>(QString, FetchMessagesOptions)> fetch, QString conversationId,
    double afterSeq)
{
    FetchMessagesOptions options;
    options.afterSeq = afterSeq;
    options.limit = CATCH_UP_PAGE_SIZE;
    const core::ImMessagePage page = co_await fetch(conversationId, options);
    // The cache is a raw pointer, so nothing is merged once the owner is gone. An empty page or a
    // conversation dropped from the cache during the fetch also ends the task without a merge.
    if (alive.expired() || page.items.isEmpty() || !cache->hasConversation(conversationId)) {
        co_return;
    }
    cache->mergeDelta(conversationId, page.items);
}

} // namespace

RealtimeLifecycle::RealtimeLifecycle(RealtimeLifecycleOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // The three required collaborators are dereferenced without checks everywhere below, so a
    // missing one fails here at construction.
    if (!m_options.session || !m_options.manager || !m_options.clock) {
        throw std::invalid_argument("RealtimeLifecycle needs a session, a manager and a clock");
    }
    // Each requestRefresh restarts this timer, so a burst of events closer together than
    // REFRESH_DEBOUNCE_MS ends in a single syncLatest call.
    m_debounce = m_options.clock->createTimer(false, [this] {
        if (m_options.syncLatest) {
            m_options.syncLatest();
        }
    });
    // Armed only while signed in and the socket is not ready, so a live connection costs no wake-ups.
    m_poll = m_options.clock->createTimer(true, [this] { requestRefresh(); });
    // The session and manager signals are connected before onSessionChanged runs. That way the
    // state it sets up is already followed by later changes.
    QObject::connect(m_options.session, &SessionSource::changed, this, &RealtimeLifecycle::onSessionChanged);
    QObject::connect(m_options.manager, &RealtimeManager::statusChanged, this, &RealtimeLifecycle::updatePolling);
    QObject::connect(m_options.manager, &RealtimeManager::outboxEvent, this, &RealtimeLifecycle::onOutboxEvent);
    QObject::connect(m_options.manager, &RealtimeManager::resyncRequested, this, &RealtimeLifecycle::onResync);
    // m_lastStatus starts empty, so this first call records the current status. If the user is
    // already signed in, it opens the connection. With "loading", it only records the status and
    // updates polling.
    onSessionChanged();
}

// Flipping and then dropping the shared flag expires every weak copy held by detached catch-up
// tasks, so they skip their merge.
RealtimeLifecycle::~RealtimeLifecycle()
{
    *m_alive = false;
    m_alive.reset();
}

void RealtimeLifecycle::onSessionChanged()
{
    const QString status = m_options.session->status();
    const QString userNo = m_options.session->userNo();
    // Comparing status and user number catches a switch between two signed-in users. For example,
    // user A to user B, both "authed", still reconnects below.
    if (status == m_lastStatus && userNo == m_lastUserNo) {
        return; // only the token changed: a live connection is kept
    }
    m_lastStatus = status;
    m_lastUserNo = userNo;
    // close() runs before connect() because the manager only creates a client when it has none.
    // This ordering forces a fresh client, authenticated as the new user.
    if (status == QLatin1String(SESSION_AUTHED)) {
        if (m_options.clearAllTyping) {
            m_options.clearAllTyping();
        }
        qCInfo(lcRealtime) << "signed in: a new connection";
        m_options.manager->close();
        m_options.manager->connect();
    } else if (status == QLatin1String(SESSION_ANON)) {
        if (m_options.clearAllTyping) {
            m_options.clearAllTyping();
        }
        qCInfo(lcRealtime) << "signed out: closing the connection";
        m_options.manager->close();
    }
    updatePolling();
}

void RealtimeLifecycle::updatePolling()
{
    // Polling is needed only when the user is signed in and the socket is not ready. Every status
    // change of the manager re-evaluates this condition through the statusChanged connection.
    const bool poll = m_options.session->status() == QLatin1String(SESSION_AUTHED)
        && m_options.manager->getStatus() != QLatin1String(WS_STATUS_READY);
    // An already running poll is left alone. Restarting it on every status change would keep
    // pushing its next tick back.
    if (poll && !m_poll->isActive()) {
        m_poll->start(FALLBACK_POLL_MS);
    } else if (!poll) {
        m_poll->stop();
    }
}

void RealtimeLifecycle::requestRefresh()
{
    // Calls during the window restart it rather than adding calls, which is what makes this a
    // debounce.
    m_debounce->start(REFRESH_DEBOUNCE_MS);
}

void RealtimeLifecycle::catchUpCachedConversations()
{
    // Both are optional in the options, so catch-up silently does nothing until the cache and the
    // fetch function are provided.
    if (!m_options.cache || !m_options.fetchMessages) {
        return;
    }
    for (const QString &conversationId : m_options.cache->cachedConversationIds()) {
        // The starting point is the highest sequence number in the cached window, so only messages
        // newer than what is already held are requested.
        const double after = maxSeq(m_options.cache->windowMessages(conversationId));
        // Each conversation on its own: one failure does not affect the others.
        kelo::startDetached(catchUpOne(m_alive, m_options.cache, m_options.fetchMessages, conversationId, after),
            [](std::exception_ptr) {});
    }
}

void RealtimeLifecycle::onOutboxEvent(const core::ImOutboxEvent &event)
{
    if (m_options.cache && event.payload) {
        // Only an event whose payload has an object under "message" is applied directly; other
        // events fall through to the refresh check.
        const QJsonValue raw = event.payload->value(QStringLiteral("message"));
        if (raw.isObject()) {
            try {
                // parse throws ValidationError when the object does not fit the message schema;
                // that is caught below, so one malformed event cannot stop the refresh that
                // follows.
                const core::ImMessage message = core::imMessageSchema.parse(raw);
                // Without both ids the update could not be placed in the cache, so such a record
                // is skipped.
                if (!message.conversationId.isEmpty() && !message.messageId.isEmpty()) {
                    applyMessageUpdate(*m_options.cache, message.conversationId, message);
                }
            } catch (const core::ValidationError &) {
                // Not a message record: nothing to apply.
            }
        }
    }
    // This runs after the direct patch and whatever the parse outcome. The page fetches then fill
    // in anything the single embedded message did not cover.
    if (REFRESH_EVENT_TYPES.contains(event.eventType)) {
        requestRefresh();
        catchUpCachedConversations();
    }
}

void RealtimeLifecycle::onResync()
{
    // The manager emits resyncRequested on every ready status and on requestResync. So each
    // (re)connection refreshes the list and catches up every cached conversation.
    requestRefresh();
    catchUpCachedConversations();
}

void RealtimeLifecycle::setAppVisibility(const QString &state)
{
    // Repeating the same state is ignored, so the logging and manager calls run only on a real
    // change.
    if (state == m_visibility) {
        return;
    }
    qCInfo(lcRealtime).noquote() << "window" << m_visibility << "->" << state;
    m_visibility = state;
    // Going to the background drops the socket, while "inactive" keeps it and only reports the
    // background state. Any other string is just stored.
    if (state == QLatin1String("background")) {
        m_options.manager->setAppState(QString::fromLatin1(APP_STATE_BACKGROUND));
        m_options.manager->close();
    } else if (state == QLatin1String("inactive")) {
        m_options.manager->setAppState(QString::fromLatin1(APP_STATE_BACKGROUND));
    } else if (state == QLatin1String("active")) {
        // In the active state, connect() recreates a client closed by a previous background, and
        // setAppState runs after it. The manager ignores setAppState while it has no client, so
        // the reverse order would lose the foreground state.
        if (m_options.session->status() == QLatin1String(SESSION_AUTHED)) {
            m_options.manager->connect();
            m_options.manager->setAppState(QString::fromLatin1(APP_STATE_FOREGROUND));
            m_options.manager->requestResync();
        }
    }
}

void RealtimeLifecycle::reconnectNow()
{
    // A hidden window keeps no connection by design of setAppVisibility, so reconnecting here
    // would undo that.
    if (m_options.session->status() != QLatin1String(SESSION_AUTHED) || m_visibility == QLatin1String("background")) {
        return;
    }
    qCInfo(lcRealtime) << "reconnecting now: the system woke or the network came back";
    // Closing first discards the possibly dead client, so connect() builds a new one instead of
    // reusing it.
    m_options.manager->close();
    m_options.manager->connect();
    // "inactive" maps to the background state here, matching what setAppVisibility sent for it.
    m_options.manager->setAppState(
        QString::fromLatin1(m_visibility == QLatin1String("active") ? APP_STATE_FOREGROUND : APP_STATE_BACKGROUND));
    m_options.manager->requestResync();
}

} // namespace kelo::messaging
