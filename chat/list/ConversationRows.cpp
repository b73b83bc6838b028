/*
 * Stateless functions that turn conversation records into row text, unread badges, chat routes and
 * list-shown event properties. Titles and subtitles fall back to dictionary texts when the data is
 * blank.
 */
#include "chat/list/ConversationRows.h"

#include "core/i18n/I18n.h"
#include "core/records/MessageRecords.h"
#include "messaging/ConversationHelpers.h"

#include <QUrl>

namespace kelo::chat {

namespace {

// Rows show one line: line breaks become spaces.
QString oneLine(QString text)
{
    // "\r\n" is replaced first so that a Windows line break becomes one space, not two: "a\r\nb"
    // gives "a b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

PreviewLine previewLine(
    const std::optional<QString> &preview, const QString &draft, RowKind kind, const i18n::I18n &i18n)
{
    // The draft is tested after trimming but shown untrimmed, with only its line breaks flattened.
    if (!draft.trimmed().isEmpty()) {
        return {true, oneLine(draft)};
    }
    if (!preview || preview->isEmpty()) {
        return {false,
            i18n.t(kind == RowKind::Group ? QStringLiteral("conversations.groupSubtitle")
                                          : QStringLiteral("conversations.dmSubtitle"))};
    }
    // The placeholders are compared whole and before flattening, so a preview that only contains
    // one of them is shown as text.
    if (*preview == QLatin1String(core::IM_IMAGE_PREVIEW_PLACEHOLDER)) {
        return {false, i18n.t(QStringLiteral("conversations.previewImage"))};
    }
    if (*preview == QLatin1String(core::IM_VOICE_PREVIEW_PLACEHOLDER)) {
        return {false, i18n.t(QStringLiteral("conversations.previewVoice"))};
    }
    return {false, oneLine(*preview)};
}

QString unreadBadgeText(qint64 count)
{
    // Negative counts show no badge as well. 99 shows "99", and 100 shows "99+".
    if (count <= 0) {
        return {};
    }
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QString groupTitle(const QString &displayName, const i18n::I18n &i18n)
{
    const QString trimmed = displayName.trimmed();
    return trimmed.isEmpty() ? i18n.t(QStringLiteral("chat.groupTitle")) : trimmed;
}

namespace {

// Returns a pointer into the given list, valid only while that list lives. The first AI_AGENT
// member wins.
const core::ImParticipantItem *agentOf(const QList<core::ImParticipantItem> &members)
{
    for (const core::ImParticipantItem &member : members) {
        if (member.participantType == u"AI_AGENT") {
            return &member;
        }
    }
    return nullptr;
}

} // namespace

QString privateTitle(const QList<core::ImParticipantItem> &members, const i18n::I18n &i18n)
{
    const core::ImParticipantItem *agent = agentOf(members);
    // A missing or blank agent name, or no agent at all, gives the default private title.
    const QString trimmed = agent != nullptr ? agent->displayName.value_or(QString()).trimmed() : QString();
    return trimmed.isEmpty() ? i18n.t(QStringLiteral("conversations.dmTitle")) : trimmed;
}

std::optional<QString> agentAvatar(const QList<core::ImParticipantItem> &members)
{
    const core::ImParticipantItem *agent = agentOf(members);
    return agent != nullptr ? agent->avatar : std::nullopt;
}

QJsonObject listShowProps(const QList<core::GroupSummary> &groups)
{
    qint64 waiting = 0;
    qint64 unread = 0;
    for (const core::GroupSummary &group : groups) {
        // Only group counts are summed; waiting islands are those isWaitingIsland accepts.
        waiting += messaging::isWaitingIsland(group) ? 1 : 0;
        unread += group.unreadCount;
    }
    return QJsonObject {{QStringLiteral("has_group"), !groups.isEmpty()},
        {QStringLiteral("group_count"), qint64(groups.size())}, {QStringLiteral("waiting_count"), waiting},
        {QStringLiteral("total_unread"), unread}};
}

QString chatRoute(RowKind kind, const QString &conversationId)
{
    const QString prefix = kind == RowKind::Group ? QStringLiteral("/chat/group/") : QStringLiteral("/chat/dm/");
    // Percent-encoding keeps the whole id within one path segment: "a/b" gives
    // "/chat/group/a%2Fb".
    return prefix + QString::fromUtf8(QUrl::toPercentEncoding(conversationId));
}

} // namespace kelo::chat
