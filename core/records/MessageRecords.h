#pragma once

#include "core/schema/Schema.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Messages and their content payloads.
namespace kelo::core {

// Content kinds: a message's `messageType` and the payload schema a sender names for its content.
inline constexpr char IM_TEXT_PAYLOAD_SCHEMA[] = "text.v1"; // content: `text`
inline constexpr char IM_IMAGE_MESSAGE_TYPE[] = "IMAGE";
inline constexpr char IM_IMAGE_PAYLOAD_SCHEMA[] = "image.v1";
inline constexpr char IM_IMAGE_PREVIEW_PLACEHOLDER[] = "[image]"; // the service's preview of an image
inline constexpr char IM_VOICE_MESSAGE_TYPE[] = "VOICE";
inline constexpr char IM_VOICE_PAYLOAD_SCHEMA[] = "text.voice.v1";
inline constexpr char IM_VOICE_PREVIEW_PLACEHOLDER[] = "[voice]";
inline constexpr char IM_CARD_MESSAGE_TYPE[] = "CARD";
inline constexpr char IM_CARD_PAYLOAD_SCHEMA[] = "kelo.card.message.v1";
inline constexpr char CARD_TYPE_ONBOARDING_CHOICE_LIST[] = "onboarding.choice_list";

// "NORMAL", "EDITED", "RECALLED", "DELETED", "REDACTED".
extern const schema::Schema<QString> imMessageStatusSchema;
// "AVAILABLE", "RECALLED", "UNAVAILABLE".
extern const schema::Schema<QString> quoteStateSchema;

// The message a message quotes, as the service shows it now.
struct ImQuotedMessage {
    QString messageId;
    std::optional<QString> senderParticipantId;
    std::optional<QString> senderDisplayName;
    std::optional<QString> messageType;
    std::optional<QString> sourceDisplayStatus;
    QString quoteState;
    std::optional<QString> contentPreview;
};
extern const schema::Schema<ImQuotedMessage> imQuotedMessageSchema;

// One message. Times given as epoch seconds are kept as ISO-8601 UTC texts.
struct ImMessage {
    QString messageId;
    QString conversationId;
    double conversationSeq = 0; // the position in its conversation, increasing
    std::optional<QString> senderParticipantId;
    std::optional<QString> senderEndpointId;
    QString messageType; // "TEXT", "IMAGE", "VOICE", "CARD"; other values accepted
    std::optional<double> currentVersion;
    std::optional<QString> displayStatus;
    std::optional<QJsonObject> displayPayload; // shape follows messageType
    std::optional<QString> displayTextPreview;
    std::optional<QString> serverReceivedAt;
    std::optional<QString> editedAt;
    std::optional<QString> recalledAt;
    std::optional<bool> deduplicated; // the service had already accepted this client message id
    std::optional<QString> quotedMessageId;
    std::optional<ImQuotedMessage> quotedMessage;
};

} // namespace kelo::core

// Every member is a Qt value type, a number or a std::optional of one: none points into the record
// itself, so lists of messages may move them as raw memory.
Q_DECLARE_TYPEINFO(kelo::core::ImQuotedMessage, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kelo::core::ImMessage, Q_RELOCATABLE_TYPE);

namespace kelo::core {

extern const schema::Schema<ImMessage> imMessageSchema;
extern const schema::Schema<QList<ImMessage>> imMessageBatchResponseSchema;

struct ImMessagePage {
    QList<ImMessage> items;
    std::optional<QString> nextCursor;
    std::optional<bool> hasMore;
};
extern const schema::Schema<ImMessagePage> imMessagePageSchema;

// The content of an image message.
struct ImImage {
    QString url; // trimmed, not empty
    std::optional<QString> objectKey;
    std::optional<double> width; // greater than 0
    std::optional<double> height; // greater than 0
};
struct ImImagePayload {
    ImImage image;
};
extern const schema::Schema<ImImagePayload> imImagePayloadSchema;

// The content of a voice message.
struct ImAudio {
    QString url; // trimmed, not empty
    std::optional<QString> objectKey;
    std::optional<double> durationMs; // a number or a numeric text; greater than 0
};
struct ImVoicePayload {
    ImAudio audio;
};
extern const schema::Schema<ImVoicePayload> imVoicePayloadSchema;

} // namespace kelo::core
