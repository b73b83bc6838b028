/*
 * Holds the signed-in user's conversation summaries, mirrors them into the list model and
 * publishes the status, error and unread total to QML. Loads, refreshes and silent syncs all go
 * through runIn, which fetches from the group count store and stores the result only if this store
 * still exists, the user is unchanged and no reset happened meanwhile. Local edits (read, rename,
 * costume) change m_groups in place and then hand the whole list to the model, whose change
 * signals recompute the unread total.
 */
#include "messaging/ConversationsStore.h"

#include "core/Errors.h"
#include "core/ServiceContract.h"
#include "messaging/ConversationHelpers.h"
#include "messaging/Push.h"
#include "shell/QmlSingleton.h"

namespace kelo::messaging {

ConversationsStore::ConversationsStore(GroupCountStore &groupCount, SessionSource &session, QObject *parent)
    : QObject(parent)
    , m_groupCount(groupCount)
    , m_session(session)
    , m_userNo(session.userNo())
{
    // Only a change to a different user number resets the store.
    QObject::connect(&m_session, &SessionSource::changed, this, &ConversationsStore::onSessionChanged);
    // Whatever changed the rows, the total follows.
    const auto recount = [this] {
        const qint64 total = computeTotalUnread(m_groups);
        if (total != m_totalUnread) {
            m_totalUnread = total;
            emit totalUnreadChanged();
        }
    };
    QObject::connect(&m_model, &QAbstractItemModel::dataChanged, this, recount);
    QObject::connect(&m_model, &QAbstractItemModel::rowsInserted, this, recount);
    QObject::connect(&m_model, &QAbstractItemModel::rowsRemoved, this, recount);
    QObject::connect(&m_model, &QAbstractItemModel::modelReset, this, recount);
}

ConversationsStore *ConversationsStore::create(QQmlEngine *, QJSEngine *js)
{
    return kelo::qmlSingletonFrom<ConversationsStore>(js);
}

void ConversationsStore::onSessionChanged()
{
    // A change signal that leaves the user number unchanged is ignored.
    if (m_session.userNo() == m_userNo) {
        return;
    }
    m_userNo = m_session.userNo();
    reset();
}

QVariant ConversationsStore::errorForQml() const
{
    return m_error ? QVariant(*m_error) : QVariant();
}

void ConversationsStore::setGroups(QList<core::GroupSummary> groups)
{
    m_groups = std::move(groups);
    m_model.setEntries(m_groups);
}

QCoro::Task<> ConversationsStore::load()
{
    co_await run(Mode::Load);
}

QCoro::Task<bool> ConversationsStore::refresh()
{
    // Returns run's task directly so the caller gets the bool; load and syncLatest drop it.
    return run(Mode::Refresh);
}

QCoro::Task<> ConversationsStore::syncLatest()
{
    co_await run(Mode::Silent);
}

void ConversationsStore::startLoad()
{
    // Any failure is dropped; runIn already turns core::Error and std::exception into a stored
    // message.
    kelo::startDetached(load(), [](std::exception_ptr) {});
}

void ConversationsStore::startSyncLatest()
{
    kelo::startDetached(syncLatest(), [](std::exception_ptr) {});
}

QCoro::Task<bool> ConversationsStore::run(Mode mode)
{
    // The weak pointer lets the coroutine find out after its wait whether this store was destroyed
    // meanwhile.
    return runIn(this, m_alive, mode);
}

QCoro::Task<bool> ConversationsStore::runIn(ConversationsStore *self, std::weak_ptr<bool> alive, Mode mode)
{
    // The user number and generation are snapshotted before the await, to recognise a stale result
    // after it.
    const QString userNo = self->m_session.userNo();
    const quint64 generation = self->m_generation;
    // A silent sync leaves the status and error untouched.
    if (mode != Mode::Silent) {
        self->m_status = QString::fromLatin1(CONVERSATIONS_LOADING);
        self->m_error.reset();
        emit self->stateChanged();
    }
    QCoro::Task<GroupList> fetch
        = mode == Mode::Load ? self->m_groupCount.ensureGroups() : self->m_groupCount.refreshGroups();
    std::optional<GroupList> groups;
    QString failure;
    try {
        groups = co_await std::move(fetch);
    } catch (const core::Error &error) {
        // Exceptions of any other type are not caught here and leave the coroutine.
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // expired() is checked first, so self is not touched once the store is gone.
    if (alive.expired() || self->m_session.userNo() != userNo || self->m_generation != generation) {
        // A stale result still reports true to the caller.
        co_return true; // issued for someone else: nothing is stored
    }
    if (groups) {
        self->setGroups(std::move(*groups));
        self->m_status = QString::fromLatin1(CONVERSATIONS_READY);
        emit self->stateChanged();
        co_return true;
    }
    // On failure Load sets the error status with the message; Refresh goes back to ready, keeping
    // the old rows and no error; Silent changes nothing. All three return false.
    if (mode == Mode::Load) {
        self->m_status = QString::fromLatin1(CONVERSATIONS_ERROR);
        self->m_error = failure;
        emit self->stateChanged();
    } else if (mode == Mode::Refresh) {
        self->m_status = QString::fromLatin1(CONVERSATIONS_READY);
        emit self->stateChanged();
    }
    co_return false;
}

void ConversationsStore::markConversationRead(const QString &conversationId)
{
    // The model and listeners are only touched when markReadInGroups reports a change.
    if (markReadInGroups(m_groups, conversationId)) {
        m_model.setEntries(m_groups);
        emit stateChanged();
    }
}

void ConversationsStore::applyGroupRename(const QString &conversationId, const QString &displayName)
{
    // Only the first entry with this id is renamed.
    for (core::GroupSummary &entry : m_groups) {
        if (entry.conversationId == conversationId) {
            entry.displayName = displayName;
            m_model.setEntries(m_groups);
            emit stateChanged();
            return;
        }
    }
}

void ConversationsStore::applyCostume(const QString &spaceNo, const QString &target, const QString &avatar)
{
    bool changed = false;
    for (core::GroupSummary &entry : m_groups) {
        if (entry.spaceNo.value_or(QString()) != spaceNo || !entry.members) {
            continue;
        }
        for (core::ImParticipantItem &member : *entry.members) {
            // "ai" changes every AI agent member of every entry in the space; "me" changes the
            // first USER member of each entry, since the break leaves only the member loop. Any
            // other target changes nothing.
            if (target == u"ai" && member.participantType == QLatin1String(core::PARTICIPANT_TYPE_AI_AGENT)) {
                member.avatar = avatar;
                changed = true;
            } else if (target == u"me" && member.participantType == QLatin1String(core::PARTICIPANT_TYPE_USER)) {
                member.avatar = avatar;
                changed = true;
                break; // the self entry only
            }
        }
    }
    if (changed) {
        m_model.setEntries(m_groups);
        emit stateChanged();
    }
}

void ConversationsStore::reset()
{
    // Bumping the generation makes runIn drop the result of every fetch started before this reset.
    ++m_generation;
    m_status = QString::fromLatin1(CONVERSATIONS_IDLE);
    m_error.reset();
    // The empty list resets the model, whose signal brings the unread total back to 0.
    setGroups({});
    emit stateChanged();
}

void optimisticMarkRead(GroupCountStore &groupCount, ConversationsStore &conversations, const QString &conversationId)
{
    // The group count store is marked first, then this store.
    groupCount.markConversationRead(conversationId);
    conversations.markConversationRead(conversationId);
}

void clearConversationNotifications(
    GroupCountStore &groupCount, ConversationsStore &conversations, const QString &conversationId)
{
    optimisticMarkRead(groupCount, conversations, conversationId);
    syncBadgeFromUnread();
}

} // namespace kelo::messaging
