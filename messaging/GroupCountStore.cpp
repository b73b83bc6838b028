#include "messaging/GroupCountStore.h"

#include "shell/QmlSingleton.h"

namespace kelo::messaging {

bool markReadInGroups(GroupList &groups, const QString &conversationId)
{
    for (core::GroupSummary &entry : groups) {
        if (entry.conversationId == conversationId) {
            entry.unreadCount = 0;
            return true;
        }
    }
    for (core::GroupSummary &entry : groups) {
        if (entry.directAi && entry.directAi->conversationId == conversationId) {
            entry.directAi->unreadCount = 0;
            return true;
        }
    }
    return false;
}

GroupCountStore::GroupCountStore(FetchGroups fetchGroups, SessionSource &session, QObject *parent)
    : QObject(parent)
    , m_fetchGroups(std::move(fetchGroups))
    , m_session(session)
{
}

GroupCountStore *GroupCountStore::create(QQmlEngine *, QJSEngine *js)
{
    return kelo::qmlSingletonFrom<GroupCountStore>(js);
}

QVariant GroupCountStore::groupCountForQml() const
{
    return m_groupCount ? QVariant::fromValue(qint64(*m_groupCount)) : QVariant();
}

QCoro::Task<GroupList> GroupCountStore::ensureGroups()
{
    if (m_groups) {
        return [](GroupList cached) -> QCoro::Task<GroupList> { co_return cached; }(*m_groups);
    }
    return refreshGroups();
}

QCoro::Task<GroupList> GroupCountStore::refreshGroups()
{
    if (m_inflight) {
        return m_inflight->result();
    }
    return startFetch();
}

QCoro::Task<GroupList> GroupCountStore::startFetch()
{
    const quint64 id = ++m_fetchId;
    m_fetched = true;
    SharedTask<GroupList> task(runFetch(this, m_alive, id, m_session.userNo()));
    if (!task.isDone()) {
        m_inflight = task;
    }
    emit changed();
    return task.result();
}

QCoro::Task<GroupList> GroupCountStore::runFetch(
    GroupCountStore *self, std::weak_ptr<bool> alive, quint64 fetchId, QString userNo)
{
    GroupList groups;
    try {
        groups = co_await self->m_fetchGroups();
    } catch (...) {
        if (!alive.expired() && self->m_session.userNo() == userNo && self->m_fetchId == fetchId) {
            self->m_error = true;
            self->m_inflight.reset();
            emit self->changed();
        }
        throw;
    }
    if (!alive.expired() && self->m_session.userNo() == userNo && self->m_fetchId == fetchId) {
        self->m_groups = groups;
        self->m_groupCount = groups.size();
        self->m_error = false;
        self->m_inflight.reset();
        emit self->changed();
    }
    co_return groups;
}

void GroupCountStore::fetch()
{
    kelo::startDetached([](QCoro::Task<GroupList> task) -> QCoro::Task<> { co_await std::move(task); }(ensureGroups()),
        [](std::exception_ptr) {});
}

void GroupCountStore::retry()
{
    m_fetched = false;
    m_error = false;
    emit changed();
}

void GroupCountStore::invalidate()
{
    ++m_fetchId; // a fetch in flight no longer writes here
    m_groups.reset();
    m_groupCount.reset();
    m_fetched = false;
    m_error = false;
    m_inflight.reset();
    emit changed();
}

void GroupCountStore::markConversationRead(const QString &conversationId)
{
    if (m_groups && markReadInGroups(*m_groups, conversationId)) {
        emit changed();
    }
}

} // namespace kelo::messaging
