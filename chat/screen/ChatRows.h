#pragma once

#include "core/records/CardRecords.h"
#include "core/records/ConversationRecords.h"
#include "core/records/MessageRecords.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelo::i18n {
class I18n;
}

// The rows a chat draws: its server messages and its optimistic rows turned into time dividers,
// centred system lines and message rows, oldest first.
namespace kelo::chat {

inline constexpr char ROW_DIVIDER[] = "divider";
inline constexpr char ROW_SYSTEM[] = "system";
inline constexpr char ROW_MESSAGE[] = "message";
inline constexpr char ROW_TYPING[] = "typing";
inline constexpr char TYPING_ROW_ID[] = "__typing__";

struct ChatRowImage {
    QString uri;
    std::optional<QString> cacheKey; // absent for a local file
    std::optional<double> width;
    std::optional<double> height;
    bool local = false;
    friend bool operator==(const ChatRowImage &, const ChatRowImage &) = default;
};

struct ChatRowVoice {
    QString uri;
    std::optional<QString> cacheKey;
    std::optional<double> durationMs;
    bool local = false;
    friend bool operator==(const ChatRowVoice &, const ChatRowVoice &) = default;
};

struct ChatRowCardMember {
    QString name;
    std::optional<QString> avatarKey;

    friend bool operator==(const ChatRowCardMember &, const ChatRowCardMember &) = default;
};

struct ChatRowCard {
    std::optional<QString> instanceId;
    core::CardChoiceListData data;
    QJsonObject dataJson; // the same data as the service sent it, for drawing
    QList<ChatRowCardMember> members;
};

// One row. `kind` decides which fields mean something (see buildChatRows).
struct ChatRow {
    QString kind;
    QString id;
    QString label; // divider
    QString text; // system and message rows
    QString role; // "me", "ai" or "them"
    std::optional<QString> name; // absent for "me"
    std::optional<QString> avatar;
    std::optional<ChatRowImage> image;
    std::optional<ChatRowVoice> voice;
    // Shared, not copied: a chat holds thousands of rows and cards are large.
    std::shared_ptr<const ChatRowCard> card;
    std::optional<core::ImQuotedMessage> quotedMessage;
    bool pending = false;
    bool failed = false;
    bool uploading = false;
};

// An optimistic row of a message the user is sending: a text, or an image or voice recording that
// is uploading, being sent or failed.
struct PendingEntry {
    QString kind; // "text", "image" or "voice"
    QString clientMessageId;
    QString text;
    bool failed = false; // text rows
    QString localUri; // image and voice rows
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> durationMs;
    QString uploadState; // "uploading", "sending" or "failed"
    std::optional<core::ImQuotedMessage> quotedMessage;
};

struct ChatRowsInput {
    QList<core::ImMessage> messages; // ascending by sequence number
    QList<PendingEntry> pending;
    QList<core::ImParticipantItem> participants;
    QString myParticipantId; // empty while unknown
    QDateTime now;
    QHash<QString, QString> localImageUriByMessageId;
    QHash<QString, QString> localVoiceUriByMessageId;
};

// A participant's name on a row: the agent's trimmed name or "chat.aiName", "chat.systemName" for
// the system, else the trimmed name, the person number or "chat.memberFallback".
QString participantDisplayName(const core::ImParticipantItem &participant, const i18n::I18n &i18n);

// The names mentions are highlighted by: the display name (as above) of every person and agent of
// the chat, each once, in participant order.
QStringList collectMentionLabels(const QList<core::ImParticipantItem> &participants, const i18n::I18n &i18n);

// The rows of a chat, oldest first. Agent "[skip]" messages and system events produce nothing;
// dividers come before recalled and system rows too; optimistic rows follow the server messages.
QList<ChatRow> buildChatRows(const ChatRowsInput &input, const i18n::I18n &i18n);

// What a private chat shows: every row except the messages of other people.
QList<ChatRow> filterPrivateChatRows(QList<ChatRow> rows);

} // namespace kelo::chat
