#pragma once

#include "messaging/MessageInputs.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// What the sending side needs from attachment uploads. The upload code implements it; tests of the
// sending side give a fake.
namespace kelo::messaging {

// A picked image as the picker reports it; the sizes may be unknown.
struct PickedImage {
    QString fileUri;
    QString fileName;
    QString mimeType;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<qint64> fileSize;
};

// A finished voice recording.
struct VoiceRecording {
    QString fileUri;
    qint64 durationMs = 0;
};

// Which message an upload belongs to (for the service's scoping and the upload reports).
struct UploadContext {
    QString conversationId;
    QString clientMessageId;
};

class MessageUploader {
public:
    virtual ~MessageUploader() = default;

    // Prepares and uploads a chat picture; the record's size is the picked size fitted into the
    // pixel budget. Fails with an ImageUploadError.
    virtual QCoro::Task<UploadedImage> uploadMessageImage(PickedImage image, UploadContext context) = 0;

    // Uploads a recording as it is. Fails with an ImageUploadError.
    virtual QCoro::Task<UploadedVoice> uploadMessageVoice(VoiceRecording recording, UploadContext context) = 0;
};

} // namespace kelo::messaging
