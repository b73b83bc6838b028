/*
 * Exposes a list of conversation summaries to QML through roles, turning absent text into an
 * invalid QVariant, the members into a list of maps and the DM into a nested map. setEntries keeps
 * the rows in place when the conversation ids line up one for one with the current rows, and
 * resets the model otherwise.
 */
#include "messaging/ConversationListModel.h"

#include "messaging/ConversationHelpers.h"

#include <QVariantList>
#include <QVariantMap>

namespace kelo::messaging {

namespace {

QVariant textOrNull(const std::optional<QString> &value)
{
    // Absent text becomes an invalid QVariant rather than an empty string, so QML can tell absent
    // from empty.
    return value ? QVariant(*value) : QVariant();
}

QVariantMap memberToMap(const core::ImParticipantItem &member)
{
    return QVariantMap {{QStringLiteral("participantId"), member.participantId},
        {QStringLiteral("participantType"), member.participantType},
        {QStringLiteral("avatar"), textOrNull(member.avatar)},
        {QStringLiteral("displayName"), textOrNull(member.displayName)},
        {QStringLiteral("personNo"), textOrNull(member.personNo)}, {QStringLiteral("role"), textOrNull(member.role)}};
}

} // namespace

int ConversationListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: child indices have no rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects out-of-range rows and child indices before at() is reached.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const core::GroupSummary &entry = m_entries.at(index.row());
    switch (role) {
    case SpaceNoRole:
        // Unlike the other text roles, an absent space number comes out as an empty string.
        return entry.spaceNo.value_or(QString());
    case ConversationIdRole:
        return entry.conversationId;
    case DisplayNameRole:
        return entry.displayName;
    case UnreadCountRole:
        return entry.unreadCount;
    case LastMessagePreviewRole:
        return textOrNull(entry.lastMessagePreview);
    case LastMessageAtRole:
        return textOrNull(entry.lastMessageAt);
    case MembersRole: {
        QVariantList members;
        // Absent members give an empty list here; WaitingRole is what still tells absent members
        // apart.
        for (const auto &member : entry.members.value_or(QList<core::ImParticipantItem>())) {
            members.append(memberToMap(member));
        }
        return members;
    }
    case PendingPartnerAvatarRole:
        return textOrNull(entry.pendingPartnerAvatar);
    case DirectAiRole:
        if (!entry.directAi) {
            return {};
        }
        // An absent DM unread count is shown as 0.
        return QVariantMap {{QStringLiteral("conversationId"), entry.directAi->conversationId},
            {QStringLiteral("unreadCount"), entry.directAi->unreadCount.value_or(0)},
            {QStringLiteral("lastMessagePreview"), textOrNull(entry.directAi->lastMessagePreview)},
            {QStringLiteral("lastMessageAt"), textOrNull(entry.directAi->lastMessageAt)}};
    case WaitingRole:
        return isWaitingIsland(entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationListModel::roleNames() const
{
    return {{SpaceNoRole, "spaceNo"}, {ConversationIdRole, "conversationId"}, {DisplayNameRole, "displayName"},
        {UnreadCountRole, "unreadCount"}, {LastMessagePreviewRole, "lastMessagePreview"},
        {LastMessageAtRole, "lastMessageAt"}, {MembersRole, "members"},
        {PendingPartnerAvatarRole, "pendingPartnerAvatar"}, {DirectAiRole, "directAi"}, {WaitingRole, "waiting"}};
}

void ConversationListModel::setEntries(const QList<core::GroupSummary> &entries)
{
    // Rows count as the same only when the count and every id, in order, match; the same ids
    // reordered cause a reset.
    bool sameRows = entries.size() == m_entries.size();
    for (qsizetype i = 0; sameRows && i < entries.size(); ++i) {
        sameRows = entries.at(i).conversationId == m_entries.at(i).conversationId;
    }
    if (sameRows) {
        m_entries = entries;
        if (!m_entries.isEmpty()) {
            // dataChanged across all rows with no role list, so views refresh every role. When
            // both lists are empty no signal is emitted.
            emit dataChanged(index(0), index(int(m_entries.size()) - 1));
        }
        return;
    }
    beginResetModel();
    m_entries = entries;
    endResetModel();
    // Emitted after every reset, even when the size is unchanged, such as when the same number of
    // rows carry different ids.
    emit countChanged();
}

} // namespace kelo::messaging
