#pragma once

#include "core/records/ConversationRecords.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kelo::i18n {
class I18n;
}

// The rules of the conversation list's rows: titles, the preview or draft line, the unread badge
// and the figures of the list-shown event.
namespace kelo::chat {

enum class RowKind { Group, Private };

// The line under a row's title.
struct PreviewLine {
    bool draft = false; // "[Draft]" in the accent colour comes first
    // The draft text, or the preview (placeholders translated), or the default subtitle; line breaks
    // become spaces.
    QString text;

    bool operator==(const PreviewLine &) const = default;
};

// A non-empty draft wins over the preview; the image and voice placeholders are translated; a
// missing preview shows the row's default subtitle.
PreviewLine previewLine(
    const std::optional<QString> &preview, const QString &draft, RowKind kind, const i18n::I18n &i18n);

// The unread badge's text: empty (no badge) for 0 or less, "99+" above 99.
QString unreadBadgeText(qint64 count);

// The group row's title: the trimmed display name, or the default island title.
QString groupTitle(const QString &displayName, const i18n::I18n &i18n);
// The private row's title: the first AI agent member's trimmed display name, or the default.
QString privateTitle(const QList<core::ImParticipantItem> &members, const i18n::I18n &i18n);
// The first AI agent member's avatar, if any.
std::optional<QString> agentAvatar(const QList<core::ImParticipantItem> &members);

// The properties of "chat_conversation_list_show": has_group, group_count, waiting_count and
// total_unread (group counts only; private counts are left out).
QJsonObject listShowProps(const QList<core::GroupSummary> &groups);

// A conversation id as one path segment of a chat route.
QString chatRoute(RowKind kind, const QString &conversationId);

} // namespace kelo::chat
