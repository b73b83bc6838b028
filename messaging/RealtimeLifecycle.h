#pragma once

#include "core/records/MessageRecords.h"
#include "messaging/Clock.h"
#include "messaging/ImApi.h"
#include "messaging/MessageCacheAccess.h"
#include "messaging/RealtimeManager.h"
#include "messaging/SessionSource.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

// Keeps the realtime connection in step with the sign-in state and the window, and turns realtime
// events, reconnections and fallback polls into data refreshes.
namespace kelo::messaging {

inline constexpr qint64 REFRESH_DEBOUNCE_MS = 800;
inline constexpr qint64 FALLBACK_POLL_MS = 15000;
inline constexpr int CATCH_UP_PAGE_SIZE = 100;

// The outbox event types after which the conversation list and cached chats are refreshed.
extern const QSet<QString> REFRESH_EVENT_TYPES;

struct RealtimeLifecycleOptions {
    SessionSource *session = nullptr; // required
    RealtimeManager *manager = nullptr; // required
    Clock *clock = nullptr; // required
    MessageCacheAccess *cache = nullptr; // optional until the cache exists
    // The conversation store's silent refresh.
    std::function<void()> syncLatest;
    // Clears every agent typing indicator.
    std::function<void()> clearAllTyping;
    // One page of a conversation's messages (imApi.fetchMessages).
    std::function<QCoro::Task<core::ImMessagePage>(QString conversationId, FetchMessagesOptions options)> fetchMessages;
};

class RealtimeLifecycle : public QObject {
    Q_OBJECT

public:
    // Starts following the session at once (the current state is applied immediately).
    explicit RealtimeLifecycle(RealtimeLifecycleOptions options, QObject *parent = nullptr);
    ~RealtimeLifecycle() override;

    // The window's state: "active" (shown and usable), "inactive" (shown, not in front) or
    // "background" (hidden).
    void setAppVisibility(const QString &state);
    // The system resumed from sleep or the network came back: a socket may look open and be dead,
    // so while signed in and shown, replace the connection now and resynchronise.
    void reconnectNow();

    // Restarts the 800 ms refresh window.
    void requestRefresh();
    // Fetches what came after each cached conversation's highest sequence number, in parallel.
    void catchUpCachedConversations();

private:
    void onSessionChanged();
    void onOutboxEvent(const core::ImOutboxEvent &event);
    void onResync();
    void updatePolling();

    RealtimeLifecycleOptions m_options;
    QString m_lastStatus;
    QString m_lastUserNo;
    QString m_visibility = QStringLiteral("active");
    std::unique_ptr<Timer> m_debounce;
    std::unique_ptr<Timer> m_poll;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kelo::messaging
