/*
 * Turns a chat's server messages and pending entries into the ChatRow list the screen draws.
 * buildChatRows walks the messages in order and skips system events and agent "[skip]" replies. It
 * adds a divider whenever shouldShowTimeDivider asks for one, then makes a system row for a
 * recalled message or one from a system sender, or else a message row completed by fillContent.
 * Pending entries follow the server rows and carry the user's avatar. participantDisplayName is
 * shared by message rows, recall lines, card members and mention labels.
 */
#include "chat/screen/ChatRows.h"

#include "core/i18n/I18n.h"
#include "messaging/Composing.h"
#include "messaging/MessageContent.h"

#include <QVariantMap>

namespace kelo::chat {
namespace {

const QString kAgent = QStringLiteral("AI_AGENT");
const QString kSystem = QStringLiteral("SYSTEM");
const QString kUser = QStringLiteral("USER");

const core::ImParticipantItem *findParticipant(
    const QList<core::ImParticipantItem> &participants, const std::optional<QString> &participantId)
{
    // With no sender id, no participant is found.
    if (!participantId) {
        return nullptr;
    }
    for (const auto &participant : participants) {
        if (participant.participantId == *participantId) {
            return &participant;
        }
    }
    return nullptr;
}

QString trimmed(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

std::optional<qint64> parseTime(const std::optional<QString> &text)
{
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    // An empty or unparseable time gives nothing, so that message gets no divider and does not
    // move the previous time on.
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed.toMSecsSinceEpoch();
}

QString recalledText(const core::ImParticipantItem *sender, bool mine, const i18n::I18n &i18n)
{
    if (mine) {
        return i18n.t(QStringLiteral("chat.recalledByMe"));
    }
    // When the sender is unknown, the generic member name stands in.
    const QString name = sender ? participantDisplayName(*sender, i18n) : i18n.t(QStringLiteral("chat.memberFallback"));
    return i18n.t(QStringLiteral("chat.recalledByOther"), QVariantMap {{QStringLiteral("name"), name}});
}

QList<ChatRowCardMember> cardMembers(
    const core::CardChoiceListData &data, const QList<core::ImParticipantItem> &people, const i18n::I18n &i18n)
{
    QList<ChatRowCardMember> members;
    // Non-empty ticket members take precedence; otherwise every USER participant is listed, while
    // agents and the system are left out.
    if (data.ticket && data.ticket->members && !data.ticket->members->isEmpty()) {
        for (const auto &member : *data.ticket->members) {
            members.append({member.name, member.avatarKey});
        }
        return members;
    }
    for (const auto &participant : people) {
        if (participant.participantType == kUser) {
            members.append({participantDisplayName(participant, i18n), participant.avatar});
        }
    }
    return members;
}

// Image, voice and card content of a message row.
void fillContent(ChatRow &row, const core::ImMessage &message, const ChatRowsInput &input, const i18n::I18n &i18n)
{
    if (const auto image = messaging::messageImage(message)) {
        ChatRowImage shown;
        // A non-empty local URI, such as a file the user just sent, wins over the remote URL and
        // leaves cacheKey absent.
        const auto local = input.localImageUriByMessageId.constFind(message.messageId);
        if (local != input.localImageUriByMessageId.cend() && !local->isEmpty()) {
            shown.uri = *local;
            shown.local = true;
        } else {
            shown.uri = image->url;
            // The object key is used when it is non-empty; otherwise the URL itself serves as the
            // cache key.
            shown.cacheKey = image->objectKey && !image->objectKey->isEmpty() ? *image->objectKey : image->url;
        }
        shown.width = image->width;
        shown.height = image->height;
        row.image = shown;
        // An image replaces the text, and the early return means such a message is never treated
        // as voice or a card.
        row.text.clear();
        return;
    }
    if (const auto voice = messaging::messageVoice(message)) {
        ChatRowVoice shown;
        const auto local = input.localVoiceUriByMessageId.constFind(message.messageId);
        if (local != input.localVoiceUriByMessageId.cend() && !local->isEmpty()) {
            shown.uri = *local;
            shown.local = true;
        } else {
            shown.uri = voice->url;
            // The object key is passed on as it is, possibly absent; unlike images, there is no
            // fallback to the URL.
            shown.cacheKey = voice->objectKey;
        }
        shown.durationMs = voice->durationMs;
        row.voice = shown;
        row.text.clear();
        return;
    }
    if (message.messageType != QLatin1String(core::IM_CARD_MESSAGE_TYPE)) {
        return;
    }
    const auto payload = messaging::parseCardMessagePayload(message);
    const auto data = payload ? messaging::parseChoiceListCard(*payload) : std::nullopt;
    // When the card does not parse, the row keeps the message text, and shows the fallback line
    // only if that text is empty.
    if (payload && data) {
        row.card = std::make_shared<const ChatRowCard>(ChatRowCard {payload->cardInstanceId, *data,
            payload->card.data.value_or(QJsonObject()), cardMembers(*data, input.participants, i18n)});
    } else if (row.text.isEmpty()) {
        row.text = i18n.t(QStringLiteral("chat.card.fallback"));
    }
}

ChatRow pendingRow(const PendingEntry &entry, const std::optional<QString> &myAvatar)
{
    ChatRow row;
    row.kind = QLatin1String(ROW_MESSAGE);
    row.id = entry.clientMessageId;
    row.role = QStringLiteral("me");
    row.avatar = myAvatar;
    row.pending = true;
    row.quotedMessage = entry.quotedMessage;
    // Image and voice rows use the local file and no cache key.
    if (entry.kind == QLatin1String("image")) {
        row.image = ChatRowImage {entry.localUri, std::nullopt, entry.width, entry.height, true};
    } else if (entry.kind == QLatin1String("voice")) {
        row.voice = ChatRowVoice {entry.localUri, std::nullopt, entry.durationMs, true};
    } else {
        // Text rows take their own failed flag and are never marked uploading.
        row.text = entry.text;
        row.failed = entry.failed;
        return row;
    }
    // Both "uploading" and "sending" count as uploading; only "failed" stops it.
    row.failed = entry.uploadState == QLatin1String("failed");
    row.uploading = !row.failed;
    return row;
}

} // namespace

QString participantDisplayName(const core::ImParticipantItem &participant, const i18n::I18n &i18n)
{
    if (participant.participantType == kAgent) {
        const QString name = trimmed(participant.displayName);
        return name.isEmpty() ? i18n.t(QStringLiteral("chat.aiName")) : name;
    }
    if (participant.participantType == kSystem) {
        return i18n.t(QStringLiteral("chat.systemName"));
    }
    const QString name = trimmed(participant.displayName);
    if (!name.isEmpty()) {
        return name;
    }
    if (participant.personNo && !participant.personNo->isEmpty()) {
        return *participant.personNo;
    }
    return i18n.t(QStringLiteral("chat.memberFallback"));
}

QStringList collectMentionLabels(const QList<core::ImParticipantItem> &participants, const i18n::I18n &i18n)
{
    QStringList labels;
    for (const auto &participant : participants) {
        // Only agents and users get labels; the dedup is on the exact string, so two members with
        // the same name give one label.
        if (participant.participantType != kAgent && participant.participantType != QLatin1String("USER")) {
            continue;
        }
        const QString label = participantDisplayName(participant, i18n);
        if (!labels.contains(label)) {
            labels.append(label);
        }
    }
    return labels;
}

QList<ChatRow> buildChatRows(const ChatRowsInput &input, const i18n::I18n &i18n)
{
    QList<ChatRow> rows;
    // The size is a guess that leaves room for dividers: 100 messages and 3 pending entries
    // reserve 128.
    rows.reserve(input.messages.size() * 5 / 4 + input.pending.size());
    std::optional<qint64> previousTime;
    const bool knowMe = !input.myParticipantId.isEmpty();

    for (const auto &message : input.messages) {
        if (message.messageType == QLatin1String("SYSTEM_EVENT")) {
            continue;
        }
        const auto *sender = findParticipant(input.participants, message.senderParticipantId);
        const bool fromAgent = sender && sender->participantType == kAgent;
        const QString text = messaging::messageText(message);
        // Dropped before the time check, so a "[skip]" message never produces or influences a
        // divider.
        if (fromAgent && text.trimmed() == QLatin1String("[skip]")) {
            continue;
        }

        if (const auto time = parseTime(message.serverReceivedAt)) {
            if (messaging::shouldShowTimeDivider(previousTime, *time)) {
                ChatRow divider;
                divider.kind = QLatin1String(ROW_DIVIDER);
                divider.id = QStringLiteral("div-") + message.messageId;
                divider.label = messaging::formatMessageTime(QDateTime::fromMSecsSinceEpoch(*time), input.now, i18n);
                rows.append(std::move(divider));
            }
            previousTime = time;
        }

        // While the user's own id is unknown, no message counts as mine, so every message row gets
        // a name.
        const bool mine = knowMe && message.senderParticipantId == input.myParticipantId;
        // The recall check comes before the system-sender check, so a recalled system message also
        // reads as a recall.
        if (message.displayStatus == QLatin1String("RECALLED")) {
            ChatRow row;
            row.kind = QLatin1String(ROW_SYSTEM);
            row.id = message.messageId;
            row.text = recalledText(sender, mine, i18n);
            rows.append(std::move(row));
            continue;
        }
        if (sender && sender->participantType == kSystem) {
            ChatRow row;
            row.kind = QLatin1String(ROW_SYSTEM);
            row.id = message.messageId;
            row.text = text;
            rows.append(std::move(row));
            continue;
        }

        ChatRow row;
        row.kind = QLatin1String(ROW_MESSAGE);
        row.id = message.messageId;
        row.role = mine ? QStringLiteral("me") : fromAgent ? QStringLiteral("ai") : QStringLiteral("them");
        if (!mine) {
            row.name = sender ? participantDisplayName(*sender, i18n) : i18n.t(QStringLiteral("chat.memberFallback"));
        }
        if (sender) {
            row.avatar = sender->avatar;
        }
        // Set before fillContent, which clears it for images and voice and checks it to decide
        // whether a broken card needs the fallback text.
        row.text = text;
        fillContent(row, message, input, i18n);
        row.quotedMessage = message.quotedMessage;
        rows.append(std::move(row));
    }

    const std::optional<QString> myId
        = knowMe ? std::optional<QString>(input.myParticipantId) : std::optional<QString>();
    const auto *me = findParticipant(input.participants, myId);
    // Pending rows get the user's own avatar when the user is among the participants, and none
    // otherwise.
    const std::optional<QString> myAvatar = me ? me->avatar : std::nullopt;
    for (const auto &entry : input.pending) {
        rows.append(pendingRow(entry, myAvatar));
    }
    return rows;
}

QList<ChatRow> filterPrivateChatRows(QList<ChatRow> rows)
{
    // Removes only the "them" message rows; "me" and "ai" rows, dividers and system lines stay.
    rows.removeIf(
        [](const ChatRow &row) { return row.kind == QLatin1String(ROW_MESSAGE) && row.role == QLatin1String("them"); });
    return rows;
}

} // namespace kelo::chat
