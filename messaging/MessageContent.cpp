/*
 * Reads a message's content for its kind from `displayPayload`. Each accessor first checks
 * `messageType`, then parses the payload with the matching schema through tryParse. A payload that
 * fails its schema becomes nullopt rather than an exception. messageText chooses the payload field
 * by kind and falls back to the preview text.
 */
#include "messaging/MessageContent.h"

namespace kelo::messaging {

namespace {

// Catches every exception, not only schema errors, so any failing parse reads as no value.
template <typename T> std::optional<T> tryParse(const schema::Schema<T> &schema, const QJsonValue &value) noexcept
{
    try {
        return schema.parse(value);
    } catch (...) {
        return std::nullopt;
    }
}

bool isKind(const core::ImMessage &message, const char *kind)
{
    return message.messageType == QLatin1String(kind);
}

} // namespace

QString messageText(const core::ImMessage &message)
{
    // A default QJsonValue is Null, so a message without a payload falls through to the preview.
    QJsonValue candidate;
    if (message.displayPayload) {
        // A missing key gives an Undefined value, which the isString check below rejects.
        candidate = message.displayPayload->value(
            isKind(message, core::IM_CARD_MESSAGE_TYPE) ? QLatin1String("fallbackText") : QLatin1String("text"));
    }
    // An empty string counts as absent: a text payload of "" with preview "hi" yields "hi".
    if (candidate.isString() && !candidate.toString().isEmpty()) {
        return candidate.toString();
    }
    return message.displayTextPreview.value_or(QString());
}

std::optional<MessageImage> messageImage(const core::ImMessage &message)
{
    if (!isKind(message, core::IM_IMAGE_MESSAGE_TYPE) || !message.displayPayload) {
        return std::nullopt;
    }
    const auto payload = tryParse(core::imImagePayloadSchema, *message.displayPayload);
    if (!payload) {
        return std::nullopt;
    }
    const core::ImImage &image = payload->image;
    // Only the url is trimmed; objectKey, width and height pass through as parsed.
    return MessageImage {image.url.trimmed(), image.objectKey, image.width, image.height};
}

std::optional<MessageVoice> messageVoice(const core::ImMessage &message)
{
    if (!isKind(message, core::IM_VOICE_MESSAGE_TYPE) || !message.displayPayload) {
        return std::nullopt;
    }
    const auto payload = tryParse(core::imVoicePayloadSchema, *message.displayPayload);
    if (!payload) {
        return std::nullopt;
    }
    const core::ImAudio &audio = payload->audio;
    return MessageVoice {audio.url.trimmed(), audio.objectKey, audio.durationMs};
}

std::optional<core::CardMessagePayload> parseCardMessagePayload(const core::ImMessage &message)
{
    if (!isKind(message, core::IM_CARD_MESSAGE_TYPE) || !message.displayPayload) {
        return std::nullopt;
    }
    return tryParse(core::cardMessagePayloadSchema, *message.displayPayload);
}

std::optional<core::CardChoiceListData> parseChoiceListCard(const core::CardMessagePayload &payload)
{
    if (payload.card.type != QLatin1String(core::CARD_TYPE_ONBOARDING_CHOICE_LIST)) {
        return std::nullopt;
    }
    // Absent card data is parsed as an empty object, so the schema alone decides whether a card
    // without data is accepted.
    return tryParse(core::cardChoiceListDataSchema, payload.card.data.value_or(QJsonObject()));
}

std::optional<core::CardKnownAction> resolveCardAction(const QJsonObject &action)
{
    return tryParse(core::cardKnownActionSchema, action);
}

} // namespace kelo::messaging
