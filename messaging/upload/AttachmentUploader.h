#pragma once

#include "messaging/DeviceUploadApi.h"
#include "messaging/MessageUploader.h"
#include "messaging/upload/ImagePreparation.h"

#include <QCoroTask>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace kelo::core {
class Analytics;
}

// Uploads of attachments: a signature from the service, then the file straight to object storage.
namespace kelo::messaging {

// A file in object storage.
struct UploadedFile {
    QString url;
    QString host;
    QString objectKey;
    friend bool operator==(const UploadedFile &, const UploadedFile &) = default;
};

struct UploadFileInput {
    QString scene;
    QString fileUri;
    QString fileName;
    QString mimeType;
    std::optional<QString> conversationId;
};

struct UploadImageInput {
    QString scene;
    QString fileUri;
    QString fileName;
    QString mimeType;
    bool enableCompression = true;
    std::optional<AspectRatioRange> aspectRatioRange;
    std::optional<QString> conversationId;
};

struct AttachmentUploaderOptions {
    UploadApi *uploadApi = nullptr; // required: the signature requests
    // Required: posts to the storage host. Not the API client's manager with its credentials in mind:
    // nothing of the service's session is sent there.
    QNetworkAccessManager *network = nullptr;
    core::Analytics *analytics = nullptr; // the upload reports; none when null
    // Where prepared pictures are written; a private temporary folder of this uploader when empty.
    QString workDir;
    std::chrono::milliseconds transferTimeout {30000};
};

// Everything is on the GUI thread except image preparation. The uploader must outlive the uploads
// it started.
class AttachmentUploader final : public MessageUploader {
public:
    explicit AttachmentUploader(AttachmentUploaderOptions options);
    ~AttachmentUploader() override;

    // Uploads a file as it is: checks scene, fileUri and fileName ("{field} is required."), requests a
    // signature, posts the signed form. Failures of the last two are logged with "[upload]" (never the
    // signature or policy) and re-raised unchanged.
    QCoro::Task<UploadedFile> uploadFileToTos(UploadFileInput input);

    // Prepares the picture (compressImageBeforeUpload), then uploads it. Every failure is an
    // ImageUploadError (toImageUploadError). The prepared file is removed afterwards.
    QCoro::Task<UploadedFile> uploadImageFile(UploadImageInput input);

    // Scene "message_image", compression on; the record's size is the picked size fitted into the
    // pixel budget. Reports "chat_image_upload".
    QCoro::Task<UploadedImage> uploadMessageImage(PickedImage image, UploadContext context) override;
    // Scene "message_audio", named after the client message id with ".m4a", type "audio/mp4"; no
    // preparation. Reports "chat_voice_upload". Fails with an ImageUploadError.
    QCoro::Task<UploadedVoice> uploadMessageVoice(VoiceRecording recording, UploadContext context) override;

    const QString &workDir() const { return m_workDir; }

private:
    AttachmentUploaderOptions m_options;
    std::unique_ptr<QTemporaryDir> m_ownedDir;
    QString m_workDir;
};

} // namespace kelo::messaging
