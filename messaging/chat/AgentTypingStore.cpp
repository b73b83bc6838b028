/*
 * Holds an expiring typing entry per conversation and announces every change through
 * typingChanged. setTyping writes the entry and (re)starts a lazily created per-conversation timer
 * that calls clearTyping when the window ends. isTyping also compares the deadline with the clock,
 * so a lapsed entry reads as not typing even before its timer fires. With a session, a change of
 * the signed-in user number wipes all entries.
 */
#include "messaging/chat/AgentTypingStore.h"

namespace kelo::messaging {

AgentTypingStore::AgentTypingStore(Clock &clock, SessionSource *session, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_session(session)
{
    if (m_session != nullptr) {
        m_userNo = m_session->userNo();
        connect(m_session, &SessionSource::changed, this, [this] {
            // Only a change of user number clears the entries; a token refresh or status change
            // for the same user keeps them.
            if (m_session->userNo() != m_userNo) {
                m_userNo = m_session->userNo();
                clearAll();
            }
        });
    }
}

AgentTypingStore::~AgentTypingStore() = default;

void AgentTypingStore::setTyping(const QString &conversationId, double sinceSeq)
{
    // operator[] inserts an empty slot the first time, and the timer is made once. Later calls
    // reuse it.
    auto &timer = m_timers[conversationId];
    if (!timer) {
        timer = m_clock.createTimer(false, [this, conversationId] { clearTyping(conversationId); });
    }
    const qint64 now = m_clock.nowMs();
    // For example, at now = 1000 the entry lapses at 91000. An existing entry is replaced, so a
    // second send moves both the deadline and sinceSeq forward.
    m_typing.insert(conversationId, AgentTypingEntry {now + AGENT_TYPING_TIMEOUT_MS, sinceSeq, now});
    timer->start(AGENT_TYPING_TIMEOUT_MS);
    emit typingChanged(conversationId);
}

void AgentTypingStore::clearTyping(const QString &conversationId)
{
    if (const auto it = m_timers.find(conversationId); it != m_timers.end()) {
        it->second->stop();
    }
    // The signal is emitted only when an entry was really removed, so a timer firing after
    // clearAll stays silent.
    if (m_typing.remove(conversationId) > 0) {
        emit typingChanged(conversationId);
    }
}

void AgentTypingStore::clearAll()
{
    for (auto &[id, timer] : m_timers) {
        timer->stop();
    }
    // The keys are taken before clearing, so each listener called by the signals below already
    // sees an empty store.
    const QStringList cleared = m_typing.keys();
    m_typing.clear();
    for (const QString &id : cleared) {
        emit typingChanged(id);
    }
}

std::optional<AgentTypingEntry> AgentTypingStore::entry(const QString &conversationId) const
{
    const auto it = m_typing.constFind(conversationId);
    if (it == m_typing.cend()) {
        return std::nullopt;
    }
    return *it;
}

bool AgentTypingStore::isTyping(const QString &conversationId) const
{
    const auto it = m_typing.constFind(conversationId);
    // A missing entry and an expired entry both read as false.
    return it != m_typing.cend() && it->until > m_clock.nowMs();
}

} // namespace kelo::messaging
