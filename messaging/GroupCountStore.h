#pragma once

#include "core/records/ConversationRecords.h"
#include "messaging/SessionSource.h"
#include "messaging/SharedTask.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <functional>
#include <optional>

// The user's islands as conversation-list entries, fetched once and shared: the route guard and
// onboarding read the count, the conversations store reads the list. At most one fetch is in flight.
namespace kelo::messaging {

using GroupList = QList<core::GroupSummary>;
// The island list as conversation entries (callKeloSpacesAsGroups).
using FetchGroups = std::function<QCoro::Task<GroupList>()>;

class GroupCountStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // null before the first successful fetch
    Q_PROPERTY(QVariant groupCount READ groupCountForQml NOTIFY changed)
    Q_PROPERTY(bool fetched READ fetched NOTIFY changed)
    Q_PROPERTY(bool error READ error NOTIFY changed)

public:
    // The session must outlive the store.
    GroupCountStore(FetchGroups fetchGroups, SessionSource &session, QObject *parent = nullptr);
    static GroupCountStore *create(QQmlEngine *qml, QJSEngine *js);

    const std::optional<GroupList> &groups() const { return m_groups; }
    std::optional<qsizetype> groupCount() const { return m_groupCount; }
    bool fetched() const { return m_fetched; }
    bool error() const { return m_error; }
    bool isFetching() const { return m_inflight.has_value(); }

    // The cached list; else the fetch in flight; else a new fetch.
    QCoro::Task<GroupList> ensureGroups();
    // The fetch in flight, else a new one (the cache is not consulted).
    QCoro::Task<GroupList> refreshGroups();
    // ensureGroups with its failure swallowed.
    Q_INVOKABLE void fetch();
    // Lets the route guard fetch again.
    Q_INVOKABLE void retry();
    // Back to the initial state (sign-out, account deletion, leaving or creating an island).
    Q_INVOKABLE void invalidate();

    // Local edit: zeroes the unread count of the entry (or the DM) with this conversation id.
    void markConversationRead(const QString &conversationId);

signals:
    void changed();

private:
    QVariant groupCountForQml() const;
    QCoro::Task<GroupList> startFetch();
    static QCoro::Task<GroupList> runFetch(
        GroupCountStore *self, std::weak_ptr<bool> alive, quint64 fetchId, QString userNo);

    FetchGroups m_fetchGroups;
    SessionSource &m_session;
    std::optional<GroupList> m_groups;
    std::optional<qsizetype> m_groupCount;
    bool m_fetched = false;
    bool m_error = false;
    std::optional<SharedTask<GroupList>> m_inflight;
    quint64 m_fetchId = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Sets the unread count of the entry, or else of the DM, with this conversation id to 0. True when
// something matched.
bool markReadInGroups(GroupList &groups, const QString &conversationId);

} // namespace kelo::messaging
