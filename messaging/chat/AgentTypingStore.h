#pragma once

#include "messaging/Clock.h"
#include "messaging/SessionSource.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>

// Rova's typing indicator per conversation: set when the user sends, cleared by the agent's reply,
// by a skipped reply, by a failed send, or when its 90 s window runs out. Held in memory only.
namespace kelo::messaging {

inline constexpr qint64 AGENT_TYPING_TIMEOUT_MS = 90000;

struct AgentTypingEntry {
    qint64 until = 0; // ms epoch when the indicator lapses
    double sinceSeq = 0; // the conversation's highest sequence number when the user sent
    qint64 startedAt = 0; // ms epoch of that send
};

class AgentTypingStore : public QObject {
    Q_OBJECT

public:
    // The clock (and the session, when given) must outlive the store. With a session every entry is
    // cleared when the signed-in user number changes.
    explicit AgentTypingStore(Clock &clock, SessionSource *session = nullptr, QObject *parent = nullptr);
    ~AgentTypingStore() override;

    // (Re)starts the conversation's 90 s window from now.
    void setTyping(const QString &conversationId, double sinceSeq);
    void clearTyping(const QString &conversationId);
    void clearAll();

    std::optional<AgentTypingEntry> entry(const QString &conversationId) const;
    // The entry exists and its window has not run out.
    bool isTyping(const QString &conversationId) const;

signals:
    void typingChanged(const QString &conversationId);

private:
    Clock &m_clock;
    SessionSource *m_session = nullptr;
    QString m_userNo;
    QHash<QString, AgentTypingEntry> m_typing;
    // One timer per conversation ever typed in; kept when the entry goes, so that a timer is never
    // destroyed from its own callback.
    std::map<QString, std::unique_ptr<Timer>> m_timers;
};

} // namespace kelo::messaging
