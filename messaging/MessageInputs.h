#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// What the client sends: uploaded attachments and the inputs of the send operations.
namespace kelo::messaging {

// An uploaded picture, as a message's `image` payload carries it.
struct UploadedImage {
    QString url;
    QString objectKey;
    int width = 0;
    int height = 0;

    QJsonObject toJson() const;
    friend bool operator==(const UploadedImage &, const UploadedImage &) = default;
};

// An uploaded recording, as a voice message's `audio` payload carries it.
struct UploadedVoice {
    QString url;
    QString objectKey;
    qint64 durationMs = 0;

    QJsonObject toJson() const;
    friend bool operator==(const UploadedVoice &, const UploadedVoice &) = default;
};

// Who sends into which conversation.
struct SenderIdentity {
    QString conversationId;
    QString senderEndpointId;
    QString senderParticipantId;
};

// One single send (text, image or voice: exactly the matching content is set).
struct SendMessageInput {
    SenderIdentity sender;
    QString clientMessageId;
    std::optional<QString> quotedMessageId;
    QString text;
    std::optional<UploadedImage> image;
    std::optional<UploadedVoice> audio;
};

inline constexpr char BATCH_ITEM_TEXT[] = "text";
inline constexpr char BATCH_ITEM_IMAGE[] = "image";
// The most entries the service takes in one batch; it refuses a longer batch whole.
inline constexpr qsizetype MAX_BATCH_ITEMS = 20;

// One entry of a batch send: a text or an image.
struct BatchItem {
    QString kind; // "text" or "image"
    QString clientMessageId;
    QString text; // for "text"
    std::optional<UploadedImage> image; // for "image"
    std::optional<QString> quotedMessageId;

    friend bool operator==(const BatchItem &, const BatchItem &) = default;
};

struct SendBatchInput {
    SenderIdentity sender;
    QList<BatchItem> items;
};

} // namespace kelo::messaging
