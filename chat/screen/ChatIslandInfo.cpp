/*
 * Finds the conversation-list entry for one conversation and exposes its name, space number,
 * members and agent avatar to QML. A change of store or conversation id, or any state, data, row
 * or reset signal from the store and its model, leads to refresh(). refresh() recomputes every
 * value from scratch and emits changed() only when one of them differs from what is held.
 */
#include "chat/screen/ChatIslandInfo.h"

#include "messaging/ConversationListModel.h"
#include "messaging/ConversationsStore.h"

namespace kelo::chat {

void ChatIslandInfo::setStore(messaging::ConversationsStore *store)
{
    if (m_store == store) {
        return;
    }
    if (m_store) {
        // Cuts the old store and its model loose, so they no longer trigger refresh() after the
        // switch.
        m_store->disconnect(this);
        m_store->model()->disconnect(this);
    }
    m_store = store;
    if (m_store) {
        connect(m_store, &messaging::ConversationsStore::stateChanged, this, &ChatIslandInfo::refresh);
        auto *model = m_store->model();
        connect(model, &QAbstractItemModel::dataChanged, this, &ChatIslandInfo::refresh);
        connect(model, &QAbstractItemModel::rowsInserted, this, &ChatIslandInfo::refresh);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &ChatIslandInfo::refresh);
        connect(model, &QAbstractItemModel::modelReset, this, &ChatIslandInfo::refresh);
    }
    emit storeChanged();
    refresh();
}

void ChatIslandInfo::setConversationId(const QString &conversationId)
{
    if (m_conversationId == conversationId) {
        return;
    }
    m_conversationId = conversationId;
    emit conversationIdChanged();
    refresh();
}

void ChatIslandInfo::refresh()
{
    const core::GroupSummary *entry = nullptr;
    if (m_store && !m_conversationId.isEmpty()) {
        // The first entry matches, whether by its group conversation id or by the id of its direct
        // AI chat.
        for (const auto &group : m_store->groups()) {
            if (group.conversationId == m_conversationId
                || (group.directAi && group.directAi->conversationId == m_conversationId)) {
                // Points into the store's list, so it is only valid within this call.
                entry = &group;
                break;
            }
        }
    }
    QVariantList members;
    QString agentAvatar;
    if (entry && entry->members) {
        for (const auto &member : *entry->members) {
            members.append(QVariantMap {{QStringLiteral("participantId"), member.participantId},
                {QStringLiteral("participantType"), member.participantType},
                {QStringLiteral("displayName"), member.displayName.value_or(QString())},
                {QStringLiteral("personNo"), member.personNo.value_or(QString())},
                {QStringLiteral("avatar"), member.avatar.value_or(QString())}});
            // Takes the avatar of the first AI_AGENT member whose avatar is non-empty; a later
            // agent can still fill it if an earlier one had none.
            if (agentAvatar.isEmpty() && member.participantType == QLatin1String("AI_AGENT")) {
                agentAvatar = member.avatar.value_or(QString());
            }
        }
    }
    const bool found = entry != nullptr;
    const QString name = entry ? entry->displayName.trimmed() : QString();
    const QString spaceNo = entry ? entry->spaceNo.value_or(QString()) : QString();
    // Comparing first means the frequent model signals cause a changed() only when something shown
    // actually differs.
    if (found == m_found && name == m_displayName && spaceNo == m_spaceNo && members == m_members
        && agentAvatar == m_agentAvatar) {
        return;
    }
    m_found = found;
    m_displayName = name;
    m_spaceNo = spaceNo;
    m_members = members;
    m_agentAvatar = agentAvatar;
    emit changed();
}

} // namespace kelo::chat
