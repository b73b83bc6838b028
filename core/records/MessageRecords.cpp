/*
 * Defines the schemas for messages, quoted messages, message pages and the image and voice
 * payloads. Status and quote-state values are restricted with oneOf(), a message embeds its quoted
 * message through ref(imQuotedMessageSchema), and pages and batches read their lists through
 * ref(imMessageSchema). The payload schemas build their inner ImImage and ImAudio records inline,
 * since no separate schema constant exists for them.
 */
#include "core/records/MessageRecords.h"

namespace kelo::core {

using namespace schema;

const Schema<QString> imMessageStatusSchema = oneOf({QStringLiteral("NORMAL"), QStringLiteral("EDITED"),
    QStringLiteral("RECALLED"), QStringLiteral("DELETED"), QStringLiteral("REDACTED")});

const Schema<QString> quoteStateSchema
    = oneOf({QStringLiteral("AVAILABLE"), QStringLiteral("RECALLED"), QStringLiteral("UNAVAILABLE")});

// quoteState is required and checked against the three quote states; sourceDisplayStatus is
// optional but, when present, is checked against the five message statuses.
const Schema<ImQuotedMessage> imQuotedMessageSchema
    = record<ImQuotedMessage>(required("messageId", &ImQuotedMessage::messageId, text()),
        optional("senderParticipantId", &ImQuotedMessage::senderParticipantId, text()),
        optional("senderDisplayName", &ImQuotedMessage::senderDisplayName, text()),
        optional("messageType", &ImQuotedMessage::messageType, text()),
        optional("sourceDisplayStatus", &ImQuotedMessage::sourceDisplayStatus, ref(imMessageStatusSchema)),
        required("quoteState", &ImQuotedMessage::quoteState, ref(quoteStateSchema)),
        optional("contentPreview", &ImQuotedMessage::contentPreview, text()));

// messageId, conversationId, conversationSeq and messageType are the only required fields. The
// three timestamps go through time(), while displayStatus is plain text and is not checked against
// imMessageStatusSchema.
const Schema<ImMessage> imMessageSchema = record<ImMessage>(required("messageId", &ImMessage::messageId, text()),
    required("conversationId", &ImMessage::conversationId, text()),
    required("conversationSeq", &ImMessage::conversationSeq, number()),
    optional("senderParticipantId", &ImMessage::senderParticipantId, text()),
    optional("senderEndpointId", &ImMessage::senderEndpointId, text()),
    required("messageType", &ImMessage::messageType, text()),
    optional("currentVersion", &ImMessage::currentVersion, number()),
    optional("displayStatus", &ImMessage::displayStatus, text()),
    optional("displayPayload", &ImMessage::displayPayload, anyObject()),
    optional("displayTextPreview", &ImMessage::displayTextPreview, text()),
    optional("serverReceivedAt", &ImMessage::serverReceivedAt, time()),
    optional("editedAt", &ImMessage::editedAt, time()), optional("recalledAt", &ImMessage::recalledAt, time()),
    optional("deduplicated", &ImMessage::deduplicated, boolean()),
    optional("quotedMessageId", &ImMessage::quotedMessageId, text()),
    optional("quotedMessage", &ImMessage::quotedMessage, ref(imQuotedMessageSchema)));

// A batch response is a bare JSON array of messages, not an object with an items field like
// ImMessagePage.
const Schema<QList<ImMessage>> imMessageBatchResponseSchema = listOf(ref(imMessageSchema));

const Schema<ImMessagePage> imMessagePageSchema
    = record<ImMessagePage>(required("items", &ImMessagePage::items, listOf(ref(imMessageSchema))),
        optional("nextCursor", &ImMessagePage::nextCursor, text()),
        optional("hasMore", &ImMessagePage::hasMore, boolean()));

// The url must be non-empty text, and width and height, when present, must be positive, so a zero
// or negative dimension is rejected.
const Schema<ImImagePayload> imImagePayloadSchema = record<ImImagePayload>(required("image", &ImImagePayload::image,
    record<ImImage>(required("url", &ImImage::url, nonEmptyText()), optional("objectKey", &ImImage::objectKey, text()),
        optional("width", &ImImage::width, positiveNumber()), optional("height", &ImImage::height, positiveNumber()))));

// durationMs accepts a positive number or a numeric text, so both 1500 and "1500" end up as the
// double 1500.
const Schema<ImVoicePayload> imVoicePayloadSchema = record<ImVoicePayload>(required("audio", &ImVoicePayload::audio,
    record<ImAudio>(required("url", &ImAudio::url, nonEmptyText()), optional("objectKey", &ImAudio::objectKey, text()),
        optional("durationMs", &ImAudio::durationMs, positiveNumberOrNumericText()))));

} // namespace kelo::core
