#pragma once

#include "core/records/CardRecords.h"
#include "core/records/MessageRecords.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The content kinds of a message and the accessors that read them. A message's kind is its
// `messageType`; its content is `displayPayload`. Accessors never throw: a payload that does not
// match its record reads as nothing (image, voice, card) or falls back to the preview text.
namespace kelo::messaging {

inline constexpr char IM_TEXT_MESSAGE_TYPE[] = "TEXT";

// The image of an image message. Absent optional fields read as nullopt.
struct MessageImage {
    QString url; // trimmed
    std::optional<QString> objectKey;
    std::optional<double> width;
    std::optional<double> height;
};

// The audio of a voice message.
struct MessageVoice {
    QString url; // trimmed
    std::optional<QString> objectKey;
    std::optional<double> durationMs;
};

// A card's `fallbackText`; any other kind's payload `text`. When that is not a non-empty text, the
// message's `displayTextPreview`, or "" when that is absent too.
QString messageText(const core::ImMessage &message);
// Nothing unless the kind is "IMAGE" and the payload passes imImagePayloadSchema.
std::optional<MessageImage> messageImage(const core::ImMessage &message);
// Nothing unless the kind is "VOICE" and the payload passes imVoicePayloadSchema.
std::optional<MessageVoice> messageVoice(const core::ImMessage &message);
// Nothing unless the kind is "CARD" and the payload is present and passes cardMessagePayloadSchema.
std::optional<core::CardMessagePayload> parseCardMessagePayload(const core::ImMessage &message);
// Nothing unless `card.type` is "onboarding.choice_list" and `card.data` (an empty object when
// absent) passes cardChoiceListDataSchema.
std::optional<core::CardChoiceListData> parseChoiceListCard(const core::CardMessagePayload &payload);
// The action when it is one of the three known actions ("newPage", "showImage", "say").
std::optional<core::CardKnownAction> resolveCardAction(const QJsonObject &action);

} // namespace kelo::messaging
