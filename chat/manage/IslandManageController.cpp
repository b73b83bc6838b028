/*
 * Backs an island's manage screen. The conversation id and the mode pick one GroupSummary from the
 * conversations store; it is re-read on every store change, and every getter derives from it. A
 * waiting island in group mode fetches its invite code in a detached coroutine, tagged with a
 * request counter so stale answers are dropped. Renaming, the nickname, creating the private chat,
 * leaving and reporting each run detached behind a busy flag (rename and nickname share one);
 * blocking reports and then leaves. Each coroutine ends with a success or failure signal, and it
 * checks a QPointer to the controller before touching it after the await.
 */
#include "chat/manage/IslandManageController.h"

#include "chat/manage/ManageRules.h"
#include "core/ServiceContract.h"
#include "messaging/ConversationHelpers.h"
#include "messaging/ConversationsStore.h"
#include "messaging/GroupCountStore.h"
#include "shell/Async.h"

#include <stdexcept>

namespace kelo::chat {

namespace {

// Absent text reaches QML as null, not as an empty string.
QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

const QString kFieldGroupName = QStringLiteral("groupName");

} // namespace

void IslandManageController::setServices(IslandManageServices *services)
{
    if (m_services == services)
        return;
    // follow() moves the store connection to the new services' store and re-reads the entry.
    m_services = services;
    follow();
    emit inputsChanged();
}

void IslandManageController::setConversationId(const QString &conversationId)
{
    if (m_conversationId == conversationId)
        return;
    m_conversationId = conversationId;
    // The previous island's invite code is cleared at once so it never shows for the new island.
    m_inviteCode.clear();
    emit inviteCodeChanged();
    readEntry();
    emit inputsChanged();
    // Asks the store for the latest data so the entry appears or updates soon.
    refresh();
}

void IslandManageController::setMode(const QString &mode)
{
    if (m_mode == mode)
        return;
    // The mode decides which id is matched, so the entry is re-read.
    m_mode = mode;
    readEntry();
    emit inputsChanged();
}

void IslandManageController::follow()
{
    // Drops every connection from the previous store to this controller before following the new
    // one.
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    messaging::ConversationsStore *store = m_services ? m_services->options().conversations : nullptr;
    m_followed = store;
    if (store != nullptr)
        connect(store, &messaging::ConversationsStore::stateChanged, this, &IslandManageController::readEntry);
    readEntry();
    refresh();
}

void IslandManageController::readEntry()
{
    std::optional<core::GroupSummary> entry;
    const messaging::ConversationsStore *store = m_services ? m_services->options().conversations : nullptr;
    if (store != nullptr && !m_conversationId.isEmpty()) {
        for (const core::GroupSummary &candidate : store->groups()) {
            // In "dm" mode the id is matched against each island's private AI chat; in any other
            // mode it is matched against the group chat. The first match wins. Without a store or
            // an id, the entry becomes empty.
            const bool match = m_mode == u"dm"
                ? (candidate.directAi && candidate.directAi->conversationId == m_conversationId)
                : candidate.conversationId == m_conversationId;
            if (match) {
                entry = candidate;
                break;
            }
        }
    }
    // Captured before the entry is replaced so that a change in waiting state can be detected.
    const bool wasWaiting = waiting();
    m_entry = std::move(entry);
    emit islandChanged();
    // Asks again when the waiting state flips (turning off clears the code) or while still waiting
    // without a code. This means a failed fetch is retried on the next store change.
    if (waiting() != wasWaiting || (waiting() && m_inviteCode.isEmpty()))
        askInviteCode();
}

void IslandManageController::askInviteCode()
{
    // The counter grows on every call, even when no fetch starts, so any answer still in flight
    // becomes stale.
    const quint64 ask = ++m_inviteAsk;
    // Codes are fetched only in "group" mode, for a waiting island, when the services provide the
    // callback; otherwise a shown code is cleared.
    if (!waiting() || !m_services || !m_services->options().inviteCode || m_mode != u"group") {
        if (!m_inviteCode.isEmpty()) {
            m_inviteCode.clear();
            emit inviteCodeChanged();
        }
        return;
    }
    QPointer<IslandManageController> self(this);
    startDetached(
        [](QPointer<IslandManageController> self, QPointer<IslandManageServices> services, QString conversationId,
            quint64 ask) -> QCoro::Task<> {
            QString code;
            try {
                code = co_await services->options().inviteCode(conversationId);
            } catch (const std::exception &) {
                code.clear(); // no code shown; asked again when the island changes
            }
            // The answer is dropped if the controller is gone, a newer ask was made, the island
            // changed or it is no longer waiting.
            if (!self || self->m_inviteAsk != ask || self->m_conversationId != conversationId || !self->waiting())
                co_return;
            if (self->m_inviteCode != code) {
                self->m_inviteCode = code;
                emit self->inviteCodeChanged();
            }
        }(self, m_services, m_conversationId, ask),
        [](std::exception_ptr) {});
}

QString IslandManageController::spaceNo() const
{
    return m_entry ? m_entry->spaceNo.value_or(QString()) : QString();
}

QString IslandManageController::groupConversationId() const
{
    return m_entry ? m_entry->conversationId : QString();
}

QString IslandManageController::displayName() const
{
    return m_entry ? m_entry->displayName : QString();
}

bool IslandManageController::waiting() const
{
    return m_entry && messaging::isWaitingIsland(*m_entry);
}

QVariantList IslandManageController::users() const
{
    QVariantList list;
    if (!m_entry)
        return list;
    for (const core::ImParticipantItem &member : messaging::userMembers(*m_entry)) {
        list << QVariantMap {{QStringLiteral("participantId"), member.participantId},
            {QStringLiteral("displayName"), textOrNull(member.displayName)},
            {QStringLiteral("avatar"), textOrNull(member.avatar)},
            {QStringLiteral("personNo"), textOrNull(member.personNo)}};
    }
    return list;
}

QString IslandManageController::myName() const
{
    if (!m_entry)
        return {};
    const auto users = messaging::userMembers(*m_entry);
    // The first user member is taken as the signed-in user.
    return users.isEmpty() ? QString() : users.first().displayName.value_or(QString());
}

std::optional<core::ImParticipantItem> IslandManageController::partner() const
{
    if (!m_entry)
        return std::nullopt;
    const auto users = messaging::userMembers(*m_entry);
    // The second user member is the partner; an island with one user has none.
    return users.size() > 1 ? std::optional<core::ImParticipantItem>(users.at(1)) : std::nullopt;
}

bool IslandManageController::hasPartner() const
{
    return partner().has_value();
}

QString IslandManageController::agentName() const
{
    if (m_entry && m_entry->members) {
        for (const core::ImParticipantItem &member : *m_entry->members) {
            // The name of the first AI agent member, or empty.
            if (member.participantType == QLatin1String(core::PARTICIPANT_TYPE_AI_AGENT))
                return member.displayName.value_or(QString());
        }
    }
    return {};
}

QVariant IslandManageController::agentAvatar() const
{
    if (m_entry && m_entry->members) {
        for (const core::ImParticipantItem &member : *m_entry->members) {
            if (member.participantType == QLatin1String(core::PARTICIPANT_TYPE_AI_AGENT))
                return textOrNull(member.avatar);
        }
    }
    return {};
}

QString IslandManageController::directAiId() const
{
    return m_entry && m_entry->directAi ? m_entry->directAi->conversationId : QString();
}

// One busyChanged signal covers all the busy flags.
void IslandManageController::setBusy(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    emit busyChanged();
}

void IslandManageController::refresh()
{
    if (m_services && m_services->options().conversations != nullptr && !m_conversationId.isEmpty())
        m_services->options().conversations->startSyncLatest();
}

void IslandManageController::saveGroupName(const QString &name)
{
    // Ignored while a field is saving or before the group chat is known.
    if (m_savingField || groupConversationId().isEmpty())
        return;
    setBusy(m_savingField, true);
    // The name is trimmed before it is sent.
    startDetached(runField(kFieldGroupName, name.trimmed()), [](std::exception_ptr) {});
}

void IslandManageController::saveNickname(const QString &nickname)
{
    if (m_savingField)
        return;
    if (spaceNo().isEmpty()) {
        emit fieldFailed(); // the island is not known yet: say so instead of looking stuck
        return;
    }
    setBusy(m_savingField, true);
    startDetached(runField(QStringLiteral("nickname"), nickname.trimmed()), [](std::exception_ptr) {});
}

QCoro::Task<> IslandManageController::runField(QString kind, QString value)
{
    QPointer<IslandManageController> self(this);
    const QPointer<IslandManageServices> services = m_services;
    // The ids are copied before the await because the entry may change while the request runs.
    const QString conversationId = groupConversationId();
    const QString space = spaceNo();
    bool ok = false;
    try {
        if (!services)
            throw std::runtime_error("no services");
        const IslandManageServices::Options &o = services->options();
        if (kind == kFieldGroupName) {
            const QString kept = co_await o.renameGroup(conversationId, value);
            // Applies the name the service sent back, which may differ from the one sent.
            if (services && services->options().conversations != nullptr)
                services->options().conversations->applyGroupRename(conversationId, kept);
        } else {
            co_await o.updateNickname(space, value);
        }
        ok = true;
    } catch (const std::exception &) {
        ok = false;
    }
    // The store syncs after a success even when the screen is already gone.
    if (ok && services && services->options().conversations != nullptr)
        services->options().conversations->startSyncLatest();
    if (!self)
        co_return;
    setBusy(m_savingField, false);
    if (ok)
        emit fieldSaved();
    else
        emit fieldFailed();
}

void IslandManageController::createDm()
{
    if (m_creatingDm)
        return;
    // Unlike leave, missing data here is reported to the user through dmFailed.
    if (spaceNo().isEmpty() || !m_services || !m_services->options().createDirectAi) {
        emit dmFailed();
        return;
    }
    setBusy(m_creatingDm, true);
    startDetached(runCreateDm(spaceNo()), [](std::exception_ptr) {});
}

QCoro::Task<> IslandManageController::runCreateDm(QString space)
{
    QPointer<IslandManageController> self(this);
    const QPointer<IslandManageServices> services = m_services;
    QString id;
    try {
        // The sync is awaited before dmOpened, so the new private chat is in the store when the
        // screen opens it; an empty id means failure.
        id = co_await services->options().createDirectAi(space);
        if (services && services->options().conversations != nullptr)
            co_await services->options().conversations->syncLatest();
    } catch (const std::exception &) {
        id.clear();
    }
    if (!self)
        co_return;
    setBusy(m_creatingDm, false);
    if (id.isEmpty())
        emit dmFailed();
    else
        emit dmOpened(id);
}

void IslandManageController::leave()
{
    // Ignored while leaving, before the island is known or without a leave callback.
    if (m_leaving || spaceNo().isEmpty() || !m_services || !m_services->options().leave)
        return;
    setBusy(m_leaving, true);
    startDetached(runLeave(spaceNo()), [](std::exception_ptr) {});
}

QCoro::Task<> IslandManageController::runLeave(QString space)
{
    QPointer<IslandManageController> self(this);
    const QPointer<IslandManageServices> services = m_services;
    bool ok = false;
    try {
        co_await services->options().leave(space);
        ok = true;
    } catch (const std::exception &) {
        ok = false;
    }
    // After leaving, the group count is invalidated and the spaces are refreshed; a refresh
    // failure does not turn the leave into a failure.
    if (ok && services) {
        if (services->options().groupCount != nullptr)
            services->options().groupCount->invalidate();
        if (services->options().refreshSpaces) {
            try {
                co_await services->options().refreshSpaces();
            } catch (const std::exception &) {
                // The island is gone either way; the list catches up on its next refresh.
            }
        }
    }
    if (!self)
        co_return;
    setBusy(m_leaving, false);
    if (ok)
        emit left();
    else
        emit leaveFailed();
}

void IslandManageController::report()
{
    if (m_reporting || !m_services || !m_services->options().feedback)
        return;
    setBusy(m_reporting, true);
    // When the group id is not known yet, the screen's own conversation id is reported instead;
    // the partner, if any, is included.
    const QString content = islandReportText(QStringLiteral("REPORT"), m_entry ? m_entry->spaceNo : std::nullopt,
        groupConversationId().isEmpty() ? m_conversationId : groupConversationId(), partner());
    startDetached(runReport(content), [](std::exception_ptr) {});
}

QCoro::Task<> IslandManageController::runReport(QString content)
{
    QPointer<IslandManageController> self(this);
    const QPointer<IslandManageServices> services = m_services;
    bool ok = false;
    try {
        co_await services->options().feedback(content, QStringLiteral("complaint"));
        ok = true;
    } catch (const std::exception &) {
        ok = false;
    }
    if (!self)
        co_return;
    setBusy(m_reporting, false);
    if (ok)
        emit reported();
    else
        emit reportFailed();
}

void IslandManageController::block()
{
    // Ignored while a leave is already running, so a second block sends no second complaint.
    if (m_leaving || !m_services)
        return;
    if (m_services->options().feedback) {
        const QString content = islandReportText(QStringLiteral("BLOCK"), m_entry ? m_entry->spaceNo : std::nullopt,
            groupConversationId().isEmpty() ? m_conversationId : groupConversationId(), partner());
        // Its outcome is not waited for: blocking leaves the island either way.
        startDetached(m_services->options().feedback(content, QStringLiteral("complaint")), [](std::exception_ptr) {});
    }
    // Leaves only when leave()'s own conditions hold; otherwise the block sends just the
    // complaint.
    leave();
}

} // namespace kelo::chat
